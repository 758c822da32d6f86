/*
 * Runs the command line tool as a child process and compares the bytes on its two output streams,
 * and its exit code, with what is expected. Two helpers do the running: one joins the tool to
 * pipes, the other to a pseudo-terminal, because colour, headers and paging depend on which of the
 * two the tool sees. Both start from one cleaned environment that initTestCase builds before any
 * other test, and add a test's own variables to a copy. Table-driven tests come in pairs: the
 * function ending in _data declares columns and rows, and the test of the same name fetches them
 * by column name for one run per row. A few tests start their own process where the helpers'
 * working directory, input or plumbing does not fit.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace
{
// What one run produced. An exit code of -1 means that the tool did not start or did not end
// normally, so a default-constructed Result cannot pass a comparison with 0, 1 or 2.
struct Result {
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
};

// The word "if" as the fixture's shell definition and theme colour it: 24-bit foreground 255,0,0,
// then 1 for bold, then a full reset. Its presence in an output shows that the definition was
// chosen; a plain "if" shows that it was not.
const QByteArray keyword = "\x1b[38;2;255;0;0;1mif\x1b[0m";
// The same word in the 256-colour palette. Pure red lies in the 6x6x6 cube at 16 + 36*5 + 6*0 + 0
// = 196.
const QByteArray keyword256 = "\x1b[38;5;196;1mif\x1b[0m";
// An opening angle bracket in green, the sign that the fixture's XML definition was applied.
const QByteArray tag = "\x1b[38;2;0;255;0m<\x1b[0m";
// Follows the message whenever the command line or the configuration file is at fault, which are
// the cases with exit code 2. Failures with exit code 1 come without it.
const QByteArray usage = "Usage: velloram [options] [FILE...]\nTry 'velloram --help' for more information.\n";

// Builds the complete page expected for one input under the fixture's theme. Title and body go in
// as they are, so the caller passes them already escaped: a title of a<b> has to come as
// a&lt;b&gt;.
QByteArray page(const QByteArray &title, const QByteArray &definition, const QByteArray &body)
{
    return "<!DOCTYPE html>\n<html><head>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n"
           "<title>"
        + title
        + "</title>\n<meta name=\"generator\" content=\"Orvane5::Velloram - Definition (" + definition
        + ") - Theme (Cli Theme)\"/>\n"
          "</head><body style=\"background-color:#000000;color:#ffffff\"><pre>\n"
        + body + "</pre></body></html>\n";
}
}

// Qt Test calls the private slots in the order of their declaration and treats those ending in
// _data as row providers. The helpers stay outside the slots section, or they would be taken for
// tests.
class TestCli : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files made here by initTestCase are there for the later
    // tests; the directory is removed with the object.
    QTemporaryDir m_dirs;
    // The baseline for every child process. It is filled once in initTestCase and afterwards only
    // copied, so a variable set for one run cannot leak into the next.
    QProcessEnvironment m_environment;

    // Runs in the fixture folder so that file names in messages stay short.
    Result run(const QStringList &arguments, const QByteArray &input = QByteArray(),
               const QStringList &extraEnvironment = {})
    {
        QProcess process;
        QProcessEnvironment environment = m_environment;
        // Splits at the first equals sign only, so a value may hold more of them. "NO_COLOR="
        // gives a variable that is set but empty, which is not the same as an absent one, and a
        // name already in the baseline is replaced.
        for (const QString &entry : extraEnvironment)
            environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QStringLiteral(VELLORAM_TEST_DATA));
        process.start(QStringLiteral(VELLORAM_TOOL), arguments);
        // Returns the default Result with exit code -1, so the caller's comparisons fail instead
        // of reading from a process that never ran.
        if (!process.waitForStarted())
            return {};
        process.write(input);
        // Gives the tool its end of file once the input is written. Without this a run that reads
        // standard input would wait for more until the timeout.
        process.closeWriteChannel();
        process.waitForFinished(60000);
        // The exit code has a meaning only after a normal exit; a crash is turned into -1.
        return {process.readAllStandardOutput(), process.readAllStandardError(),
                process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
    }

    // Runs with standard input and output on a pseudo-terminal of the given
    // size, in raw mode so that the bytes arrive as written; standard error
    // is read apart.
    Result runOnTerminal(const QStringList &arguments, const QStringList &extraEnvironment = {}, unsigned short rows = 24,
                         unsigned short columns = 80)
    {
        QProcessEnvironment environment = m_environment;
        for (const QString &entry : extraEnvironment)
            environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1, -1));
        // Owns the bytes that argv and envp point into. Arguments and environment are all stored
        // here before the first pointer is taken, and the vector has to stay alive until the child
        // has called execve.
        std::vector<QByteArray> storage;
        storage.push_back(QByteArrayLiteral(VELLORAM_TOOL));
        for (const QString &argument : arguments)
            storage.push_back(argument.toLocal8Bit());
        // Marks where arguments end and environment entries begin. With the single argument -L the
        // storage starts with the tool's path and -L, the count is 2, and entries from index 2 on
        // go to envp.
        const std::size_t argumentCount = storage.size();
        for (const QString &entry : environment.toStringList())
            storage.push_back(entry.toLocal8Bit());
        std::vector<char *> argv, envp;
        for (std::size_t i = 0; i < storage.size(); ++i)
            (i < argumentCount ? argv : envp).push_back(storage[i].data());
        // execve finds the end of both arrays by their null pointer.
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        // Prepared before the fork, like the arrays above, so that the child has nothing left to
        // allocate: between fork and execve it makes only plain system calls.
        const QByteArray directory = QByteArrayLiteral(VELLORAM_TEST_DATA);

        // forkpty ties all three standard streams to the terminal. This pipe gives standard error
        // a way of its own, so that messages can be compared apart from the output.
        int errorPipe[2];
        if (pipe(errorPipe) != 0)
            return {};
        termios mode{};
        // Raw mode turns off output processing, which would change each "\n" into "\r\n" and break
        // the byte comparisons, and also turns off echo.
        cfmakeraw(&mode);
        // Rows come first, then columns; the two pixel sizes stay zero. The paging tests depend on
        // these numbers reaching the tool.
        winsize size{rows, columns, 0, 0};
        int terminal = -1;
        // Returns twice: in the parent with the master side in terminal, and in the child, with
        // result 0, with the slave side already installed as its standard streams.
        const pid_t child = forkpty(&terminal, nullptr, &mode, &size);
        if (child < 0)
            return {};
        if (child == 0) {
            // Has to come after forkpty, which has just pointed descriptor 2 at the terminal. The
            // two original descriptors are then no longer needed in the child.
            dup2(errorPipe[1], 2);
            close(errorPipe[0]);
            close(errorPipe[1]);
            if (chdir(directory.constData()) == 0)
                execve(argv[0], argv.data(), envp.data());
            // Reached only if chdir or execve failed, since a successful execve does not return.
            // _exit skips the exit handlers and buffered output copied from the test process,
            // which would otherwise run or appear a second time.
            _exit(127);
        }
        // The parent's copy of the write end must go, or the read loop on the pipe below would
        // never see the end of file.
        close(errorPipe[1]);
        Result result;
        char buffer[4096];
        // Ends on zero as well as on an error, because on Linux reading the master side fails with
        // EIO once the last holder of the slave side has closed it. Here that is the normal end of
        // output.
        for (ssize_t count; (count = read(terminal, buffer, sizeof buffer)) > 0;)
            result.out.append(buffer, count);
        for (ssize_t count; (count = read(errorPipe[0], buffer, sizeof buffer)) > 0;)
            result.err.append(buffer, count);
        close(errorPipe[0]);
        close(terminal);
        int status = 0;
        // Collects the exit status and lets the system drop the finished child, which would
        // otherwise remain as a zombie.
        waitpid(child, &status, 0);
        // A child ended by a signal gives -1, the same convention as in run().
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // Puts the fixture's definitions and theme in front of a test's own arguments. The syntax path
    // is relative, so it holds only for a process started in the fixture folder, as the callers
    // do.
    static QStringList fixtureArguments(const QStringList &arguments)
    {
        return QStringList{QStringLiteral("--syntax-path"), QStringLiteral("."), QStringLiteral("-t"),
                           QStringLiteral("Cli Theme")}
            + arguments;
    }

private Q_SLOTS:
    // Qt Test runs this once before the other tests and runs none of them if a check here fails,
    // so they may rely on the environment and the files made below.
    void initTestCase()
    {
        QVERIFY(m_dirs.isValid());
        // Only the MIME database of the machine is let in, no definitions or themes.
        const QString dataDirs = m_dirs.filePath(QStringLiteral("dirs"));
        QVERIFY(QDir().mkpath(dataDirs));
        QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), dataDirs + QStringLiteral("/mime")));
        m_environment = QProcessEnvironment::systemEnvironment();
        // These three change the choice of format, the default theme and whether colour is used at
        // all. Values inherited from the shell that starts the tests would alter the expected
        // bytes.
        m_environment.remove(QStringLiteral("COLORTERM"));
        m_environment.remove(QStringLiteral("COLORFGBG"));
        m_environment.remove(QStringLiteral("NO_COLOR"));
        // A pager that waits for keys would hang the run.
        m_environment.insert(QStringLiteral("PAGER"), QStringLiteral("cat"));
        // This variable takes precedence over PAGER, so the harmless pager set above has effect
        // only once it is gone. A theme or configuration path from the user's own setup would
        // change results in the same way.
        m_environment.remove(QStringLiteral("VELLORAM_PAGER"));
        m_environment.remove(QStringLiteral("VELLORAM_THEME"));
        m_environment.remove(QStringLiteral("VELLORAM_CONFIG_PATH"));
        // Names a directory that is not created, so no personal configuration file is read.
        // configFilePath() relies on this location when it asks for the standard path.
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dirs.filePath(QStringLiteral("config")));
        // A fixed terminal type, since the default format and the use of colour follow it: "dumb"
        // turns colour off, as colourOnTerminal_data() shows.
        m_environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm-256color"));
        m_environment.insert(QStringLiteral("XDG_DATA_DIRS"), dataDirs);
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dirs.filePath(QStringLiteral("home")));

        // Five short lines for paging_data(), which varies the terminal's height around that
        // number. Both files are written out and closed when their objects go at the end of this
        // function.
        QFile five(m_dirs.filePath(QStringLiteral("five.txt")));
        QVERIFY(five.open(QIODevice::WriteOnly));
        five.write("1\n2\n3\n4\n5\n");
        // One line of 200 characters, which takes three rows on a terminal 80 columns wide
        // although it is a single line.
        QFile wide(m_dirs.filePath(QStringLiteral("wide.txt")));
        QVERIFY(wide.open(QIODevice::WriteOnly));
        wide.write(QByteArray(200, 'w') + '\n');
    }

    // Rows for successful runs through pipes: output() demands an empty error stream and exit code
    // 0 for each of them, so a case that warns belongs elsewhere.
    void output_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QByteArray>("expected");

        // Colour has to be forced because the output goes into a pipe, where the automatic setting
        // leaves it off.
        const QStringList ansi{QStringLiteral("-f"), QStringLiteral("ansi"), QStringLiteral("--color"), QStringLiteral("always")};
        const QStringList none;
        // Appends up to four arguments to a copy of the base list; the null defaults are skipped.
        // A case with more arguments than that writes out its own list.
        auto args = [](const QStringList &base, const char *a, const char *b = nullptr, const char *c = nullptr,
                       const char *d = nullptr) {
            QStringList list = base;
            for (const char *item : {a, b, c, d}) {
                if (item)
                    list << QString::fromUtf8(item);
            }
            return list;
        };

        // This row and those after it each leave a different clue to the language: file name, MIME
        // type, first line, modeline. The coloured word or bracket in the expected text tells
        // which definition was found.
        QTest::newRow("definition by file name") << args(ansi, "input/sample.clip") << QByteArray() << none << keyword + " x\n";
        // Needs the machine's MIME database, which initTestCase links into the otherwise empty
        // data directory.
        QTest::newRow("MIME type by name, through an ancestor") << args(ansi, "input/feed.opml") << QByteArray() << none
                                                               << tag + "a/>\n";
        QTest::newRow("interpreter through env -S") << args(ansi, "input/script") << QByteArray() << none
                                                    << "#!/usr/bin/env -S clish -e\n" + keyword + " x\n";
        QTest::newRow("backup suffix stripped") << args(ansi, "input/sample.clip.orig") << QByteArray() << none
                                                << keyword + " x\n";
        QTest::newRow("vim modeline in the last line") << args(ansi, "input/modeline") << QByteArray() << none
                                                       << keyword + " x\n# vim: set ft=clish :\n";
        QTest::newRow("MIME type by XML declaration") << args(ansi, "input/data") << QByteArray() << none
                                                      << tag + "?xml version=\"1.0\"?>\n" + tag + "a/>\n";
        // The same text as in the sample file, but nothing here points to a definition, so it
        // comes out without any escape sequence.
        QTest::newRow("plain text") << args(ansi, "input/notes.txt") << QByteArray() << none << QByteArray("if x\n");
        // Standard input has no name to go by, so its content must decide. The base list is passed
        // alone: without a file argument the tool reads standard input.
        QTest::newRow("standard input by its shebang") << ansi << QByteArray("#!/usr/bin/env clish\nif\n") << none
                                                       << "#!/usr/bin/env clish\n" + keyword + "\n";
        QTest::newRow("standard input by its modeline") << ansi << QByteArray("# -*- mode: clish -*-\nif\n") << none
                                                        << "# -*- mode: clish -*-\n" + keyword + "\n";
        QTest::newRow("-l is the language") << args(ansi, "-l", "clish", "input/notes.txt") << QByteArray() << none
                                            << keyword + " x\n";
        QTest::newRow("-s alternative name, any case") << args(ansi, "-s", "clish", "input/notes.txt") << QByteArray() << none
                                                       << keyword + " x\n";
        // The file name alone would choose the shell definition and colour the word. That it stays
        // plain proves that the option was followed.
        QTest::newRow("-s beats the file name") << args(ansi, "-s", "CLI XML", "input/sample.clip") << QByteArray() << none
                                                << QByteArray("if x\n");
        // The theme is given a second time, after the one that fixtureArguments() puts in front.
        QTest::newRow("-t any case") << args(ansi, "-t", "cli THEME", "input/sample.clip") << QByteArray() << none
                                     << keyword + " x\n";
        // The input is "if x\r\nif". Highlighted output is written line by line, so the carriage
        // return disappears and the last line gains a newline; the uncoloured rows below keep the
        // same file byte for byte.
        QTest::newRow("CRLF, last line without terminator") << args(ansi, "input/crlf.clip") << QByteArray() << none
                                                            << keyword + " x\n" + keyword + "\n";
        // The "if" from standard input stays plain between two files: the definition found for the
        // first file does not carry over to the next input.
        QTest::newRow("several files and -") << args(ansi, "input/sample.clip", "-", "input/notes.txt") << QByteArray("if\n")
                                             << none << keyword + " x\nif\nif x\n";
        QTest::newRow("ansi256") << QStringList{QStringLiteral("-f"), QStringLiteral("ansi256"), QStringLiteral("--color"),
                                                QStringLiteral("always"), QStringLiteral("input/sample.clip")}
                                 << QByteArray() << none << keyword256 + " x\n";
        // No format is named here, so the environment decides: 256 colours by default, 24-bit
        // colour when COLORTERM says truecolor.
        const QStringList always{QStringLiteral("--color=always"), QStringLiteral("input/sample.clip")};
        QTest::newRow("default format: 256 colours") << always << QByteArray() << none << keyword256 + " x\n";
        QTest::newRow("default format: COLORTERM=truecolor") << always << QByteArray()
                                                             << QStringList{QStringLiteral("COLORTERM=truecolor")}
                                                             << keyword + " x\n";
        // Bold is ended with 22 rather than with a full reset, which would also drop the
        // background. The erase to the end of the line, \x1b[K, fills the rest of the row with the
        // background, and the reset comes only after the newline.
        QTest::newRow("--background") << args(ansi, "--background", "input/sample.clip") << QByteArray() << none
                                      << QByteArray("\x1b[48;2;0;0;0m\x1b[38;2;255;0;0;1mif\x1b[22m"
                                                    "\x1b[38;2;255;255;255m x\x1b[K\n\x1b[0m");
        // The highlighted line is followed by two more: a bar under the first character of the
        // word, and under it the depth, (0), in reverse video.
        QTest::newRow("--trace depth") << args(ansi, "--trace", "depth", "-s", "clish") << QByteArray("if\n") << none
                                       << QByteArray("\x1b[38;2;255;0;0;1mif\x1b[0m\x1b[K\n"
                                                     "\x1b[0;48;2;0;0;0m"
                                                     "\x1b[38;2;255;0;0;1m\x1b[22;23;24m|\x1b[0;48;2;0;0;0m\x1b[K\n"
                                                     "\x1b[38;2;255;0;0;1m\x1b[7m(0)\x1b[0;48;2;0;0;0m\x1b[K\x1b[0m\n"
                                                     "\x1b[0m");
        // Without colour the file is passed through as it is: the carriage return stays and no
        // newline is added at the end.
        QTest::newRow("--color never: bytes unchanged") << QStringList{QStringLiteral("--color=never"),
                                                                       QStringLiteral("input/crlf.clip")}
                                                        << QByteArray() << none << QByteArray("if x\r\nif");
        // Naming an ANSI format is not enough to get colour. Into a pipe the automatic setting
        // still gives the plain bytes.
        QTest::newRow("--color auto on a pipe") << QStringList{QStringLiteral("-f"), QStringLiteral("ansi"),
                                                               QStringLiteral("input/crlf.clip")}
                                                << QByteArray() << none << QByteArray("if x\r\nif");
        // Shared by several HTML rows. The newline belongs to it, because the text stands inside a
        // pre element.
        const QByteArray htmlBody = "<span style=\"color:#ff0000;font-weight:bold\">if</span> x\n";
        // No colour option is needed for HTML: the styles are written although the output is a
        // pipe.
        QTest::newRow("html, title from the file name") << QStringList{QStringLiteral("-f"), QStringLiteral("html"),
                                                                       QStringLiteral("input/sample.clip")}
                                                        << QByteArray() << none << page("sample.clip", "Cli Shell", htmlBody);
        // With no file name to use, the title falls back to a fixed text.
        QTest::newRow("html from standard input") << QStringList{QStringLiteral("-f"), QStringLiteral("html"),
                                                                 QStringLiteral("-s"), QStringLiteral("clish")}
                                                  << QByteArray("if x\n") << none
                                                  << page("VelloHighlighter", "Cli Shell", htmlBody);
        // The number is right-aligned in four columns and followed by a space, the vertical bar
        // U+2502 (e2 94 82 in UTF-8) and another space, all in grey 136,136,136, which is the
        // #888888 of the HTML output.
        const QByteArray gutter = "\x1b[38;2;136;136;136m   1 \xe2\x94\x82 \x1b[0m";
        QTest::newRow("-n") << args(ansi, "-n", "input/sample.clip") << QByteArray() << none << gutter + keyword + " x\n";
        // The gutter has a background of its own, 17,17,17, and ends with a full reset, so the
        // theme's background has to be set again before the text.
        QTest::newRow("-n --background")
            << args(ansi, "-n", "--background", "input/sample.clip") << QByteArray() << none
            << QByteArray("\x1b[48;2;0;0;0m\x1b[38;2;136;136;136;48;2;17;17;17m   1 \xe2\x94\x82 \x1b[0m\x1b[48;2;0;0;0m"
                          "\x1b[38;2;255;0;0;1mif\x1b[22m\x1b[38;2;255;255;255m x\x1b[K\n\x1b[0m");
        // Line numbers are added without colour too, yet the rest of each line keeps its bytes,
        // including the carriage return and the missing last newline.
        QTest::newRow("-n uncoloured") << QStringList{QStringLiteral("-n"), QStringLiteral("input/crlf.clip")} << QByteArray()
                                       << none << QByteArray("   1 \xe2\x94\x82 if x\r\n   2 \xe2\x94\x82 if");
        QTest::newRow("-p drops -n") << args(ansi, "-n", "-p", "input/sample.clip") << QByteArray() << none << keyword + " x\n";
        // HTML numbers have no bar and are marked as not selectable, so copying from the page
        // leaves them out.
        QTest::newRow("html -n") << QStringList{QStringLiteral("-f"), QStringLiteral("html"), QStringLiteral("-n"),
                                                QStringLiteral("input/sample.clip")}
                                 << QByteArray() << none
                                 << page("sample.clip", "Cli Shell",
                                         "<span style=\"color:#888888;user-select:none\">   1 </span>" + htmlBody);
        // A fragment is the pre element alone, so the theme's background and text colour move from
        // the body onto it.
        QTest::newRow("html --fragment") << QStringList{QStringLiteral("-f"), QStringLiteral("html"), QStringLiteral("--fragment"),
                                                        QStringLiteral("input/sample.clip")}
                                         << QByteArray() << none
                                         << "<pre style=\"background-color:#000000;color:#ffffff\">" + htmlBody + "</pre>\n";
        // A span gets two classes: one for the general style and one built from definition and
        // format, where "Cli Shell" and its keyword format give vrf-cli-shell-keyword. No colour
        // remains in the text itself.
        QTest::newRow("html --fragment --css-classes -n")
            << QStringList{QStringLiteral("-f"), QStringLiteral("html"), QStringLiteral("--fragment"), QStringLiteral("--css-classes"),
                           QStringLiteral("-n"), QStringLiteral("input/sample.clip")}
            << QByteArray() << none
            << QByteArray("<pre class=\"velloram\"><span class=\"vr-line-number\">   1 </span>"
                          "<span class=\"vr-keyword vrf-cli-shell-keyword\">if</span> x\n</pre>\n");
        // Fragments of several files may follow one another on standard output. Whole pages may
        // not, as a row in errors_data() shows.
        QTest::newRow("fragments of several files") << QStringList{QStringLiteral("-f"), QStringLiteral("html"),
                                                                   QStringLiteral("--fragment"), QStringLiteral("input/notes.txt"),
                                                                   QStringLiteral("input/notes.txt")}
                                                    << QByteArray() << none
                                                    << QByteArray("<pre style=\"background-color:#000000;color:#ffffff\">if x\n</pre>\n")
                                                           .repeated(2);
        // A blank line separates the files but does not precede the first header, and input from
        // "-" appears as "standard input". In a pipe the header is not bold.
        QTest::newRow("--header into a pipe") << QStringList{QStringLiteral("--header"), QStringLiteral("input/notes.txt"),
                                                             QStringLiteral("-")}
                                              << QByteArray("x\n") << none
                                              << QByteArray("==> input/notes.txt <==\nif x\n\n==> standard input <==\nx\n");
        // The length is given because the data holds a zero byte, at which the plain constructor
        // would stop. The ten bytes are a, b, zero, c, escape, the four characters [31m and the
        // newline.
        QTest::newRow("binary copied unchanged into a pipe") << QStringList{QStringLiteral("input/binary.bin")} << QByteArray()
                                                             << none << QByteArray("ab\0c\x1b[31m\n", 10);
        // Control characters appear in caret notation, the code plus 0x40: zero becomes ^@, and
        // escape, 0x1b, becomes ^[ because 0x5b is the bracket. The newline is left alone.
        QTest::newRow("--binary show") << QStringList{QStringLiteral("--binary=show"), QStringLiteral("input/binary.bin")}
                                       << QByteArray() << none << QByteArray("ab^@c^[[31m\n");
        // The title comes from the command line and must be escaped for HTML. With no language
        // found, the page names its definition "None".
        QTest::newRow("html --title") << QStringList{QStringLiteral("-f"), QStringLiteral("html"), QStringLiteral("--title"),
                                                     QStringLiteral("a<b>"), QStringLiteral("input/notes.txt")}
                                      << QByteArray() << none << page("a&lt;b&gt;", "None", "if x\n");
    }

    void output()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, expected);

        const Result result = run(fixtureArguments(arguments), input, environment);
        // Errors are compared first, so a run that fails reports the tool's own message rather
        // than a difference in the output.
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.out, expected);
        QCOMPARE(result.exitCode, 0);
    }

    // The last field of COLORFGBG is the background colour: 0 in "15;0" is dark, 15 in "0;15" is
    // light. With three fields, as in "0;default;7", it is still the last one, 7, that counts.
    void defaultTheme_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QByteArray>("theme");
        QTest::newRow("dark without a hint") << QStringList() << QByteArray("Solvene Dark");
        QTest::newRow("dark background") << QStringList{QStringLiteral("COLORFGBG=15;0")} << QByteArray("Solvene Dark");
        QTest::newRow("light background") << QStringList{QStringLiteral("COLORFGBG=0;15")} << QByteArray("Solvene Light");
        QTest::newRow("three fields") << QStringList{QStringLiteral("COLORFGBG=0;default;7")} << QByteArray("Solvene Light");
    }

    void defaultTheme()
    {
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, theme);
        // Started without fixtureArguments(), which would name a theme and leave no default to
        // observe. HTML is used because its page states the theme by name.
        const Result result = run({QStringLiteral("-f"), QStringLiteral("html")}, "x\n", environment);
        QCOMPARE(result.exitCode, 0);
        const QList<QByteArray> lines = result.out.split('\n');
        // Guards the index below: the generator line comes fifth, after the doctype, the opening
        // tags, the content type and the title.
        QVERIFY(lines.size() > 4);
        QCOMPARE(lines[4], "<meta name=\"generator\" content=\"Orvane5::Velloram - Definition (None) - Theme (" + theme + ")\"/>");
    }

    // Rows for runs that write to standard error. The exit code is 2 for a wrong command line, 1
    // when something named could not be found, read or written, and 0 when a binary file was
    // merely left out.
    void errors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<int>("exitCode");

        auto list = [](std::initializer_list<const char *> items) {
            QStringList result;
            for (const char *item : items)
                result << QString::fromUtf8(item);
            return result;
        };

        QTest::newRow("unknown syntax, close name")
            << list({"-s", "cli shel", "input/sample.clip"})
            << QByteArray("velloram: unknown syntax 'cli shel'; did you mean 'Cli Shell'? (velloram --list-languages lists them all)\n")
            << QByteArray() << 1;
        QTest::newRow("unknown syntax, nothing close")
            << list({"-s", "zqzqzqzq", "input/sample.clip"})
            << QByteArray("velloram: unknown syntax 'zqzqzqzq' (velloram --list-languages lists them all)\n") << QByteArray() << 1;
        // "cli hiddn" is one letter away from a definition that exists, but that one is listed
        // only with --all, so the message must not give its name away.
        QTest::newRow("hidden names are not suggested")
            << list({"-s", "cli hiddn", "input/sample.clip"})
            << QByteArray("velloram: unknown syntax 'cli hiddn' (velloram --list-languages lists them all)\n") << QByteArray() << 1;
        QTest::newRow("unknown theme")
            << list({"-t", "Cli Them", "input/sample.clip"})
            << QByteArray("velloram: unknown theme 'Cli Them'; did you mean 'Cli Theme'? (velloram --list-themes lists them all)\n")
            << QByteArray() << 1;
        // The readable file stands between two that fail and is still printed. The run continues
        // after a failure, but remembers it in the exit code.
        QTest::newRow("unreadable file among others")
            << list({"-t", "Cli Theme", "--color=always", "-f", "ansi", "input/missing.clip", "input/sample.clip", "input"})
            << QByteArray("velloram: cannot read 'input/missing.clip': No such file or directory\n"
                          "velloram: cannot read 'input': Is a directory\n")
            << keyword + " x\n" << 1;
        QTest::newRow("unwritable output")
            << list({"-o", "no/such/dir/out", "input/sample.clip"})
            << QByteArray("velloram: cannot write 'no/such/dir/out': No such file or directory\n") << QByteArray() << 1;
        QTest::newRow("unknown option") << list({"--bogus"}) << "velloram: Unknown option 'bogus'.\n" + usage << QByteArray() << 2;
        QTest::newRow("missing value") << list({"-s"}) << "velloram: Missing value after '-s'.\n" + usage << QByteArray() << 2;
        QTest::newRow("bad format") << list({"-f", "pdf"})
                                    << "velloram: invalid format 'pdf' (expected ansi, ansi256 or html)\n" + usage
                                    << QByteArray() << 2;
        QTest::newRow("bad --color") << list({"--color", "sometimes"})
                                     << "velloram: invalid --color 'sometimes' (expected auto, always or never)\n" + usage
                                     << QByteArray() << 2;
        // The items of the list are checked one by one: "format" is accepted, and the message
        // names just the second.
        QTest::newRow("bad --trace item") << list({"--trace", "format,colour"})
                                          << "velloram: invalid --trace item 'colour' (expected format, region, context or depth)\n" + usage
                                          << QByteArray() << 2;
        // With colour on, a binary file is left out even though the output is a pipe, unlike the
        // uncoloured run in output_data() that copies it. Leaving it out is no failure, hence exit
        // code 0.
        QTest::newRow("binary file skipped, the run goes on")
            << list({"-t", "Cli Theme", "--color=always", "-f", "ansi", "input/binary.bin", "input/sample.clip"})
            << QByteArray("velloram: 'input/binary.bin' is a binary file, not shown (--binary show prints it)\n")
            << keyword + " x\n" << 0;
        // The skipped file gets no header, so the next one counts as the first and has no blank
        // line before it. Forced colour makes the header bold.
        QTest::newRow("no blank line before the first header shown")
            << list({"-t", "Cli Theme", "--header", "--color=always", "input/binary.bin", "input/notes.txt"})
            << QByteArray("velloram: 'input/binary.bin' is a binary file, not shown (--binary show prints it)\n")
            << QByteArray("\x1b[1m==> input/notes.txt <==\x1b[0m\nif x\n") << 0;
        QTest::newRow("several pages without a directory")
            << list({"-f", "html", "input/sample.clip", "input/notes.txt"})
            << "velloram: -f html with several files needs -o DIRECTORY, which gets one page per file\n" + usage << QByteArray()
            << 2;
        QTest::newRow("--fragment without html") << list({"--fragment", "input/sample.clip"})
                                                 << "velloram: --fragment and --css-classes need -f html\n" + usage
                                                 << QByteArray() << 2;
        QTest::newRow("bad --binary") << list({"--binary", "hide"})
                                      << "velloram: invalid --binary 'hide' (expected skip or show)\n" + usage << QByteArray() << 2;
        QTest::newRow("bad --paging") << list({"--paging", "sometimes"})
                                      << "velloram: invalid --paging 'sometimes' (expected auto, always or never)\n" + usage
                                      << QByteArray() << 2;
        QTest::newRow("--trace with html") << list({"--trace", "format", "-f", "html"})
                                           << "velloram: --trace needs an ANSI format, not html\n" + usage << QByteArray() << 2;
    }

    void errors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, error);
        QFETCH(QByteArray, out);
        QFETCH(int, exitCode);

        // Only the syntax path is added. Rows whose output is highlighted name the theme
        // themselves, and a row can test a wrong theme without another one standing before it.
        const Result result = run(QStringList{QStringLiteral("--syntax-path"), QStringLiteral(".")} + arguments);
        QCOMPARE(result.err, error);
        QCOMPARE(result.out, out);
        QCOMPARE(result.exitCode, exitCode);
    }

    void outputFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        // Both inputs go into the one file in the order given, without headers, and nothing may
        // appear on standard output.
        const Result result = run(fixtureArguments({QStringLiteral("-o"), path, QStringLiteral("-f"), QStringLiteral("ansi"),
                                                    QStringLiteral("--color=always"), QStringLiteral("input/sample.clip"),
                                                    QStringLiteral("input/notes.txt")}));
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.exitCode, 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), keyword + " x\nif x\n");
    }

    // Writing the output would truncate an input first: the same name, a
    // link to it, or standard input read from it.
    void outputIsInput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("fromStandardInput");
        QTest::addColumn<QByteArray>("error");
        // The paths are relative to the temporary directory in which outputIsInput() starts the
        // tool. The message repeats output and input as they were named, which is why the link row
        // shows two different names for one file.
        QTest::newRow("same name") << QStringLiteral("x.clip") << false << QByteArray("velloram: cannot write 'x.clip': it is the input 'x.clip'\n");
        QTest::newRow("link to it") << QStringLiteral("link.clip") << false << QByteArray("velloram: cannot write 'link.clip': it is the input 'x.clip'\n");
        QTest::newRow("standard input") << QStringLiteral("x.clip") << true
                                        << QByteArray("velloram: cannot write 'x.clip': it is the input 'standard input'\n");
    }

    void outputIsInput()
    {
        QFETCH(QString, output);
        QFETCH(bool, fromStandardInput);
        QFETCH(QByteArray, error);
        QTemporaryDir dir;
        QFile input(dir.filePath(QStringLiteral("x.clip")));
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write("if x\n");
        // Closed so that the content is on disk before the tool starts and the file can be opened
        // again for reading at the end.
        input.close();
        // The target is a bare name and so resolves in the link's own directory.
        QVERIFY(QFile::link(QStringLiteral("x.clip"), dir.filePath(QStringLiteral("link.clip"))));

        // run() does not fit here: it works in the fixture folder and feeds standard input through
        // a pipe, whereas this case needs standard input to be the file itself.
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.setWorkingDirectory(dir.path());
        if (fromStandardInput)
            process.setStandardInputFile(input.fileName());
        // Names the fixture folder in full, because "." is the temporary directory here.
        QStringList arguments{QStringLiteral("--syntax-path"), QStringLiteral(VELLORAM_TEST_DATA), QStringLiteral("-o"), output};
        // The first input does not exist, yet the expected error speaks only of the second. So the
        // inputs are compared with the output before any of them is read, and not just the first
        // one.
        if (!fromStandardInput)
            arguments << QStringLiteral("other.clip") << QStringLiteral("x.clip");
        process.start(QStringLiteral(VELLORAM_TOOL), arguments);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.readAllStandardError(), error);
        QCOMPARE(process.exitCode(), 1);
        // The message alone would not prove much: the input must also still have its content.
        QVERIFY(input.open(QIODevice::ReadOnly));
        QCOMPARE(input.readAll(), QByteArray("if x\n"));
    }

    // Names from files reach a terminal with their control characters shown.
    void namesOnTerminal()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("themes")));
        QFile theme(dir.filePath(QStringLiteral("themes/evil.theme")));
        QVERIFY(theme.open(QIODevice::WriteOnly));
        theme.write("{\"metadata\": {\"name\": \"Evil\\u001b]52;c;aGk=\\u0007\", \"revision\": 1}}");
        theme.close();

        // "script" gives the tool a terminal for both streams.
        const QString evilFile = QStringLiteral("no\x1b[2Jsuch");
        QProcessEnvironment environment = m_environment;
        // Passed through the environment so that the shell expands it inside double quotes and
        // hands the raw escape character to the tool without any quoting here.
        environment.insert(QStringLiteral("EVIL"), evilFile);
        QProcess process;
        process.setProcessEnvironment(environment);
        // Two runs in one shell command, the theme list and then a file that does not exist. They
        // are joined by a semicolon, so the second runs whatever the first returns. Both streams
        // end on the same terminal and are read here as one.
        process.start(QStringLiteral("script"),
                      {QStringLiteral("-qec"),
                       QStringLiteral("'%1' --syntax-path '%2' --list-themes --paging=never; '%1' \"$EVIL\"").arg(QStringLiteral(VELLORAM_TOOL), dir.path()),
                       QStringLiteral("/dev/null")});
        QVERIFY(process.waitForFinished(60000));
        const QByteArray shown = process.readAllStandardOutput();
        // The newline before the name and the space after it pin it to the first column of the
        // list.
        QVERIFY2(shown.contains("\nEvil^[]52;c;aGk=^G "), shown.constData());
        QVERIFY2(shown.contains("velloram: cannot read 'no^[[2Jsuch': No such file or directory"), shown.constData());
        // The theme list's previews are colour, the one escape sequence allowed.
        QVERIFY(!shown.contains("\x1b]"));
        // Checked besides the caret forms above, because the raw sequence could still appear
        // somewhere else in the output.
        QVERIFY(!shown.contains("\x1b[2J"));
        QVERIFY(!shown.contains('\a'));
    }

    void lists_data()
    {
        // In a pipe the lists are tab-separated. Languages have name, group, file patterns joined
        // by semicolons, and other names; empty fields keep their tabs, so the XML line ends in
        // two. The order is by group, which puts Markup before Other and Scripts.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArrayList>("lines");
        QTest::newRow("syntaxes") << QStringList{QStringLiteral("-L")}
                                  << QByteArrayList{"Cli Xml\tMarkup\t\t", "Cli Shell\tScripts\t*.clip;*.clish\tCliSh"};
        QTest::newRow("syntaxes with hidden") << QStringList{QStringLiteral("--list-syntaxes"), QStringLiteral("--all")}
                                              << QByteArrayList{"Cli Xml\tMarkup\t\t", "Cli Hidden\tOther\t*.clihidden\t",
                                                                "Cli Shell\tScripts\t*.clip;*.clish\tCliSh"};
        // The last field of a theme marks a default and is empty for this one.
        QTest::newRow("themes") << QStringList{QStringLiteral("--list-themes")} << QByteArrayList{"Cli Theme\tdark\t"};
    }

    // Built-in entries come and go; the fixture's own lines are compared in order.
    void lists()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArrayList, lines);
        const Result result = run(QStringList{QStringLiteral("--syntax-path"), QStringLiteral(".")} + arguments);
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.out.endsWith('\n'));
        QByteArrayList fixtureLines;
        for (const QByteArray &line : result.out.split('\n')) {
            // The space matters: built-in names may begin with the same three letters.
            if (line.startsWith("Cli "))
                fixtureLines << line;
        }
        QCOMPARE(fixtureLines, lines);
    }

    // Built-in themes are there too: the defaults are marked, and the order ignores case.
    void themeListMarks()
    {
        const Result result = run({QStringLiteral("--list-themes")});
        QCOMPARE(result.exitCode, 0);
        const QByteArrayList lines = result.out.split('\n');
        QVERIFY(lines.contains("Solvene Dark\tdark\tdefault dark"));
        QVERIFY(lines.contains("Solvene Light\tlight\tdefault light"));
        QStringList names;
        for (const QByteArray &line : lines) {
            // The output ends with a newline, so the split leaves an empty last element that is
            // not a theme.
            if (!line.isEmpty())
                names.append(QString::fromUtf8(line.left(line.indexOf('\t'))));
        }
        // Sorting a copy and comparing it with the original shows whether the tool's order was
        // already right, without listing the built-in themes here.
        QStringList sorted = names;
        sorted.sort(Qt::CaseInsensitive);
        QCOMPARE(names, sorted);
    }

    void listsOnTerminal()
    {
        // On a terminal the tabs give way to aligned columns under a bold heading; the other names
        // move before the patterns, and the patterns are separated by spaces.
        const Result languages = runOnTerminal({QStringLiteral("--syntax-path"), QStringLiteral("."), QStringLiteral("-L"),
                                                QStringLiteral("--paging=never")},
                                               {}, 24, 200);
        QCOMPARE(languages.exitCode, 0);
        // The multiline option lets ^ and $ match at the ends of each line, so the pattern finds
        // the fixture's row anywhere in the list.
        const QRegularExpression shell(QStringLiteral("^Cli Shell +Scripts +CliSh +\\*\\.clip \\*\\.clish$"),
                                       QRegularExpression::MultilineOption);
        QVERIFY2(shell.match(QString::fromUtf8(languages.out)).hasMatch(), languages.out.left(400).constData());
        QVERIFY(languages.out.startsWith("\x1b[1mLanguage "));

        const Result themes = runOnTerminal({QStringLiteral("--syntax-path"), QStringLiteral("."), QStringLiteral("--list-themes"),
                                             QStringLiteral("--paging=never")});
        QCOMPARE(themes.exitCode, 0);
        // Each theme row ends in a coloured preview. Index 16 is the black corner of the
        // 256-colour cube, matching the theme's #000000 background.
        const QRegularExpression preview(QStringLiteral("^Cli Theme +dark +\x1b\\[48;5;16m.*42 items.*\x1b\\[0m$"),
                                         QRegularExpression::MultilineOption);
        QVERIFY2(preview.match(QString::fromUtf8(themes.out)).hasMatch(), themes.out.left(400).constData());

        // Without a paging option the list, too long for 24 rows, goes through the pager, and the
        // prefix added by sed proves it. The heading is still bold, so styling follows the
        // terminal and not the pipe to the pager.
        const Result paged = runOnTerminal({QStringLiteral("-L")}, {QStringLiteral("VELLORAM_PAGER=sed -e s/^/P:/")});
        QCOMPARE(paged.exitCode, 0);
        QVERIFY(paged.out.startsWith("P:\x1b[1mLanguage "));
    }

    void versionAndHelp()
    {
        const Result version = run({QStringLiteral("--version")});
        QCOMPARE(version.out, QByteArray("velloram " VELLORAM_VERSION "\n"));
        QCOMPARE(version.exitCode, 0);

        const Result help = run({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.startsWith("Usage: velloram [options] [FILE...]\n"));
        for (const char *option : {"-l, --language <NAME>", "--theme <NAME>", "--format <FORMAT>", "--output <FILE>",
                                   "--color <WHEN>", "--background", "--trace <LIST>", "--title <TITLE>",
                                   "--syntax-path <DIR>", "--list-languages", "--all", "--list-themes", "--paging <WHEN>", "--plain"})
            QVERIFY2(help.out.contains(option), option);
        // The older spellings work without being listed.
        for (const char *hidden : {"--syntax <NAME>", "--list-syntaxes", "--qmljsdebugger"})
            QVERIFY2(!help.out.contains(hidden), hidden);

        const Result all = run({QStringLiteral("--help-all")});
        QCOMPARE(all.exitCode, 0);
        QVERIFY(all.out.startsWith("Usage: velloram [options] [FILE...]\n"));
        QVERIFY(all.out.contains("--list-languages"));
        QVERIFY(all.out.contains("--qmljsdebugger"));
    }

    // Colour follows the terminal under --color auto, unless the environment refuses it.
    void colourOnTerminal_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("expected");
        const QStringList file{QStringLiteral("-f"), QStringLiteral("ansi"), QStringLiteral("input/sample.clip")};
        QTest::newRow("terminal") << QStringList() << file << keyword + " x\n";
        // The variable has to have a value to switch colour off. The next row sets it empty and
        // keeps the colour.
        QTest::newRow("NO_COLOR") << QStringList{QStringLiteral("NO_COLOR=1")} << file << QByteArray("if x\n");
        QTest::newRow("empty NO_COLOR") << QStringList{QStringLiteral("NO_COLOR=")} << file << keyword + " x\n";
        QTest::newRow("TERM=dumb") << QStringList{QStringLiteral("TERM=dumb")} << file << QByteArray("if x\n");
        // Several files get headers here without an option, while the same kind of run into a pipe
        // gets none. In the row after it -p takes them away again.
        QTest::newRow("several files get headers")
            << QStringList() << QStringList{QStringLiteral("-f"), QStringLiteral("ansi"), QStringLiteral("input/sample.clip"),
                                            QStringLiteral("input/notes.txt")}
            << "\x1b[1m==> input/sample.clip <==\x1b[0m\n" + keyword + " x\n\n\x1b[1m==> input/notes.txt <==\x1b[0m\nif x\n";
        QTest::newRow("no headers with -p") << QStringList()
                                            << QStringList{QStringLiteral("-p"), QStringLiteral("input/notes.txt"),
                                                           QStringLiteral("input/notes.txt")}
                                            << QByteArray("if x\nif x\n");
        // An explicit option on the command line outweighs the environment.
        QTest::newRow("--color always wins") << QStringList{QStringLiteral("NO_COLOR=1")}
                                             << QStringList{QStringLiteral("--color=always")} + file << keyword + " x\n";
    }

    void colourOnTerminal()
    {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, expected);
        // The longest expected output has five lines, well under the default 24 rows, so no pager
        // comes between.
        const Result result = runOnTerminal(fixtureArguments(arguments), environment);
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.out, expected);
        QCOMPARE(result.exitCode, 0);
    }

    void paging_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QByteArray>("error");

        const QString five = m_dirs.filePath(QStringLiteral("five.txt"));
        const QString wide = m_dirs.filePath(QStringLiteral("wide.txt"));
        // A pager that puts a mark before every line, so the output itself tells whether it passed
        // through.
        const QStringList pager{QStringLiteral("VELLORAM_PAGER=sed -e s/^/P:/")};
        const QByteArray direct = "1\n2\n3\n4\n5\n";
        const QByteArray paged = "P:1\nP:2\nP:3\nP:4\nP:5\n";
        // Colour is switched off for every row, so the expected text is nothing but the lines and
        // the pager's marks.
        auto row = [&](const char *tag, const QStringList &environment, const QStringList &arguments, int rows,
                       const QByteArray &expected, const QByteArray &error = QByteArray()) {
            QTest::newRow(tag) << environment << QStringList{QStringLiteral("--color=never")} + arguments << rows << expected
                               << error;
        };
        // The pager is used unless the text takes fewer rows than the terminal has. Five lines are
        // paged on 4 rows and also on 5, where the newline after the last line would scroll the
        // first one away; on 6 rows they are written directly.
        row("taller than the terminal", pager, {five}, 4, paged);
        row("as tall as the terminal", pager, {five}, 5, paged);
        row("fits", pager, {five}, 6, direct);
        // One line, but 200 characters at 80 columns fill three rows (80 + 80 + 40). That is not
        // fewer than the 3 available, so it is paged.
        row("wrapped lines count", pager, {wide}, 3, "P:" + QByteArray(200, 'w') + '\n');
        row("--paging never", pager, {QStringLiteral("--paging=never"), five}, 4, direct);
        row("--plain", pager, {QStringLiteral("-p"), five}, 4, direct);
        row("--paging always", pager, {QStringLiteral("--paging=always"), five}, 24, paged);
        row("$PAGER", {QStringLiteral("PAGER=sed -e s/^/Q:/")}, {five}, 4, "Q:1\nQ:2\nQ:3\nQ:4\nQ:5\n");
        // The program named by PAGER prints nothing, so seeing the marked lines shows that it was
        // not chosen.
        row("$VELLORAM_PAGER first", pager + QStringList{QStringLiteral("PAGER=false")}, {five}, 4, paged);
        // The message names the program without its argument. The text is still written in full
        // and the run counts as a success.
        row("pager that cannot start", {QStringLiteral("VELLORAM_PAGER=no/such/pager -x")}, {five}, 4, direct,
            "velloram: cannot start the pager 'no/such/pager': No such file or directory; writing directly\n");
    }

    void paging()
    {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, arguments);
        QFETCH(int, rows);
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, error);
        // The width stays at the helper's default of 80 columns, on which the row with the wrapped
        // line depends.
        const Result result = runOnTerminal(arguments, environment, static_cast<unsigned short>(rows));
        QCOMPARE(result.err, error);
        QCOMPARE(result.out, expected);
        QCOMPARE(result.exitCode, 0);
    }

    // less shows colours only with -R: it is added where nothing else gives it.
    void lessGetsRawControlCharacters_data()
    {
        // The options are appended to the pager's path and so begin with a space. What is expected
        // is the argument list the pager receives: a bare command gets a full set, other options
        // gain -R, and an R inside a cluster such as -SR or in the LESS variable means that
        // nothing is added.
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QByteArray>("arguments");
        QTest::newRow("bare") << QString() << QStringList() << QByteArray("-RFX");
        QTest::newRow("other options") << QStringLiteral(" -S") << QStringList() << QByteArray("-S -R");
        QTest::newRow("-R among them") << QStringLiteral(" -SR") << QStringList() << QByteArray("-SR");
        QTest::newRow("-R in $LESS") << QStringLiteral(" -S") << QStringList{QStringLiteral("LESS=-iR")} << QByteArray("-S");
    }

    void lessGetsRawControlCharacters()
    {
        QFETCH(QString, options);
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, arguments);
        QTemporaryDir dir;
        const QString less = dir.filePath(QStringLiteral("less"));
        QFile script(less);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Prints its arguments as one line, then reads its input to the end and discards it, so
        // the tool can finish writing and the arguments are the whole output.
        script.write("#!/bin/sh\necho \"$*\"\ncat >/dev/null\n");
        // Closing writes the text to disk; besides, Linux refuses to execute a file that is still
        // open for writing.
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        // Paging is forced because run() gives the tool a pipe, where it would not page by itself.
        const Result result = run({QStringLiteral("--paging=always"), QStringLiteral("input/notes.txt")}, {},
                                  environment + QStringList{QStringLiteral("VELLORAM_PAGER=") + less + options});
        QCOMPARE(result.out, arguments + '\n');
        QCOMPARE(result.exitCode, 0);
    }

    // Uncoloured on a terminal, a binary file is still kept off the screen.
    void binaryOnTerminal()
    {
        const Result result = runOnTerminal({QStringLiteral("--color=never"), QStringLiteral("input/binary.bin")});
        QCOMPARE(result.err, QByteArray("velloram: 'input/binary.bin' is a binary file, not shown (--binary show prints it)\n"));
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.exitCode, 0);
        // Asking for it explicitly prints the file on the terminal, though with its control
        // characters in caret notation, never raw.
        const Result shown = runOnTerminal({QStringLiteral("--color=never"), QStringLiteral("--binary=show"),
                                            QStringLiteral("input/binary.bin")});
        QCOMPARE(shown.out, QByteArray("ab^@c^[[31m\n"));
    }

    // A reader of the pager's input that quits long before the end.
    void pagerQuitsEarly()
    {
        const QString big = m_dirs.filePath(QStringLiteral("big.clip"));
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Ten bytes repeated 200000 times make 2 MB, far more than a pipe holds, so the tool is
        // still writing when its reader has gone.
        file.write(QByteArray("if x if y\n").repeated(200000));
        file.close();
        const Result result = runOnTerminal(fixtureArguments({QStringLiteral("-f"), QStringLiteral("ansi"), big}),
                                            {QStringLiteral("VELLORAM_PAGER=head -c 10")});
        QCOMPARE(result.err, QByteArray());
        // The first ten bytes of output end inside the first colour sequence, after \x1b[38;2;255.
        // The broken pipe itself must leave neither a message nor a failing exit code.
        QCOMPARE(result.out, keyword.left(10));
        QCOMPARE(result.exitCode, 0);
    }

    void pagingOnPipe()
    {
        // An explicit "always" applies even when the output is a pipe. The second run has the same
        // pager set but leaves the choice to the tool, which then writes directly.
        const Result always = run({QStringLiteral("--paging=always"), QStringLiteral("input/notes.txt")}, {},
                                  {QStringLiteral("VELLORAM_PAGER=sed -e s/^/P:/")});
        QCOMPARE(always.out, QByteArray("P:if x\n"));
        const Result automatic = run({QStringLiteral("input/notes.txt")}, {}, {QStringLiteral("VELLORAM_PAGER=sed -e s/^/P:/")});
        QCOMPARE(automatic.out, QByteArray("if x\n"));
    }

    // One page per input, named after it; a second input of the same name gets a number.
    void pagesIntoDirectory()
    {
        QTemporaryDir dir;
        // Not created here: the tool has to make the directory itself.
        const QString pages = dir.filePath(QStringLiteral("pages"));
        // The third path leads to the first file again by another route, which gives two inputs
        // with one base name. It depends on the fixture folder being called "data". The missing
        // file between them must not keep the later pages from being written.
        const Result result = run(fixtureArguments({QStringLiteral("-f"), QStringLiteral("html"), QStringLiteral("-o"), pages,
                                                    QStringLiteral("input/sample.clip"), QStringLiteral("input/missing.clip"),
                                                    QStringLiteral("../data/input/sample.clip"), QStringLiteral("-")}),
                                  "if\n");
        QCOMPARE(result.err, QByteArray("velloram: cannot read 'input/missing.clip': No such file or directory\n"));
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.exitCode, 1);
        // Sorted by name, where the hyphen comes before the dot, so the numbered page is first.
        // The missing file has left no page behind.
        QCOMPARE(QDir(pages).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("sample.clip-2.html"), QStringLiteral("sample.clip.html"),
                              QStringLiteral("stdin.html")}));
        const QByteArray body = "<span style=\"color:#ff0000;font-weight:bold\">if</span> x\n";
        // The number belongs to the file name alone; both pages carry the same title.
        for (const char *name : {"sample.clip.html", "sample.clip-2.html"}) {
            QFile file(pages + u'/' + QLatin1String(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), page("sample.clip", "Cli Shell", body));
        }
    }

    void printCss()
    {
        // The name is given in lower case, while the comment heading the style sheet shows the
        // theme's own spelling.
        const Result one = run(fixtureArguments({QStringLiteral("--print-css"), QStringLiteral("cli theme")}));
        QCOMPARE(one.err, QByteArray());
        QCOMPARE(one.exitCode, 0);
        const QByteArrayList lines = one.out.split('\n');
        QVERIFY(lines.size() > 4);
        // Heading, container and line numbers come first, then the text styles starting with
        // normal. Every style rule spells out weight, slant and decoration even where they are
        // plain.
        QCOMPARE(lines.mid(0, 4),
                 (QByteArrayList{"/* Cli Theme */", ".velloram{background-color:#000000;color:#ffffff}",
                                 ".vr-line-number{color:#888888;user-select:none}",
                                 ".vr-normal{color:#ffffff;background-color:transparent;font-weight:normal;font-style:normal;"
                                 "text-decoration:none}"}));
        QVERIFY(lines.contains(".vr-keyword{color:#ff0000;background-color:transparent;font-weight:bold;font-style:normal;"
                               "text-decoration:none}"));
        // One rule per text style, named in words: ControlFlow is control-flow.
        int styles = 0;
        // The container's rule begins with ".velloram" and does not match the prefix. A text style
        // added to the tool has to be added to the number compared below.
        for (const QByteArray &line : lines)
            styles += line.startsWith(".vr-") && !line.startsWith(".vr-line-number") ? 1 : 0;
        QCOMPARE(styles, 31);
        QVERIFY(one.out.contains("\n.vr-control-flow{"));
        QVERIFY(one.out.contains("\n.vr-special-char{"));

        const Result two = run(fixtureArguments({QStringLiteral("--print-css"), QStringLiteral("Cli Theme,Cli Theme")}));
        QCOMPARE(two.exitCode, 0);
        // The first theme comes out exactly as when it is asked for alone. The second follows
        // under its own heading, with its rules indented inside a media query for dark displays.
        QVERIFY(two.out.startsWith(one.out + "/* Cli Theme */\n@media (prefers-color-scheme: dark) {\n  .velloram{"));
        QVERIFY(two.out.endsWith("text-decoration:none}\n}\n"));

        // A page carries the rules its spans need.
        const Result page = run(fixtureArguments({QStringLiteral("-f"), QStringLiteral("html"), QStringLiteral("--css-classes"),
                                                  QStringLiteral("input/sample.clip")}));
        QCOMPARE(page.exitCode, 0);
        // Inside a page the style element starts directly with the container's rule, without the
        // heading comment.
        QVERIFY(page.out.contains("<style>\n" + lines[1] + '\n'));
        QVERIFY(page.out.contains('\n' + lines[5] + '\n'));
        QVERIFY(page.out.endsWith("</style>\n</head><body class=\"velloram\"><pre>\n"
                                  "<span class=\"vr-keyword vrf-cli-shell-keyword\">if</span> x\n</pre></body></html>\n"));

        const Result unknown = run(fixtureArguments({QStringLiteral("--print-css"), QStringLiteral("Cli Them")}));
        QCOMPARE(unknown.exitCode, 1);
        QVERIFY(unknown.err.startsWith("velloram: unknown theme 'Cli Them'"));
    }

    void configuration_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<int>("exitCode");

        // Covers the accepted forms in one file: a comment, an empty line, leading spaces, a value
        // after a space or an equals sign, and quotes around it. The theme's name has a space and
        // needs no quotes, because the value runs to the end of the line.
        const QByteArray config = "# defaults\n\n--syntax-path .\n  --theme Cli Theme\n-f ansi\n--color='always'\n";
        const QStringList file{QStringLiteral("input/sample.clip")};
        // configuration() adds no fixture arguments, so the definitions and the theme can come
        // only from this file.
        QTest::newRow("options from the file") << config << QStringList() << file << keyword + " x\n" << QByteArray() << 0;
        QTest::newRow("the command line wins") << config << QStringList() << QStringList{QStringLiteral("--color=never")} + file
                                               << QByteArray("if x\n") << QByteArray() << 0;
        // A theme that does not exist would end the run with an error, so success shows that its
        // name was overridden. Together with the next row this gives the order: command line, then
        // the variable, then the file.
        QTest::newRow("VELLORAM_THEME over the file")
            << QByteArray("--syntax-path .\n-t Nonexistent\n--color always\n-f ansi\n")
            << QStringList{QStringLiteral("VELLORAM_THEME=Cli Theme")} << file << keyword + " x\n" << QByteArray() << 0;
        QTest::newRow("-t over VELLORAM_THEME")
            << QByteArray("--syntax-path .\n--color always\n-f ansi\n") << QStringList{QStringLiteral("VELLORAM_THEME=Nonexistent")}
            << QStringList{QStringLiteral("-t"), QStringLiteral("Cli Theme")} + file << keyword + " x\n" << QByteArray() << 0;
        // Such a line costs only a warning with its line number, and the run goes on. Unknown
        // options and misplaced values, in the next rows, stop it with exit code 2 as on the
        // command line. CONFIG stands for the path, which is known only when the test runs.
        QTest::newRow("a line that is not an option") << QByteArray("plain\n") << QStringList() << file << QByteArray("if x\n")
                                                      << QByteArray("velloram: warning: CONFIG:1: not an option, ignored\n") << 0;
        QTest::newRow("an unknown option") << QByteArray("--colour always\n") << QStringList() << file << QByteArray()
                                           << "velloram: CONFIG: Unknown option 'colour'.\n" + usage << 2;
        QTest::newRow("a value for a flag") << QByteArray("--background yes\n") << QStringList() << file << QByteArray()
                                            << "velloram: CONFIG: 'yes' is not the value of an option\n" + usage << 2;
    }

    void configuration()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, environment);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, error);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(config);
        file.close();
        const Result result = run(arguments, {}, environment + QStringList{QStringLiteral("VELLORAM_CONFIG_PATH=") + path});
        // Puts the real path in place of the word CONFIG. Rows without that word are left as they
        // are.
        QCOMPARE(result.err, error.replace("CONFIG", path.toUtf8()));
        QCOMPARE(result.out, expected);
        QCOMPARE(result.exitCode, exitCode);
    }

    void configFilePath()
    {
        // The standard location is built from XDG_CONFIG_HOME, and the path is printed although no
        // file exists there.
        const Result standard = run({QStringLiteral("--config-file")});
        QCOMPARE(standard.out, m_dirs.filePath(QStringLiteral("config/velloram/config")).toUtf8() + '\n');
        QCOMPARE(standard.exitCode, 0);
        const Result chosen = run({QStringLiteral("--config-file")}, {}, {QStringLiteral("VELLORAM_CONFIG_PATH=/some/where")});
        QCOMPARE(chosen.out, QByteArray("/some/where\n"));

        // Also when the file is broken: that is when its path is wanted.
        QTemporaryDir dir;
        QFile broken(dir.filePath(QStringLiteral("config")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("--no-such-option\n");
        broken.close();
        // The same unknown option would stop an ordinary run with exit code 2; here it must not
        // even cause a message.
        const Result shown = run({QStringLiteral("--config-file")}, {}, {QStringLiteral("VELLORAM_CONFIG_PATH=") + broken.fileName()});
        QCOMPARE(shown.err, QByteArray());
        QCOMPARE(shown.out, broken.fileName().toUtf8() + '\n');
        QCOMPARE(shown.exitCode, 0);
    }

    // The names come from the tool: here the fixture's, through a configuration file.
    void bashCompletion_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QByteArray>("replies");
        // Words are written as they would be typed in bash, with a backslash before the space to
        // keep it one word. The replies come back escaped in the same way, ready to be inserted
        // into the command line.
        QTest::newRow("theme with a space") << QStringList{QStringLiteral("-t"), QStringLiteral("Cli\\ T")}
                                            << QByteArray("Cli\\ Theme\n");
        QTest::newRow("other names of languages") << QStringList{QStringLiteral("-l"), QStringLiteral("CliS")}
                                                  << QByteArray("CliSh\n");
        // Built-in names such as Clipper start with "Cli" too: the space narrows it to the fixture's.
        QTest::newRow("languages with a space") << QStringList{QStringLiteral("--language"), QStringLiteral("Cli\\ ")}
                                                << QByteArray("Cli\\ Xml\nCli\\ Shell\n");
        QTest::newRow("option") << QStringList{QStringLiteral("--pag")} << QByteArray("--paging\n");
        QTest::newRow("option value") << QStringList{QStringLiteral("--color"), QStringLiteral("a")}
                                      << QByteArray("auto\nalways\n");
    }

    void bashCompletion()
    {
        QFETCH(QStringList, words);
        QFETCH(QByteArray, replies);
        // QSKIP leaves the function at once, so nothing below runs without bash.
        if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
            QSKIP("bash is not installed");
        QTemporaryDir dir;
        QFile config(dir.filePath(QStringLiteral("config")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The completion starts the tool by itself and leaves no room for test arguments, so the
        // fixture folder is made known through a configuration file.
        config.write("--syntax-path " VELLORAM_TEST_DATA "\n");
        config.close();
        // Imitates what bash sets up before it calls a completion function: the command is word 0
        // and the typed words follow.
        QString script = QStringLiteral("source '" VELLORAM_BASH_COMPLETION "'; COMP_WORDS=(velloram ");
        for (const QString &word : words)
            script += word + u' ';
        // The index points at the last word, the one being completed: with two words, -t and a
        // name, it is 2. The replies are printed one to a line. The number is filled into this
        // last piece only, so the text already in the script is not searched for place markers.
        script += QStringLiteral("); COMP_CWORD=%1; _velloram; printf '%s\\n' \"${COMPREPLY[@]}\"").arg(words.size());
        QProcess bash;
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("VELLORAM_CONFIG_PATH"), config.fileName());
        // The directory of the tool under test goes first, so that a plain call of its name does
        // not find an installed copy.
        environment.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(VELLORAM_TOOL)).path() + u':'
                                                       + environment.value(QStringLiteral("PATH")));
        bash.setProcessEnvironment(environment);
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
        QVERIFY(bash.waitForFinished(30000));
        QCOMPARE(bash.readAllStandardError(), QByteArray());
        QCOMPARE(bash.readAllStandardOutput(), replies);
    }

    void missingSyntaxPath()
    {
        // The bad directory comes in addition to the fixture's. It costs one warning, and the
        // theme from the good directory is still found, since otherwise the run would fail.
        const Result result = run(fixtureArguments({QStringLiteral("--syntax-path"), QStringLiteral("no/such/dir"),
                                                    QStringLiteral("input/notes.txt")}));
        QCOMPARE(result.err, QByteArray("velloram: warning: --syntax-path 'no/such/dir' is not a directory\n"));
        QCOMPARE(result.out, QByteArray("if x\n"));
        QCOMPARE(result.exitCode, 0);
    }

    // A reader that stops early ends the run without a message.
    void closedPipe()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.clip"));
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Twenty blocks of 100000 bytes make 2 MB, more than a pipe can hold, so the tool cannot
        // finish before its reader stops.
        const QByteArray block = QByteArray("if x if y\n").repeated(10000);
        for (int i = 0; i < 20; ++i)
            big.write(block);
        big.close();

        QProcess tool;
        QProcess head;
        // Joins the two processes by a pipe and has to be set up before either of them starts.
        // run() cannot be used here, since it reads the output to the end itself.
        tool.setStandardOutputProcess(&head);
        tool.setProcessEnvironment(m_environment);
        tool.setWorkingDirectory(QStringLiteral(VELLORAM_TEST_DATA));
        head.start(QStringLiteral("head"), {QStringLiteral("-c"), QStringLiteral("10")});
        tool.start(QStringLiteral(VELLORAM_TOOL),
                   fixtureArguments({QStringLiteral("-f"), QStringLiteral("ansi"), QStringLiteral("--color=always"), path}));
        QVERIFY(head.waitForFinished(30000));
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(head.readAllStandardOutput(), keyword.left(10));
        QCOMPARE(tool.readAllStandardError(), QByteArray());
    }
};

// Creates a QCoreApplication only, so the tests need no display. The include after it brings in
// the meta-object code for the class, which is needed here because a class with Q_OBJECT is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
