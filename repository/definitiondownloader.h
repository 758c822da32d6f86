#pragma once

#include <Velloram/velloram_export.h>

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace Velloram
{
class DefinitionDownloaderPrivate;
class Repository;

/// Brings a repository's definitions up to date from the update server: fetches
/// the list of newest versions, downloads what is newer or missing into the
/// user's data directory and reloads the repository. Works on the event loop of
/// the thread that owns it.
///
/// Everything the server sends is bounded and checked: the list and every file
/// have a size limit enforced while they arrive, each request and the whole run
/// have a time-out, only https is spoken and redirects must stay on the update
/// server's host, and a file replaces or adds a definition only once it has
/// been read as a definition of the announced name and version. Anything else
/// is reported through downloadFailed() and leaves the installed files as they
/// were.
class VELLORAM_EXPORT DefinitionDownloader : public QObject
{
    Q_OBJECT
public:
    /// Constructs a downloader for \a repo, which must outlive it, as a child of \a parent.
    explicit DefinitionDownloader(Repository *repo, QObject *parent = nullptr);
    /// Destroys the downloader; a run in progress is abandoned.
    ~DefinitionDownloader() override;

    /// Requests the update list and returns at once; done() ends the run.
    void start();

    /// True once done() has come if the list was read and every definition it
    /// called for was stored; false before the first run ends and after any
    /// failure.
    bool succeeded() const;

    /// Milliseconds a single request may go without receiving anything before
    /// it is abandoned (30 s unless the build sets another default).
    void setTransferTimeout(int msecs);
    /// The time-out of a single request, in milliseconds.
    int transferTimeout() const;

    /// Milliseconds a whole run may take; what is still open then is abandoned
    /// (10 minutes unless the build sets another default).
    void setTimeout(int msecs);
    /// The time-out of a whole run, in milliseconds.
    int timeout() const;

    /// How many definitions the repository does not have yet one run may add;
    /// further new entries of the list are skipped and reported (1,000 unless
    /// the build sets another default).
    void setMaximumNewDefinitions(int count);
    /// How many definitions one run may add.
    int maximumNewDefinitions() const;

Q_SIGNALS:
    /// Progress in plain words, such as which definitions were updated; \a msg is meant for users.
    void informationMessage(const QString &msg);
    /// Something the run needed could not be fetched or stored: the address
    /// concerned and a short reason in plain words ("timed out", "too large",
    /// "not a definition: …").
    void downloadFailed(const QUrl &url, const QString &reason);
    /// The run has ended, successfully or not; see succeeded(). The repository has been reloaded if anything was stored.
    void done();

private:
    Q_DISABLE_COPY(DefinitionDownloader)
    friend class DefinitionDownloaderPrivate;
    std::unique_ptr<DefinitionDownloaderPrivate> d;
};
}
