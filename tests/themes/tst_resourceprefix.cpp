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

// A deflate stream in fixed codes written token by token, for copies and
// stream ends exactly where a test wants them.
class FixedBlockWriter
{
public:
    // The header of the last block, in fixed codes.
    FixedBlockWriter() { bits(0b011, 3); }

    void literal(uchar byte)
    {
        if (byte < 144)
            code(0x30 + byte, 8);
        else
            code(0x190 + byte - 144, 9);
        m_expected += char(byte);
    }

    void literals(const QByteArray &bytes)
    {
        for (char byte : bytes)
            literal(uchar(byte));
    }

    void copy(int distance, int length)
    {
        static constexpr int lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static constexpr int distanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        int symbol = 28;
        while (lengthBase[symbol] > length)
            --symbol;
        if (symbol < 23)
            code(1 + symbol, 7); // 257 to 279
        else
            code(0xc0 + symbol - 23, 8); // 280 to 285
        bits(length - lengthBase[symbol], lengthExtra[symbol]);
        int distanceSymbol = 29;
        while (distanceBase[distanceSymbol] > distance)
            --distanceSymbol;
        code(distanceSymbol, 5);
        bits(distance - distanceBase[distanceSymbol], distanceSymbol < 4 ? 0 : distanceSymbol / 2 - 1);
        for (int i = 0; i < length; ++i)
            m_expected += m_expected[m_expected.size() - distance];
    }

    // The stream after the end of the block, with what it inflates to.
    QByteArray finish()
    {
        code(0, 7);
        if (m_bitCount)
            m_stream += char(m_bitBuffer);
        return m_stream;
    }
    QByteArray expected() const { return m_expected; }

private:
    void bits(quint32 value, int count)
    {
        m_bitBuffer |= value << m_bitCount;
        m_bitCount += count;
        while (m_bitCount >= 8) {
            m_stream += char(m_bitBuffer);
            m_bitBuffer >>= 8;
            m_bitCount -= 8;
        }
    }

    // Huffman codes go in first bit first.
    void code(quint32 value, int length)
    {
        for (int bit = length - 1; bit >= 0; --bit)
            bits((value >> bit) & 1, 1);
    }

    QByteArray m_stream;
    QByteArray m_expected;
    quint32 m_bitBuffer = 0;
    int m_bitCount = 0;
};

quint32 adler32(const QByteArray &data)
{
    quint32 a = 1, b = 0;
    for (char byte : data) {
        a = (a + uchar(byte)) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// The zlib stream around a deflate stream.
QByteArray zlibWrapped(const QByteArray &deflate, const QByteArray &data)
{
    QByteArray stream("\x78\x9c", 2);
    stream += deflate;
    const quint32 checksum = adler32(data);
    for (int shift = 24; shift >= 0; shift -= 8)
        stream += char(checksum >> shift);
    return stream;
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

    // Copies in the bulk of a stream are made eight or sixteen bytes at a
    // time, or from one repeated byte; those closer than their own length
    // overlap the bytes they write.
    void copiesAtEveryDistance_data()
    {
        QTest::addColumn<int>("distance");
        for (int distance : {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 258, 1000})
            QTest::newRow(qPrintable(QStringLiteral("distance %1").arg(distance))) << distance;
    }

    void copiesAtEveryDistance()
    {
        QFETCH(int, distance);
        FixedBlockWriter writer;
        writer.literals(randomBytes(1200, quint32(distance)));
        for (int length : {3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 34, 47, 48, 49, 100, 257, 258}) {
            writer.copy(distance, length);
            writer.literal('|'); // a copy right after the last one's bytes
            writer.copy(distance, length);
        }
        writer.literals(randomBytes(300, 1));
        const QByteArray stream = writer.finish();
        const QByteArray expected = writer.expected();
        QCOMPARE(inflate(stream, expected.size()), std::optional<QByteArray>(expected));
        QCOMPARE(inflateWhole(zlibWrapped(stream, expected), expected.size()), std::optional<QByteArray>(expected));
    }

    // The last bytes of the input are read one at a time and the last copies
    // made exactly: the stream may end anywhere in the last word, and a copy
    // anywhere near the end of the output.
    void endsNearTheLastWord()
    {
        for (int tail = 0; tail < 40; ++tail) {
            for (int copyLength : {3, 20, 40}) {
                FixedBlockWriter writer;
                writer.literals(randomBytes(600, quint32(tail)));
                writer.copy(300, 258);
                writer.copy(17, copyLength);
                writer.literals(randomBytes(tail, 2));
                const QByteArray stream = writer.finish();
                const QByteArray expected = writer.expected();
                const QString row = QStringLiteral("tail %1, copy %2").arg(tail).arg(copyLength);
                QVERIFY2(inflate(stream, expected.size()) == expected, qPrintable(row));
                const QByteArray zlib = zlibWrapped(stream, expected);
                QVERIFY2(inflateWhole(zlib, expected.size()) == expected, qPrintable(row));
                QVERIFY2(!inflateWhole(zlib.chopped(1), expected.size()), qPrintable(row));
                QVERIFY2(!inflateWhole(zlib, expected.size() - 1), qPrintable(row));
                QVERIFY2(!inflateWhole(zlib, expected.size() + 1), qPrintable(row));
                // A start that ends inside the copies or the literals after them.
                for (qsizetype cut = expected.size() - tail - copyLength - 2; cut <= expected.size(); ++cut)
                    QVERIFY2(inflate(stream, cut) == expected.left(cut), qPrintable(row));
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
