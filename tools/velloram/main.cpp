// velloram [OPTIONS] [FILE...]: highlights files (or standard input) for a
// terminal, as 24-bit or 256-colour ANSI, or as an HTML page.

#include <Velloram/ansihighlighter.h>
#include <Velloram/definition.h>
#include <Velloram/definitiondownloader.h>
#include <Velloram/htmlhighlighter.h>
#include <Velloram/repository.h>
#include <Velloram/theme.h>

#include "console.h"
#include "highlight.h"
#include "lists.h"
#include "lookup.h"
#include "options.h"
#include "pager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace Velloram;

namespace
{
void addSearchPaths(Repository &repository, const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!QFileInfo(path).isDir())
            printTo(stderr, QStringLiteral("velloram: warning: --syntax-path %1 is not a directory\n").arg(quoted(path)));
        repository.addCustomSearchPath(path);
    }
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

// Standard output through a pager when paging is asked for or, with
// "auto", when output goes to a terminal; empty when it goes straight there.
void startPager(std::optional<Pager> &pager, const Settings &settings, bool toTerminal)
{
    if (settings.plain || settings.paging == QLatin1String("never")
        || (settings.paging == QLatin1String("auto") && !toTerminal))
        return;
    pager.emplace(Pager::command(), settings.paging == QLatin1String("always") ? Pager::Always : Pager::Auto);
    if (!pager->stream())
        pager.reset();
}

// -L and --list-themes; long lists page like any other output.
int printLists(const Repository &repository, const Settings &settings)
{
    const bool forTerminal = isatty(STDOUT_FILENO);
    std::optional<Pager> pager;
    if (forTerminal)
        startPager(pager, settings, forTerminal);
    FILE *listOutput = pager ? pager->stream() : stdout;
    if (settings.listLanguages)
        listLanguages(repository, settings.allLanguages, forTerminal, listOutput);
    if (settings.listThemes) {
        const bool in24Bit = settings.kind == OutputKind::Ansi;
        listThemes(repository, forTerminal && !colourRefused(), in24Bit, listOutput);
    }
    bool written = std::fflush(listOutput) == 0;
    if (pager)
        written = pager->finish() && written;
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

QString asCssComment(QString name)
{
    return name.replace(QStringLiteral("*/"), QStringLiteral("* /"));
}

// --print-css: the first theme's rules, the second's for a dark colour scheme.
int printStyleSheet(const Repository &repository, const QStringList &values)
{
    QStringList names;
    for (const QString &value : values)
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
        const Theme cssTheme = findTheme(repository, names[i].trimmed());
        if (!cssTheme.isValid())
            return 1;
        const QString rules = HtmlHighlighter::styleSheet(cssTheme, definitions);
        if (i == 0) {
            sheet += QStringLiteral("/* %1 */\n").arg(asCssComment(cssTheme.name())) + rules;
        } else {
            QString indented = rules;
            indented.replace(u'\n', QStringLiteral("\n  "));
            indented.chop(2);
            sheet += QStringLiteral("/* %1 */\n@media (prefers-color-scheme: dark) {\n  ").arg(asCssComment(cssTheme.name()))
                + indented + QStringLiteral("}\n");
        }
    }
    printTo(stdout, sheet);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The named theme, else the default one for how light the terminal is.
Theme chooseTheme(const Repository &repository, const Settings &settings)
{
    if (settings.theme)
        return findTheme(repository, *settings.theme);
    return repository.defaultTheme(terminalIsLight() ? Repository::LightTheme : Repository::DarkTheme);
}

AnsiHighlighter::Options ansiOptions(const Settings &settings)
{
    AnsiHighlighter::Options options = settings.options;
    if (settings.number)
        options |= AnsiHighlighter::LineNumbers;
    return options;
}

HtmlHighlighter::Options htmlOptions(const Settings &settings)
{
    HtmlHighlighter::Options options;
    if (settings.number)
        options |= HtmlHighlighter::LineNumbers;
    if (settings.fragment)
        options |= HtmlHighlighter::Fragment;
    if (settings.cssClasses)
        options |= HtmlHighlighter::CssClasses;
    return options;
}

QString errorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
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

// Pages do not concatenate (fragments do): several of them go into a
// directory, one per file.
bool writesPages(const Settings &settings)
{
    return settings.kind == OutputKind::Html
        && ((settings.files.size() > 1 && !settings.fragment) || (settings.output && QFileInfo(*settings.output).isDir()));
}

// One page per file in directory, named after the file; false when one failed.
bool writePages(Repository &repository, const Definition &chosenDefinition, const Theme &theme, const Settings &settings,
                const QString &directory)
{
    const Job job{settings.kind, ansiOptions(settings), settings.title, htmlOptions(settings), false, settings.binary};
    const QStringList &files = settings.files;
    QMimeDatabase mimeDatabase;
    QStringList used;
    bool anyFailed = false;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString base = files[i] == QLatin1String("-") ? QStringLiteral("stdin") : QFileInfo(files[i]).fileName();
        QString pageName = base + QStringLiteral(".html");
        for (int n = 2; used.contains(pageName); ++n)
            pageName = base + QStringLiteral("-%1.html").arg(n);
        used.append(pageName);
        const QString path = QDir(directory).filePath(pageName);
        if (const QString input = inputAsOutput(path, files); !input.isEmpty()) {
            fail(QStringLiteral("cannot write %1: it is the input %2").arg(quoted(path), quoted(input)));
            anyFailed = true;
            continue;
        }
        FILE *page = std::fopen(QFile::encodeName(path).constData(), "wb");
        if (!page) {
            fail(QStringLiteral("cannot write %1: %2").arg(quoted(path), errorText()));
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
            fail(QStringLiteral("cannot write %1: %2").arg(quoted(path), errorText()));
        // An unreadable or skipped file leaves no page behind.
        if (!ok || !written || QFileInfo(path).size() == 0)
            QFile::remove(path);
        anyFailed = anyFailed || !ok || !written;
    }
    return !anyFailed;
}

// The file -o names, else standard output; null (and a message) when it
// cannot be written or is one of the inputs.
FILE *openOutput(const Settings &settings)
{
    if (!settings.output)
        return stdout;
    const QString &name = *settings.output;
    if (const QString input = inputAsOutput(name, settings.files); !input.isEmpty()) {
        fail(QStringLiteral("cannot write %1: it is the input %2").arg(quoted(name), quoted(input)));
        return nullptr;
    }
    FILE *output = std::fopen(QFile::encodeName(name).constData(), "wb");
    if (!output)
        fail(QStringLiteral("cannot write %1: %2").arg(quoted(name), errorText()));
    return output;
}

// How the files are written to one output: the text unchanged where colour
// is refused, each line flushed and the files' names before them when
// someone is watching, binary files copied into an uncoloured pipe.
Job jobForOutput(const Settings &settings, bool toTerminal)
{
    OutputKind kind = settings.kind;
    if (kind != OutputKind::Html
        && (settings.color == QLatin1String("never")
            || (settings.color == QLatin1String("auto") && (!toTerminal || colourRefused()))))
        kind = OutputKind::Unchanged;
    AnsiHighlighter::Options options = ansiOptions(settings);
    // Someone is watching: show each line as soon as it is done.
    if (toTerminal)
        options |= AnsiHighlighter::FlushLines;
    const bool header = !settings.plain && kind != OutputKind::Html && (settings.header || (toTerminal && settings.files.size() > 1));
    const Job::Binary binary =
        settings.binary == Job::SkipBinary && kind == OutputKind::Unchanged && !toTerminal ? Job::CopyBinary : settings.binary;
    return Job{kind, options, settings.title, htmlOptions(settings), header, binary};
}

// All files, one after another, into output; false when one failed.
bool highlightFiles(Repository &repository, const Definition &chosenDefinition, const Theme &theme, const Settings &settings,
                    const Job &job, FILE *output)
{
    const QStringList &files = settings.files;
    if (settings.jobs > 1 && files.size() >= 2)
        return highlightInParallel(std::min<qsizetype>(settings.jobs, files.size()), settings.syntaxPaths, chosenDefinition.name(),
                                   chosenDefinition.isValid(), theme.name(), job, files, output);
    QMimeDatabase mimeDatabase;
    bool anyFailed = false;
    bool anyHeader = false;
    for (const QString &file : files) {
        QString error;
        // A skipped file leaves no header, so the next one may still be the first.
        const bool ok =
            highlightOne(repository, chosenDefinition, theme, mimeDatabase, job, file, !anyHeader, output, &error, &anyHeader);
        if (!error.isEmpty())
            fail(error);
        anyFailed = anyFailed || !ok;
    }
    return !anyFailed;
}

// Everything is written: freeing the repository and what it loaded one
// piece at a time would only cost the time the system takes for nothing.
[[noreturn]] void endRun(bool failed)
{
    std::fflush(nullptr);
    ::_exit(failed ? 1 : 0);
}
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

    Settings settings;
    if (const std::optional<int> status = readSettings(&settings))
        return *status;

    Repository repository;
    addSearchPaths(repository, settings.syntaxPaths);
    if (settings.updateDefinitions)
        return updateDefinitions(repository);
    if (settings.listLanguages || settings.listThemes)
        return printLists(repository, settings);

    Definition chosenDefinition;
    if (settings.language) {
        chosenDefinition = findDefinition(repository, *settings.language);
        if (!chosenDefinition.isValid())
            return 1;
    }
    if (settings.cssThemes)
        return printStyleSheet(repository, *settings.cssThemes);
    const Theme theme = chooseTheme(repository, settings);
    if (!theme.isValid())
        return 1;

    if (writesPages(settings)) {
        if (!settings.output)
            return usageError(QStringLiteral("-f html with several files needs -o DIRECTORY, which gets one page per file"));
        if (!QDir().mkpath(*settings.output)) {
            fail(QStringLiteral("cannot create the directory %1").arg(quoted(*settings.output)));
            return 1;
        }
        endRun(!writePages(repository, chosenDefinition, theme, settings, *settings.output));
    }

    FILE *output = openOutput(settings);
    if (!output)
        return 1;
    const bool toTerminal = isatty(fileno(output));
    std::optional<Pager> pager;
    if (output == stdout)
        startPager(pager, settings, toTerminal);
    const Job job = jobForOutput(settings, toTerminal);
    bool failed = !highlightFiles(repository, chosenDefinition, theme, settings, job, pager ? pager->stream() : output);

    if (pager)
        output = pager->stream();
    if (std::fflush(output) != 0 || std::ferror(output) || (pager && !pager->finish())) {
        fail(QStringLiteral("cannot write %1: %2").arg(quoted(settings.output.value_or(QStringLiteral("standard output"))), errorText()));
        failed = true;
    }
    if (!pager && output != stdout)
        std::fclose(output);
    endRun(failed);
}
