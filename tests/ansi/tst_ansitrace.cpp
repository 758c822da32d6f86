/*
 * Compares the drawings that the ANSI export adds in its trace modes: region brackets above a
 * line, and labels for formats, contexts or depths below it. trace() runs one input through a new
 * highlighter in 24-bit colour and returns the bytes of the output file. symbolic() then shortens
 * the recurring sequences to names in braces, so that an expected drawing can be read row by row
 * with its columns in place. The repository is built once, after the data folders have been
 * pointed at an empty one.
 */
#include "ansihighlighter.h"
#include "repository.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Velloram;

Q_DECLARE_METATYPE(Velloram::AnsiHighlighter::Options)

namespace
{
using Options = AnsiHighlighter::Options;

// The bytes with "\e" for the escape byte and the common sequences named:
// {L} the label style, {B} a bar, {R} reverse video, {K} erase to line end.
QString symbolic(const QByteArray &bytes)
{
    // Works on the decoded text, so a dash of the separator counts as one character and not as its
    // three bytes.
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\x1b[0;48;2;32;32;32m"), QLatin1String("{L}"));
    // A bar switches off bold, italic and underline first, so it keeps only the colours of the run
    // it belongs to.
    text.replace(QLatin1String("\x1b[22;23;24m|"), QLatin1String("{B}"));
    text.replace(QLatin1String("\x1b[7m"), QLatin1String("{R}"));
    text.replace(QLatin1String("\x1b[K"), QLatin1String("{K}"));
    // A run of exactly 52 dashes is named; any other length would stay visible and fail the
    // comparison.
    text.replace(QString(52, QChar(0x2500)), QLatin1String("{SEPARATOR}"));
    // Must come last: the patterns above begin with the real escape byte and would no longer match
    // once it has been spelled out.
    return text.replace(QChar(0x1b), QLatin1String("\\e"));
}
}

// The rows share one repository and one output path, so trace() has to read each result before the
// next row overwrites it.
class AnsiTraceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_emptyDataDir;
    QTemporaryDir m_outputDir;
    std::unique_ptr<Repository> m_repository;

    QByteArray trace(const QByteArray &input, Options options)
    {
        AnsiHighlighter highlighter;
        highlighter.setDefinition(m_repository->definitionForName(QStringLiteral("Ansi Mini")));
        highlighter.setTheme(m_repository->theme(QStringLiteral("Ansi Probe")));
        const QString path = m_outputDir.filePath(QStringLiteral("trace.txt"));
        highlighter.setOutputFile(path);
        QBuffer buffer;
        buffer.setData(input);
        buffer.open(QIODevice::ReadOnly);
        highlighter.highlightData(&buffer, AnsiHighlighter::Rgb24, options);
        QFile file(path);
        // The fallback text matches no row, whereas an empty array would pass as the result of the
        // "empty input" row.
        return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray("(no output file)");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_emptyDataDir.isValid());
        QVERIFY(m_outputDir.isValid());
        // Done before the repository is created, so that installed definitions and themes stay out
        // of the results.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_emptyDataDir.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_emptyDataDir.path()));
        m_repository = std::make_unique<Repository>();
        m_repository->addCustomSearchPath(QStringLiteral(VELLORAM_TEST_DATA));
    }

    // Column positions carry the meaning here: a bar stands under or over the first character of
    // what it points to, and a label starts in the column of its bar.
    void trace_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("expected");

        const Options regions = AnsiHighlighter::ShowRegions;
        const Options formats = AnsiHighlighter::ShowFormats;

        // The region opens in column 0 and closes in column 2, so "(1)" spans the three characters
        // of "{x}" and the bars below it point at the two braces.
        QTest::newRow("region on one line")
            << QByteArray("{x}\n") << regions
            << "{L}{R}(1){L}{K}\n"
               "{B}{L} {B}{L}{K}\\e[0m\n"
               "\\e[0m{x}{K}\n";
        // Lines inside an open region get a full line of dashes, five on an empty line.
        QTest::newRow("region over four lines")
            << QByteArray("{ab\ncd\n\ngh}\n") << regions
            << "{L}{R}(1--{L}{K}\n"
               "{B}{L}{K}\\e[0m\n"
               "\\e[0m{ab{K}\n"
               "{L}{R}--{L}{K}\n"
               "\\e[0mcd{K}\n"
               "{L}{R}-----{L}{K}\n"
               "\\e[0m{K}\n"
               "{L}{R}-1){L}{K}\n"
               "  {B}{L}{K}\\e[0m\n"
               "\\e[0mgh}{K}\n";
        // Nested regions take the colours of their depths.
        QTest::newRow("nested regions")
            << QByteArray("{{}}\n") << regions
            << "{L} \\e[1m{R}(1){L}{K}\n"
               " \\e[1m{B}{L}\\e[1m{B}{L}{K}\n"
               "{R}(1-){L}{K}\n"
               "{B}{L}\\e[1m{B}{L}\\e[1m{B}{L}{B}{L}{K}\\e[0m\n"
               "\\e[0m{{}}{K}\n";
        // An end without a begin has depth -1, taken as unsigned: the last colour.
        QTest::newRow("end without begin")
            << QByteArray("}\n") << regions
            << "{L}\\e[4;9m{R}1>{L}{K}\n"
               "\\e[4;9m{B}{L}{K}\\e[0m\n"
               "\\e[0m}{K}\n";
        // The separator divides the labels of the first line from the second line, which has no
        // region and so no drawing above it. With formats alone, as in the next row, no separator
        // is drawn.
        QTest::newRow("regions and formats are separated")
            << QByteArray("{x}\nint\n") << (regions | formats)
            << "{L}{R}(1){L}{K}\n"
               "{B}{L} {B}{L}{K}\\e[0m\n"
               "\\e[0m{x}{K}\n"
               "{L}{B}{L}{K}\n"
               "{R}Normal Text{L}{K}\\e[0m\n"
               "\\e[0m"
               "\\e[0m{SEPARATOR}{K}\n"
               "\\e[38;2;0;87;174;1mint\\e[0m{K}\n"
               "{L}\\e[38;2;0;87;174;1m{B}{L}{K}\n"
               "\\e[38;2;0;87;174;1m{R}Keyword{L}{K}\\e[0m\n"
               "\\e[0m";
        // "Normal Text" overlaps "Keyword" and takes a row of its own; "Control
        // Flow" fits into the first row only where that row's labels end before it.
        QTest::newRow("overlapping labels")
            << QByteArray("int x; if\nint x;  if\n") << formats
            << "\\e[38;2;0;87;174;1mint\\e[0m x; \\e[1mif\\e[0m{K}\n"
               "{L}\\e[38;2;0;87;174;1m{B}{L}  {B}{L}   \\e[1m{B}{L}{K}\n"
               "\\e[38;2;0;87;174;1m{R}Keyword{L}\\e[1m{B}{L}{K}\n"
               "   {B}{L}   \\e[1m{B}{L}{K}\n"
               "   {R}Normal Text{L}{K}\n"
               "       \\e[1m{B}{L}{K}\n"
               "       \\e[1m{R}Control Flow{L}{K}\\e[0m\n"
               "\\e[0m"
               "\\e[38;2;0;87;174;1mint\\e[0m x;  \\e[1mif\\e[0m{K}\n"
               "{L}\\e[38;2;0;87;174;1m{B}{L}  {B}{L}    \\e[1m{B}{L}{K}\n"
               "\\e[38;2;0;87;174;1m{R}Keyword{L} \\e[1m{R}Control Flow{L}{K}\n"
               "   {B}{L}{K}\n"
               "   {R}Normal Text{L}{K}\\e[0m\n"
               "\\e[0m";
        // "(0)" fills columns 0 to 2 and the next run starts in column 3, so "(1)" would touch it
        // and moves to a later row. A label needs a free column before it, as "Control Flow" shows
        // above: it fits when "if" starts in column 8 but not in column 7, right behind the seven
        // letters of "Keyword".
        QTest::newRow("depth")
            << QByteArray("int x;\n") << Options(AnsiHighlighter::ShowContextDepth)
            << "\\e[38;2;0;87;174;1mint\\e[0m x;{K}\n"
               "{L}\\e[38;2;0;87;174;1m{B}{L}  {B}{L}{K}\n"
               "\\e[38;2;0;87;174;1m{R}(0){L}{B}{L}{K}\n"
               "   {B}{L}{K}\n"
               "   {R}(1){L}{K}\\e[0m\n"
               "\\e[0m";
        // The first run is labelled from the empty start state; a context of an
        // included definition names its owner.
        QTest::newRow("contexts")
            << QByteArray("@ab x\n") << Options(AnsiHighlighter::ShowContexts)
            << "@\\e[38;2;0;255;0mab\\e[0m x{K}\n"
               "{L}{B}{L}\\e[38;2;0;255;0m{B}{L} {B}{L}{K}\n"
               "{R}[???]{L}{K}\n"
               " \\e[38;2;0;255;0m{B}{L} {B}{L}{K}\n"
               " \\e[38;2;0;255;0m{R}<Ansi Inner>[Tag]{L}{K}\n"
               "   {B}{L}{K}\n"
               "   {R}[Code]{L}{K}\\e[0m\n"
               "\\e[0m";
        // Without a line there is nothing to draw around, so no separator or label appears either.
        QTest::newRow("empty input") << QByteArray() << (regions | formats) << "";
        // Only the painted background and its reset remain, the same as for an export without
        // labels.
        QTest::newRow("empty input, painted")
            << QByteArray() << (formats | AnsiHighlighter::PaintBackground) << "\\e[48;2;32;32;32m\\e[0m";
    }

    void trace()
    {
        QFETCH(QByteArray, input);
        QFETCH(Options, options);
        QFETCH(QString, expected);
        QCOMPARE(symbolic(trace(input, options)), expected);
    }

    // Under PaintBackground labels return to the template background and each
    // graph ends by restoring the editor background.
    void paintedTrace()
    {
        // Depth and format are requested together to see that one run gets one combined label,
        // "(0)Control Flow", and not two.
        const Options options = AnsiHighlighter::PaintBackground | AnsiHighlighter::ShowContextDepth
            | AnsiHighlighter::ShowFormats;
        // The label background is 42;42;42 here and not the 32;32;32 that symbolic() names {L}, so
        // it appears in full. After the last label row the editor background 32;32;32 is set
        // again, ready for a next line, and then the final reset follows.
        QCOMPARE(symbolic(trace("if\n", options)),
                 QStringLiteral("\\e[48;2;32;32;32m"
                                "\\e[38;2;192;192;192;1mif\\e[22m{K}\n"
                                "\\e[0;48;2;42;42;42m\\e[38;2;192;192;192;1m{B}\\e[0;48;2;42;42;42m{K}\n"
                                "\\e[38;2;192;192;192;1m{R}(0)Control Flow\\e[0;48;2;42;42;42m{K}\\e[0m\n"
                                "\\e[48;2;32;32;32m"
                                "\\e[0m"));
    }
};

QTEST_GUILESS_MAIN(AnsiTraceTest)

#include "tst_ansitrace.moc"
