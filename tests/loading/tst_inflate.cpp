#include "repository.h"
#include "resourceprefix_p.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace Velloram;

namespace
{
// qCompress's output past its four size bytes: a zlib stream.
QByteArray zlibStream(const QByteArray &data, int level)
{
    return qCompress(data, level).mid(4);
}

std::optional<QByteArray> inflate(const QByteArray &stream, qsizetype length)
{
    return inflateZlib(reinterpret_cast<const uchar *>(stream.constData()), stream.size(), length);
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

QByteArray repetitiveText()
{
    QByteArray text;
    for (int i = 0; text.size() < 300000; ++i)
        text += "<DetectChar char=\"" + QByteArray::number(i * 7919 % 97) + "\" attribute=\"Symbol\" context=\"#pop\"/>\n";
    return text;
}
}

// Whole built-in definitions are inflated by our own code: it must give
// zlib's bytes exactly, and nothing at all for a stream that is not exactly right.
class InflateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inflatesWholeStreams_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("level");

        // Level 0 writes stored blocks, short inputs fixed codes, the others dynamic codes.
        QTest::newRow("one byte") << QByteArray("x") << 9;
        QTest::newRow("short, fixed codes") << QByteArray("abcabcabcabcabc") << 9;
        QTest::newRow("text, stored blocks") << repetitiveText() << 0;
        QTest::newRow("text, fast") << repetitiveText() << 1;
        QTest::newRow("text, several dynamic blocks") << repetitiveText() << 9;
        // Copies at distance 1 overlap the bytes they write.
        QTest::newRow("one byte repeated") << QByteArray(70000, 'a') << 9;
        QTest::newRow("two bytes repeated") << QByteArray("ab").repeated(40000) << 9;
        QTest::newRow("random bytes") << randomBytes(40000, 7) << 9;
    }

    void inflatesWholeStreams()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, level);

        const QByteArray stream = zlibStream(data, level);
        QCOMPARE(inflate(stream, data.size()), std::optional<QByteArray>(data));
        // The stream must end where the output does.
        QVERIFY(!inflate(stream, data.size() + 1));
        if (!data.isEmpty())
            QVERIFY(!inflate(stream, data.size() - 1));
    }

    void rejectsDamagedStreams()
    {
        const QByteArray data = repetitiveText().left(20000);
        for (int level : {0, 1, 9}) {
            const QByteArray stream = zlibStream(data, level);
            for (qsizetype cut = 0; cut < stream.size(); cut += 7)
                QVERIFY(!inflate(stream.left(cut), data.size()));
            QVERIFY(!inflate(stream.left(stream.size() - 1), data.size()));

            QByteArray checksum = stream;
            checksum[checksum.size() - 1] = char(checksum.back() ^ 1);
            QVERIFY(!inflate(checksum, data.size()));

            QByteArray header = stream;
            header[0] = 0x79; // no longer a multiple of 31 with its flags
            QVERIFY(!inflate(header, data.size()));

            // Damage anywhere gives the right bytes or nothing, never out-of-bounds access
            // (the sanitizer build checks).
            QRandomGenerator random(quint32(level) + 1);
            for (int i = 0; i < 2000; ++i) {
                QByteArray damaged = stream;
                damaged[random.bounded(int(damaged.size()))] ^= char(1 << random.bounded(8));
                const std::optional<QByteArray> result = inflate(damaged, data.size());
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
        QVERIFY(!readCompressedResource(QStringLiteral(VELLORAM_TEST_DATA "/syntax/contexts.xml")));
        QVERIFY(!readCompressedResource(QStringLiteral(":/vellodata/syntax/missing.xml")));
    }
};

QTEST_GUILESS_MAIN(InflateTest)

#include "tst_inflate.moc"
