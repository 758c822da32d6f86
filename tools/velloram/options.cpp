#include "options.h"

#include "config.h"
#include "console.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

using namespace Velloram;

namespace
{
QCommandLineOption hiddenOption(QCommandLineOption option)
{
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

// The options in the order the help lists them.
struct CommandLine {
    CommandLine();

    QCommandLineParser parser;
    const QCommandLineOption syntax{{QStringLiteral("l"), QStringLiteral("language")},
                                    QStringLiteral("Use the language NAME: a definition's name or another name it "
                                                   "goes by, in any case (also -s, --syntax)."),
                                    QStringLiteral("NAME")};
    // The older spellings, kept working without widening the help.
    const QCommandLineOption syntaxAlias = hiddenOption({{QStringLiteral("s"), QStringLiteral("syntax")}, QString(), QStringLiteral("NAME")});
    const QCommandLineOption theme{{QStringLiteral("t"), QStringLiteral("theme")},
                                   QStringLiteral("Use the theme NAME (default: the dark default theme, or the light one "
                                                  "when COLORFGBG says the terminal is light)."),
                                   QStringLiteral("NAME")};
    const QCommandLineOption format{{QStringLiteral("f"), QStringLiteral("format")},
                                    QStringLiteral("Output format: ansi (24-bit), ansi256 or html (default: ansi when "
                                                   "COLORTERM is truecolor or 24bit, else ansi256)."),
                                    QStringLiteral("FORMAT")};
    const QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write to FILE instead of standard output."), QStringLiteral("FILE")};
    const QCommandLineOption color{QStringLiteral("color"),
                                   QStringLiteral("Colour ANSI output: auto (only on a terminal), always or never "
                                                  "(the text unchanged)."),
                                   QStringLiteral("WHEN"), QStringLiteral("auto")};
    const QCommandLineOption background{QStringLiteral("background"),
                                        QStringLiteral("Paint the theme's background behind ANSI output.")};
    const QCommandLineOption trace{QStringLiteral("trace"),
                                   QStringLiteral("Trace the highlighting on a terminal; LIST is a comma-separated "
                                                  "choice of format, region, context and depth."),
                                   QStringLiteral("LIST")};
    const QCommandLineOption title{QStringLiteral("title"), QStringLiteral("Title of the HTML page (default: the file name)."),
                                   QStringLiteral("TITLE")};
    const QCommandLineOption syntaxPath{QStringLiteral("syntax-path"),
                                        QStringLiteral("Also read definitions from DIR/syntax and themes from "
                                                       "DIR/themes; may be repeated."),
                                        QStringLiteral("DIR")};
    const QCommandLineOption listSyntaxesAlias = hiddenOption({QStringLiteral("list-syntaxes"), QString()});
    const QCommandLineOption listSyntaxes{{QStringLiteral("L"), QStringLiteral("list-languages")},
                                          QStringLiteral("List the languages: name, section, other names (which -l takes too), file "
                                                         "names. Aligned on a terminal, tab-separated into a pipe.")};
    const QCommandLineOption all{QStringLiteral("all"), QStringLiteral("With --list-languages, include hidden definitions.")};
    const QCommandLineOption listThemes{QStringLiteral("list-themes"),
                                        QStringLiteral("List the themes, light or dark, the defaults marked; on a "
                                                       "terminal with a preview of each.")};
    const QCommandLineOption updateDefinitions{
        QStringLiteral("update-definitions"),
        QStringLiteral("Download newer syntax definitions from the update server into the user's data directory.")};
    const QCommandLineOption paging{QStringLiteral("paging"),
                                    QStringLiteral("Page the output: auto (on a terminal, when it is taller than the "
                                                   "terminal), always or never. The pager is $VELLORAM_PAGER, else "
                                                   "$PAGER, else less -RFX."),
                                    QStringLiteral("WHEN"), QStringLiteral("auto")};
    const QCommandLineOption plain{{QStringLiteral("p"), QStringLiteral("plain")},
                                   QStringLiteral("Only the highlighted text: no line numbers, no header, no paging.")};
    const QCommandLineOption number{{QStringLiteral("n"), QStringLiteral("number")}, QStringLiteral("Number the lines.")};
    const QCommandLineOption header{QStringLiteral("header"),
                                    QStringLiteral("Write the file's name before each file, also into a pipe "
                                                   "(on a terminal it is written when there are several files).")};
    const QCommandLineOption binary{QStringLiteral("binary"),
                                    QStringLiteral("Files with a NUL byte in their first 8 KB: skip (with a notice; "
                                                   "the default) or show (as text, control characters made visible)."),
                                    QStringLiteral("WHAT"), QStringLiteral("skip")};
    const QCommandLineOption fragment{QStringLiteral("fragment"),
                                      QStringLiteral("HTML: write only the highlighted pre block, to paste into a page.")};
    const QCommandLineOption cssClasses{QStringLiteral("css-classes"),
                                        QStringLiteral("HTML: spans with class names instead of inline styles (see "
                                                       "--print-css).")};
    const QCommandLineOption printCss{QStringLiteral("print-css"),
                                      QStringLiteral("Write the stylesheet of THEME for --css-classes; with two themes "
                                                     "(\"Light,Dark\" or the option twice) the second is for dark mode."),
                                      QStringLiteral("THEME")};
    const QCommandLineOption jobs{{QStringLiteral("j"), QStringLiteral("jobs")},
                                  QStringLiteral("Highlight the files on N threads; the output keeps their order."),
                                  QStringLiteral("N")};
    // Qt's own, added after the others.
    QCommandLineOption help{QStringLiteral("help")};
    QCommandLineOption version{QStringLiteral("version")};
    const QCommandLineOption configFile{QStringLiteral("config-file"),
                                        QStringLiteral("Print the path of the configuration file: default options, "
                                                       "one a line (VELLORAM_CONFIG_PATH names another).")};
};

CommandLine::CommandLine()
{
    parser.setApplicationDescription(QStringLiteral(
        "Highlights each FILE, or standard input when none is given or for -, to standard output."));
    parser.addOptions({syntax, syntaxAlias, listSyntaxesAlias, theme, format, output, color, background, trace, title, syntaxPath,
                       listSyntaxes, all, listThemes, updateDefinitions, paging, plain, number, header, binary, fragment,
                       cssClasses, printCss, jobs});
    help = parser.addHelpOption();
    version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Files to highlight; - is standard input."),
                                 QStringLiteral("[FILE...]"));
    parser.addOption(configFile);
}

// Defaults from the configuration file, then VELLORAM_THEME, then the
// command line: a later value wins. Ends the run for --config-file, --help
// and --version, and on an option that does not parse.
std::optional<int> parseWithDefaults(CommandLine &commandLine)
{
    QCommandLineParser &parser = commandLine.parser;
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
    QStringList arguments = QCoreApplication::arguments();
    arguments = arguments.mid(0, 1) + defaults + arguments.mid(1);
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help-all"))) {
        // Qt prints its own options and ends the run; argv[0] is "velloram".
        parser.process(QCoreApplication::arguments());
        return 0;
    }
    if (parser.isSet(commandLine.help)) {
        // Qt names the program as invoked; the usage line names the command.
        QString help = parser.helpText();
        help.replace(0, help.indexOf(u'\n'), QStringLiteral("Usage: velloram [options] [FILE...]"));
        printTo(stdout, help);
        return 0;
    }
    if (parser.isSet(commandLine.version)) {
        printTo(stdout, QStringLiteral("velloram %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

bool oneOf(const QString &value, std::initializer_list<const char *> allowed)
{
    return std::any_of(allowed.begin(), allowed.end(), [&value](const char *each) { return value == QLatin1String(each); });
}

// The output format, the choices of --color, --paging and --binary, and
// the options that only some formats take; a usage error's exit status when one is wrong.
std::optional<int> readOutputChoices(const CommandLine &commandLine, Settings *settings)
{
    const QCommandLineParser &parser = commandLine.parser;
    if (parser.isSet(commandLine.format)) {
        const QString value = parser.value(commandLine.format);
        if (value == QLatin1String("ansi"))
            settings->kind = OutputKind::Ansi;
        else if (value == QLatin1String("ansi256"))
            settings->kind = OutputKind::Ansi256;
        else if (value == QLatin1String("html"))
            settings->kind = OutputKind::Html;
        else
            return usageError(QStringLiteral("invalid format %1 (expected ansi, ansi256 or html)").arg(quoted(value)));
    } else {
        const QByteArray colorTerm = qgetenv("COLORTERM");
        settings->kind = colorTerm == "truecolor" || colorTerm == "24bit" ? OutputKind::Ansi : OutputKind::Ansi256;
    }

    settings->color = parser.value(commandLine.color);
    if (!oneOf(settings->color, {"auto", "always", "never"}))
        return usageError(QStringLiteral("invalid --color %1 (expected auto, always or never)").arg(quoted(settings->color)));
    settings->paging = parser.value(commandLine.paging);
    if (!oneOf(settings->paging, {"auto", "always", "never"}))
        return usageError(QStringLiteral("invalid --paging %1 (expected auto, always or never)").arg(quoted(settings->paging)));
    settings->plain = parser.isSet(commandLine.plain);
    const QString binary = parser.value(commandLine.binary);
    if (!oneOf(binary, {"skip", "show"}))
        return usageError(QStringLiteral("invalid --binary %1 (expected skip or show)").arg(quoted(binary)));
    settings->binary = binary == QLatin1String("show") ? Job::ShowBinary : Job::SkipBinary;
    settings->fragment = parser.isSet(commandLine.fragment);
    settings->cssClasses = parser.isSet(commandLine.cssClasses);
    if ((settings->fragment || settings->cssClasses) && settings->kind != OutputKind::Html)
        return usageError(QStringLiteral("--fragment and --css-classes need -f html"));

    if (parser.isSet(commandLine.background))
        settings->options |= AnsiHighlighter::PaintBackground;
    for (const QString &value : parser.values(commandLine.trace)) {
        for (const QString &item : value.split(u',')) {
            if (item == QLatin1String("format"))
                settings->options |= AnsiHighlighter::ShowFormats;
            else if (item == QLatin1String("region"))
                settings->options |= AnsiHighlighter::ShowRegions;
            else if (item == QLatin1String("context"))
                settings->options |= AnsiHighlighter::ShowContexts;
            else if (item == QLatin1String("depth"))
                settings->options |= AnsiHighlighter::ShowContextDepth;
            else
                return usageError(QStringLiteral("invalid --trace item %1 (expected format, region, context or depth)")
                                      .arg(quoted(item)));
        }
    }
    if (parser.isSet(commandLine.trace) && settings->kind == OutputKind::Html)
        return usageError(QStringLiteral("--trace needs an ANSI format, not html"));
    if (parser.isSet(commandLine.jobs)) {
        bool ok = false;
        settings->jobs = parser.value(commandLine.jobs).toInt(&ok);
        if (!ok || settings->jobs < 1)
            return usageError(
                QStringLiteral("invalid -j %1 (expected a number of threads, 1 or more)").arg(quoted(parser.value(commandLine.jobs))));
    }
    return std::nullopt;
}

// What the run is to do and on which files; nothing here can be wrong.
void readTask(const CommandLine &commandLine, Settings *settings)
{
    const QCommandLineParser &parser = commandLine.parser;
    settings->syntaxPaths = parser.values(commandLine.syntaxPath);
    settings->updateDefinitions = parser.isSet(commandLine.updateDefinitions);
    settings->listLanguages = parser.isSet(commandLine.listSyntaxes) || parser.isSet(commandLine.listSyntaxesAlias);
    settings->allLanguages = parser.isSet(commandLine.all);
    settings->listThemes = parser.isSet(commandLine.listThemes);
    if (parser.isSet(commandLine.syntax) || parser.isSet(commandLine.syntaxAlias))
        settings->language = parser.value(parser.isSet(commandLine.syntax) ? commandLine.syntax : commandLine.syntaxAlias);
    if (parser.isSet(commandLine.printCss))
        settings->cssThemes = parser.values(commandLine.printCss);
    if (parser.isSet(commandLine.theme))
        settings->theme = parser.value(commandLine.theme);
    settings->files = parser.positionalArguments();
    if (settings->files.isEmpty())
        settings->files.append(QStringLiteral("-"));
    if (parser.isSet(commandLine.output))
        settings->output = parser.value(commandLine.output);
    settings->title = parser.value(commandLine.title);
    settings->number = parser.isSet(commandLine.number) && !settings->plain;
    settings->header = parser.isSet(commandLine.header);
}
}

std::optional<int> readSettings(Settings *settings)
{
    CommandLine commandLine;
    if (const std::optional<int> status = parseWithDefaults(commandLine))
        return status;
    if (const std::optional<int> status = readOutputChoices(commandLine, settings))
        return status;
    readTask(commandLine, settings);
    return std::nullopt;
}
