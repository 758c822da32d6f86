/*
 * Checks what definitions, themes, exporters and the command line tool do when a file they need is
 * gone, is a directory or cannot be written. Each test works in a temporary directory that init()
 * makes for it and reads its rows from the _data slot of the same name. The library tests compare
 * the Qt messages gathered in s_messages as well as the results; the tool runs as a separate
 * process and is judged by its exit code and output.
 */
#include "abstracthighlighter.h"
#include "ansihighlighter.h"
#include "definition.h"
#include "htmlhighlighter.h"
#include "repository.h"
#include "theme.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Velloram;

namespace
{
// Global, since a Qt message handler is a plain function without a data pointer. Qt Test calls
// init() before each data row, so the list holds the messages of one row.
QStringList s_messages;

// Takes in messages of every type and category and passes none on, so comparing s_messages with an
// empty list asserts that nothing at all was reported.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_messages.append(message);
}

// Writes each run as "offset+length:format name", for example "0+2:Keyword". A format without a
// name leaves nothing after the colon, as in "0+4:". The list is emptied for each line, so it
// describes the last one highlighted.
class RunRecorder : public AbstractHighlighter
{
public:
    QStringList runs;

    State line(const QString &text, const State &state = State())
    {
        runs.clear();
        return highlightLine(text, state);
    }

protected:
    void applyFormat(int offset, int length, const Format &format) override
    {
        runs.append(QStringLiteral("%1+%2:%3").arg(offset).arg(length).arg(format.name()));
    }
};

// QFile::copy neither creates directories nor overwrites a file: the path is made first, and the
// result is false if the target already exists.
bool copyFixture(const QString &name, const QString &target)
{
    QDir().mkpath(QFileInfo(target).path());
    return QFile::copy(QStringLiteral(VELLORAM_TEST_DATA "/") + name, target);
}

// Makes a file disappear, or leaves a directory of its name that cannot be read as one.
bool breakFile(const QString &path, bool directory)
{
    // The file has to go first, as mkdir fails while the name is taken.
    return QFile::remove(path) && (!directory || QDir().mkdir(path));
}

// Undoes both forms of breakFile without being told which it was: removing what is not there does
// no harm, and the result depends on the copy alone, which needs the name to be free.
bool mendFile(const QString &fixture, const QString &path)
{
    QDir(path).removeRecursively();
    QFile::remove(path);
    return copyFixture(fixture, path);
}

// The file path goes with the name, so two lists are equal just when the same entries come from
// the same files in the same order.
QStringList names(const QList<Definition> &definitions)
{
    QStringList result;
    for (const Definition &definition : definitions)
        result.append(definition.name() + QLatin1Char(' ') + definition.filePath());
    return result;
}

QStringList names(const QList<Theme> &themes)
{
    QStringList result;
    for (const Theme &theme : themes)
        result.append(theme.name() + QLatin1Char(' ') + theme.filePath());
    return result;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}
}

class FaultsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_noData;
    std::unique_ptr<QTemporaryDir> m_dir;
    QtMessageHandler m_previousHandler = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_noData.isValid());
        // Data installed for the user or the system is looked up through these two variables; with
        // both on an empty directory it takes no part in the tests.
        qputenv("XDG_DATA_HOME", m_noData.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", m_noData.path().toLocal8Bit());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        s_messages.clear();
        m_previousHandler = qInstallMessageHandler(recordMessage);
    }

    void cleanup()
    {
        qInstallMessageHandler(m_previousHandler);
        m_dir.reset();
    }

    void definitionFileGoneBeforeFirstUse_data()
    {
        QTest::addColumn<bool>("directory");
        QTest::newRow("deleted") << false;
        QTest::newRow("a directory in its place") << true;
    }

    // The definition is looked up while its file is intact, and the file breaks before the first
    // line needs its contents. The definition has to stay valid without them, and a failed load
    // must be tried again on the next line.
    void definitionFileGoneBeforeFirstUse()
    {
        QFETCH(bool, directory);
        const QString path = m_dir->filePath(QStringLiteral("syntax/fragile.xml"));
        QVERIFY(copyFixture(QStringLiteral("syntax/fragile.xml"), path));
        Repository repository;
        repository.addCustomSearchPath(m_dir->path());
        RunRecorder highlighter;
        highlighter.setDefinition(repository.definitionForName(QStringLiteral("Fragile")));
        QVERIFY(highlighter.definition().isValid());

        QVERIFY(breakFile(path, directory));
        // Not loadable: the line in one run without a format, and no state to carry.
        QCOMPARE(highlighter.line(QStringLiteral("if x")), State());
        QCOMPARE(highlighter.runs, QStringList{QStringLiteral("0+4:")});

        // Back in place, the next line loads it: the failure left nothing behind.
        QVERIFY(mendFile(QStringLiteral("syntax/fragile.xml"), path));
        QVERIFY(highlighter.line(QStringLiteral("if x")) != State());
        QCOMPARE(highlighter.runs, (QStringList{QStringLiteral("0+2:Keyword"), QStringLiteral("2+2:Normal Text")}));
        QCOMPARE(s_messages, QStringList());
    }

    void themeFileGoneBeforeFirstQuery_data()
    {
        QTest::addColumn<bool>("directory");
        QTest::newRow("deleted") << false;
        QTest::newRow("a directory in its place") << true;
    }

    // Unlike a definition, a theme that could not be read stays without colours for good. Its
    // validity, name and path are still answered; colours come out as 0 and styles as false.
    void themeFileGoneBeforeFirstQuery()
    {
        QFETCH(bool, directory);
        const QString path = m_dir->filePath(QStringLiteral("themes/fragile.theme"));
        QVERIFY(copyFixture(QStringLiteral("themes/fragile.theme"), path));
        Repository repository;
        repository.addCustomSearchPath(m_dir->path());
        const Theme theme = repository.theme(QStringLiteral("Fragile"));
        QCOMPARE(theme.filePath(), path);

        QVERIFY(breakFile(path, directory));
        QVERIFY(theme.isValid());
        QCOMPARE(theme.name(), QStringLiteral("Fragile"));
        QCOMPARE(theme.textColor(Theme::Keyword), QRgb(0));
        QCOMPARE(theme.isBold(Theme::Keyword), false);
        QCOMPARE(theme.editorColor(Theme::BackgroundColor), QRgb(0));
        // The file is read once: mending it later changes nothing for this theme.
        QVERIFY(mendFile(QStringLiteral("themes/fragile.theme"), path));
        QCOMPARE(theme.textColor(Theme::Keyword), QRgb(0));
        QCOMPARE(s_messages, QStringList());
        // A new repository reads it in full again.
        Repository fresh;
        fresh.addCustomSearchPath(m_dir->path());
        // The real colour from the same file shows that the zeros above came from the failed read
        // and not from the fixture.
        QCOMPARE(fresh.theme(QStringLiteral("Fragile")).textColor(Theme::Keyword), QRgb(0xff204a87));
    }

    void customSearchPathNoDirectory_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("a file") << QStringLiteral("path") << QStringList{QStringLiteral("path")};
        QTest::newRow("syntax and themes are files") << QStringLiteral("path")
                                                     << QStringList{QStringLiteral("path/syntax"), QStringLiteral("path/themes")};
        QTest::newRow("missing") << QStringLiteral("nothing/here") << QStringList();
    }

    // Search paths that are no directories, or whose subdirectories are none, must add nothing and
    // report nothing. The lists are compared with those of a repository without a custom path, so
    // no fixed list is needed.
    void customSearchPathNoDirectory()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, files);
        for (const QString &file : std::as_const(files)) {
            const QString path = m_dir->filePath(file);
            QDir().mkpath(QFileInfo(path).path());
            QFile blocker(path);
            QVERIFY(blocker.open(QFile::WriteOnly));
            blocker.write("<language name=\"Blocker\"/>\n");
        }
        Repository plain;
        Repository repository;
        const QString path = m_dir->filePath(entry);
        repository.addCustomSearchPath(path);
        QCOMPARE(repository.customSearchPaths(), QStringList{path});
        QCOMPARE(names(repository.definitions()), names(plain.definitions()));
        QCOMPARE(names(repository.themes()), names(plain.themes()));
        QCOMPARE(s_messages, QStringList());
    }

    // An output without a leading slash is relative to the temporary directory, and %1 in the
    // message stands for the full path that results. /dev/full can be opened but fails each write,
    // while input.c/out cannot be opened because input.c is a regular file.
    void exporterOutputUnwritable_data()
    {
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");

        for (const bool html : {true, false}) {
            const char *kind = html ? "html" : "ansi";
            QTest::addRow("%s: full device", kind) << html << QStringLiteral("/dev/full")
                                                   << QStringLiteral("Failed to write output file \"/dev/full\" : \"No space left on device\"");
            QTest::addRow("%s: inside a file", kind) << html << QStringLiteral("input.c/out")
                                                     << QStringLiteral("Failed to open output file \"%1\" : \"Not a directory\"");
            // Read-only even for root.
            if (QFileInfo::exists(QStringLiteral("/sys/kernel/notes")))
                QTest::addRow("%s: read-only file system", kind)
                    << html << QStringLiteral("/sys/kernel/notes") << QStringLiteral("Failed to open output file \"%1\" : \"Permission denied\"");
        }
    }

    void exporterOutputUnwritable()
    {
        QFETCH(bool, html);
        QFETCH(QString, output);
        QFETCH(QString, message);
        const QString input = m_dir->filePath(QStringLiteral("input.c"));
        QVERIFY(copyFixture(QStringLiteral("input.c"), input));
        if (!output.startsWith(QLatin1Char('/')))
            output = m_dir->filePath(output);
        // QString::arg warns when there is no place marker to fill, and that warning would end up
        // in s_messages.
        if (message.contains(QLatin1String("%1")))
            message = message.arg(output);

        Repository repository;
        const Definition definition = repository.definitionForName(QStringLiteral("C"));
        QVERIFY(definition.isValid());
        // A failed open leads to two messages, the second because there is no stream to write to.
        // A full device opens without trouble, so one message about the write is expected.
        QStringList expected{message};
        if (message.startsWith(QLatin1String("Failed to open")))
            expected.append(QStringLiteral("No output stream defined!"));
        if (html) {
            HtmlHighlighter highlighter;
            highlighter.setDefinition(definition);
            highlighter.setTheme(repository.defaultTheme());
            highlighter.setOutputFile(output);
            highlighter.highlightFile(input);
        } else {
            AnsiHighlighter highlighter;
            highlighter.setDefinition(definition);
            highlighter.setTheme(repository.defaultTheme());
            highlighter.setOutputFile(output);
            highlighter.highlightFile(input);
        }
        QCOMPARE(s_messages, expected);
        // The failed export must not have touched the input, not even when the output path leads
        // through it.
        QCOMPARE(readAll(input), readAll(QStringLiteral(VELLORAM_TEST_DATA "/input.c")));
    }

    void toolOutputUnwritable_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        for (const char *format : {"html", "ansi", "ansi256"}) {
            QTest::addRow("%s: full device", format) << QString::fromLatin1(format) << QStringLiteral("/dev/full")
                                                     << QStringLiteral("velloram: cannot write '/dev/full': No space left on device\n");
            QTest::addRow("%s: inside a file", format) << QString::fromLatin1(format) << QStringLiteral("input.c/out")
                                                       << QStringLiteral("velloram: cannot write '%1': Not a directory\n");
        }
    }

    // The messages of the tool arrive on its standard error, not in s_messages, and the comparison
    // covers the whole text: one line naming the output and the reason.
    void toolOutputUnwritable()
    {
        QFETCH(QString, format);
        QFETCH(QString, output);
        QFETCH(QString, error);
        const QString input = m_dir->filePath(QStringLiteral("input.c"));
        QVERIFY(copyFixture(QStringLiteral("input.c"), input));
        if (!output.startsWith(QLatin1Char('/')))
            output = m_dir->filePath(output);
        if (error.contains(QLatin1String("%1")))
            error = error.arg(output);

        QProcess tool;
        tool.start(QStringLiteral(VELLORAM_TOOL), {QStringLiteral("-f"), format, QStringLiteral("--color"), QStringLiteral("always"),
                                                   QStringLiteral("-o"), output, input});
        QVERIFY(tool.waitForFinished(60000));
        // The exit code has a meaning only after a normal exit, so this comes first.
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromLocal8Bit(tool.readAllStandardError()), error);
        QCOMPARE(tool.exitCode(), 1);
        QCOMPARE(tool.readAllStandardOutput(), QByteArray());
        QCOMPARE(readAll(input), readAll(QStringLiteral(VELLORAM_TEST_DATA "/input.c")));
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(FaultsTest)

#include "tst_faults.moc"
