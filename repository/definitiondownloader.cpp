/*
 * Updates the installed syntax definitions from a server. start() fetches a list; handleListReply
 * parses it whole and hands its entries to handleEntry, which drops what is current and passes the
 * rest to fetchDefinition. List and definition files share startTransfer, which enforces size,
 * redirect and time limits and then calls the handler it was given. A definition is checked by
 * definitionProblem before storeDefinition writes it. openDownloads counts the files still under
 * way; when it reaches zero, finishWhenIdle reloads the repository and announces the end. One
 * failure marks the whole run as failed but does not stop the other downloads.
 */
#include "definitiondownloader.h"

#include "definition.h"
#include "definitiondata_p.h"
#include "logging_p.h"
#include "repository.h"
#include "xmlreader_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <vector>

#ifndef VELLORAM_DEFAULT_UPDATE_SERVER
// Used only when the environment variable read in updateListUrl() is unset or empty. Like the
// limits below, it can be set by the build.
#define VELLORAM_DEFAULT_UPDATE_SERVER "https://updates.velloram.invalid"
#endif
#ifndef VELLORAM_UPDATE_LIST_LIMIT
// In bytes, for the body of the list.
#define VELLORAM_UPDATE_LIST_LIMIT (4 * 1024 * 1024)
#endif
#ifndef VELLORAM_UPDATE_DEFINITION_LIMIT
// In bytes, for one definition file.
#define VELLORAM_UPDATE_DEFINITION_LIMIT (2 * 1024 * 1024)
#endif
#ifndef VELLORAM_UPDATE_MAX_NEW_DEFINITIONS
#define VELLORAM_UPDATE_MAX_NEW_DEFINITIONS 1000
#endif
#ifndef VELLORAM_UPDATE_TRANSFER_TIMEOUT
// Milliseconds, applied to a single request.
#define VELLORAM_UPDATE_TRANSFER_TIMEOUT 30000
#endif
#ifndef VELLORAM_UPDATE_TIMEOUT
// Milliseconds for the whole run, the list and the definition files together; 600000 is ten
// minutes.
#define VELLORAM_UPDATE_TIMEOUT 600000
#endif

namespace Velloram
{
namespace
{
constexpr int MaximumRedirects = 5;

// One request in flight: what it was sent for, and the body received so far,
// never more than its limit.
struct Transfer {
    // Not owned: the finished handler in startTransfer schedules its deletion. The pointer is good
    // until the transfer's own handler has returned.
    QNetworkReply *reply = nullptr;
    QUrl url;
    qint64 limit = 0;
    QByteArray body;
    // Set when this side ended the transfer; the reply then only says "cancelled".
    QString failure;
    // Entry of the list the file was fetched for.
    QString name;
    // The version the list announced; the downloaded file must state the same number.
    QString version;
    // Name in the target directory, set only after isSafeFileName() has accepted it.
    QString fileName;
};
}

// State of one downloader. start() resets the counters and result flags, so they describe the
// current run; limits and time-outs keep their values from run to run.
class DefinitionDownloaderPrivate
{
public:
    void startTransfer(const std::shared_ptr<Transfer> &transfer, std::function<void(Transfer &)> finished);
    void handleListReply(Transfer &transfer);
    void handleEntry(const QXmlStreamAttributes &attributes);
    void fetchDefinition(QUrl url, const QString &name, const QString &version);
    void handleDefinitionReply(Transfer &transfer);
    void storeDefinition(Transfer &transfer);
    void fail(const QUrl &url, const QString &reason);
    void abandonOpenTransfers();
    void finishWhenIdle();

    DefinitionDownloader *q = nullptr;
    Repository *repo = nullptr;
    QNetworkAccessManager *nam = nullptr;
    QString targetDirectory;
    // Counts definition files only; the list request is not included.
    int openDownloads = 0;
    // Set as soon as a definition request is sent, whether or not its file is stored in the end.
    bool reloadNeeded = false;

    // Host the list was asked from. Redirects are compared with it, those of definition files too.
    QString serverHost;
    int transferTimeout = VELLORAM_UPDATE_TRANSFER_TIMEOUT;
    int timeout = VELLORAM_UPDATE_TIMEOUT;
    int maximumNewDefinitions = VELLORAM_UPDATE_MAX_NEW_DEFINITIONS;
    // Counts entries admitted as new, including those whose address is refused afterwards.
    int newDefinitions = 0;
    int skippedNewDefinitions = 0;
    bool failed = false;
    bool succeeded = false;
    QTimer *deadline = nullptr;
    // Weak, because the handlers connected to a reply keep its transfer alive; this list only lets
    // the deadline find what is still running.
    std::vector<std::weak_ptr<Transfer>> openTransfers;
};

namespace
{
const char *errorName(QNetworkReply::NetworkError error)
{
    // valueToKey() gives null for a value outside the enum, hence the fallback name.
    const char *key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? key : "UnknownNetworkError";
}

// What a user reads about a failed transfer.
QString readableError(const QNetworkReply *reply)
{
    // Without an HTTP answer the attribute is missing and toInt() gives 0, so the network error
    // decides. A status of 404 is reported as such, whatever error Qt assigned to it.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return QStringLiteral("HTTP status %1").arg(status);
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connection closed early");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError:
    // Transfers ended by this side carry their own reason in Transfer::failure, and the handlers
    // prefer that to this text.
    case QNetworkReply::OperationCanceledError:
        // Qt cancels a request whose transfer time-out has passed.
        return QStringLiteral("timed out");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("secure connection failed (%1)").arg(reply->errorString());
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("too many redirects");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("redirect refused: not https");
    default:
        return reply->errorString();
    }
}

QUrl updateListUrl()
{
    QString base = qEnvironmentVariable("VELLORAM_UPDATE_SERVER");
    if (base.isEmpty())
        base = QStringLiteral(VELLORAM_DEFAULT_UPDATE_SERVER);
    // A base address may end in slashes; they are cut so that the path below starts with exactly
    // one.
    while (base.endsWith(u'/'))
        base.chop(1);
    return QUrl(base + QStringLiteral("/syntax/update-%1.%2.xml").arg(EngineVersionMajor).arg(EngineVersionMinor));
}

// Plain http is upgraded; anything but https (file:, ftp:, no scheme at all)
// is refused, so the server cannot make us read from elsewhere.
bool makeSecure(QUrl &url)
{
    // Changes the caller's address in place, so the upgraded form is what gets requested and
    // reported.
    if (url.scheme() == QLatin1String("http"))
        url.setScheme(QStringLiteral("https"));
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// The name comes from the server, so only a plain name can be stored: no
// separators, no "..", no hidden files, nothing but a definition file.
bool isSafeFileName(const QString &name)
{
    // The dot test also refuses a bare ".xml".
    if (!name.endsWith(QLatin1String(".xml")) || name.startsWith(u'.'))
        return false;
    // Only ASCII letters, digits and three marks pass. A slash, a backslash or a space fails the
    // whole name.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'_';
        if (!allowed)
            return false;
    }
    return true;
}

// Why a downloaded file may not replace anything, or an empty string when it
// is a well-formed definition of the entry's name at the announced version.
QString definitionProblem(const QByteArray &body, const QString &source, const QString &entryName, const QString &announcedVersion)
{
    // First pass over the whole document, to the last byte. The second pass stops at the header,
    // so a file cut off halfway would be noticed only here.
    QXmlStreamReader stream(body);
    bool root = true;
    bool highlighting = false;
    while (!stream.atEnd()) {
        if (stream.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Only the first element is held to this name; root is false from then on.
        if (root && stream.name() != QLatin1String("language"))
            return QStringLiteral("not a definition: the document is <%1>").arg(stream.name().toString());
        root = false;
        highlighting = highlighting || stream.name() == QLatin1String("highlighting");
    }
    // A syntax error or an early end of the data stops the loop above, so it has to be asked for
    // here before the flags mean anything.
    if (stream.hasError())
        return QStringLiteral("not a definition: %1 at line %2").arg(stream.errorString()).arg(stream.lineNumber());
    if (root || !highlighting)
        return QStringLiteral("not a definition: no highlighting");

    // The header as the repository will read it.
    auto data = std::make_shared<DefinitionData>();
    data->fileName = source;
    XmlReader reader(body);
    QString version;
    bool header = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("language")) {
            // Kept as the text of the attribute, so the comparison below and its message work with
            // what the file says.
            version = reader.attributes().value(QLatin1String("version")).toString();
            header = data->readLanguageElement(reader);
            break;
        }
    }
    if (!header)
        return QStringLiteral("not a definition for this version of the library");
    // The list may use one of the alternative names; letter case is ignored for both.
    const bool named = data->name.compare(entryName, Qt::CaseInsensitive) == 0
        || data->alternativeNames.contains(entryName, Qt::CaseInsensitive);
    if (!named)
        return QStringLiteral("not the definition listed: it is named '%1', not '%2'").arg(data->name, entryName);
    bool announcedOk = false;
    bool versionOk = false;
    // Compared as numbers, not text: "2" and "2.0" agree. A missing or unreadable version on
    // either side is refused.
    const double announced = announcedVersion.toDouble(&announcedOk);
    const double actual = version.toDouble(&versionOk);
    if (!announcedOk || !versionOk || announced != actual)
        return QStringLiteral("not the version listed: it is version '%1', not '%2'").arg(version, announcedVersion);
    return QString();
}
}

DefinitionDownloader::DefinitionDownloader(Repository *repo, QObject *parent)
    : QObject(parent)
    , d(new DefinitionDownloaderPrivate)
{
    d->q = this;
    d->repo = repo;
    // The network manager and the timer are children of the downloader and are deleted with it.
    d->nam = new QNetworkAccessManager(this);
    d->deadline = new QTimer(this);
    d->deadline->setSingleShot(true);
    // Aborting is enough to end the run: the aborted replies still finish, and their handlers lead
    // to done().
    connect(d->deadline, &QTimer::timeout, this, [this] {
        d->abandonOpenTransfers();
    });
    d->targetDirectory = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vellodata/syntax");
    // The result is not looked at here; a directory that could not be made shows up as a failed
    // open in storeDefinition().
    QDir().mkpath(d->targetDirectory);
}

DefinitionDownloader::~DefinitionDownloader() = default;

bool DefinitionDownloader::succeeded() const
{
    // False while a run is going on; the value is settled in finishWhenIdle(), before done() is
    // emitted.
    return d->succeeded;
}

void DefinitionDownloader::setTransferTimeout(int msecs)
{
    // Read when a request is created, so requests already sent keep their old value.
    d->transferTimeout = msecs;
}

int DefinitionDownloader::transferTimeout() const
{
    return d->transferTimeout;
}

void DefinitionDownloader::setTimeout(int msecs)
{
    // Read when start() arms the deadline; a run already started keeps its time.
    d->timeout = msecs;
}

int DefinitionDownloader::timeout() const
{
    return d->timeout;
}

void DefinitionDownloader::setMaximumNewDefinitions(int count)
{
    // With 0 no new definition is added, while known ones are still updated.
    d->maximumNewDefinitions = count;
}

int DefinitionDownloader::maximumNewDefinitions() const
{
    return d->maximumNewDefinitions;
}

void DefinitionDownloader::start()
{
    // Cleared first, so that a run refused a few lines below does not show the result of the one
    // before.
    d->failed = false;
    d->succeeded = false;
    d->newDefinitions = 0;
    d->skippedNewDefinitions = 0;

    QUrl url = updateListUrl();
    if (!makeSecure(url)) {
        qCWarning(Log) << "Refusing update server" << url.toString();
        d->fail(url, QStringLiteral("not an https address"));
        // On this path done() is emitted before start() returns, so receivers must be connected
        // before the call.
        Q_EMIT done();
        return;
    }
    // Must be set before the request goes out, because the redirect handler compares with it.
    d->serverHost = url.host();
    d->deadline->start(d->timeout);

    auto transfer = std::make_shared<Transfer>();
    transfer->url = url;
    transfer->limit = VELLORAM_UPDATE_LIST_LIMIT;
    d->startTransfer(transfer, [this](Transfer &list) {
        d->handleListReply(list);
    });
}

void DefinitionDownloaderPrivate::startTransfer(const std::shared_ptr<Transfer> &transfer, std::function<void(Transfer &)> finished)
{
    QNetworkRequest request(transfer->url);
    // Every redirect is looked at before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // Bounds a chain of redirects that stay on the permitted host; the handler below judges only
    // one step at a time.
    request.setMaximumRedirectsAllowed(MaximumRedirects);
    request.setTransferTimeout(transferTimeout);
    QNetworkReply *reply = nam->get(request);
    transfer->reply = reply;
    // Qt would otherwise buffer whatever the server sends.
    reply->setReadBufferSize(64 * 1024);
    openTransfers.push_back(transfer);

    auto abandon = [transfer](const QString &reason) {
        // The first reason is kept. It is stored before abort(), because aborting makes the reply
        // finish and the finished handler reads it.
        if (transfer->failure.isEmpty())
            transfer->failure = reason;
        transfer->reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::redirected, q, [this, reply, abandon](const QUrl &target) {
        if (target.scheme() != QLatin1String("https") || target.host().compare(serverHost, Qt::CaseInsensitive) != 0) {
            abandon(QStringLiteral("redirect to %1 refused: only https on %2 is followed").arg(target.toString(), serverHost));
            return;
        }
        // Under the policy set above, Qt follows the redirect only after this signal.
        Q_EMIT reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, q, [reply, transfer, abandon] {
        // Stops an oversized file before its body arrives. The header may be missing or wrong, so
        // the bytes received are counted as well.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > transfer->limit)
            abandon(QStringLiteral("too large (%1 bytes announced, at most %2)").arg(length.toLongLong()).arg(transfer->limit));
    });
    QObject::connect(reply, &QIODevice::readyRead, q, [reply, transfer, abandon] {
        // Data may still arrive for a transfer that was given up; it is dropped.
        if (!transfer->failure.isEmpty())
            return;
        const QByteArray chunk = reply->readAll();
        // Checked before appending, so the body never grows past the limit. With a limit of
        // 2097152 bytes, 2097000 held and 200 arriving make 2097200 and end the transfer; exactly
        // 2097152 would pass.
        if (transfer->body.size() + chunk.size() > transfer->limit) {
            abandon(QStringLiteral("too large (more than %1 bytes)").arg(transfer->limit));
            return;
        }
        transfer->body += chunk;
    });
    QObject::connect(reply, &QNetworkReply::finished, q, [this, transfer, finished = std::move(finished)] {
        QNetworkReply *reply = transfer->reply;
        // Deletion waits for the event loop, so the handler called at the end can still read error
        // and attributes from the reply.
        reply->deleteLater();
        if (transfer->failure.isEmpty() && reply->error() == QNetworkReply::NoError) {
            // Bytes may remain in the buffer when the reply finishes; they fall under the same
            // limit.
            const QByteArray rest = reply->readAll();
            if (transfer->body.size() + rest.size() > transfer->limit)
                transfer->failure = QStringLiteral("too large (more than %1 bytes)").arg(transfer->limit);
            else
                transfer->body += rest;
        }
        // Removed before the handler runs, because the list's handler starts new transfers that
        // are added to this same vector.
        std::erase_if(openTransfers, [&transfer](const std::weak_ptr<Transfer> &open) {
            return open.expired() || open.lock() == transfer;
        });
        finished(*transfer);
    });
}

void DefinitionDownloaderPrivate::handleListReply(Transfer &list)
{
    if (!list.failure.isEmpty() || list.reply->error() != QNetworkReply::NoError) {
        if (list.failure.isEmpty())
            qCWarning(Log) << errorName(list.reply->error());
        else
            qCWarning(Log) << "Failed to download the definition list" << list.url.toString() << list.failure;
        // The own reason goes first: after an abort the reply's error would say only that it was
        // cancelled.
        fail(list.url, list.failure.isEmpty() ? readableError(list.reply) : list.failure);
        // No definition file has been requested yet, so the run ends here, without a reload.
        deadline->stop();
        Q_EMIT q->done();
        return;
    }

    // The whole list is read before anything is fetched: a list that breaks
    // off halfway, or is no list at all, changes nothing.
    QList<QXmlStreamAttributes> entries;
    QXmlStreamReader reader(list.body);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Definition"))
            entries << reader.attributes();
    }
    QString problem;
    // Tested before the entries are used, since a list cut off in the middle may already have
    // yielded some.
    if (reader.hasError())
        problem = QStringLiteral("not a definition list: %1 at line %2").arg(reader.errorString()).arg(reader.lineNumber());
    else if (entries.isEmpty())
        problem = QStringLiteral("not a definition list: it names no definition");
    if (!problem.isEmpty()) {
        qCWarning(Log) << "Failed to read the definition list" << list.url.toString() << problem;
        fail(list.url, problem);
        deadline->stop();
        Q_EMIT q->done();
        return;
    }

    for (const QXmlStreamAttributes &entry : std::as_const(entries))
        handleEntry(entry);
    // Reported once for all skipped entries, not for each. It marks the run as failed although the
    // admitted definitions are still fetched.
    if (skippedNewDefinitions > 0) {
        qCWarning(Log) << "Skipped" << skippedNewDefinitions << "new definitions of" << list.url.toString();
        fail(list.url, QStringLiteral("%1 more new definitions listed than one update adds (%2); they were skipped")
                           .arg(skippedNewDefinitions)
                           .arg(maximumNewDefinitions));
    }

    // Said only when no request went out and nothing was refused.
    if (openDownloads == 0 && !failed)
        Q_EMIT q->informationMessage(QCoreApplication::translate("QObject", "All syntax definitions are up-to-date."));
    // Ends the run at once when no entry led to a download; otherwise the last definition reply
    // does it.
    finishWhenIdle();
}

void DefinitionDownloaderPrivate::handleEntry(const QXmlStreamAttributes &attributes)
{
    const QString name = attributes.value(QLatin1String("name")).toString();
    if (name.isEmpty())
        return;

    const QString version = attributes.value(QLatin1String("version")).toString();
    const Definition definition = repo->definitionForName(name);
    if (definition.isValid()) {
        // Text that is not a number converts to 0. With version 11 installed, a listed 12 is
        // fetched, while 11 or less is passed over without a message.
        if (!(version.toDouble() > double(definition.version())))
            return;
        Q_EMIT q->informationMessage(
            QCoreApplication::translate("QObject", "Updating syntax definition for '%1' to version %2…", "@info").arg(name, version));
    } else {
        // The limit touches only names the repository does not know; updates of known definitions
        // are not counted.
        if (newDefinitions >= maximumNewDefinitions) {
            ++skippedNewDefinitions;
            return;
        }
        ++newDefinitions;
        Q_EMIT q->informationMessage(QCoreApplication::translate("QObject", "Downloading new syntax definition for '%1'…", "@info").arg(name));
    }

    // An entry may name a known definition by an alternative name; the file must still be that definition.
    fetchDefinition(QUrl(attributes.value(QLatin1String("url")).toString(), QUrl::TolerantMode), definition.isValid() ? definition.name() : name,
                    version);
}

void DefinitionDownloaderPrivate::fetchDefinition(QUrl url, const QString &name, const QString &version)
{
    if (!url.isValid()) {
        fail(url, QStringLiteral("not a valid address for '%1'").arg(name));
        return;
    }
    // Works on the local copy, so the transfer below uses the upgraded address.
    if (!makeSecure(url)) {
        qCWarning(Log) << "Refusing to download definition" << url.toString();
        fail(url, QStringLiteral("refused: only https addresses are fetched"));
        return;
    }
    // The stored name is the list's, whatever redirects the server answers with.
    const QString fileName = url.fileName(QUrl::FullyDecoded);
    // The name was decoded first, so "a%20b.xml" is judged as "a b.xml" and refused for its space.
    if (!isSafeFileName(fileName)) {
        qCWarning(Log) << "Refusing to store definition" << url.toString();
        fail(url, QStringLiteral("refused: not a plain definition file name"));
        return;
    }

    auto transfer = std::make_shared<Transfer>();
    transfer->url = url;
    transfer->limit = VELLORAM_UPDATE_DEFINITION_LIMIT;
    transfer->name = name;
    transfer->version = version;
    transfer->fileName = fileName;
    startTransfer(transfer, [this](Transfer &definition) {
        handleDefinitionReply(definition);
    });
    // Set together with the counter once the request is out. Replies report through the event
    // loop, so the handler that lowers the counter runs later.
    reloadNeeded = true;
    ++openDownloads;
}

void DefinitionDownloaderPrivate::handleDefinitionReply(Transfer &transfer)
{
    // Lowered on success and failure alike, before finishWhenIdle() looks at it; a missed step
    // would leave the run without an end.
    --openDownloads;
    QNetworkReply *reply = transfer.reply;

    if (!transfer.failure.isEmpty()) {
        qCWarning(Log) << "Failed to download definition file" << transfer.url.toString() << transfer.failure;
        fail(transfer.url, transfer.failure);
    } else if (reply->error() != QNetworkReply::NoError) {
        qCWarning(Log) << "Failed to download definition file" << reply->url().toString() << errorName(reply->error());
        fail(transfer.url, readableError(reply));
    } else if (!reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl().isEmpty()) {
        // The reply reports no error, yet it still names a redirect target, so its body is not the
        // definition.
        qCWarning(Log) << "Failed to download definition file" << reply->url().toString() << "unfollowed redirect";
        fail(transfer.url, QStringLiteral("redirect not followed"));
    } else {
        storeDefinition(transfer);
    }
    finishWhenIdle();
}

// Written through a save file: an existing definition is replaced only once
// the new one is checked and complete on disk.
void DefinitionDownloaderPrivate::storeDefinition(Transfer &transfer)
{
    // Checked in memory, before the target file is touched at all.
    const QString problem = definitionProblem(transfer.body, transfer.url.toString(), transfer.name, transfer.version);
    if (!problem.isEmpty()) {
        qCWarning(Log) << "Refusing definition file" << transfer.url.toString() << problem;
        fail(transfer.url, problem);
        return;
    }

    QSaveFile file(targetDirectory + u'/' + transfer.fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(Log) << "Failed to open" << file.fileName() << int(file.error());
        fail(transfer.url, QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
        return;
    }
    // commit() runs only if the full body was accepted, so a short write does not replace the
    // existing file.
    if (file.write(transfer.body) != transfer.body.size() || !file.commit()) {
        qCWarning(Log) << "Failed to write" << file.fileName() << int(file.error());
        fail(transfer.url, QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
        file.cancelWriting();
    }
}

void DefinitionDownloaderPrivate::fail(const QUrl &url, const QString &reason)
{
    // Stays set until the next start(), so one failed file makes succeeded() false even if the
    // others were stored.
    failed = true;
    Q_EMIT q->downloadFailed(url, reason);
}

void DefinitionDownloaderPrivate::abandonOpenTransfers()
{
    // A copy, because an aborted reply finishes and its handler erases entries from openTransfers
    // while this loop runs.
    const auto open = openTransfers;
    for (const std::weak_ptr<Transfer> &weak : open) {
        // Entries whose transfer is gone are skipped; for the others the lock keeps the transfer
        // alive until abort() has returned.
        if (const std::shared_ptr<Transfer> transfer = weak.lock()) {
            if (transfer->failure.isEmpty())
                transfer->failure = QStringLiteral("timed out: the update took longer than %1 s").arg(timeout / 1000.0);
            transfer->reply->abort();
        }
    }
}

void DefinitionDownloaderPrivate::finishWhenIdle()
{
    // Other files are still on their way; the last of them passes this point.
    if (openDownloads != 0)
        return;
    deadline->stop();
    // Done once for the whole run and before done(), so receivers of that signal find the reloaded
    // repository.
    if (reloadNeeded)
        repo->reload();
    succeeded = !failed;
    // Emitted from the event loop, after the reply handlers have returned. If the downloader is
    // deleted before then, the signal is not sent.
    QTimer::singleShot(0, q, &DefinitionDownloader::done);
}
}
