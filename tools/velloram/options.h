#pragma once

#include "highlight.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the configuration file, VELLORAM_THEME and the command line ask for,
// its values checked.
struct Settings {
    OutputKind kind = OutputKind::Ansi256;
    // --background and --trace; the rest is added per output.
    Velloram::AnsiHighlighter::Options options;
    // auto, always or never.
    QString color;
    QString paging;
    bool plain = false;
    // skip or show; copying is decided per output.
    Job::Binary binary = Job::SkipBinary;
    int jobs = 1;
    QStringList syntaxPaths;
    bool updateDefinitions = false;
    bool listLanguages = false;
    bool allLanguages = false;
    bool listThemes = false;
    std::optional<QString> language;
    // The values of --print-css as given.
    std::optional<QStringList> cssThemes;
    std::optional<QString> theme;
    // "-" when none is given.
    QStringList files;
    std::optional<QString> output;
    QString title;
    // -n, unless --plain.
    bool number = false;
    bool fragment = false;
    bool cssClasses = false;
    // --header; a terminal gets headers for several files anyway.
    bool header = false;
};

// Fills settings; returns the exit status when the run ends here: after
// --help, --version or --config-file, or with a usage error.
std::optional<int> readSettings(Settings *settings);
