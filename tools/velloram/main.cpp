// velloram [OPTIONS] [FILE...]: highlights files (or standard input) for a
// terminal, as 24-bit or 256-colour ANSI, or as an HTML page.

#include <Velloram/ansihighlighter.h>
#include <Velloram/definition.h>
#include <Velloram/definitiondetector.h>
#include <Velloram/definitiondownloader.h>
#include <Velloram/htmlhighlighter.h>
#include <Velloram/repository.h>
#include <Velloram/theme.h>

#include "config.h"
#include "lists.h"
#include "pager.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

using namespace Velloram;

namespace
{
// On a terminal, names from files (themes, definitions, file names) must not
// be able to command it: control characters but tab and line feed are
// shown in caret notation, as the colour output shows them in text.
QString visibleOnTerminal(FILE *stream, const QString &text)
{
    const auto isControl = [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t' && u != u'\n') || (u >= 0x7f && u < 0xa0);
    };
    if (std::none_of(text.cbegin(), text.cend(), isControl) || !isatty(fileno(stream)))
        return text;
    QString visible;
    for (const QChar c : text) {
        char16_t u = c.unicode();
        if (!isControl(c)) {
            visible += c;
            continue;
        }
        if (u >= 0x80) {
            visible += QLatin1String("M-");
            u -= 0x80;
        }
        visible += u'^';
        visible += QChar(u == 0x7f ? u'?' : char16_t(u + 0x40));
    }
    return visible;
}

void printTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = visibleOnTerminal(stream, text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// The library's warnings name definitions, themes and files as well.
void printMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    printTo(stderr, qFormatLogMessage(type, context, message) + u'\n');
    if (type == QtFatalMsg)
        std::abort();
}

// The input that output names, by device and inode (so also through a
// link); empty when it is none of them. Writing would truncate it first.
QString inputAsOutput(const QString &output, const QStringList &inputs)
{
    struct stat target {};
    if (::stat(QFile::encodeName(output).constData(), &target) != 0)
        return QString();
    for (const QString &input : inputs) {
        struct stat candidate {};
        const bool found = input == QLatin1String("-") ? ::fstat(STDIN_FILENO, &candidate) == 0
                                                       : ::stat(QFile::encodeName(input).constData(), &candidate) == 0;
        if (found && candidate.st_dev == target.st_dev && candidate.st_ino == target.st_ino)
            return input == QLatin1String("-") ? QStringLiteral("standard input") : input;
    }
    return QString();
}

// One "velloram: ..." line on standard error.
void fail(const QString &message)
{
    printTo(stderr, QStringLiteral("velloram: ") + message + u'\n');
}

int usageError(const QString &message)
{
    fail(message);
    printTo(stderr,
            QStringLiteral("Usage: velloram [options] [FILE...]\n"
                           "Try 'velloram --help' for more information.\n"));
    return 2;
}

QString quoted(const QString &text)
{
    return u'\'' + text + u'\'';
}

// Every failure of the run is one "velloram: URL: reason" line; the
// library's own warnings about them would only repeat it.
int updateDefinitions(Repository &repository)
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (context.category && qstrcmp(context.category, "orvane.velloram") == 0)
            return;
        previous(type, context, message);
    });
    DefinitionDownloader downloader(&repository);
    QObject::connect(&downloader, &DefinitionDownloader::informationMessage, [](const QString &message) {
        printTo(stdout, message + u'\n');
    });
    QObject::connect(&downloader, &DefinitionDownloader::downloadFailed, [](const QUrl &url, const QString &reason) {
        fail(url.toDisplayString() + QStringLiteral(": ") + reason);
    });
    QObject::connect(&downloader, &DefinitionDownloader::done, QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    downloader.start();
    QCoreApplication::exec();
    qInstallMessageHandler(previous);
    return downloader.succeeded() && std::fflush(stdout) == 0 ? 0 : 1;
}

int editDistance(const QString &a, const QString &b)
{
    QList<int> previous(b.size() + 1), current(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// Up to three names close to a mistyped one; each candidate is (shown name, spellings).
QStringList closestNames(const QString &wanted, const QList<std::pair<QString, QStringList>> &candidates)
{
    const QString key = wanted.toLower();
    const int limit = std::max(1, int(key.size()) / 3);
    QList<std::pair<int, QString>> scored;
    for (const auto &[name, spellings] : candidates) {
        int best = limit + 1;
        for (const QString &spelling : spellings) {
            const QString lower = spelling.toLower();
            best = std::min(best, key.size() >= 3 && lower.startsWith(key) ? 1 : editDistance(key, lower));
        }
        if (best <= limit)
            scored.append({best, name});
    }
    std::sort(scored.begin(), scored.end());
    QStringList names;
    for (const auto &entry : std::as_const(scored)) {
        if (names.size() == 3)
            break;
        names.append(quoted(entry.second));
    }
    return names;
}

QString unknownNameMessage(const QString &what, const QString &name, const QStringList &closest,
                           const QString &listOption)
{
    QString message = QStringLiteral("unknown %1 %2").arg(what, quoted(name));
    if (!closest.isEmpty())
        message += QStringLiteral("; did you mean %1?").arg(closest.join(QStringLiteral(", ")));
    return message + QStringLiteral(" (velloram %1 lists them all)").arg(listOption);
}

// Plain text is the fall-back anyway, so the generic types never pick a definition.
Definition definitionForMime(const Repository &repository, const QMimeType &mime)
{
    QStringList names{mime.name()};
    names += mime.aliases();
    names += mime.allAncestors();
    for (const QString &name : std::as_const(names)) {
        if (name == QLatin1String("text/plain") || name == QLatin1String("application/octet-stream"))
            continue;
        const Definition definition = repository.definitionForMimeType(name);
        if (definition.isValid())
            return definition;
    }
    return {};
}

// COLORFGBG ("foreground;background") is what terminals set to tell their colours.
bool terminalIsLight()
{
    const QByteArray value = qgetenv("COLORFGBG");
    if (value.isEmpty())
        return false;
    bool ok = false;
    const int background = value.split(';').constLast().toInt(&ok);
    return ok && (background == 7 || (background >= 9 && background <= 15));
}

// NO_COLOR (any non-empty value) and a dumb terminal ask for no colour.
bool colourRefused()
{
    return !qgetenv("NO_COLOR").isEmpty() || qgetenv("TERM") == "dumb";
}

bool copyUnchanged(QIODevice &input, FILE *output)
{
    char buffer[64 * 1024];
    qint64 count;
    while ((count = input.read(buffer, sizeof buffer)) > 0) {
        if (std::fwrite(buffer, 1, size_t(count), output) != size_t(count))
            return false;
    }
    return count == 0;
}

// Modelines and first lines decide the definition: what detection reads of
// the start (without consuming it) and of the end of a regular file.
constexpr int detectionLines = 5;
constexpr qint64 tailSize = 4096;

QStringList splitLines(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

void readEnds(QIODevice &input, const QString &fileName, QStringList *firstLines, QStringList *lastLines)
{
    const QByteArray head = input.peek(8192);
    const QStringList headLines = splitLines(head);
    *firstLines = headLines.mid(0, detectionLines);
    auto lastOf = [](QStringList lines) {
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        return lines.mid(std::max<qsizetype>(0, lines.size() - detectionLines));
    };
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return;
    if (file.size() <= head.size()) {
        *lastLines = lastOf(headLines);
        return;
    }
    file.seek(file.size() - tailSize > 0 ? file.size() - tailSize : 0);
    QStringList tail = splitLines(file.read(tailSize));
    tail.removeFirst();
    *lastLines = lastOf(tail);
}

bool copyNumbered(QIODevice &input, FILE *output)
{
    int number = 0;
    for (QByteArray line; !(line = input.readLine()).isEmpty();) {
        const QByteArray gutter = QByteArray::number(++number).rightJustified(4, ' ') + " \xe2\x94\x82 ";
        if (std::fwrite(gutter.constData(), 1, size_t(gutter.size()), output) != size_t(gutter.size())
            || std::fwrite(line.constData(), 1, size_t(line.size()), output) != size_t(line.size()))
            return false;
    }
    return true;
}

enum class OutputKind { Ansi, Ansi256, Html, Unchanged };

struct Job {
    OutputKind kind;
    AnsiHighlighter::Options options;
    QString title;
    HtmlHighlighter::Options htmlOptions = {};
    // A line with the file's name before each file.
    bool header = false;
    // Files with a NUL byte near the start: skipped with a notice, shown with
    // control characters made visible, or (into a pipe, uncoloured) copied.
    enum Binary { SkipBinary, ShowBinary, CopyBinary } binary = SkipBinary;
};

// Caret notation for C0 controls and DEL, "<U+0085>" for C1 controls; tabs
// and line ends stay. What the terminal would act on becomes text.
QByteArray withVisibleControls(const QByteArray &bytes)
{
    QByteArray visible;
    visible.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\t' || c == '\n' || (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            visible += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            visible += '^';
            visible += char(c ^ 0x40);
        } else if (c == 0xc2 && i + 1 < bytes.size() && (static_cast<unsigned char>(bytes[i + 1]) & 0xe0) == 0x80) {
            visible += QStringLiteral("<U+%1>").arg(static_cast<unsigned char>(bytes[i + 1]), 4, 16, QLatin1Char('0')).toUpper().toLatin1();
            ++i;
        } else {
            visible += char(c);
        }
    }
    return visible;
}

void writeHeader(const Job &job, const QString &name, bool first, FILE *output)
{
    QByteArray line = "==> " + withVisibleControls(name.toUtf8()) + " <==";
    if (job.kind != OutputKind::Unchanged)
        line = "\x1b[1m" + line + "\x1b[0m";
    if (!first)
        line.prepend('\n');
    line += '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), output);
}

// Highlights one file (or standard input for "-") to output; false when it
// failed, with the message for standard error in error (empty when already said).
bool highlightOne(Repository &repository, const Definition &chosenDefinition, const Theme &theme, QMimeDatabase &mimeDatabase,
                  const Job &job, const QString &fileName, bool first, FILE *output, QString *error,
                  bool *headerWritten = nullptr)
{
    const bool isStdin = fileName == QLatin1String("-");
    QFile input;
    bool opened;
    if (isStdin) {
        opened = input.open(stdin, QIODevice::ReadOnly);
    } else {
        input.setFileName(fileName);
        opened = !QFileInfo(fileName).isDir() && input.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        const QString reason = !isStdin && QFileInfo(fileName).isDir() ? QStringLiteral("Is a directory") : input.errorString();
        *error = QStringLiteral("cannot read %1: %2").arg(quoted(isStdin ? QStringLiteral("standard input") : fileName), reason);
        return false;
    }

    const QString shownName = isStdin ? QStringLiteral("standard input") : fileName;
    QBuffer visibleText;
    if (job.binary != Job::CopyBinary && input.peek(8192).contains('\0')) {
        if (job.binary == Job::SkipBinary) {
            *error = QStringLiteral("%1 is a binary file, not shown (--binary show prints it)").arg(quoted(shownName));
            return true;
        }
        visibleText.setData(withVisibleControls(input.readAll()));
        visibleText.open(QIODevice::ReadOnly);
    }
    QIODevice &text = visibleText.isOpen() ? static_cast<QIODevice &>(visibleText) : input;

    if (job.header) {
        writeHeader(job, shownName, first, output);
        if (headerWritten)
            *headerWritten = true;
    }
    if (job.kind == OutputKind::Unchanged) {
        if (job.options.testFlag(AnsiHighlighter::LineNumbers))
            return copyNumbered(text, output);
        return copyUnchanged(text, output);
    }

    Definition definition = chosenDefinition;
    if (!definition.isValid()) {
        QStringList firstLines, lastLines;
        readEnds(text, isStdin ? QString() : fileName, &firstLines, &lastLines);
        definition = DefinitionDetector::definitionForFile(repository, isStdin ? QString() : fileName, firstLines, lastLines);
    }
    if (!definition.isValid()) {
        // Content too, so a shebang or an XML declaration is enough.
        const QMimeType mime = isStdin ? mimeDatabase.mimeTypeForData(&text) : mimeDatabase.mimeTypeForFileNameAndData(fileName, &text);
        definition = definitionForMime(repository, mime);
    }

    if (job.kind == OutputKind::Html) {
        HtmlHighlighter highlighter;
        highlighter.setDefinition(definition);
        highlighter.setTheme(theme);
        highlighter.setOptions(job.htmlOptions);
        highlighter.setOutputFile(output);
        QString title = job.title;
        if (title.isEmpty() && !isStdin)
            title = QFileInfo(fileName).fileName();
        highlighter.highlightData(&text, title);
    } else {
        AnsiHighlighter highlighter;
        highlighter.setDefinition(definition);
        highlighter.setTheme(theme);
        highlighter.setOutputFile(output);
        highlighter.highlightData(&text, job.kind == OutputKind::Ansi256 ? AnsiHighlighter::Palette256 : AnsiHighlighter::Rgb24,
                                  job.options);
    }
    return true;
}

// -j: each worker thread has its own Repository (a repository and what it
// loads serve one thread at a time) and highlights whole files into memory;
// this thread writes them out in the order given, each as soon as it is done.
bool highlightInParallel(qsizetype workers, const QStringList &searchPaths, const QString &definitionName, bool definitionChosen,
                         const QString &themeName, const Job &job, const QStringList &files, FILE *output)
{
    struct Result {
        // What open_memstream collected, written out from where it lies.
        std::unique_ptr<char, decltype(&std::free)> bytes{nullptr, &std::free};
        size_t size = 0;
        QString error;
        bool ok = false;
        bool done = false;
    };
    std::vector<Result> results(std::size_t(files.size()));
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<qsizetype> next{0};
    Job workerJob = job;
    // Whole files are written at once, so flushing per line buys nothing.
    workerJob.options &= ~AnsiHighlighter::Options(AnsiHighlighter::FlushLines);

    auto work = [&]() {
        Repository repository;
        for (const QString &path : searchPaths)
            repository.addCustomSearchPath(path);
        const Definition chosen = definitionChosen ? repository.definitionForName(definitionName) : Definition();
        const Theme theme = repository.theme(themeName);
        QMimeDatabase mimeDatabase;
        for (qsizetype i; (i = next.fetch_add(1)) < files.size();) {
            Result result;
            char *buffer = nullptr;
            size_t size = 0;
            FILE *memory = open_memstream(&buffer, &size);
            if (memory) {
                result.ok = highlightOne(repository, chosen, theme, mimeDatabase, workerJob, files[i], i == 0, memory,
                                         &result.error);
                if (std::fclose(memory) != 0)
                    result.ok = false;
                result.bytes.reset(buffer);
                result.size = size;
            } else {
                result.error = QStringLiteral("cannot buffer %1: %2").arg(quoted(files[i]), QString::fromLocal8Bit(std::strerror(errno)));
            }
            std::lock_guard lock(mutex);
            result.done = true;
            results[std::size_t(i)] = std::move(result);
            finished.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (qsizetype t = 0; t < workers; ++t)
        threads.emplace_back(work);

    bool allOk = true;
    for (Result &result : results) {
        {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&result] { return result.done; });
        }
        if (result.size > 0 && std::fwrite(result.bytes.get(), 1, result.size, output) != result.size)
            allOk = false;
        if (!result.error.isEmpty())
            fail(result.error);
        if (!result.ok)
            allOk = false;
        result.bytes.reset();
    }
    for (std::thread &thread : threads)
        thread.join();
    return allOk;
}

// Loading a definition and highlighting allocate many small pieces, so a run
// touches heap page after heap page, and on a fresh heap each 4 KB page is a
// page fault: for a short file they cost more than the highlighting. The
// heap is grown once by enough for a typical run, in 2 MB pages where the
// system offers them. Freed memory stays in the process rather than being
// handed back (each file's output under -j is allocated and freed once), and
// a -j worker's heap is made usable in one step at its first allocation:
// grown page by page instead, each step is an mprotect that holds the
// address-space lock every page fault of every thread waits for.
void prepareHeap()
{
#if defined(__GLIBC__) && defined(__linux__)
    constexpr std::uintptr_t LargePage = 2 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TOP_PAD, 32 * 1024 * 1024);
    // More than the top of the heap holds: the heap grows by the pad with it.
    void *volatile growth = std::malloc(LargePage);
    if (!growth)
        return;
    // A page once touched stays small: so do the block's and the next one's header.
    const std::uintptr_t touched = reinterpret_cast<std::uintptr_t>(growth) + LargePage + 64;
    std::free(growth);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t first = (touched + LargePage - 1) & ~(LargePage - 1);
    if (end == std::uintptr_t(-1) || end <= first + LargePage
        || madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE) != 0)
        return;
    // The top of the heap is handed out from its bottom up. What lies below
    // the first large page is set aside, never touched, so that what is
    // allocated from now on lies in large pages.
    [[maybe_unused]] static void *volatile belowLargePages = nullptr;
    const std::uintptr_t topStart = end - mallinfo2().keepcost;
    if (first > topStart + 64)
        belowLargePages = std::malloc(first - topStart - sizeof(std::size_t));
#endif
}

#if defined(__GLIBC__) && defined(__linux__)
// Before the libraries' own start-up code, which allocates too.
[[gnu::section(".preinit_array"), gnu::used]] void (*const heapPreparation)() = prepareHeap;
#endif
}

int main(int argc, char *argv[])
{
    // Like other filters, end silently when the reader of a pipe goes away.
    std::signal(SIGPIPE, SIG_DFL);

    // Qt's help names the program by argv[0]: the command, wherever it lies.
    char programName[] = "velloram";
    std::vector<char *> arguments(argv, argv + argc);
    arguments[0] = programName;
    int argumentCount = argc;
    QCoreApplication app(argumentCount, arguments.data());
    qInstallMessageHandler(printMessage);
    QCoreApplication::setApplicationName(QStringLiteral("velloram"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELLORAM_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Highlights each FILE, or standard input when none is given or for -, to standard output."));
    const QCommandLineOption syntaxOption({QStringLiteral("l"), QStringLiteral("language")},
                                          QStringLiteral("Use the language NAME: a definition's name or another name it "
                                                         "goes by, in any case (also -s, --syntax)."),
                                          QStringLiteral("NAME"));
    // The older spellings, kept working without widening the help.
    QCommandLineOption syntaxAliasOption({QStringLiteral("s"), QStringLiteral("syntax")}, QString(), QStringLiteral("NAME"));
    syntaxAliasOption.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption themeOption({QStringLiteral("t"), QStringLiteral("theme")},
                                         QStringLiteral("Use the theme NAME (default: the dark default theme, or the light one "
                                                        "when COLORFGBG says the terminal is light)."),
                                         QStringLiteral("NAME"));
    const QCommandLineOption formatOption({QStringLiteral("f"), QStringLiteral("format")},
                                          QStringLiteral("Output format: ansi (24-bit), ansi256 or html (default: ansi when "
                                                         "COLORTERM is truecolor or 24bit, else ansi256)."),
                                          QStringLiteral("FORMAT"));
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("Write to FILE instead of standard output."), QStringLiteral("FILE"));
    const QCommandLineOption colorOption(QStringLiteral("color"),
                                         QStringLiteral("Colour ANSI output: auto (only on a terminal), always or never "
                                                        "(the text unchanged)."),
                                         QStringLiteral("WHEN"), QStringLiteral("auto"));
    const QCommandLineOption backgroundOption(QStringLiteral("background"),
                                              QStringLiteral("Paint the theme's background behind ANSI output."));
    const QCommandLineOption traceOption(QStringLiteral("trace"),
                                         QStringLiteral("Trace the highlighting on a terminal; LIST is a comma-separated "
                                                        "choice of format, region, context and depth."),
                                         QStringLiteral("LIST"));
    const QCommandLineOption titleOption(QStringLiteral("title"),
                                         QStringLiteral("Title of the HTML page (default: the file name)."),
                                         QStringLiteral("TITLE"));
    const QCommandLineOption syntaxPathOption(QStringLiteral("syntax-path"),
                                              QStringLiteral("Also read definitions from DIR/syntax and themes from "
                                                             "DIR/themes; may be repeated."),
                                              QStringLiteral("DIR"));
    QCommandLineOption listSyntaxesAliasOption(QStringLiteral("list-syntaxes"), QString());
    listSyntaxesAliasOption.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption listSyntaxesOption({QStringLiteral("L"), QStringLiteral("list-languages")},
                                                QStringLiteral("List the languages: name, section, other names (which -l takes too), file "
                                                               "names. Aligned on a terminal, tab-separated into a pipe."));
    const QCommandLineOption allOption(QStringLiteral("all"),
                                       QStringLiteral("With --list-languages, include hidden definitions."));
    const QCommandLineOption listThemesOption(QStringLiteral("list-themes"),
                                              QStringLiteral("List the themes, light or dark, the defaults marked; on a "
                                                             "terminal with a preview of each."));
    const QCommandLineOption updateDefinitionsOption(
        QStringLiteral("update-definitions"),
        QStringLiteral("Download newer syntax definitions from the update server into the user's data directory."));
    const QCommandLineOption pagingOption(QStringLiteral("paging"),
                                          QStringLiteral("Page the output: auto (on a terminal, when it is taller than the "
                                                         "terminal), always or never. The pager is $VELLORAM_PAGER, else "
                                                         "$PAGER, else less -RFX."),
                                          QStringLiteral("WHEN"), QStringLiteral("auto"));
    const QCommandLineOption plainOption({QStringLiteral("p"), QStringLiteral("plain")},
                                         QStringLiteral("Only the highlighted text: no line numbers, no header, no paging."));
    const QCommandLineOption numberOption({QStringLiteral("n"), QStringLiteral("number")},
                                          QStringLiteral("Number the lines."));
    const QCommandLineOption headerOption(QStringLiteral("header"),
                                          QStringLiteral("Write the file's name before each file, also into a pipe "
                                                         "(on a terminal it is written when there are several files)."));
    const QCommandLineOption binaryOption(QStringLiteral("binary"),
                                          QStringLiteral("Files with a NUL byte in their first 8 KB: skip (with a notice; "
                                                         "the default) or show (as text, control characters made visible)."),
                                          QStringLiteral("WHAT"), QStringLiteral("skip"));
    const QCommandLineOption fragmentOption(QStringLiteral("fragment"),
                                            QStringLiteral("HTML: write only the highlighted pre block, to paste into a page."));
    const QCommandLineOption cssClassesOption(QStringLiteral("css-classes"),
                                              QStringLiteral("HTML: spans with class names instead of inline styles (see "
                                                             "--print-css)."));
    const QCommandLineOption printCssOption(QStringLiteral("print-css"),
                                            QStringLiteral("Write the stylesheet of THEME for --css-classes; with two themes "
                                                           "(\"Light,Dark\" or the option twice) the second is for dark mode."),
                                            QStringLiteral("THEME"));
    const QCommandLineOption jobsOption({QStringLiteral("j"), QStringLiteral("jobs")},
                                        QStringLiteral("Highlight the files on N threads; the output keeps their order."),
                                        QStringLiteral("N"));
    parser.addOptions({syntaxOption, syntaxAliasOption, listSyntaxesAliasOption, themeOption, formatOption, outputOption, colorOption, backgroundOption,
                       traceOption, titleOption, syntaxPathOption, listSyntaxesOption, allOption, listThemesOption,
                       updateDefinitionsOption, pagingOption, plainOption, numberOption, headerOption, binaryOption,
                       fragmentOption, cssClassesOption, printCssOption, jobsOption});
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Files to highlight; - is standard input."),
                                 QStringLiteral("[FILE...]"));

    const QCommandLineOption configFileOption(QStringLiteral("config-file"),
                                              QStringLiteral("Print the path of the configuration file: default options, "
                                                             "one a line (VELLORAM_CONFIG_PATH names another)."));
    parser.addOption(configFileOption);

    // Defaults from the configuration file, then VELLORAM_THEME, then the
    // command line: a later value wins.
    const QString configPath = configFilePath();
    // The path is what a broken file's owner needs: print it before reading the file.
    if (QCoreApplication::arguments().mid(1).contains(QStringLiteral("--config-file"))) {
        printTo(stdout, configPath + u'\n');
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QStringList configWarnings;
    QStringList defaults = configArguments(configPath, &configWarnings);
    for (const QString &warning : std::as_const(configWarnings))
        fail(QStringLiteral("warning: ") + warning);
    if (!defaults.isEmpty()) {
        if (!parser.parse(QStringList{QStringLiteral("velloram")} + defaults))
            return usageError(QStringLiteral("%1: %2").arg(configPath, parser.errorText()));
        if (!parser.positionalArguments().isEmpty())
            return usageError(QStringLiteral("%1: %2 is not the value of an option")
                                  .arg(configPath, quoted(parser.positionalArguments().constFirst())));
    }
    const QString environmentTheme = qEnvironmentVariable("VELLORAM_THEME");
    if (!environmentTheme.isEmpty())
        defaults += QStringList{QStringLiteral("--theme"), environmentTheme};
    QStringList commandLine = QCoreApplication::arguments();
    commandLine = commandLine.mid(0, 1) + defaults + commandLine.mid(1);
    if (!parser.parse(commandLine))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help-all"))) {
        // Qt prints its own options and ends the run; argv[0] is "velloram".
        parser.process(QCoreApplication::arguments());
        return 0;
    }
    if (parser.isSet(helpOption)) {
        // Qt names the program as invoked; the usage line names the command.
        QString help = parser.helpText();
        help.replace(0, help.indexOf(u'\n'), QStringLiteral("Usage: velloram [options] [FILE...]"));
        printTo(stdout, help);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        printTo(stdout, QStringLiteral("velloram %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }

    std::optional<OutputKind> kind;
    if (parser.isSet(formatOption)) {
        const QString value = parser.value(formatOption);
        if (value == QLatin1String("ansi"))
            kind = OutputKind::Ansi;
        else if (value == QLatin1String("ansi256"))
            kind = OutputKind::Ansi256;
        else if (value == QLatin1String("html"))
            kind = OutputKind::Html;
        else
            return usageError(QStringLiteral("invalid format %1 (expected ansi, ansi256 or html)").arg(quoted(value)));
    } else {
        const QByteArray colorTerm = qgetenv("COLORTERM");
        kind = colorTerm == "truecolor" || colorTerm == "24bit" ? OutputKind::Ansi : OutputKind::Ansi256;
    }

    const QString color = parser.value(colorOption);
    if (color != QLatin1String("auto") && color != QLatin1String("always") && color != QLatin1String("never"))
        return usageError(QStringLiteral("invalid --color %1 (expected auto, always or never)").arg(quoted(color)));

    const QString paging = parser.value(pagingOption);
    if (paging != QLatin1String("auto") && paging != QLatin1String("always") && paging != QLatin1String("never"))
        return usageError(QStringLiteral("invalid --paging %1 (expected auto, always or never)").arg(quoted(paging)));
    const bool plain = parser.isSet(plainOption);
    const QString binary = parser.value(binaryOption);
    if (binary != QLatin1String("skip") && binary != QLatin1String("show"))
        return usageError(QStringLiteral("invalid --binary %1 (expected skip or show)").arg(quoted(binary)));
    if ((parser.isSet(fragmentOption) || parser.isSet(cssClassesOption)) && kind != OutputKind::Html)
        return usageError(QStringLiteral("--fragment and --css-classes need -f html"));

    AnsiHighlighter::Options options;
    if (parser.isSet(backgroundOption))
        options |= AnsiHighlighter::PaintBackground;
    for (const QString &value : parser.values(traceOption)) {
        for (const QString &item : value.split(u',')) {
            if (item == QLatin1String("format"))
                options |= AnsiHighlighter::ShowFormats;
            else if (item == QLatin1String("region"))
                options |= AnsiHighlighter::ShowRegions;
            else if (item == QLatin1String("context"))
                options |= AnsiHighlighter::ShowContexts;
            else if (item == QLatin1String("depth"))
                options |= AnsiHighlighter::ShowContextDepth;
            else
                return usageError(QStringLiteral("invalid --trace item %1 (expected format, region, context or depth)")
                                      .arg(quoted(item)));
        }
    }
    if (parser.isSet(traceOption) && kind == OutputKind::Html)
        return usageError(QStringLiteral("--trace needs an ANSI format, not html"));
    int jobs = 1;
    if (parser.isSet(jobsOption)) {
        bool ok = false;
        jobs = parser.value(jobsOption).toInt(&ok);
        if (!ok || jobs < 1)
            return usageError(QStringLiteral("invalid -j %1 (expected a number of threads, 1 or more)").arg(quoted(parser.value(jobsOption))));
    }

    Repository repository;
    for (const QString &path : parser.values(syntaxPathOption)) {
        if (!QFileInfo(path).isDir())
            printTo(stderr, QStringLiteral("velloram: warning: --syntax-path %1 is not a directory\n").arg(quoted(path)));
        repository.addCustomSearchPath(path);
    }

    if (parser.isSet(updateDefinitionsOption))
        return updateDefinitions(repository);

    const bool languagesWanted = parser.isSet(listSyntaxesOption) || parser.isSet(listSyntaxesAliasOption);
    if (languagesWanted || parser.isSet(listThemesOption)) {
        const bool forTerminal = isatty(STDOUT_FILENO);
        // Long lists page like any other output.
        FILE *listOutput = stdout;
        std::optional<Pager> pager;
        if (forTerminal && !plain && paging != QLatin1String("never")) {
            pager.emplace(Pager::command(), paging == QLatin1String("always") ? Pager::Always : Pager::Auto);
            if (pager->stream())
                listOutput = pager->stream();
            else
                pager.reset();
        }
        if (languagesWanted)
            listLanguages(repository, parser.isSet(allOption), forTerminal, listOutput);
        if (parser.isSet(listThemesOption)) {
            const bool in24Bit = kind == OutputKind::Ansi;
            listThemes(repository, forTerminal && !colourRefused(), in24Bit, listOutput);
        }
        bool written = std::fflush(listOutput) == 0;
        if (pager)
            written = pager->finish() && written;
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    }

    Definition chosenDefinition;
    if (parser.isSet(syntaxOption) || parser.isSet(syntaxAliasOption)) {
        const QString name = parser.value(parser.isSet(syntaxOption) ? syntaxOption : syntaxAliasOption);
        chosenDefinition = repository.definitionForName(name);
        if (!chosenDefinition.isValid()) {
            QList<std::pair<QString, QStringList>> candidates;
            for (const Definition &definition : repository.definitions()) {
                if (definition.isValid() && !definition.isHidden())
                    candidates.append({definition.name(), QStringList{definition.name()} + definition.alternativeNames()});
            }
            fail(unknownNameMessage(QStringLiteral("syntax"), name, closestNames(name, candidates),
                                    QStringLiteral("--list-languages")));
            return 1;
        }
    }

    // The exact name, else the name in any case; an invalid theme (and a
    // message) when neither is there.
    auto findTheme = [&repository](const QString &name) {
        Theme theme = repository.theme(name);
        if (!theme.isValid()) {
            QList<std::pair<QString, QStringList>> candidates;
            for (const Theme &candidate : repository.themes()) {
                if (!theme.isValid() && candidate.name().compare(name, Qt::CaseInsensitive) == 0)
                    theme = candidate;
                candidates.append({candidate.name(), {candidate.name()}});
            }
            if (!theme.isValid())
                fail(unknownNameMessage(QStringLiteral("theme"), name, closestNames(name, candidates),
                                        QStringLiteral("--list-themes")));
        }
        return theme;
    };

    if (parser.isSet(printCssOption)) {
        QStringList names;
        for (const QString &value : parser.values(printCssOption))
            names += value.split(u',', Qt::SkipEmptyParts);
        if (names.isEmpty() || names.size() > 2)
            return usageError(QStringLiteral("--print-css takes one theme, or two: light and dark"));
        QList<Definition> definitions;
        for (const Definition &definition : repository.definitions()) {
            if (definition.isValid())
                definitions.append(definition);
        }
        QString sheet;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const Theme cssTheme = findTheme(names[i].trimmed());
            if (!cssTheme.isValid())
                return 1;
            const QString rules = HtmlHighlighter::styleSheet(cssTheme, definitions);
            if (i == 0) {
                sheet += QStringLiteral("/* %1 */\n").arg(cssTheme.name().replace(QStringLiteral("*/"), QStringLiteral("* /"))) + rules;
            } else {
                QString indented = rules;
                indented.replace(u'\n', QStringLiteral("\n  "));
                indented.chop(2);
                sheet += QStringLiteral("/* %1 */\n@media (prefers-color-scheme: dark) {\n  ").arg(cssTheme.name().replace(QStringLiteral("*/"), QStringLiteral("* /"))) + indented
                    + QStringLiteral("}\n");
            }
        }
        printTo(stdout, sheet);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    Theme theme;
    if (parser.isSet(themeOption)) {
        theme = findTheme(parser.value(themeOption));
        if (!theme.isValid())
            return 1;
    } else {
        theme = repository.defaultTheme(terminalIsLight() ? Repository::LightTheme : Repository::DarkTheme);
    }

    QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        files.append(QStringLiteral("-"));
    const QString outputName = parser.value(outputOption);
    const bool number = parser.isSet(numberOption) && !plain;
    if (number)
        options |= AnsiHighlighter::LineNumbers;
    HtmlHighlighter::Options htmlOptions;
    if (number)
        htmlOptions |= HtmlHighlighter::LineNumbers;
    if (parser.isSet(fragmentOption))
        htmlOptions |= HtmlHighlighter::Fragment;
    if (parser.isSet(cssClassesOption))
        htmlOptions |= HtmlHighlighter::CssClasses;
    const Job::Binary binaryMode = binary == QLatin1String("show") ? Job::ShowBinary : Job::SkipBinary;

    // Pages do not concatenate (fragments do): several of them go into a
    // directory, one per file.
    if (kind == OutputKind::Html
        && ((files.size() > 1 && !parser.isSet(fragmentOption)) || (parser.isSet(outputOption) && QFileInfo(outputName).isDir()))) {
        if (!parser.isSet(outputOption))
            return usageError(QStringLiteral("-f html with several files needs -o DIRECTORY, which gets one page per file"));
        if (!QDir().mkpath(outputName)) {
            fail(QStringLiteral("cannot create the directory %1").arg(quoted(outputName)));
            return 1;
        }
        Job job{*kind, options, parser.value(titleOption), htmlOptions, false, binaryMode};
        QMimeDatabase mimeDatabase;
        QStringList used;
        bool anyFailed = false;
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString base = files[i] == QLatin1String("-") ? QStringLiteral("stdin") : QFileInfo(files[i]).fileName();
            QString pageName = base + QStringLiteral(".html");
            for (int n = 2; used.contains(pageName); ++n)
                pageName = base + QStringLiteral("-%1.html").arg(n);
            used.append(pageName);
            const QString path = QDir(outputName).filePath(pageName);
            if (const QString input = inputAsOutput(path, files); !input.isEmpty()) {
                fail(QStringLiteral("cannot write %1: it is the input %2").arg(quoted(path), quoted(input)));
                anyFailed = true;
                continue;
            }
            FILE *page = std::fopen(QFile::encodeName(path).constData(), "wb");
            if (!page) {
                fail(QStringLiteral("cannot write %1: %2").arg(quoted(path), QString::fromLocal8Bit(std::strerror(errno))));
                anyFailed = true;
                continue;
            }
            QString error;
            const bool ok = highlightOne(repository, chosenDefinition, theme, mimeDatabase, job, files[i], i == 0, page, &error);
            if (!error.isEmpty())
                fail(error);
            const bool written = std::fflush(page) == 0 && !std::ferror(page);
            std::fclose(page);
            if (!written)
                fail(QStringLiteral("cannot write %1: %2").arg(quoted(path), QString::fromLocal8Bit(std::strerror(errno))));
            // An unreadable or skipped file leaves no page behind.
            if (!ok || !written || QFileInfo(path).size() == 0)
                QFile::remove(path);
            anyFailed = anyFailed || !ok || !written;
        }
        std::fflush(nullptr);
        ::_exit(anyFailed ? 1 : 0);
    }

    FILE *output = stdout;
    if (parser.isSet(outputOption)) {
        if (const QString input = inputAsOutput(outputName, files); !input.isEmpty()) {
            fail(QStringLiteral("cannot write %1: it is the input %2").arg(quoted(outputName), quoted(input)));
            return 1;
        }
        output = std::fopen(QFile::encodeName(outputName).constData(), "wb");
        if (!output) {
            fail(QStringLiteral("cannot write %1: %2").arg(quoted(outputName), QString::fromLocal8Bit(std::strerror(errno))));
            return 1;
        }
    }
    const bool toTerminal = isatty(fileno(output));
    if (kind != OutputKind::Html
        && (color == QLatin1String("never") || (color == QLatin1String("auto") && (!toTerminal || colourRefused()))))
        kind = OutputKind::Unchanged;
    // Someone is watching: show each line as soon as it is done.
    if (toTerminal)
        options |= AnsiHighlighter::FlushLines;
    std::optional<Pager> pager;
    if (output == stdout && !plain
        && (paging == QLatin1String("always") || (paging == QLatin1String("auto") && toTerminal))) {
        pager.emplace(Pager::command(), paging == QLatin1String("always") ? Pager::Always : Pager::Auto);
        if (pager->stream())
            output = pager->stream();
        else
            pager.reset();
    }

    const bool header = !plain && kind != OutputKind::Html
        && (parser.isSet(headerOption) || (toTerminal && files.size() > 1));
    const Job job{*kind, options, parser.value(titleOption), htmlOptions, header,
                  binaryMode == Job::SkipBinary && kind == OutputKind::Unchanged && !toTerminal ? Job::CopyBinary : binaryMode};
    bool anyFailed = false;
    if (jobs <= 1 || files.size() < 2) {
        QMimeDatabase mimeDatabase;
        bool anyHeader = false;
        for (qsizetype i = 0; i < files.size(); ++i) {
            QString error;
            // A skipped file leaves no header, so the next one may still be the first.
            const bool ok = highlightOne(repository, chosenDefinition, theme, mimeDatabase, job, files[i], !anyHeader, output,
                                         &error, &anyHeader);
            if (!error.isEmpty())
                fail(error);
            anyFailed = anyFailed || !ok;
        }
    } else {
        QStringList searchPaths = parser.values(syntaxPathOption);
        anyFailed = !highlightInParallel(std::min<qsizetype>(jobs, files.size()), searchPaths, chosenDefinition.name(),
                                         chosenDefinition.isValid(), theme.name(), job, files, output);
    }

    if (std::fflush(output) != 0 || std::ferror(output) || (pager && !pager->finish())) {
        fail(QStringLiteral("cannot write %1: %2")
                 .arg(quoted(parser.isSet(outputOption) ? outputName : QStringLiteral("standard output")),
                      QString::fromLocal8Bit(std::strerror(errno))));
        anyFailed = true;
    }
    if (!pager && output != stdout)
        std::fclose(output);
    // Everything is written: freeing the repository and what it loaded one
    // piece at a time would only cost the time the system takes for nothing.
    std::fflush(nullptr);
    ::_exit(anyFailed ? 1 : 0);
}
