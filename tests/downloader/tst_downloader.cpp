#include "definitiondownloader.h"
#include "repository.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Velloram;
using namespace Qt::StringLiterals;

namespace
{
const QString ListPath = QStringLiteral("/syntax/update-6.3.xml");

// Filled by collectWarnings() and emptied in init(), so a test compares only the messages logged
// since its own setup.
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

// Messages of the one category are kept for comparison whatever their type, debug included, and
// don't reach the previous handler. Others are passed on, except debug output, which is dropped.
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "orvane.velloram") == 0) {
        g_warnings << message;
        return;
    }
    if (type != QtDebugMsg && g_previousHandler)
        g_previousHandler(type, context, message);
}

QByteArray definitionFile(const QString &name, const QString &version)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<language name=\"%1\" section=\"Other\" version=\"%2\" marlversion=\"6.3\" license=\"MIT\">\n"
                          "  <highlighting>\n"
                          "    <contexts><context name=\"Normal\" attribute=\"Normal Text\" lineEndContext=\"#stay\"/></contexts>\n"
                          "    <itemDatas><itemData name=\"Normal Text\" defStyleNum=\"dsNormal\"/></itemDatas>\n"
                          "  </highlighting>\n"
                          "</language>\n")
        .arg(name, version)
        .toUtf8();
}

QByteArray definitionFile(const QString &name, int version)
{
    return definitionFile(name, QString::number(version));
}

struct Response {
    int status = 200;
    QByteArray body;
    QByteArray location;
    // Announce the full length but send only this many bytes, then hang up.
    qsizetype cutAfter = -1;
    // Send no Content-Length; the end of the body is where the connection closes.
    bool noLength = false;
    // After the headers, send the body over and over until the client hangs up.
    bool endless = false;
    // Read the request and never answer.
    bool silent = false;
    // Send the body one byte every this many milliseconds.
    int dripInterval = 0;
};

}
Q_DECLARE_METATYPE(Response)
namespace
{
// A minimal HTTPS server on the loopback address: one request per connection,
// answered from a table of paths; every path asked for is recorded in order.
class UpdateServer : public QObject
{
public:
    UpdateServer(const QSslCertificate &certificate, const QSslKey &key)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(configuration);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &UpdateServer::accept);
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen on the loopback address");
    }

    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    QString url(const QString &path) const { return base() + path; }
    QString plainUrl(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + path; }

    void serve(const QString &path, const Response &response) { m_routes.insert(path.toUtf8(), response); }
    void serveList(const QByteArray &entries) { serve(ListPath, {200, "<?xml version=\"1.0\"?>\n<Definitions>\n" + entries + "</Definitions>\n"}); }

    QStringList requests;

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            if (socket->bytesAvailable())
                answer(socket);
        }
    }

    void answer(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(socket);
        const QByteArray path = requestLine.value(1);
        requests << QString::fromUtf8(path);

        const auto route = m_routes.constFind(path);
        const Response response = route != m_routes.constEnd() ? *route : Response{404, "not here\n"};
        if (response.silent)
            return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + (response.status == 200 ? " OK" : " Other") + "\r\n";
        if (!response.noLength && !response.endless && response.dripInterval == 0)
            reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        reply += "Connection: close\r\n";
        if (!response.location.isEmpty())
            reply += "Location: " + response.location + "\r\n";
        reply += "\r\n";
        if (response.endless) {
            socket->write(reply);
            // Paced by a timer, so that the client in this same thread keeps reading.
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket, body = response.body] {
                if (socket->bytesToWrite() < 256 * 1024)
                    socket->write(body);
            });
            timer->start(1);
            return;
        }
        if (response.dripInterval > 0) {
            socket->write(reply);
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket, body = response.body, sent = qsizetype(0)]() mutable {
                socket->write(body.mid(sent++ % body.size(), 1));
            });
            timer->start(response.dripInterval);
            return;
        }
        reply += response.cutAfter >= 0 ? response.body.left(response.cutAfter) : response.body;
        socket->write(reply);
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        });
    }

    QSslServer m_server;
    QHash<QByteArray, Response> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// What one run of a downloader showed: its messages, and the order of the
// repository's reload signals and the downloader's done().
struct Run {
    QStringList messages;
    QStringList events;
    // "url: reason" for each failure reported.
    QStringList failures;
    bool succeeded = false;
};

Run runOnce(Repository &repository, DefinitionDownloader &downloader)
{
    Run run;
    QObject scope;
    QObject::connect(&repository, &Repository::aboutToReload, &scope, [&run] { run.events << u"aboutToReload"_s; });
    QObject::connect(&repository, &Repository::reloaded, &scope, [&run] { run.events << u"reloaded"_s; });
    QObject::connect(&downloader, &DefinitionDownloader::informationMessage, &scope, [&run](const QString &message) {
        run.messages << message;
    });
    QObject::connect(&downloader, &DefinitionDownloader::downloadFailed, &scope, [&run](const QUrl &url, const QString &reason) {
        run.failures << url.toString() + u": "_s + reason;
    });
    QObject::connect(&downloader, &DefinitionDownloader::done, &scope, [&run] { run.events << u"done"_s; });
    downloader.start();
    if (!QTest::qWaitFor([&run] { return run.events.contains(u"done"_s); }, 20000))
        run.events << u"timed out"_s;
    // A second done() would come from the event loop; give it the chance.
    QTest::qWait(100);
    run.succeeded = downloader.succeeded();
    return run;
}

// All three values go into one arg() call, which does not scan inserted text again. A path such as
// /defs/..%5Cquillon.xml therefore keeps its %5, which would otherwise look like a marker.
QByteArray entry(const QString &name, const QString &version, const QString &url)
{
    return QStringLiteral("  <Definition name=\"%1\" version=\"%2\" url=\"%3\"/>\n").arg(name, version, url).toUtf8();
}

// The "<missing>" text keeps a file that cannot be opened apart from an empty one;
// unwritableTargetStillReloads() depends on that difference.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
}

class tst_Downloader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void upToDate_data();
    void upToDate();
    void updated_data();
    void updated();
    void newDefinition();
    void plainHttpFetchedOverHttps();
    void redirectKeepsListedFileName();
    void redirectRefused_data();
    void redirectRefused();
    void failedDownloadLeavesOthers();
    void listRefused_data();
    void listRefused();
    void definitionRefused_data();
    void definitionRefused();
    void schemesRefused_data();
    void schemesRefused();
    void timeouts_data();
    void timeouts();
    void newDefinitionsBounded();
    void listRequestFails_data();
    void listRequestFails();
    void refusedFileName_data();
    void refusedFileName();
    void interruptedDownloadKeepsOldFile();
    void unwritableTargetStillReloads();
    void secondRunReloadsAgain();
    void toolUpdatesDefinitions_data();
    void toolUpdatesDefinitions();

private:
    QString stored(const QString &fileName) const { return m_home->filePath(u"vellodata/syntax/"_s + fileName); }
    // An installed definition the run may replace.
    bool storeInstalled(const QString &fileName, const QByteArray &body) const
    {
        QDir().mkpath(m_home->filePath(u"vellodata/syntax"_s));
        QFile file(stored(fileName));
        return file.open(QFile::WriteOnly) && file.write(body) == body.size();
    }
    QStringList storedFiles() const { return QDir(m_home->filePath(u"vellodata/syntax"_s)).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_keys;
    QSslCertificate m_certificate;
    QSslKey m_key;
    // Replaced for each row; destroying the old object deletes its directory with everything
    // stored in it.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<UpdateServer> m_server;
};

void tst_Downloader::initTestCase()
{
    // A certificate for this run only, trusted by this process alone.
    QProcess openssl;
    openssl.setWorkingDirectory(m_keys.path());
    openssl.start(u"openssl"_s,
                  {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s, u"key.pem"_s, u"-out"_s, u"cert.pem"_s,
                   u"-days"_s, u"1"_s, u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s});
    // Also fails when openssl cannot be started at all, so these tests need it on the PATH.
    QVERIFY(openssl.waitForFinished(60000));
    QCOMPARE(openssl.exitCode(), 0);
    m_certificate = QSslCertificate(readFile(m_keys.filePath(u"cert.pem"_s)));
    m_key = QSslKey(readFile(m_keys.filePath(u"key.pem"_s)), QSsl::Rsa);
    QVERIFY(!m_certificate.isNull());
    QVERIFY(!m_key.isNull());

    QSslConfiguration client = QSslConfiguration::defaultConfiguration();
    // This replaces the list of authorities instead of adding to it. It must happen before the
    // downloader opens a connection, since the default configuration applies to sockets created
    // later.
    client.setCaCertificates({m_certificate});
    QSslConfiguration::setDefaultConfiguration(client);

    // Points the system-wide lookup at the test data, so definitions installed on the machine
    // cannot change the outcome. The tests expect Quillon at version 9 from there.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(QStringLiteral(VELLORAM_TEST_DATA "/system")));
    g_previousHandler = qInstallMessageHandler(collectWarnings);
}

// The server has to exist before its address is exported, as the port is known only once it
// listens. Child processes inherit these variables, which is how the tool in
// toolUpdatesDefinitions() finds the same server and home. Setting the address afresh also undoes
// a closed port left by an earlier row.
void tst_Downloader::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->path()));
    m_server = std::make_unique<UpdateServer>(m_certificate, m_key);
    qputenv("VELLORAM_UPDATE_SERVER", m_server->base().toUtf8());
    g_warnings.clear();
}

void tst_Downloader::cleanup()
{
    m_server.reset();
    m_home.reset();
}

// The local Quillon has version 9, so an equal, a lower and an unreadable version must all count
// as nothing new. The last row looks the definition up by an alternative name, ignoring case.
void tst_Downloader::upToDate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");

    QTest::newRow("same version") << u"Quillon"_s << u"9"_s;
    QTest::newRow("older version") << u"Quillon"_s << u"8.5"_s;
    QTest::newRow("not a number") << u"Quillon"_s << u"abc"_s;
    QTest::newRow("alternative name in another case") << u"quillSCRIPT"_s << u"9"_s;
}

void tst_Downloader::upToDate()
{
    QFETCH(QString, name);
    QFETCH(QString, version);
    m_server->serveList(entry(name, version, m_server->url(u"/defs/quillon.xml"_s)));

    Repository repository;
    DefinitionDownloader downloader(&repository);
    const Run run = runOnce(repository, downloader);

    QCOMPARE(run.messages, QStringList{u"All syntax definitions are up-to-date."_s});
    QCOMPARE(run.events, QStringList{u"done"_s});
    QCOMPARE(m_server->requests, QStringList{ListPath});
    QCOMPARE(storedFiles(), QStringList());
    QCOMPARE(g_warnings, QStringList());
    QVERIFY(run.succeeded);
}

void tst_Downloader::updated_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("loadedVersion");

    QTest::newRow("10 over 9") << u"Quillon"_s << u"10"_s << 10;
    QTest::newRow("9.5 over 9") << u"Quillon"_s << u"9.5"_s << 9;
    QTest::newRow("alternative name in another case") << u"QUILLSCRIPT"_s << u"10"_s << 10;
}

void tst_Downloader::updated()
{
    QFETCH(QString, name);
    QFETCH(QString, version);
    QFETCH(int, loadedVersion);
    const QByteArray body = definitionFile(u"Quillon"_s, version);
    m_server->serve(u"/defs/quillon.xml"_s, {200, body});
    m_server->serveList(entry(name, version, m_server->url(u"/defs/quillon.xml"_s)));

    Repository repository;
    QCOMPARE(repository.definitionForName(u"Quillon"_s).version(), 9);
    DefinitionDownloader downloader(&repository);
    const Run run = runOnce(repository, downloader);

    QCOMPARE(run.messages, QStringList{u"Updating syntax definition for '%1' to version %2\u2026"_s.arg(name, version)});
    QCOMPARE(run.events, (QStringList{u"aboutToReload"_s, u"reloaded"_s, u"done"_s}));
    QCOMPARE(m_server->requests, (QStringList{ListPath, u"/defs/quillon.xml"_s}));
    QCOMPARE(readFile(stored(u"quillon.xml"_s)), body);
    const Definition updated = repository.definitionForName(u"Quillon"_s);
    QCOMPARE(updated.version(), loadedVersion);
    QCOMPARE(updated.filePath(), stored(u"quillon.xml"_s));
    QCOMPARE(g_warnings, QStringList());
    QVERIFY(run.succeeded);
}

void tst_Downloader::newDefinition()
{
    const QByteArray body = definitionFile(u"Marrowby"_s, 1);
    m_server->serve(u"/defs/marrowby.xml"_s, {200, body});
    // An entry without a name is skipped before it can count as missing.
    m_server->serveList(entry(QString(), u"1"_s, m_server->url(u"/defs/nameless.xml"_s))
                        + entry(u"Marrowby"_s, u"1"_s, m_server->url(u"/defs/marrowby.xml"_s)));

    Repository repository;
    QVERIFY(!repository.definitionForName(u"Marrowby"_s).isValid());
    DefinitionDownloader downloader(&repository);
    const Run run = runOnce(repository, downloader);

    QCOMPARE(run.messages, QStringList{u"Downloading new syntax definition for 'Marrowby'\u2026"_s});
    QCOMPARE(run.events, (QStringList{u"aboutToReload"_s, u"reloaded"_s, u"done"_s}));
    QCOMPARE(m_server->requests, (QStringList{ListPath, u"/defs/marrowby.xml"_s}));
    QCOMPARE(readFile(stored(u"marrowby.xml"_s)), body);
    QCOMPARE(repository.definitionForName(u"Marrowby"_s).filePath(), stored(u"marrowby.xml"_s));
    QVERIFY(run.succeeded);
}

void tst_Downloader::plainHttpFetchedOverHttps()
{
    // The server speaks TLS only: a plain request would fail, for the list
    // as for the files.
    qputenv("VELLORAM_UPDATE_SERVER", m_server->plainUrl(QString()).toUtf8());
    const QByteArray body = definitionFile(u"Marrowby"_s, 2);
    m_server->serve(u"/defs/marrowby.xml"_s, {200, body});
    m_server->serveList(entry(u"Marrowby"_s, u"2"_s, m_server->plainUrl(u"/defs/marrowby.xml"_s)));

    Repository repository;
    DefinitionDownloader downloader(&repository);
    const Run run = runOnce(repository, downloader);

    QCOMPARE(m_server->requests, (QStringList{ListPath, u"/defs/marrowby.xml"_s}));
    QCOMPARE(readFile(stored(u"marrowby.xml"_s)), body);
    QCOMPARE(g_warnings, QStringList());
    QCOMPARE(run.events.last(), u"done"_s);
    QVERIFY(run.succeeded);
}

void tst_Downloader::redirectKeepsListedFileName()
{
    const QByteArray body = definitionFile(u"Marrowby"_s, 3);
    m_server->serve(u"/defs/marrowby.xml"_s, {301, "moved\n", "/archive/marrowby-3.xml"});
    m_server->serve(u"/archive/marrowby-3.xml"_s, {200, body});
    m_server->serveList(entry(u"Marrowby"_s, u"3"_s, m_server->url(u"/defs/marrowby.xml"_s)));

    Repository repository;
    DefinitionDownloader downloader(&repository);
    const Run run = runOnce(repository, downloader);

    QCOMPARE(m_server->requests, (QStringList{ListPath, u"/defs/marrowby.xml"_s, u"/archive/marrowby-3.xml"_s}));
    QCOMPARE(storedFiles(), QStringList{u"marrowby.xml"_s});
    QCOMPARE(readFile(stored(u"marrowby.xml"_s)), body);
    QCOMPARE(run.events, (QStringList{u"aboutToReload"_s, u"reloaded"_s, u"done"_s}));
    QCOMPARE(g_warnings, QStringList());
    QVERIFY(run.succeeded);
}

void tst_Downloader::redirectRefused_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("another host") << u"https://localhost:%1/defs/marrowby.xml"_s;
    QTest::newRow("plain http") << u"http://127.0.0.1:%1/defs/marrowby.xml"_s;
}

void tst_Downloader::redirectRefused()
{
    QFETCH(QString, target);
    const QString port = m_server->base().section(u':', -1);
    target = target.arg(port);
    m_server->serve(u"/defs/latest.xml"_s, {302, "moved\n", target.toUtf8()});
    m_server->serve(u"/defs/marrowby.xml"_s, {200, definitionFile(u"Marrowby"_s, 1)});
    m_server->serveList(entry(u"Marrowby"_s, u"1"_s, m_server->url(u"/defs/latest.xml"_s)));

    Repository repository;
    DefinitionDownloader downloader(&repository);
    const Run run = runOnce(repository, downloader);

    QCOMPARE(m_server->requests, (QStringList{ListPath, u"/defs/latest.xml"_s}));
    QCOMPARE(run.failures.size(), 1);
    QVERIFY2(run.failures.first().startsWith(m_server->url(u"/defs/latest.xml: redirect"_s)), qPrintable(run.failures.first()));
    QCOMPARE(storedFiles(), QStringList());
    QVERIFY(!run.succeeded);
}

void tst_Downloader::failedDownloadLeavesOthers()
{
    const QByteArray body = definitionFile(u"Tessaly"_s, 1);
    m_server->serve(u"/defs/tessaly.xml"_s, {200, body});
    m_server->serveList(entry(u"Marrowby"_s, u"1"_s, m_server->url(u"/defs/gone.xml"_s))
                        + entry(u"Tessaly"_s, u"1"_s, m_server->url(u"/defs/tessaly.xml"_s)));

    Repository repository;
    DefinitionDownloader downloader(&repository);
    const Run run = runOnce(repository, downloader);

    QCOMPARE(run.messages,
             (QStringList{u"Downloading new syntax definition for 'Marrowby'\u2026"_s, u"Downloading new syntax definition for 'Tessaly'\u2026"_s}));
    QCOMPARE(g_warnings, QStringList{u"Failed to download definition file \"%1\" ContentNotFoundError"_s.arg(m_server->url(u"/defs/gone.xml"_s))});
    QCOMPARE(run.failures, QStringList{m_server->url(u"/defs/gone.xml: HTTP status 404"_s)});
    QVERIFY(!run.succeeded);
    QCOMPARE(storedFiles(), QStringList{u"tessaly.xml"_s});
    QCOMPARE(run.events, (QStringList{u"aboutToReload"_s, u"reloaded"_s, u"done"_s}));
    QVERIFY(repository.definitionForName(u"Tessaly"_s).isValid());
}

void tst_Downloader::listRefused_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("reason");

    const QByteArray first = entry(u"Marrowby"_s, u"1"_s, u"/defs/marrowby.xml"_s);
    QTest::newRow("broken off after an entry") << QByteArray("<Definitions>" + first + "<Defin") << u"not a definition list: "_s;
    QTest::newRow("empty") << QByteArray() << u"not a definition list: "_s;
    QTest::newRow("an HTML page") << QByteArray("<!DOCTYPE html>\n<html><body><p>Down for maintenance<br></body></html>\n")
                                  << u"not a definition list: "_s;
    QTest::newRow("well-formed, no entries") << QByteArray("<html><body/></html>") << u"not a definition list: it names no definition"_s;
    QTest::newRow("too large") << QByteArray("<Definitions>" + QByteArray(5 * 1024 * 1024, ' ') + "</Definitions>")
                               << u"too large (5242907 bytes announced, at most 4194304)"_s;
}

void tst_Downloader::listRefused()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, reason);
    m_server->serve(u"/defs/marrowby.xml"_s, {200, definitionFile(u"Marrowby"_s, 1)});
    list.replace("/defs/", m_server->url(u"/defs/"_s).toUtf8());
    m_server->serve(ListPath, {200, list});

    Repository repository;
    DefinitionDownloader downloader(&repository);
    const Run run = runOnce(repository, downloader);

    // Not even the entries before the fault are fetched.
    QCOMPARE(m_server->requests, QStringList{ListPath});
    QCOMPARE(run.messages, QStringList());
    QCOMPARE(run.events, QStringList{u"done"_s});
    QCOMPARE(run.failures.size(), 1);
    QVERIFY2(run.failures.first().startsWith(m_server->url(ListPath) + u": "_s + reason), qPrintable(run.failures.first()));
    QCOMPARE(storedFiles(), QStringList());
    QVERIFY(!run.succeeded);
}

void tst_Downloader::definitionRefused_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<QString>("reason");

    const QByteArray good = definitionFile(u"Quillon"_s, 10);
    QTest::newRow("not XML") << Response{200, "#!/bin/sh\nrm -rf ~\n"} << u"not a definition: "_s;
    QTest::newRow("an HTML page") << Response{200, "<html><body>Not found</body></html>"} << u"not a definition: the document is <html>"_s;
    Response truncated{200, good};
    truncated.noLength = true;
    truncated.cutAfter = good.size() / 2;
    QTest::newRow("cut short without a length") << truncated << u"not a definition: "_s;
    QTest::newRow("another name") << Response{200, definitionFile(u"Marrowby"_s, 10)}
                                  << u"not the definition listed: it is named 'Marrowby', not 'Quillon'"_s;
    QTest::newRow("another version") << Response{200, definitionFile(u"Quillon"_s, 11)} << u"not the version listed: it is version '11', not '10'"_s;
    QTest::newRow("announced too large") << Response{200, QByteArray(3 * 1024 * 1024, ' ') + good}
                                         << u"too large (%1 bytes announced, at most 2097152)"_s.arg(3 * 1024 * 1024 + good.size());
    Response endless{200, QByteArray(64 * 1024, 'x')};
    endless.endless = true;
    QTest::newRow("endless") << endless << u"too large (more than 2097152 bytes)"_s;
    QTest::newRow("not found") << Response{404, "gone\n"} << u"HTTP status 404"_s;
}

void tst_Downloader::definitionRefused()
{
    QFETCH(Response, response);
    QFETCH(QString, reason);
    const QByteArray old = definitionFile(u"Quillon"_s, 9);
    QVERIFY(storeInstalled(u"quillon.xml"_s, old));

    m_server->serve(u"/defs/quillon.xml"_s, response);
    m_server->serveList(entry(u"Quillon"_s, u"10"_s, m_server->url(u"/defs/quillon.xml"_s)));

    Repository repository;
    DefinitionDownloader downloader(&repository);
    const Run run = runOnce(repository, downloader);

    QCOMPARE(run.failures.size(), 1);
    QVERIFY2(run.failures.first().startsWith(m_server->url(u"/defs/quillon.xml: "_s) + reason), qPrintable(run.failures.first()));
    QCOMPARE(g_warnings.size(), 1);
    QVERIFY(!run.succeeded);
    QCOMPARE(storedFiles(), QStringList{u"quillon.xml"_s});
    QCOMPARE(readFile(stored(u"quillon.xml"_s)), old);
    QCOMPARE(repository.definitionForName(u"Quillon"_s).version(), 9);
    QCOMPARE(run.events.last(), u"done"_s);
}

void tst_Downloader::schemesRefused_data()
{
    QTest::addColumn<QString>("url");

    QTest::newRow("local file") << u"file:///etc/passwd.xml"_s;
    QTest::newRow("ftp") << u"ftp://127.0.0.1/defs/marrowby.xml"_s;
    QTest::newRow("no scheme") << u"/defs/marrowby.xml"_s;
}

void tst_Downloader::schemesRefused()
{
    QFETCH(QString, url);
    m_server->serveList(entry(u"Marrowby"_s, u"1"_s, url));

    Repository repository;
    DefinitionDownloader downloader(&repository);
    const Run run = runOnce(repository, downloader);

    QCOMPARE(m_server->requests, QStringList{ListPath});
    QCOMPARE(run.failures, QStringList{url + u": refused: only https addresses are fetched"_s});
    QVERIFY(!run.succeeded);
    QCOMPARE(storedFiles(), QStringList());
}

void tst_Downloader::timeouts_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<QString>("reason");

    Response silent;
    silent.silent = true;
    QTest::newRow("never answers") << silent << u"timed out"_s;
    Response drip{200, definitionFile(u"Marrowby"_s, 1)};
    drip.dripInterval = 20;
    QTest::newRow("slow drip") << drip << u"timed out: the update took longer than 1.5 s"_s;
}

void tst_Downloader::timeouts()
{
    QFETCH(Response, response);
    QFETCH(QString, reason);
    m_server->serve(u"/defs/marrowby.xml"_s, response);
    m_server->serveList(entry(u"Marrowby"_s, u"1"_s, m_server->url(u"/defs/marrowby.xml"_s)));

    Repository repository;
    DefinitionDownloader downloader(&repository);
    downloader.setTransferTimeout(500);
    downloader.setTimeout(1500);
    QElapsedTimer clock;
    clock.start();
    const Run run = runOnce(repository, downloader);

    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(run.failures, QStringList{m_server->url(u"/defs/marrowby.xml: "_s) + reason});
    QVERIFY(!run.succeeded);
    QCOMPARE(storedFiles(), QStringList());
}

void tst_Downloader::newDefinitionsBounded()
{
    QByteArray list;
    for (const QString &name : {u"Marrowby"_s, u"Tessaly"_s, u"Orlimar"_s}) {
        m_server->serve(u"/defs/%1.xml"_s.arg(name.toLower()), {200, definitionFile(name, 1)});
        list += entry(name, u"1"_s, m_server->url(u"/defs/%1.xml"_s.arg(name.toLower())));
    }
    m_server->serveList(list);

    Repository repository;
    DefinitionDownloader downloader(&repository);
    downloader.setMaximumNewDefinitions(2);
    const Run run = runOnce(repository, downloader);

    QCOMPARE(storedFiles(), (QStringList{u"marrowby.xml"_s, u"tessaly.xml"_s}));
    QCOMPARE(run.failures, QStringList{m_server->url(ListPath) + u": 1 more new definitions listed than one update adds (2); they were skipped"_s});
    QVERIFY(!run.succeeded);
}

void tst_Downloader::listRequestFails_data()
{
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<QString>("warning");

    QTest::addColumn<QString>("reason");

    QTest::newRow("not found") << false << u"ContentNotFoundError"_s << u"HTTP status 404"_s;
    QTest::newRow("nobody listening") << true << u"ConnectionRefusedError"_s << u"connection refused"_s;
}

void tst_Downloader::listRequestFails()
{
    QFETCH(bool, closedPort);
    QFETCH(QString, warning);
    QFETCH(QString, reason);
    QString listUrl = m_server->url(ListPath);
    if (closedPort) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        qputenv("VELLORAM_UPDATE_SERVER", QStringLiteral("https://127.0.0.1:%1/").arg(port).toUtf8());
        listUrl = QStringLiteral("https://127.0.0.1:%1").arg(port) + ListPath;
    }

    Repository repository;
    DefinitionDownloader downloader(&repository);
    const Run run = runOnce(repository, downloader);

    QCOMPARE(run.messages, QStringList());
    QCOMPARE(run.events, QStringList{u"done"_s});
    QCOMPARE(g_warnings, QStringList{warning});
    QCOMPARE(run.failures, QStringList{listUrl + u": "_s + reason});
    QVERIFY(!run.succeeded);
    QCOMPARE(m_server->requests, closedPort ? QStringList() : QStringList{ListPath});
}

// The second column is the path as the warning prints it: the encoded space and the letter ö
// appear decoded, while the encoded backslash stays %5C.
void tst_Downloader::refusedFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shownPath");

    QTest::newRow("hidden file") << u"/defs/.quillon.xml"_s << u"/defs/.quillon.xml"_s;
    QTest::newRow("not a definition") << u"/defs/quillon.sh"_s << u"/defs/quillon.sh"_s;
    QTest::newRow("no file name") << u"/defs/"_s << u"/defs/"_s;
    QTest::newRow("encoded space") << u"/defs/quill%20on.xml"_s << u"/defs/quill on.xml"_s;
    QTest::newRow("encoded backslash") << u"/defs/..%5Cquillon.xml"_s << u"/defs/..%5Cquillon.xml"_s;
    QTest::newRow("non-ASCII letter") << u"/defs/quill%C3%B6n.xml"_s << u"/defs/quill\u00F6n.xml"_s;
}

void tst_Downloader::refusedFileName()
{
    QFETCH(QString, path);
    QFETCH(QString, shownPath);
    m_server->serve(path, {200, definitionFile(u"Quillon"_s, 10)});
    m_server->serveList(entry(u"Quillon"_s, u"10"_s, m_server->url(path)));

    Repository repository;
    DefinitionDownloader downloader(&repository);
    const Run run = runOnce(repository, downloader);

    // Refused before anything is fetched.
    QCOMPARE(m_server->requests, QStringList{ListPath});
    QCOMPARE(g_warnings, QStringList{u"Refusing to store definition \"%1\""_s.arg(m_server->url(shownPath))});
    QCOMPARE(run.failures, QStringList{m_server->url(shownPath) + u": refused: not a plain definition file name"_s});
    QCOMPARE(QDir(m_home->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"vellodata"_s});
    QCOMPARE(storedFiles(), QStringList());
    QCOMPARE(run.events, QStringList{u"done"_s});
    QCOMPARE(repository.definitionForName(u"Quillon"_s).version(), 9);
}

void tst_Downloader::interruptedDownloadKeepsOldFile()
{
    const QByteArray old = definitionFile(u"Quillon"_s, 9);
    QVERIFY(storeInstalled(u"quillon.xml"_s, old));

    const QByteArray body = definitionFile(u"Quillon"_s, 10);
    m_server->serve(u"/defs/quillon.xml"_s, {200, body, {}, body.size() / 2});
    m_server->serveList(entry(u"Quillon"_s, u"10"_s, m_server->url(u"/defs/quillon.xml"_s)));

    Repository repository;
    DefinitionDownloader downloader(&repository);
    const Run run = runOnce(repository, downloader);

    // The connection closes early, so the reply itself reports the loss.
    QCOMPARE(g_warnings,
             QStringList{u"Failed to download definition file \"%1\" RemoteHostClosedError"_s.arg(m_server->url(u"/defs/quillon.xml"_s))});
    QCOMPARE(run.failures, QStringList{m_server->url(u"/defs/quillon.xml: connection closed early"_s)});
    QCOMPARE(storedFiles(), QStringList{u"quillon.xml"_s});
    QCOMPARE(readFile(stored(u"quillon.xml"_s)), old);
    QCOMPARE(repository.definitionForName(u"Quillon"_s).version(), 9);
    QCOMPARE(run.events, (QStringList{u"aboutToReload"_s, u"reloaded"_s, u"done"_s}));
}

void tst_Downloader::unwritableTargetStillReloads()
{
    m_server->serve(u"/defs/quillon.xml"_s, {200, definitionFile(u"Quillon"_s, 10)});
    m_server->serveList(entry(u"Quillon"_s, u"10"_s, m_server->url(u"/defs/quillon.xml"_s)));

    Repository repository;
    DefinitionDownloader downloader(&repository);
    // A plain file where the target directory should be: nothing can be stored.
    const QString target = m_home->filePath(u"vellodata/syntax"_s);
    QVERIFY(QDir(target).removeRecursively());
    QFile blocker(target);
    QVERIFY(blocker.open(QFile::WriteOnly));
    blocker.close();

    const Run run = runOnce(repository, downloader);

    QCOMPARE(g_warnings, QStringList{u"Failed to open \"%1/quillon.xml\" 5"_s.arg(target)});
    QCOMPARE(run.failures.size(), 1);
    QVERIFY2(run.failures.first().startsWith(m_server->url(u"/defs/quillon.xml: cannot write %1/quillon.xml: "_s.arg(target))),
             qPrintable(run.failures.first()));
    QVERIFY(!run.succeeded);
    QCOMPARE(readFile(target), QByteArray());
    QCOMPARE(run.events, (QStringList{u"aboutToReload"_s, u"reloaded"_s, u"done"_s}));
    QCOMPARE(repository.definitionForName(u"Quillon"_s).version(), 9);
}

// Both runs must use the same downloader. In upToDate() a new one with nothing to fetch emits just
// done(), whereas here the second run repeats the reload signals.
void tst_Downloader::secondRunReloadsAgain()
{
    m_server->serve(u"/defs/quillon.xml"_s, {200, definitionFile(u"Quillon"_s, 10)});
    m_server->serveList(entry(u"Quillon"_s, u"10"_s, m_server->url(u"/defs/quillon.xml"_s)));

    Repository repository;
    DefinitionDownloader downloader(&repository);
    const Run first = runOnce(repository, downloader);
    QCOMPARE(first.events, (QStringList{u"aboutToReload"_s, u"reloaded"_s, u"done"_s}));

    // Now up to date, yet the downloader still reloads once it has downloaded.
    const Run second = runOnce(repository, downloader);
    QCOMPARE(second.messages, QStringList{u"All syntax definitions are up-to-date."_s});
    QCOMPARE(second.events, (QStringList{u"aboutToReload"_s, u"reloaded"_s, u"done"_s}));
    // The record covers both runs: the definition is fetched once, and the second run asks for the
    // list alone.
    QCOMPARE(m_server->requests, (QStringList{ListPath, u"/defs/quillon.xml"_s, ListPath}));
}

void tst_Downloader::toolUpdatesDefinitions_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("reason");

    // The tool has only the system's trust store, so the run's server counts
    // as unknown: the tool must refuse it rather than download anything.
    QTest::newRow("untrusted server") << true << u"secure connection failed ("_s;
    QTest::newRow("nobody listening") << false << u"connection refused\n"_s;
}

void tst_Downloader::toolUpdatesDefinitions()
{
    QFETCH(bool, listening);
    QFETCH(QString, reason);
    QString base = m_server->base();
    m_server->serve(u"/defs/marrowby.xml"_s, {200, definitionFile(u"Marrowby"_s, 1)});
    m_server->serveList(entry(u"Marrowby"_s, u"1"_s, m_server->url(u"/defs/marrowby.xml"_s)));
    if (!listening) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        base = QStringLiteral("https://127.0.0.1:%1").arg(port);
        qputenv("VELLORAM_UPDATE_SERVER", base.toUtf8());
    }

    QProcess tool;
    tool.start(QStringLiteral(VELLORAM_TOOL), {u"--update-definitions"_s});
    QVERIFY(tool.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(tool.state(), QProcess::NotRunning, 30000);

    QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), QString());
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(errors.startsWith(u"velloram: "_s + base + ListPath + u": "_s + reason), qPrintable(errors));
    QCOMPARE(errors.count(u'\n'), 1);
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 1);
    QCOMPARE(m_server->requests, QStringList());
    QCOMPARE(storedFiles(), QStringList());
}

// Provides an event loop without needing a display. The moc include after it is required because
// the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_Downloader)

#include "tst_downloader.moc"
