/*
 * Compares the exact bytes the highlighter writes with expected escape sequences, using one
 * repository that is loaded once and shared by the tests. Table-driven cases go through
 * exportText, which binds a file, exports a buffer and reads the file back with the escape bytes
 * made visible. A message handler diverts the library's log category into m_log, and cleanup
 * demands an empty list, so a test that provokes a message must compare it and then clear it. The
 * colour search, the failure paths and a caller's own file handle are tested directly.
 */
#include "ansihighlighter.h"
#include "ansihighlighter_p.h"
#include "repository.h"

#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <memory>

using namespace Velloram;

// Makes the enum and its flags known to the meta-type system, so that they can be columns of a
// test table, stored by addColumn and read back by QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Velloram::AnsiHighlighter::AnsiFormat)
Q_DECLARE_METATYPE(Velloram::AnsiHighlighter::Options)

namespace
{
// A Qt message handler is a plain function without user data, so it reaches the test object's list
// through this pointer. Null means that nothing is captured.
QStringList *s_log = nullptr;
QtMessageHandler s_previousHandler = nullptr;

// Messages of the library's category end here and are not printed; everything else goes on to the
// handler that was installed before, so other warnings still appear in the test output.
void collectMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (s_log && context.category && qstrcmp(context.category, "orvane.velloram") == 0) {
        *s_log << message;
        return;
    }
    s_previousHandler(type, context, message);
}

// Expected outputs are written with "\e" for the escape byte.
QString visible(const QByteArray &bytes)
{
    // The bytes are decoded before the replacement, so expected strings can hold characters such
    // as the euro sign directly instead of their UTF-8 bytes.
    return QString::fromUtf8(bytes).replace(QChar(0x1b), QLatin1String("\\e"));
}

const AnsiHighlighter::Options NoOptions;
const AnsiHighlighter::Options Background = AnsiHighlighter::PaintBackground;
}

class AnsiHighlighterTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_emptyDataDir;
    QTemporaryDir m_outputDir;
    std::unique_ptr<Repository> m_repository;
    QStringList m_log;

    QString outputPath() const
    {
        return m_outputDir.filePath(QStringLiteral("out.txt"));
    }

    QByteArray readOutput() const
    {
        QFile file(outputPath());
        // The fallback text matches none of the expected outputs. A file that was never created
        // therefore fails the comparison and is not mistaken for an export that wrote nothing.
        return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray("(no output file)");
    }

    // Runs one complete export with a fresh highlighter. The file is read back while that
    // highlighter still exists, so the comparison also requires highlightData itself to have
    // delivered its bytes, not the destructor.
    QString exportText(const QString &definition, const QByteArray &input, AnsiHighlighter::AnsiFormat format,
                       AnsiHighlighter::Options options)
    {
        AnsiHighlighter highlighter;
        highlighter.setDefinition(m_repository->definitionForName(definition));
        highlighter.setTheme(m_repository->theme(QStringLiteral("Ansi Probe")));
        highlighter.setOutputFile(outputPath());
        QBuffer buffer;
        buffer.setData(input);
        buffer.open(QIODevice::ReadOnly);
        highlighter.highlightData(&buffer, format, options);
        return visible(readOutput());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_emptyDataDir.isValid());
        QVERIFY(m_outputDir.isValid());
        // Both variables point at an empty directory before the repository is created, so that
        // definitions or themes installed on the machine cannot change the results.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_emptyDataDir.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_emptyDataDir.path()));
        // The list is connected before the handler is installed, and both before the repository is
        // built. Messages from loading therefore land in m_log, where init() drops them before the
        // first test.
        s_log = &m_log;
        s_previousHandler = qInstallMessageHandler(collectMessages);
        m_repository = std::make_unique<Repository>();
        m_repository->addCustomSearchPath(QStringLiteral(VELLORAM_TEST_DATA));
        QVERIFY(m_repository->definitionForName(QStringLiteral("Ansi Mini")).isValid());
        QVERIFY(m_repository->theme(QStringLiteral("Ansi Probe")).isValid());
    }

    void cleanupTestCase()
    {
        // The repository is destroyed while the handler and the list are still in place, so a
        // message from its destructor finds a valid target. If set-up stopped before installing
        // the handler, s_previousHandler is still null, which makes Qt restore its default
        // handler.
        m_repository.reset();
        qInstallMessageHandler(s_previousHandler);
        s_log = nullptr;
    }

    void init()
    {
        m_log.clear();
    }

    void cleanup()
    {
        // This runs after each data row as well, so a row fails on an unexpected message even if
        // its output was right.
        QCOMPARE(m_log, QStringList());
    }

    // Expected indexes follow the usual 256-colour layout. 16 to 231 form a cube, 16 + 36r + 6g +
    // b, with steps at 0, 95, 135, 175, 215 and 255; 232 to 255 are the greys 8 + 10n. The blue 0,
    // 87, 174 lies nearest to 0, 95, 175, steps 0, 1 and 3, which gives 16 + 6 + 3 = 25.
    void palette_data()
    {
        QTest::addColumn<uint>("colour");
        QTest::addColumn<int>("index");

        QTest::newRow("black") << 0xff000000u << 16;
        QTest::newRow("white") << 0xffffffffu << 231;
        QTest::newRow("alpha ignored") << 0x00ffffffu << 231;
        QTest::newRow("palette grey") << 0xff808080u << 244;
        // Halfway between the greys 98 and 108, and between 108 and 118: the
        // perceptual distance, not the channel value, decides.
        QTest::newRow("grey 103 nearer 108") << 0xff676767u << 242;
        QTest::newRow("grey 113 nearer 118") << 0xff717171u << 243;
        // The nearest ramp greys are 128 and 138, at distances 4 and 6, while the cube's grey 135
        // is only 3 away: 16 + 36 * 2 + 6 * 2 + 2 = 102.
        QTest::newRow("grey 132 nearer cube 135") << 0xff848484u << 102;
        QTest::newRow("near black") << 0xff010101u << 16;
        QTest::newRow("pure green") << 0xff00ff00u << 46;
        QTest::newRow("blue") << 0xff0057aeu << 25;
        QTest::newRow("dark red") << 0xffbf0303u << 124;
        // The last grey, 8 + 10 * 23 = 238, wins over the cube's white: it misses red by 17 but
        // green and blue by 2 each, where white misses both of those by 15.
        QTest::newRow("pale pink") << 0xfffff0f0u << 255;
    }

    // Each row starts with an empty cache. The first call must store its result and the second
    // must return the same index without adding an entry.
    void palette()
    {
        QFETCH(uint, colour);
        QFETCH(int, index);
        AnsiHighlighterPrivate d;
        QCOMPARE(d.nearestPaletteIndex(colour), index);
        // The key is the colour exactly as passed, alpha included, as the row with alpha 0 shows.
        // The default -1 is no palette index, so a missing entry fails here.
        QCOMPARE(d.paletteCache.value(colour, -1), index);
        QCOMPARE(d.nearestPaletteIndex(colour), index);
        QCOMPARE(d.paletteCache.size(), 1);
    }

    // Every distinct colour of the style table is searched once, whether it
    // is used as foreground or background. The trace builds the whole table.
    void paletteCacheOfStyleTable()
    {
        // The members are filled in by hand, without an export, so the cache holds just what
        // building the table and preparing its styles put there.
        AnsiHighlighterPrivate d;
        d.m_definition = m_repository->definitionForName(QStringLiteral("Ansi Mini"));
        d.m_theme = m_repository->theme(QStringLiteral("Ansi Probe"));
        d.format = AnsiHighlighter::Palette256;
        d.buildStyleTable(Background | AnsiHighlighter::ShowFormats);
        d.prepareAllStyles();
        QList<quint32> keys = d.paletteCache.keys();
        // Sorting makes the comparison independent of the order in which the cache returns its
        // keys.
        std::sort(keys.begin(), keys.end());
        // Normal and editor background as the theme holds them; the others
        // through Format, which makes them opaque.
        const QList<quint32> expected{0xff0057aeu, 0xff00ff00u, 0xff202020u, 0xff303030u,
                                      0xff808080u, 0xffbf0303u, 0xffc0c0c0u, 0xfffff0f0u};
        QCOMPARE(keys, expected);
    }

    // In the expected strings 38 sets the foreground and 48 the background, followed by 2;r;g;b or
    // 5;index. 1, 3, 4 and 9 switch on bold, italic, underline and strike-through; 22, 24 and 29
    // end bold, underline and strike-through; 0 resets everything. \e[K erases to the end of the
    // line.
    void output_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<AnsiHighlighter::AnsiFormat>("format");
        QTest::addColumn<AnsiHighlighter::Options>("options");
        QTest::addColumn<QString>("expected");

        const QString mini = QStringLiteral("Ansi Mini");
        const auto rgb = AnsiHighlighter::Rgb24;
        const auto palette = AnsiHighlighter::Palette256;

        // Without a painted background, normal text carries no sequence at all, and a styled run
        // ends with a full reset.
        QTest::newRow("rgb") << mini << QByteArray("int x;\nif\n") << rgb << NoOptions
                             << "\\e[38;2;0;87;174;1mint\\e[0m x;\n\\e[1mif\\e[0m\n";
        // A full reset would also remove the painted background, so bold is ended with 22 and the
        // next run sets its own foreground. The erase before each line feed extends the background
        // to the right edge, and the reset comes once, after the last line.
        QTest::newRow("rgb background") << mini << QByteArray("int x;\nif\n") << rgb << Background
                                        << "\\e[48;2;32;32;32m"
                                           "\\e[38;2;0;87;174;1mint\\e[22m\\e[38;2;192;192;192m x;\\e[K\n"
                                           "\\e[38;2;192;192;192;1mif\\e[22m\\e[K\n"
                                           "\\e[0m";
        QTest::newRow("palette") << mini << QByteArray("int x;\nif\n") << palette << NoOptions
                                 << "\\e[38;5;25;1mint\\e[0m x;\n\\e[1mif\\e[0m\n";
        // The background 32 is nearest to the grey 28 = 8 + 10 * 2, index 234; the normal text 192
        // is nearest to 188 = 8 + 10 * 18, index 250.
        QTest::newRow("palette background") << mini << QByteArray("int x;\n") << palette << Background
                                            << "\\e[48;5;234m\\e[38;5;25;1mint\\e[22m\\e[38;5;250m x;\\e[K\n\\e[0m";
        // 7 is neither of the two formats used in the other rows; the output must be that of
        // Rgb24.
        QTest::newRow("unknown format value is rgb")
            << mini << QByteArray("int\n") << AnsiHighlighter::AnsiFormat(7) << NoOptions
            << "\\e[38;2;0;87;174;1mint\\e[0m\n";

        QTest::newRow("background and italic")
            << mini << QByteArray("\"a\\n\"\n") << rgb << NoOptions
            << "\\e[38;2;191;3;3;48;2;255;240;240;3m\"a\\e[0m\\e[48;2;48;48;48m\\n\\e[0m"
               "\\e[38;2;191;3;3;48;2;255;240;240;3m\"\\e[0m\n";
        // The quoted text has its own background and is italic, so its end resets everything and
        // repaints in one sequence, 0;48;2;32;32;32. The escape between the quotes changes no such
        // attribute, so restoring the background alone is enough.
        QTest::newRow("background and italic, painted")
            << mini << QByteArray("\"a\\n\"\n") << rgb << Background
            << "\\e[48;2;32;32;32m"
               "\\e[38;2;191;3;3;48;2;255;240;240;3m\"a\\e[0;48;2;32;32;32m"
               "\\e[38;2;192;192;192;48;2;48;48;48m\\n\\e[48;2;32;32;32m"
               "\\e[38;2;191;3;3;48;2;255;240;240;3m\"\\e[0;48;2;32;32;32m\\e[K\n"
               "\\e[0m";
        QTest::newRow("underline and strike-through")
            << mini << QByteArray("// TODO\n") << rgb << NoOptions
            << "\\e[38;2;128;128;128m// \\e[0m\\e[4;9mTODO\\e[0m\n";
        QTest::newRow("underline and strike-through, painted")
            << mini << QByteArray("// TODO\n") << rgb << Background
            << "\\e[48;2;32;32;32m\\e[38;2;128;128;128m// \\e[38;2;192;192;192;4;9mTODO\\e[24;29m\\e[K\n\\e[0m";

        QTest::newRow("crlf") << mini << QByteArray("int\r\nx\r\n") << rgb << NoOptions
                              << "\\e[38;2;0;87;174;1mint\\e[0m\nx\n";
        // The last line gets a line feed although the input has none.
        QTest::newRow("no final terminator") << mini << QByteArray("int\nx") << rgb << NoOptions
                                             << "\\e[38;2;0;87;174;1mint\\e[0m\nx\n";
        // Only a carriage return before the line feed or at the very end goes;
        // one left in the text is shown, not sent.
        QTest::newRow("carriage returns") << mini << QByteArray("if\r\r\nx\ry\r") << rgb << NoOptions << "if^M\nx^My\n";
        // The short second line shows that reading goes on at the right byte after a line of 70004
        // characters.
        QTest::newRow("line longer than a read block")
            << mini << QByteArray("int ") + QByteArray(70000, 'x') + "\nif\n" << rgb << NoOptions
            << QStringLiteral("\\e[38;2;0;87;174;1mint\\e[0m ") + QString(70000, u'x') + QStringLiteral("\n\\e[1mif\\e[0m\n");
        // The characters take two, four and three bytes in UTF-8, in that order.
        QTest::newRow("multi-byte characters") << mini << QByteArray("int \xc3\xa9\xf0\x9f\x98\x80 \xe2\x82\xac\n") << rgb
                                               << NoOptions << "\\e[38;2;0;87;174;1mint\\e[0m \u00e9\U0001F600 \u20ac\n";
        // The byte-order mark selects UTF-16; a high surrogate without its partner is written as U+FFFD.
        QTest::newRow("utf-16 input, lone surrogate")
            << mini << QByteArray::fromHex("fffe" "69006e0074002000" "00d8" "20007800" "3dd800de" "0a00") << rgb << NoOptions
            << "\\e[38;2;0;87;174;1mint\\e[0m \ufffd x\U0001F600\n";
        // An empty line is still one run, so its style is switched on.
        QTest::newRow("empty lines") << mini << QByteArray("\n\n") << rgb << Background
                                     << "\\e[48;2;32;32;32m\\e[38;2;192;192;192m\\e[K\n"
                                        "\\e[38;2;192;192;192m\\e[K\n\\e[0m";
        QTest::newRow("empty input") << mini << QByteArray() << rgb << NoOptions << "";
        // With no line there is no run and no erase, yet the background is still switched on and
        // reset, because that pair belongs to the export and not to its lines.
        QTest::newRow("empty input, painted") << mini << QByteArray() << rgb << Background
                                              << "\\e[48;2;32;32;32m\\e[0m";
        // Flushing after each line may change when bytes arrive, but not which bytes.
        QTest::newRow("flush lines") << mini << QByteArray("int\n") << rgb
                                     << AnsiHighlighter::Options(AnsiHighlighter::FlushLines)
                                     << "\\e[38;2;0;87;174;1mint\\e[0m\n";
        QTest::newRow("no definition") << QStringLiteral("No Such Language") << QByteArray("int x\n") << rgb
                                       << NoOptions << "int x\n";
        // Without a definition no foreground is set, unlike the painted rows above: only the
        // background, the erase and the final reset surround the text.
        QTest::newRow("no definition, painted") << QStringLiteral("No Such Language") << QByteArray("int x\n")
                                                << rgb << Background << "\\e[48;2;32;32;32mint x\\e[K\n\\e[0m";
    }

    // Text that would command the terminal: OSC 52 (clipboard write), CSI,
    // DCS, BEL, C1 controls. It is shown; the tab alone passes.
    void controlCharacters_data()
    {
        QTest::addColumn<AnsiHighlighter::AnsiFormat>("format");
        QTest::addColumn<AnsiHighlighter::Options>("options");
        QTest::addColumn<QString>("expected");
        // Caret notation flips bit 0x40 of the control code: 0x1b becomes ^[, 0x07 becomes ^G and
        // 0x7f becomes ^?. A C1 control gets the prefix M- and the form of its value less 0x80, so
        // U+009B is shown as M-^[.
        const QString shown = QStringLiteral("a^[]52;c;aGk=^Gb\tc^[[2J^[P1$q^[\\^?M-^[31m^A");
        QTest::newRow("24-bit") << AnsiHighlighter::Rgb24 << NoOptions << shown + u'\n';
        QTest::newRow("256 colours") << AnsiHighlighter::Palette256 << NoOptions << shown + u'\n';
        // The trace adds a marker line and a line with the format's name below the text. Its own
        // escape sequences stay real, while those from the input are shown in caret form.
        QTest::newRow("trace") << AnsiHighlighter::Rgb24 << AnsiHighlighter::Options(AnsiHighlighter::ShowFormats)
                               << shown
                                      + QStringLiteral("\\e[K\n\\e[0;48;2;32;32;32m\\e[22;23;24m|\\e[0;48;2;32;32;32m\\e[K\n"
                                                       "\\e[7mNormal Text\\e[0;48;2;32;32;32m\\e[K\\e[0m\n\\e[0m");
    }

    void controlCharacters()
    {
        QFETCH(AnsiHighlighter::AnsiFormat, format);
        QFETCH(AnsiHighlighter::Options, options);
        QFETCH(QString, expected);
        // The literal is split after \x07 and \x9b because a hexadecimal escape takes in all hex
        // digits that follow it, here the b and the 31.
        const QByteArray input("a\x1b]52;c;aGk=\x07" "b\tc\x1b[2J\x1bP1$q\x1b\\\x7f\xc2\x9b" "31m\x01\n");
        QCOMPARE(exportText(QStringLiteral("Ansi Mini"), input, format, options), expected);
    }

    void output()
    {
        QFETCH(QString, definition);
        QFETCH(QByteArray, input);
        QFETCH(AnsiHighlighter::AnsiFormat, format);
        QFETCH(AnsiHighlighter::Options, options);
        QFETCH(QString, expected);
        QCOMPARE(exportText(definition, input, format, options), expected);
    }

    // The steps share one highlighter and depend on their order, since each relies on the binding
    // the one before it left. Every expected message is cleared once compared, or the next
    // comparison and cleanup() would see it again.
    void highlightFileAndFailures()
    {
        AnsiHighlighter highlighter;
        highlighter.setDefinition(m_repository->definitionForName(QStringLiteral("Ansi Mini")));
        highlighter.setTheme(m_repository->theme(QStringLiteral("Ansi Probe")));
        QBuffer input;
        input.setData("int\n");
        input.open(QIODevice::ReadOnly);

        // Without an output nothing is read.
        highlighter.highlightData(&input, AnsiHighlighter::Rgb24, NoOptions);
        QCOMPARE(m_log, QStringList{QStringLiteral("No output stream defined!")});
        // The position is checked as well as the message: the input must still be at its start.
        QCOMPARE(input.pos(), 0);
        m_log.clear();

        const QString missingDir = m_outputDir.filePath(QStringLiteral("missing/out.txt"));
        highlighter.setOutputFile(missingDir);
        QCOMPARE(m_log, QStringList{QStringLiteral("Failed to open output file \"%1\" : \"No such file or directory\"")
                                        .arg(missingDir)});
        m_log.clear();

        // A missing input leaves the output bound for the next export.
        const QString missingInput = m_outputDir.filePath(QStringLiteral("nothing.amini"));
        highlighter.setOutputFile(outputPath());
        highlighter.highlightFile(missingInput);
        QCOMPARE(m_log, QStringList{QStringLiteral("Failed to open input file \"%1\" : \"No such file or directory\"")
                                        .arg(missingInput)});
        m_log.clear();
        // An empty result means that the file was opened and emptied but not written; a missing
        // file would give the fallback text of readOutput().
        QCOMPARE(readOutput(), QByteArray());

        const QString source = m_outputDir.filePath(QStringLiteral("source.amini"));
        {
            // The block closes the file, so its content is written out before highlightFile opens
            // the same path.
            QFile file(source);
            QVERIFY(file.open(QFile::WriteOnly));
            file.write("if x\n");
        }
        // No new setOutputFile call comes first: this export uses the binding made before the
        // missing input was tried.
        highlighter.highlightFile(source, AnsiHighlighter::Rgb24, NoOptions);
        QCOMPARE(visible(readOutput()), QStringLiteral("\\e[1mif\\e[0m x\n"));

        // Each export unbinds the output.
        highlighter.highlightFile(source, AnsiHighlighter::Rgb24, NoOptions);
        QCOMPARE(m_log, QStringList{QStringLiteral("No output stream defined!")});
        m_log.clear();
    }

    // A failed open must not leave the stream writing into the file it just closed.
    void failedReopenUnbinds()
    {
        AnsiHighlighter highlighter;
        highlighter.setOutputFile(outputPath());
        highlighter.setOutputFile(m_outputDir.filePath(QStringLiteral("missing/out.txt")));
        // The single message comes from the second call; the first, with a valid path, must be
        // silent.
        QCOMPARE(m_log.size(), 1);
        m_log.clear();
        QBuffer input;
        input.setData("x\n");
        input.open(QIODevice::ReadOnly);
        highlighter.highlightData(&input, AnsiHighlighter::Rgb24, NoOptions);
        QCOMPARE(m_log, QStringList{QStringLiteral("No output stream defined!")});
        m_log.clear();
    }

    // Writes to a FILE opened by the caller. The inner block ends the highlighter's life before
    // the handle is used again, so closing it there would make the later write fail.
    void outputToHandle()
    {
        FILE *handle = std::tmpfile();
        QVERIFY(handle);
        {
            AnsiHighlighter highlighter;
            highlighter.setDefinition(m_repository->definitionForName(QStringLiteral("Ansi Mini")));
            highlighter.setTheme(m_repository->theme(QStringLiteral("Ansi Probe")));
            highlighter.setOutputFile(handle);
            QBuffer input;
            input.setData("int\n");
            input.open(QIODevice::ReadOnly);
            highlighter.highlightData(&input, AnsiHighlighter::Palette256, NoOptions);
        }
        // Still the caller's: writable after the export and the highlighter are gone.
        QCOMPARE(std::fputs("!", handle), 1);
        // C requires a repositioning call between writing to an update stream and reading from it;
        // this one also returns to the start of the file.
        std::rewind(handle);
        char text[64] = {};
        const size_t size = std::fread(text, 1, sizeof text - 1, handle);
        std::fclose(handle);
        // The exclamation mark directly after the export's line feed shows that the exported bytes
        // reached the handle before the caller's own write.
        QCOMPARE(visible(QByteArray(text, qsizetype(size))), QStringLiteral("\\e[38;5;25;1mint\\e[0m\n!"));
    }
};

// No window system is needed, so a core application is enough. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(AnsiHighlighterTest)

#include "tst_ansihighlighter.moc"
