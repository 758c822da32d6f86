/*
 * Checks the text input and output helpers against Qt's own conversions. LineReader must return
 * the lines QTextStream finds in the same bytes, and Utf8Writer must produce the bytes
 * QStringEncoder or toUtf8 gives for the whole text. The writer tests move a special character
 * through all positions of short texts, so that every alignment is met. Each case has its own
 * buffers and writer, and the writer is flushed before its bytes are compared.
 */
#include "textio_p.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTest>
#include <QTextStream>

using namespace Velloram;

// The line reader and the UTF-8 writer that the exporters read and write through.
class TextIoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The reader hands out the lines QTextStream reads from the same bytes,
    // whatever the encoding, the line ends, or where a block ends.
    void lineReaderMatchesTextStream_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("textMode");
        // One byte short of 16384. A three-byte sequence placed after it has its first byte at
        // offset 16383 and the others from 16384 on, so a block end at 16 KiB cuts it in two.
        const QByteArray fill(16383, 'a');
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("line ends") << QByteArray("a\r\nb\n\nc\r\r\nd\re\r") << false;
        QTest::newRow("no final newline") << QByteArray("a\nlast") << false;
        // QIODevice::Text makes the device itself drop carriage returns on reading, so a lone one
        // inside a line disappears too.
        QTest::newRow("text mode drops every CR") << QByteArray("a\r\nb\rc\r") << true;
        QTest::newRow("utf-8 byte order mark") << QByteArray("\xef\xbb\xbfx\n") << false;
        QTest::newRow("byte order mark alone") << QByteArray("\xef\xbb\xbf") << false;
        // The length is given because the literal contains zero bytes, at which a constructor
        // taking the pointer alone would stop.
        QTest::newRow("utf-16le") << QByteArray("\xff\xfex\0\n\0y\0", 8) << false;
        QTest::newRow("utf-16be") << QByteArray("\xfe\xff\0x\0\n\0y", 8) << false;
        // In order: a lead byte without its continuation, an encoded surrogate, a byte that never
        // occurs in UTF-8, and a three-byte sequence cut off by the end of the input.
        QTest::newRow("invalid and cut off") << QByteArray("\xc3\x28 \xed\xa0\x80 \xff\nx\xe4\xb8") << false;
        QTest::newRow("sequence across a block end") << fill + "\xe4\xb8\xad\n" + fill + "\xf0\x9f\x98\x80" << false;
        QTest::newRow("invalid across a block end") << fill + "\xe4\xb8" + fill + "\xed\xa0" << false;
        QTest::newRow("line over several blocks") << QByteArray(100000, 'b') + "\r\n" + QByteArray(70000, 'c') << false;
    }

    // Both sides read the same bytes through separate buffers, since each needs its own read
    // position. Comparing whole lists also catches a missing or an extra line at the end.
    void lineReaderMatchesTextStream()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, textMode);
        const QIODevice::OpenMode mode = textMode ? QIODevice::ReadOnly | QIODevice::Text : QIODevice::ReadOnly;
        QBuffer expectedInput(&bytes);
        QVERIFY(expectedInput.open(mode));
        QTextStream stream(&expectedInput);
        QStringList expected;
        QString line;
        while (stream.readLineInto(&line))
            expected << line;

        QBuffer input(&bytes);
        QVERIFY(input.open(mode));
        LineReader reader(&input);
        QStringList lines;
        QStringView view;
        // The view does not own its characters, so each line is copied before the reader moves on.
        while (reader.next(&view))
            lines << view.toString();
        QCOMPARE(lines, expected);
    }

    // Every length around the block copies, with one special unit at every
    // place: the bytes are those of the whole text converted at once.
    void writerMatchesUtf8()
    {
        // Stateless makes each conversion complete in itself: a surrogate at the end of a text is
        // not held back for a later call.
        auto toUtf8 = [](const QString &text) -> QByteArray {
            return QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)(text);
        };
        // Characters of two, three and four UTF-8 bytes, the two that markup output must escape,
        // and a low surrogate without its partner.
        const QString specials[] = {QStringLiteral("\u00e9"), QStringLiteral("\u4e2d"), QStringLiteral("\U0001f600"),
                                    QStringLiteral("&"), QStringLiteral("<"), QString(QChar(0xdc00))};
        PaddedAscii on;
        PaddedAscii off;
        QVERIFY(on.assign("\x1b[1m"));
        QVERIFY(off.assign("\x1b[0m"));
        // Lengths 0 to 18 lie on both sides of 8 and 16. At -1 the text stays plain, which is the
        // only round for length 0.
        for (int length = 0; length <= 18; ++length) {
            for (const QString &special : specials) {
                for (int at = -1; at < length; ++at) {
                    QString text(length, QLatin1Char('a'));
                    // The four-byte character takes two UTF-16 units, so the text grows to length
                    // + 1 in that case.
                    if (at >= 0)
                        text.replace(at, 1, special);
                    QString escaped = text;
                    // The ampersand has to be replaced first; otherwise the ampersands of the
                    // other replacement would be escaped again.
                    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
                    const QByteArray utf8 = toUtf8(text);

                    QByteArray written;
                    QBuffer output(&written);
                    QVERIFY(output.open(QIODevice::WriteOnly));
                    Utf8Writer writer;
                    writer.setDevice(&output);
                    writer.writeText(text);
                    // The template argument selects escaping: with false the text goes out
                    // unchanged, with true the ampersand and the less-than sign become entities.
                    // The sequences around the text are written as given in both cases.
                    writer.writeRun<false>(on, text, off);
                    writer.writeRun<true>(QByteArrayView("<b>"), text, QByteArrayView("</b>"));
                    writer.flush();
                    QCOMPARE(written, utf8 + "\x1b[1m" + utf8 + "\x1b[0m<b>" + toUtf8(escaped) + "</b>");
                }
            }
        }
    }

    // For a terminal, every control character but the tab is written in
    // caret notation wherever it falls in a text, whatever its length; the
    // sequences around it stay as they are.
    void writerShowsControls()
    {
        const QChar controls[] = {QChar(0x1b), QChar(0), QChar(0x7f), QChar(0x9b), QChar(0x9f), QChar(0x0d)};
        const QString carets[] = {QStringLiteral("^["), QStringLiteral("^@"), QStringLiteral("^?"), QStringLiteral("M-^["), QStringLiteral("M-^_"), QStringLiteral("^M")};
        PaddedAscii on;
        PaddedAscii off;
        QVERIFY(on.assign("\x1b[1m"));
        QVERIFY(off.assign("\x1b[0m"));
        for (int length = 1; length <= 18; ++length) {
            for (int c = 0; c < int(std::size(controls)); ++c) {
                for (int at = 0; at < length; ++at) {
                    // The filler is the tab, the one control character that must pass. Converting
                    // all codes below 0x20 would therefore fail here, at every length above 1.
                    QString text(length, QLatin1Char('\t'));
                    text[at] = controls[c];
                    QString shown = text;
                    shown.replace(at, 1, carets[c]);
                    const QByteArray expected = shown.toUtf8();

                    QByteArray written;
                    QBuffer output(&written);
                    QVERIFY(output.open(QIODevice::WriteOnly));
                    Utf8Writer writer;
                    writer.setDevice(&output);
                    writer.setVisibleControls(true);
                    writer.writeText(text);
                    writer.writeRun<false>(on, text, off);
                    writer.writeRun<false>(QByteArrayView("\x1b[2m"), text, QByteArrayView("\x1b[0m"));
                    // With the setting off, writeVisibleText still converts while writeText passes
                    // the control character through, which is why the expected bytes end with the
                    // raw text.
                    writer.setVisibleControls(false);
                    writer.writeVisibleText(text);
                    writer.writeText(text);
                    writer.flush();
                    QCOMPARE(written, expected + "\x1b[1m" + expected + "\x1b[0m\x1b[2m" + expected + "\x1b[0m" + expected + text.toUtf8());
                    QCOMPARE(Utf8Writer::withVisibleControls(text), shown);
                }
            }
        }
    }

    // A pair split between two pieces of text is joined; anything else
    // between its halves leaves them lone.
    void writerSplitPair()
    {
        // Four UTF-16 units: x, the high half, the low half, y. first(2) ends after the high half
        // and sliced(2) starts with the low one.
        const QString pair = QStringLiteral("x\U0001f600y");
        QByteArray written;
        QBuffer output(&written);
        QVERIFY(output.open(QIODevice::WriteOnly));
        Utf8Writer writer;
        writer.setDevice(&output);
        writer.writeText(QStringView(pair).first(2));
        writer.writeText(QStringView(pair).sliced(2));
        // Here a hyphen comes between the halves. Neither can be joined any more, so each is
        // written as U+FFFD, the bytes ef bf bd, on its own side of the hyphen.
        writer.writeText(QStringView(pair).first(2));
        writer.writeAscii("");
        writer.writeAscii("-");
        writer.writeText(QStringView(pair).sliced(2));
        writer.flush();
        QCOMPARE(written, QByteArray("x\xf0\x9f\x98\x80yx\xef\xbf\xbd-\xef\xbf\xbdy"));
    }
};

QTEST_GUILESS_MAIN(TextIoTest)
#include "tst_textio.moc"
