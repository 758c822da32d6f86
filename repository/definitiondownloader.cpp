/*
 * Updates syntax definitions over the network in two stages: a list of versions, then one download
 * per entry that is new or newer than the repository's copy. start() requests the list,
 * handleListReply() queues the downloads, and each finished reply stores its file and reports to
 * finishWhenIdle(). The counter openDownloads ties the stages together: when it reaches zero, the
 * repository is reloaded if downloads were requested, and done() follows. Everything runs in reply
 * handlers on one event loop, so the counter needs no lock.
 */
#include "definitiondownloader.h"

#include "definition.h"
#include "definitiondata_p.h"
#include "logging_p.h"
#include "repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QXmlStreamReader>

#ifndef VELLORAM_DEFAULT_UPDATE_SERVER
#define VELLORAM_DEFAULT_UPDATE_SERVER "https://updates.velloram.invalid"
#endif

namespace Velloram
{
class DefinitionDownloaderPrivate
{
public:
    void handleListReply(QNetworkReply *reply);
    void handleEntry(const QXmlStreamAttributes &attributes);
    void fetchDefinition(QUrl url);
    void handleDefinitionReply(QNetworkReply *reply);
    void storeDefinition(QNetworkReply *reply);
    void finishWhenIdle();

    DefinitionDownloader *q = nullptr;
    Repository *repo = nullptr;
    QNetworkAccessManager *nam = nullptr;
    QString targetDirectory;
    // Definition requests in flight; the list request is not counted. fetchDefinition() adds one
    // and handleDefinitionReply() takes one off.
    int openDownloads = 0;
    bool reloadNeeded = false;
};

namespace
{
const char *errorName(QNetworkReply::NetworkError error)
{
    // valueToKey() returns null for a value the enum does not name, hence the fallback text.
    const char *key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? key : "UnknownNetworkError";
}

QUrl updateListUrl()
{
    // An environment variable that is set but empty counts as unset.
    QString base = qEnvironmentVariable("VELLORAM_UPDATE_SERVER");
    if (base.isEmpty())
        base = QStringLiteral(VELLORAM_DEFAULT_UPDATE_SERVER);
    // Trailing slashes are dropped because the path appended below brings its own; a base ending
    // in "//" loses both.
    while (base.endsWith(u'/'))
        base.chop(1);
    return QUrl(base + QStringLiteral("/syntax/update-%1.%2.xml").arg(EngineVersionMajor).arg(EngineVersionMinor));
}

// The name comes from the server, so only a plain name can be stored: no
// separators, no "..", no hidden files, nothing but a definition file.
bool isSafeFileName(const QString &name)
{
    // The leading dot test also rules out the bare name ".xml", which the suffix test alone would
    // accept.
    if (!name.endsWith(QLatin1String(".xml")) || name.startsWith(u'.'))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Only ASCII letters and digits are listed; QChar::isLetterOrNumber() would let in the
        // letters of other scripts too.
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'_';
        if (!allowed)
            return false;
    }
    return true;
}
}

DefinitionDownloader::DefinitionDownloader(Repository *repo, QObject *parent)
    : QObject(parent)
    , d(new DefinitionDownloaderPrivate)
{
    d->q = this;
    d->repo = repo;
    d->nam = new QNetworkAccessManager(this);
    d->targetDirectory = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vellodata/syntax");
    // QSaveFile does not create missing directories, so the target has to exist before the first
    // store.
    QDir().mkpath(d->targetDirectory);
}

// Defined here, where DefinitionDownloaderPrivate is complete, because the unique_ptr in the
// header sees only a forward declaration.
DefinitionDownloader::~DefinitionDownloader() = default;

void DefinitionDownloader::start()
{
    QNetworkRequest request(updateListUrl());
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = d->nam->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        d->handleListReply(reply);
    });
}

void DefinitionDownloaderPrivate::handleListReply(QNetworkReply *reply)
{
    // deleteLater() frees the reply once control is back in the event loop, so it can still be
    // read below and on the early return.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(Log) << errorName(reply->error());
        Q_EMIT q->done();
        return;
    }

    QXmlStreamReader reader(reply);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Definition"))
            handleEntry(reader.attributes());
    }

    // Handlers of the new downloads cannot have run yet, as they need the event loop; zero
    // therefore means that no entry led to a request.
    if (openDownloads == 0)
        Q_EMIT q->informationMessage(QCoreApplication::translate("QObject", "All syntax definitions are up-to-date."));
    finishWhenIdle();
}

void DefinitionDownloaderPrivate::handleEntry(const QXmlStreamAttributes &attributes)
{
    const QString name = attributes.value(QLatin1String("name")).toString();
    if (name.isEmpty())
        return;

    const Definition definition = repo->definitionForName(name);
    if (definition.isValid()) {
        const QString version = attributes.value(QLatin1String("version")).toString();
        // Versions compare as numbers: "12" against an installed 11 is fetched, "11" is not. Text
        // that is no number converts to 0 and so does not beat an installed version of 0 or more.
        // The negated form also skips a NaN.
        if (!(version.toDouble() > double(definition.version())))
            return;
        Q_EMIT q->informationMessage(
            QCoreApplication::translate("QObject", "Updating syntax definition for '%1' to version %2…", "@info").arg(name, version));
    } else {
        Q_EMIT q->informationMessage(QCoreApplication::translate("QObject", "Downloading new syntax definition for '%1'…", "@info").arg(name));
    }

    fetchDefinition(QUrl(attributes.value(QLatin1String("url")).toString(), QUrl::TolerantMode));
}

void DefinitionDownloaderPrivate::fetchDefinition(QUrl url)
{
    if (!url.isValid())
        return;
    // Plain http addresses from the list or from a redirect are upgraded before the request is
    // made.
    if (url.scheme() == QLatin1String("http"))
        url.setScheme(QStringLiteral("https"));

    QNetworkReply *reply = nam->get(QNetworkRequest(url));
    QObject::connect(reply, &QNetworkReply::finished, q, [this, reply] {
        handleDefinitionReply(reply);
    });
    // Set when the request is made, not when a file is stored, so a run whose downloads fail
    // reloads the repository as well.
    reloadNeeded = true;
    ++openDownloads;
}

void DefinitionDownloaderPrivate::handleDefinitionReply(QNetworkReply *reply)
{
    reply->deleteLater();
    // Must come before any call to finishWhenIdle(), which would otherwise still count this reply
    // and never see zero.
    --openDownloads;

    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(Log) << "Failed to download definition file" << reply->url().toString() << errorName(reply->error());
        finishWhenIdle();
        return;
    }

    const QUrl redirectTarget = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!redirectTarget.isEmpty()) {
        // The follow-up request counts as a new download. With one reply open, the counter goes
        // from 1 to 0 and back to 1 here, so finishWhenIdle() below keeps waiting. If the target
        // is not a valid URL nothing is added and the run can end. resolved() copes with relative
        // targets.
        fetchDefinition(reply->url().resolved(redirectTarget));
        finishWhenIdle();
        return;
    }

    storeDefinition(reply);
    finishWhenIdle();
}

// Written through a save file: an existing definition is replaced only once
// the new one is complete on disk.
void DefinitionDownloaderPrivate::storeDefinition(QNetworkReply *reply)
{
    // Decoded before the check, so that percent-encoded characters are tested in the form in which
    // they would reach the path.
    const QString fileName = reply->url().fileName(QUrl::FullyDecoded);
    if (!isSafeFileName(fileName)) {
        qCWarning(Log) << "Refusing to store definition" << reply->url().toString();
        return;
    }

    const QByteArray body = reply->readAll();
    const QVariant expectedLength = reply->header(QNetworkRequest::ContentLengthHeader);
    // A body that differs from the announced length is dropped: 900 bytes received of 1200
    // announced leave the installed file untouched. Without the header there is nothing to
    // compare, and the body is taken as it is.
    if (expectedLength.isValid() && expectedLength.toLongLong() != body.size()) {
        qCWarning(Log) << "Failed to download definition file" << reply->url().toString() << errorName(QNetworkReply::UnknownContentError);
        return;
    }

    QSaveFile file(targetDirectory + u'/' + fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(Log) << "Failed to open" << file.fileName() << int(file.error());
        return;
    }
    // commit() is what replaces the target file; a short write skips it through the short-circuit,
    // and cancelWriting() discards the temporary file.
    if (file.write(body) != body.size() || !file.commit()) {
        qCWarning(Log) << "Failed to write" << file.fileName() << int(file.error());
        file.cancelWriting();
    }
}

void DefinitionDownloaderPrivate::finishWhenIdle()
{
    if (openDownloads != 0)
        return;
    if (reloadNeeded)
        repo->reload();
    // done() is emitted from the event loop rather than inside the reply handler. With q as
    // context, a downloader destroyed in the meantime emits nothing.
    QTimer::singleShot(0, q, &DefinitionDownloader::done);
}
}
