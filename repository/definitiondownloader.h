#pragma once

#include <Velloram/velloram_export.h>

#include <QObject>
#include <QString>

#include <memory>

namespace Velloram
{
class DefinitionDownloaderPrivate;
class Repository;

// Brings a repository's definitions up to date from the update server: fetches
// the list of newest versions, downloads what is newer or missing into the
// user's data directory and reloads the repository. Works on the event loop of
// the thread that owns it.
class VELLORAM_EXPORT DefinitionDownloader : public QObject
{
    Q_OBJECT
public:
    explicit DefinitionDownloader(Repository *repo, QObject *parent = nullptr);
    ~DefinitionDownloader() override;

    // Requests the update list and returns at once; done() ends the run.
    void start();

Q_SIGNALS:
    void informationMessage(const QString &msg);
    void done();

private:
    Q_DISABLE_COPY(DefinitionDownloader)
    friend class DefinitionDownloaderPrivate;
    std::unique_ptr<DefinitionDownloaderPrivate> d;
};
}
