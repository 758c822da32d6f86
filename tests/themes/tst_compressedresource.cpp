/*
 * Checks the reading of compressed Qt resources, in whole or only their start, against what QFile
 * delivers for the same path. The two functions under test return an optional that stays empty
 * when the path is not a compressed resource, and the data-driven tests cover both outcomes. The
 * remaining tests read theme headers through ThemeData and walk through all the built-in syntax
 * and theme files.
 */
#include "compressedresource_p.h"
#include "repository.h"
#include "themedata_p.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace Velloram;

class CompressedResourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Any start of a compressed resource, up to and past its whole length.
    void resourceStarts_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("nothing") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("a theme header's worth") << 256;
        QTest::newRow("past the end") << 100000;
    }

    void resourceStarts()
    {
        QFETCH(int, length);
        const QString late = QStringLiteral(":/prefixtest/late-metadata.theme");
        QFile file(late);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // Makes sure that the row of 256 asks for a real part of the content and not for all of
        // it.
        QVERIFY(content.size() > 256);

        const std::optional<QByteArray> start = readCompressedResourceStart(late, length);
        // Tests that the optional holds a value, not that the value has bytes: a length of 0 must
        // give an empty array and not an empty optional.
        QVERIFY(start);
        // left() stops at the end of the content, so for a length beyond it the whole content is
        // expected.
        QCOMPARE(*start, content.left(length));
    }

    // Neither files on disk nor stored resources are inflated here.
    void notCompressedResources_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("file on disk") << QStringLiteral(VELLORAM_TEST_DATA "/late-metadata.theme");
        QTest::newRow("stored resource") << QStringLiteral(":/prefixtest/stored/probe.theme");
        QTest::newRow("missing resource") << QStringLiteral(":/prefixtest/missing.theme");
        QTest::newRow("empty path") << QString();
    }

    void notCompressedResources()
    {
        QFETCH(QString, path);
        // Both functions must return an empty optional, which tells the caller to read the path in
        // another way.
        QVERIFY(!readCompressedResourceStart(path, 100));
        QVERIFY(!readCompressedResource(path));
    }

    // The metadata past the inflated start is found in the whole file.
    void headerBeyondTheStart_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("revision");
        QTest::newRow("compressed resource, late metadata") << ":/prefixtest/late-metadata.theme" << "Late Metadata" << 12;
        QTest::newRow("stored resource") << ":/prefixtest/stored/probe.theme" << "Probe" << 1;
    }

    void headerBeyondTheStart()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(int, revision);

        ThemeData data;
        QVERIFY(data.readHeader(path));
        QCOMPARE(data.name(), name);
        QCOMPARE(data.revision(), revision);
    }

    // Every built-in definition and theme inflates to exactly what QFile reads.
    void builtInData()
    {
        // The repository registers the built-in resources.
        Repository repository;
        // Counts the files actually compared. Stored files are skipped, so without the check at
        // the end the test would pass even if nothing had been inflated.
        int compressed = 0;
        for (const QString &directory : {QStringLiteral(":/vellodata/syntax"), QStringLiteral(":/vellodata/themes")}) {
            QDirIterator it(directory);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray content = file.readAll();
                const std::optional<QByteArray> inflated = readCompressedResource(path);
                // Files that zlib would not shrink enough are stored as they are.
                if (inflated) {
                    QCOMPARE(*inflated, content);
                    // A file shorter than 256 bytes is expected whole, as left() clamps the
                    // length.
                    QCOMPARE(readCompressedResourceStart(path, 256), std::optional<QByteArray>(content.left(256)));
                    ++compressed;
                }
            }
        }
        QVERIFY(compressed > 0);
    }
};

QTEST_GUILESS_MAIN(CompressedResourceTest)
#include "tst_compressedresource.moc"
