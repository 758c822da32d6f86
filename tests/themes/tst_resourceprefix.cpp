#include "repository.h"
#include "resourceprefix_p.h"
#include "themedata_p.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace Velloram;

namespace
{
// The deflate stream of qCompress's output: past the four size bytes and the zlib header.
QByteArray deflateStream(const QByteArray &data, int level)
{
    return qCompress(data, level).mid(6);
}

std::optional<QByteArray> inflate(const QByteArray &stream, qsizetype length)
{
    return inflateStart(reinterpret_cast<const uchar *>(stream.constData()), stream.size(), length);
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// qCompress's output past its four size bytes: a zlib stream.
QByteArray zlibStream(const QByteArray &data, int level)
{
    return qCompress(data, level).mid(4);
}

std::optional<QByteArray> inflateWhole(const QByteArray &stream, qsizetype length)
{
    return inflateZlib(reinterpret_cast<const uchar *>(stream.constData()), stream.size(), length);
}

// A text of many repeated lines, long enough for several blocks.
QByteArray repeatingText()
{
    QByteArray text;
    for (int i = 0; text.size() < 200000; ++i)
        text += "line " + QByteArray::number(i * 7919 % 1000) + " of a text that repeats itself\n";
    return text;
}
}

class ResourcePrefixTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inflatesAnyPrefix_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("level");

        QFile theme(QStringLiteral(VELLORAM_TEST_DATA "/probe.theme"));
        QVERIFY(theme.open(QIODevice::ReadOnly));
        const QByteArray json = theme.readAll();
        const QByteArray text = repeatingText();

        // Level 0 writes stored blocks, short inputs fixed codes, the others dynamic codes.
        QTest::newRow("one byte") << QByteArray("x") << 9;
        QTest::newRow("short, fixed codes") << QByteArray("abcabcabcabcabc") << 9;
        QTest::newRow("theme, stored") << json << 0;
        QTest::newRow("theme, fast") << json << 1;
        QTest::newRow("theme, best") << json << 9;
        QTest::newRow("long text, several blocks") << text << 6;
        QTest::newRow("long text, stored blocks") << text << 0;
        // Copies at distances 1 and 2 overlap the bytes they write.
        QTest::newRow("one byte repeated") << QByteArray(70000, 'a') << 9;
        QTest::newRow("two bytes repeated") << QByteArray("ab").repeated(40000) << 9;
        QTest::newRow("random bytes") << randomBytes(40000, 7) << 9;
    }

    void inflatesAnyPrefix()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, level);

        const QByteArray stream = deflateStream(data, level);
        for (qsizetype length : {qsizetype(0), qsizetype(1), qsizetype(255), data.size() / 2, data.size() - 1, data.size(), data.size() + 100}) {
            if (length < 0)
                continue;
            const std::optional<QByteArray> start = inflate(stream, length);
            QVERIFY2(start, qPrintable(QStringLiteral("length %1").arg(length)));
            QCOMPARE(*start, data.left(length));
        }
    }

    // Damaged input may inflate to anything, but never reads or writes out of bounds
    // (the sanitizer build checks) nor returns more than was asked for.
    void damagedStreams()
    {
        QFile theme(QStringLiteral(VELLORAM_TEST_DATA "/probe.theme"));
        QVERIFY(theme.open(QIODevice::ReadOnly));
        const QByteArray json = theme.readAll();
        for (int level : {0, 1, 9}) {
            const QByteArray stream = deflateStream(json, level);
            // A cut stream gives a true start or nothing.
            for (qsizetype cut = 0; cut < stream.size(); ++cut) {
                for (qsizetype length : {qsizetype(64), json.size()}) {
                    const std::optional<QByteArray> start = inflate(stream.left(cut), length);
                    if (start)
                        QCOMPARE(*start, json.left(length));
                    else
                        QVERIFY(cut < stream.size() - 4); // the checksum at the end is not read
                }
                if (cut < stream.size() / 2)
                    QVERIFY(!inflate(stream.left(cut), json.size()));
            }
            QRandomGenerator random(quint32(level) + 1);
            for (int i = 0; i < 2000; ++i) {
                QByteArray damaged = stream;
                damaged[random.bounded(int(damaged.size()))] ^= char(1 << random.bounded(8));
                const std::optional<QByteArray> start = inflate(damaged, 1000);
                QVERIFY(!start || start->size() <= 1000);
            }
        }
        QVERIFY(!inflate(QByteArray("\x07", 1), 10)); // the reserved block type
    }

    void compressedResources()
    {
        const QString late = QStringLiteral(":/prefixtest/late-metadata.theme");
        QFile file(late);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();

        const std::optional<QByteArray> start = readCompressedResourceStart(late, 100);
        QVERIFY(start);
        QCOMPARE(*start, content.left(100));
        QCOMPARE(readCompressedResourceStart(late, 100000), content);

        // Neither files on disk nor stored resources are inflated here.
        QVERIFY(!readCompressedResourceStart(QStringLiteral(VELLORAM_TEST_DATA "/late-metadata.theme"), 100));
        QVERIFY(!readCompressedResourceStart(QStringLiteral(":/prefixtest/stored/probe.theme"), 100));
        QVERIFY(!readCompressedResourceStart(QStringLiteral(":/prefixtest/missing.theme"), 100));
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

    // Whole built-in definitions are inflated by our own code: it must give
    // zlib's bytes exactly, and nothing at all for a stream that is not exactly right.
    void inflatesWholeStreams_data() { inflatesAnyPrefix_data(); }

    void inflatesWholeStreams()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, level);

        const QByteArray stream = zlibStream(data, level);
        QCOMPARE(inflateWhole(stream, data.size()), std::optional<QByteArray>(data));
        // The stream must end where the output does.
        QVERIFY(!inflateWhole(stream, data.size() + 1));
        if (!data.isEmpty())
            QVERIFY(!inflateWhole(stream, data.size() - 1));
    }

    void rejectsDamagedStreams()
    {
        const QByteArray data = repeatingText().left(20000);
        for (int level : {0, 1, 9}) {
            const QByteArray stream = zlibStream(data, level);
            for (qsizetype cut = 0; cut < stream.size(); cut += 7)
                QVERIFY(!inflateWhole(stream.left(cut), data.size()));
            QVERIFY(!inflateWhole(stream.left(stream.size() - 1), data.size()));

            QByteArray checksum = stream;
            checksum[checksum.size() - 1] = char(checksum.back() ^ 1);
            QVERIFY(!inflateWhole(checksum, data.size()));

            QByteArray header = stream;
            header[0] = 0x79; // no longer a multiple of 31 with its flags
            QVERIFY(!inflateWhole(header, data.size()));

            // Damage anywhere gives the right bytes or nothing, never out-of-bounds access
            // (the sanitizer build checks).
            QRandomGenerator random(quint32(level) + 1);
            for (int i = 0; i < 2000; ++i) {
                QByteArray damaged = stream;
                damaged[random.bounded(int(damaged.size()))] ^= char(1 << random.bounded(8));
                const std::optional<QByteArray> result = inflateWhole(damaged, data.size());
                if (result)
                    QCOMPARE(*result, data);
            }
        }
    }

    void builtInDefinitions()
    {
        // The repository registers the built-in resources.
        Repository repository;
        int compressed = 0;
        QDirIterator it(QStringLiteral(":/vellodata/syntax"));
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const std::optional<QByteArray> inflated = readCompressedResource(path);
            // Files that zlib would not shrink enough are stored as they are.
            if (inflated) {
                QCOMPARE(*inflated, file.readAll());
                ++compressed;
            }
        }
        QVERIFY(compressed > 0);
        QVERIFY(!readCompressedResource(QStringLiteral(VELLORAM_TEST_DATA "/late-metadata.theme")));
        QVERIFY(!readCompressedResource(QStringLiteral(":/vellodata/syntax/missing.xml")));
    }
};

QTEST_GUILESS_MAIN(ResourcePrefixTest)
#include "tst_resourceprefix.moc"
