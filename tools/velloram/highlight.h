#pragma once

#include <Velloram/ansihighlighter.h>
#include <Velloram/htmlhighlighter.h>

#include <QString>
#include <QStringList>

#include <cstdio>

namespace Velloram
{
class Definition;
class Repository;
class Theme;
}
class QMimeDatabase;

// Unchanged: the text as it is, for --color never and uncoloured pipes.
enum class OutputKind { Ansi, Ansi256, Html, Unchanged };

// How every file of the run is written.
struct Job {
    OutputKind kind;
    Velloram::AnsiHighlighter::Options options;
    QString title;
    Velloram::HtmlHighlighter::Options htmlOptions = {};
    // A line with the file's name before each file.
    bool header = false;
    // Files with a NUL byte near the start: skipped with a notice, shown with
    // control characters made visible, or (into a pipe, uncoloured) copied.
    enum Binary { SkipBinary, ShowBinary, CopyBinary } binary = SkipBinary;
};

// Highlights one file (or standard input for "-") to output, in the chosen
// definition or else the one its name and content call for; false when it
// failed, with the message for standard error in error (empty when already said).
bool highlightOne(Velloram::Repository &repository, const Velloram::Definition &chosenDefinition, const Velloram::Theme &theme,
                  QMimeDatabase &mimeDatabase, const Job &job, const QString &fileName, bool first, FILE *output, QString *error,
                  bool *headerWritten = nullptr);

// -j: each worker thread has its own Repository (a repository and what it
// loads serve one thread at a time) and highlights whole files into memory;
// this thread writes them out in the order given, each as soon as it is done.
bool highlightInParallel(qsizetype workers, const QStringList &searchPaths, const QString &definitionName, bool definitionChosen,
                         const QString &themeName, const Job &job, const QStringList &files, FILE *output);
