// Throughput of the engine, the ANSI and the HTML exporter on corpora built
// from files installed on this machine or generated here, plus start-up time,
// peak memory and the scaling of `velloram -j`.
//
// Usage: bench_velloram [--runs N] [--only NAME,...] [--no-process] [--engine-only] [--corpus-mb MB] [--memory-mb MB]
//        bench_velloram --write-corpora DIR     (the files compare.sh uses)

#include <Velloram/abstracthighlighter.h>
#include <Velloram/ansihighlighter.h>
#include <Velloram/definition.h>
#include <Velloram/htmlhighlighter.h>
#include <Velloram/repository.h>
#include <Velloram/state.h>
#include <Velloram/theme.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

// Measures highlighting speed, start-up time, peak memory and multi-process scaling, and prints a
// table for each. main parses the options, measures memory first, builds the corpora, times them
// in this process and then starts the tool as a child process. Each corpus comes from installed
// files or a generator and passes through benchCorpora, where a definition is chosen by file name.
// Child processes go through spawnQuietly, which hands them this environment, including the data
// directories main has redirected. Times are reported as medians, and the corpus size is a global
// that must be set before the corpora are built.
extern char **environ;

using namespace Velloram;

namespace
{
// Decimal megabytes, matching the MB/s figures. Not constant because --corpus-mb replaces it
// before buildCorpora reads it.
qint64 CorpusBytes = 4 * 1000 * 1000;

// Gives access to the protected highlightLine and does no more per format than add its length, so
// the engine column contains almost no cost of output.
class CountingHighlighter : public AbstractHighlighter
{
public:
    qint64 covered = 0;
    State highlight(QStringView line, const State &state) { return highlightLine(line, state); }

protected:
    void applyFormat(int, int length, const Format &) override { covered += length; }
};

// Deterministic, so every run and every machine sees the same generated text.
class Random
{
public:
    // An xorshift step on 64 bits, of which the upper half is returned. Changing a shift or the
    // seed changes the generated corpora, and results are then no longer comparable with earlier
    // ones.
    quint32 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return quint32(m_state >> 32);
    }
    // Gives 0 to n - 1, so below(5) can be 0 but never 5. n must be greater than zero.
    int below(int n) { return int(next() % quint32(n)); }
    template<typename T, std::size_t N>
    const T &pick(const T (&items)[N]) { return items[below(int(N))]; }

private:
    // Must not be zero, because shifts and exclusive-ors would then yield zero for ever. Each
    // generator owns its own Random, so leaving a corpus out with --only does not alter the
    // others.
    quint64 m_state = 0x9e3779b97f4a7c15ULL;
};

// bytes may be empty when the machine has no suitable files. The entry is kept all the same, so
// that the table can say so.
struct Corpus {
    QString name;       // shown in the table
    QString fileName;   // picks the definition, as the tool would
    QByteArray bytes;
};

// A NUL byte marks a file as binary. Empty files are refused as well, as they would add nothing
// but a newline.
bool looksLikeText(const QByteArray &data)
{
    return !data.isEmpty() && !data.contains('\0');
}

// Whole files from the given roots, in a stable order, until `target` bytes.
QByteArray concatenate(const QStringList &roots, const std::function<bool(const QString &, const QByteArray &)> &accept, qint64 target)
{
    QStringList paths;
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
    }
    // The directory iterator promises no order, so sorting is what makes two runs on one machine
    // read the same files.
    std::sort(paths.begin(), paths.end());
    QByteArray out;
    for (const QString &path : std::as_const(paths)) {
        // Tested before a file is added, so the result may pass the target by as much as the last
        // file.
        if (out.size() >= target)
            break;
        QFile file(path);
        // Files above 4 MiB are left out, which also limits that overshoot. Files that cannot be
        // read are skipped without a message.
        if (file.size() > 4 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        if (!looksLikeText(data) || !accept(path, data))
            continue;
        out += data;
        // Keeps the last line of one file from running into the first line of the next.
        if (!out.endsWith('\n'))
            out += '\n';
    }
    return out;
}

// Installed text is repeated when the machine has less than the target.
QByteArray fill(QByteArray data, qint64 target)
{
    // Without this the loop below would never end, since adding nothing does not bring the size
    // closer to the target.
    if (data.isEmpty())
        return data;
    // A copy of the original, so that each round adds the same amount instead of doubling. With
    // 1.5 MB of input and a target of 4 MB the result is three copies, 4.5 MB. Input that already
    // reaches the target stays as it is.
    const QByteArray once = data;
    while (data.size() < target)
        data += once;
    return data;
}

QByteArray generateJson(qint64 target)
{
    static const char *const words[] = {"alpha", "beta", "gamma", "delta", "id", "name", "tags", "enabled", "price", "path"};
    Random random;
    QByteArray out = "[\n";
    int record = 0;
    // The size is looked at between records only, so the last record is complete and the array can
    // be closed properly, a little above the target.
    while (out.size() < target) {
        // Tests the old value and then increments: the first record gets no comma before it, and
        // its id is 1.
        if (record++)
            out += ",\n";
        out += "  {\n";
        out += "    \"id\": " + QByteArray::number(record) + ",\n";
        out += "    \"name\": \"" + QByteArray(random.pick(words)) + ' ' + QByteArray::number(random.below(1000)) + "\",\n";
        out += "    \"enabled\": " + QByteArray(random.below(2) ? "true" : "false") + ",\n";
        out += "    \"price\": " + QByteArray::number(random.below(100000) / 100.0, 'f', 2) + ",\n";
        // The 'e' format puts numbers with an exponent into the text: 123 becomes 1.230e-01.
        // Together with price and the negative number further down, several number forms occur.
        out += "    \"ratio\": " + QByteArray::number(random.below(1000) * 1e-3, 'e', 3) + ",\n";
        out += "    \"parent\": null,\n";
        out += "    \"path\": \"/srv/" + QByteArray(random.pick(words)) + "/item\\t" + QByteArray::number(random.below(99)) + "\\u00e9\",\n";
        out += "    \"tags\": [";
        // n is drawn once, in the initialiser; drawing it in the condition would give a new limit
        // on each round. Zero tags leave an empty array.
        for (int i = 0, n = random.below(5); i < n; ++i)
            out += QByteArray(i ? ", " : "") + '"' + random.pick(words) + '"';
        out += "],\n";
        out += "    \"nested\": {\"a\": [1, 2, 3], \"b\": {\"c\": -" + QByteArray::number(random.below(500)) + "}}\n";
        out += "  }";
    }
    return out + "\n]\n";
}

QByteArray generateMarkdown(qint64 target)
{
    static const char *const words[] = {"the", "parser", "reads", "each", "line", "and", "keeps", "state", "for", "editors",
                                        "fast", "output", "theme", "colour", "file", "run"};
    Random random;
    auto sentence = [&]() {
        QByteArray s;
        // 6 to 17 words, as below(12) gives 0 to 11.
        for (int i = 0, n = 6 + random.below(12); i < n; ++i) {
            QByteArray w = random.pick(words);
            // Four of the twelve values add markup, so about a third of the words are bold,
            // emphasised, code or a link, and the rest stay plain.
            switch (random.below(12)) {
            case 0: w = "**" + w + "**"; break;
            case 1: w = '*' + w + '*'; break;
            case 2: w = '`' + w + '`'; break;
            case 3: w = '[' + w + "](https://example.org/" + w + ')'; break;
            default: break;
            }
            s += (i ? " " : "") + w;
        }
        return s + '.';
    };
    QByteArray out;
    int section = 0;
    while (out.size() < target) {
        out += "## Section " + QByteArray::number(++section) + "\n\n";
        out += sentence() + ' ' + sentence() + '\n' + sentence() + "\n\n";
        for (int i = 0, n = random.below(4); i < n; ++i)
            out += "- " + sentence() + '\n';
        // The leading newline leaves a blank line after the list items, so that the quotation
        // starts a block of its own.
        out += "\n> " + sentence() + "\n\n";
        // About one section in three gets a fenced block. The fence names no language.
        if (random.below(3) == 0)
            out += "```\nint main() { return 0; }\n```\n\n";
        out += "1. " + sentence() + "\n2. " + sentence() + "\n\n";
    }
    return out;
}

QByteArray generateSql(qint64 target)
{
    static const char *const tables[] = {"orders", "customers", "items", "invoices", "stock"};
    static const char *const columns[] = {"id", "name", "total", "created_at", "status", "amount"};
    Random random;
    QByteArray out;
    while (out.size() < target) {
        const QByteArray table = random.pick(tables);
        // Each of the five statement forms is equally likely. Some span several lines, and between
        // them they bring in strings, numbers and both comment styles.
        switch (random.below(5)) {
        case 0:
            out += "CREATE TABLE IF NOT EXISTS " + table + " (\n    id INTEGER PRIMARY KEY,\n    name VARCHAR(80) NOT NULL,\n"
                   "    total DECIMAL(10, 2) DEFAULT 0.00,\n    created_at TIMESTAMP\n);\n";
            break;
        case 1:
            out += "INSERT INTO " + table + " (id, name, total) VALUES (" + QByteArray::number(random.below(100000)) + ", 'name "
                + QByteArray::number(random.below(1000)) + "', " + QByteArray::number(random.below(10000) / 100.0, 'f', 2) + ");\n";
            break;
        case 2:
            out += "SELECT " + QByteArray(random.pick(columns)) + ", COUNT(*) AS n, SUM(total) FROM " + table + "\nWHERE status = 'open' AND total > "
                + QByteArray::number(random.below(500)) + "\nGROUP BY " + random.pick(columns) + " ORDER BY n DESC LIMIT 10;\n";
            break;
        case 3:
            out += "-- " + table + ": refresh the totals\nUPDATE " + table + " SET total = total * 1.05 WHERE id BETWEEN "
                + QByteArray::number(random.below(100)) + " AND " + QByteArray::number(100 + random.below(900)) + ";\n";
            break;
        default:
            out += "/* purge */ DELETE FROM " + table + " WHERE created_at < '2020-01-01' OR name LIKE '%test%';\n";
            break;
        }
    }
    return out;
}

// Goes by the first bytes, since scripts in the program directories usually have no suffix. These
// are prefixes, so options after the interpreter do not matter.
bool isShellScript(const QString &, const QByteArray &data)
{
    return data.startsWith("#!/bin/sh") || data.startsWith("#!/bin/bash") || data.startsWith("#! /bin/sh")
        || data.startsWith("#!/usr/bin/env bash") || data.startsWith("#!/usr/bin/env sh");
}

QList<Corpus> buildCorpora(const QStringList &only)
{
    // An empty list selects everything. Names are compared whole but without regard to case, so
    // "json" matches and "js" does not.
    auto wanted = [&](const QString &name) { return only.isEmpty() || only.contains(name, Qt::CaseInsensitive); };
    auto any = [](const QString &, const QByteArray &) { return true; };
    // The inner lambda holds its own copy of the list, because the parameter is gone by the time
    // concatenate calls the predicate.
    auto suffix = [](QStringList suffixes) {
        return [suffixes](const QString &path, const QByteArray &) {
            return std::any_of(suffixes.begin(), suffixes.end(), [&](const QString &s) { return path.endsWith(s); });
        };
    };
    QList<Corpus> corpora;
    // Accepts any file name, as the standard C++ headers, such as vector, have no suffix to filter
    // by.
    if (wanted(QStringLiteral("C++")))
        corpora.append({QStringLiteral("C++"), QStringLiteral("corpus.cpp"),
                        fill(concatenate({QStringLiteral("/usr/include/c++")}, any, CorpusBytes), CorpusBytes)});
    if (wanted(QStringLiteral("C")))
        corpora.append({QStringLiteral("C"), QStringLiteral("corpus.c"),
                        fill(concatenate({QStringLiteral("/usr/include/linux"), QStringLiteral("/usr/include/x86_64-linux-gnu/sys"),
                                          QStringLiteral("/usr/include/x86_64-linux-gnu/bits"), QStringLiteral("/usr/include/asm-generic")},
                                         suffix({QStringLiteral(".h")}), CorpusBytes),
                             CorpusBytes)});
    if (wanted(QStringLiteral("Python"))) {
        // entryList returns bare directory names sorted by name, hence the prefix added below.
        // Only the first is used: with python3.11 and python3.12 installed, that is python3.11.
        // With none, the list of roots is empty and so is the corpus.
        QStringList roots = QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("python3.*")}, QDir::Dirs);
        for (QString &root : roots)
            root.prepend(QStringLiteral("/usr/lib/"));
        corpora.append({QStringLiteral("Python"), QStringLiteral("corpus.py"),
                        fill(concatenate(roots.mid(0, 1), suffix({QStringLiteral(".py")}), CorpusBytes), CorpusBytes)});
    }
    if (wanted(QStringLiteral("JavaScript")))
        corpora.append({QStringLiteral("JavaScript"), QStringLiteral("corpus.js"),
                        fill(concatenate({QStringLiteral("/usr/lib/node_modules/npm"), QStringLiteral("/usr/share/nodejs")},
                                         suffix({QStringLiteral(".js")}), CorpusBytes),
                             CorpusBytes)});
    // Generated, like Markdown and SQL, so this corpus is there on any machine and needs no
    // fill().
    if (wanted(QStringLiteral("JSON")))
        corpora.append({QStringLiteral("JSON"), QStringLiteral("corpus.json"), generateJson(CorpusBytes)});
    if (wanted(QStringLiteral("XML")))
        corpora.append({QStringLiteral("XML"), QStringLiteral("corpus.xml"),
                        fill(concatenate({QStringLiteral("/usr/share/mime/packages"), QStringLiteral("/usr/share/dbus-1"),
                                          QStringLiteral("/usr/share/fontconfig"), QStringLiteral("/etc/fonts")},
                                         suffix({QStringLiteral(".xml"), QStringLiteral(".conf")}), CorpusBytes),
                             CorpusBytes)});
    if (wanted(QStringLiteral("Markdown")))
        corpora.append({QStringLiteral("Markdown"), QStringLiteral("corpus.md"), generateMarkdown(CorpusBytes)});
    if (wanted(QStringLiteral("Bash")))
        corpora.append({QStringLiteral("Bash"), QStringLiteral("corpus.sh"),
                        fill(concatenate({QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin"), QStringLiteral("/etc/init.d"),
                                          QStringLiteral("/usr/share/debconf"), QStringLiteral("/usr/lib/git-core")},
                                         isShellScript, CorpusBytes),
                             CorpusBytes)});
    if (wanted(QStringLiteral("SQL")))
        corpora.append({QStringLiteral("SQL"), QStringLiteral("corpus.sql"), generateSql(CorpusBytes)});
    return corpora;
}

QStringList splitLines(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    // Text ending in a newline splits into one empty string too many: "a\nb\n" gives a, b and an
    // empty one. Only that last element goes; blank lines inside the text stay. Empty input ends
    // up as an empty list.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

// Takes its argument by value, so the caller's list keeps its order. For an even count it returns
// the upper of the two middle values: of 6 values, the fourth smallest.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values[values.size() / 2];
}

template<typename F>
double medianSeconds(int runs, F &&work)
{
    QList<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        seconds << double(timer.nsecsElapsed()) / 1e9;
    }
    return median(seconds);
}

// The monotonic clock is not set back or forward when the system time is adjusted, so differences
// between two calls are usable as durations.
double now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// status is the raw value from wait4, not an exit code. It stays -1, with zero time and memory,
// when the program could not be started.
struct ProcessResult {
    double seconds = 0;
    long maxRssKb = 0;
    int status = -1;
};

// Starts a program with standard output on /dev/null; -1 when it cannot.
pid_t spawnQuietly(const QStringList &arguments)
{
    // Owns the bytes that argv points to, so it has to live until posix_spawn has returned.
    QList<QByteArray> storage;
    std::vector<char *> argv;
    for (const QString &a : arguments)
        storage << QFile::encodeName(a);
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opens /dev/null as descriptor 1 in the child only. Standard error is inherited, so messages
    // from the tool still appear.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // Reports failure through its return value, not through -1 and errno. PATH is not searched, so
    // the first argument must be a path to the program.
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

// Runs a program with standard output on /dev/null; wall time and peak memory.
ProcessResult runProcess(const QStringList &arguments)
{
    ProcessResult result;
    // Taken before the spawn, so the cost of creating the process counts as part of its time.
    const double start = now();
    const pid_t pid = spawnQuietly(arguments);
    if (pid < 0)
        return result;
    int status = 0;
    rusage usage{};
    // Reaps this child and returns the usage of it alone; getrusage for children would give the
    // largest peak among all of those waited for so far.
    wait4(pid, &status, 0, &usage);
    result.seconds = now() - start;
    // Linux gives this in kilobytes, which is why the callers divide by 1024 to get megabytes.
    result.maxRssKb = usage.ru_maxrss;
    result.status = status;
    return result;
}

// Runs the programs side by side; the wall time until the last has ended.
double runTogether(const QList<QStringList> &commands)
{
    const double start = now();
    std::vector<pid_t> pids;
    // All are started before the first wait; waiting inside this loop would run them one after
    // another.
    for (const QStringList &command : commands)
        pids.push_back(spawnQuietly(command));
    for (pid_t pid : pids) {
        int status = 0;
        // A failed start is stored as -1, which waitpid would take to mean any child. The order of
        // waiting does not matter, since a child that has already ended is reaped at once.
        if (pid > 0)
            waitpid(pid, &status, 0);
    }
    return now() - start;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Out of line, so that a profiler can count the timed runs of the engine alone.
Q_NEVER_INLINE void highlightLines(CountingHighlighter &engine, const QStringList &lines)
{
    // A fresh state for each call, so each timed run does the same work from the first line on.
    State state;
    for (const QString &line : lines)
        state = engine.highlight(line, state);
}

void benchCorpora(Repository &repository, const QList<Corpus> &corpora, int runs, bool engineOnly)
{
    const Theme theme = repository.defaultTheme(Repository::DarkTheme);
    std::printf("\n%-11s %8s %-12s %10s %10s %10s\n", "corpus", "MB", "definition", "engine", "ANSI", "HTML");
    for (const Corpus &corpus : corpora) {
        const double mb = double(corpus.bytes.size()) / 1e6;
        const Definition definition = repository.definitionForFileName(corpus.fileName);
        // Both cases print a row and go on to the next corpus, so a missing file set or definition
        // does not end the run.
        if (corpus.bytes.isEmpty() || !definition.isValid()) {
            std::printf("%-11s %8.2f %-12s %s\n", qPrintable(corpus.name), mb, "-",
                        corpus.bytes.isEmpty() ? "no input on this machine" : "no definition for it yet");
            continue;
        }
        // Split and decoded once, outside the timing. The engine figure therefore leaves out this
        // work, while the two exporters below start from the raw bytes.
        const QStringList lines = splitLines(corpus.bytes);
        CountingHighlighter engine;
        engine.setDefinition(definition);
        State warm;
        engine.highlight(QStringView(), warm); // loads the definition outside the timing
        // One untimed pass over the whole corpus, so that whatever the engine prepares on first
        // use is in place before the first measured run.
        for (const QString &line : lines)
            warm = engine.highlight(line, warm);
        const double engineSeconds = medianSeconds(runs, [&]() { highlightLines(engine, lines); });

        if (engineOnly) {
            std::printf("%-11s %8.2f %-12s %7.1f MB/s\n", qPrintable(corpus.name), mb, qPrintable(definition.name().left(12)), mb / engineSeconds);
            continue;
        }
        AnsiHighlighter ansi;
        ansi.setDefinition(definition);
        ansi.setTheme(theme);
        const double ansiSeconds = medianSeconds(runs, [&]() {
            // Made anew in each run because reading moves the position to the end; a reused buffer
            // would have nothing left to read.
            QBuffer buffer;
            buffer.setData(corpus.bytes);
            buffer.open(QIODevice::ReadOnly);
            ansi.setOutputFile(QStringLiteral("/dev/null"));
            ansi.highlightData(&buffer, AnsiHighlighter::Rgb24);
        });

        HtmlHighlighter html;
        html.setDefinition(definition);
        html.setTheme(theme);
        const double htmlSeconds = medianSeconds(runs, [&]() {
            QBuffer buffer;
            buffer.setData(corpus.bytes);
            buffer.open(QIODevice::ReadOnly);
            html.setOutputFile(QStringLiteral("/dev/null"));
            html.highlightData(&buffer, corpus.name);
        });
        // Size by median time, in millions of bytes: 4 MB in 0.05 s prints as 80.0 MB/s.
        std::printf("%-11s %8.2f %-12s %7.1f MB/s %5.1f MB/s %5.1f MB/s\n", qPrintable(corpus.name), mb,
                    qPrintable(definition.name().left(12)), mb / engineSeconds, mb / ansiSeconds, mb / htmlSeconds);
        // Shows each row as it is finished, even when the output goes to a pipe or file and is
        // buffered in blocks.
        std::fflush(stdout);
    }
}

void benchStartUp(int runs)
{
    // In process: what the constructor reads (index, theme headers) and the first lookups.
    const double seconds = medianSeconds(runs, [&]() {
        // Built again in each run, so no run profits from lookups of the one before. No line is
        // highlighted here.
        Repository repository;
        const Definition definition = repository.definitionForFileName(QStringLiteral("a.cpp"));
        const Theme theme = repository.defaultTheme(Repository::DarkTheme);
        Q_UNUSED(definition);
        Q_UNUSED(theme);
    });
    std::printf("\nstart-up: Repository() + definitionForFileName + defaultTheme, median %.3f ms\n", seconds * 1e3);
}

// Peak memory of the tool on a small and a large C++ input; flat means the input
// is streamed. Runs first, while this process is small: a child started by
// posix_spawn reports at least the parent's resident size at the start.
void benchMemory(int memoryMb)
{
    QTemporaryDir dir;
    QStringList paths;
    QDirIterator it(QStringLiteral("/usr/include/c++"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    std::sort(paths.begin(), paths.end());
    // Without C++ headers there is nothing to write, and the whole memory line is left out.
    if (paths.isEmpty())
        return;
    // Whole files, one at a time, so that nothing large is held here.
    auto write = [&](const QString &target, qint64 bytes) {
        QFile out(target);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Starts again at the first file when the list runs out, so the output can be larger than
        // all the headers together. Whole files are written, so it ends at or somewhat above the
        // requested size.
        for (qsizetype i = 0; out.size() < bytes; i = (i + 1) % paths.size()) {
            QFile in(paths[i]);
            if (in.open(QIODevice::ReadOnly)) {
                const QByteArray data = in.readAll();
                if (looksLikeText(data))
                    out.write(data.endsWith('\n') ? data : data + '\n');
            }
        }
    };
    const QString small = dir.path() + QStringLiteral("/small.cpp");
    const QString large = dir.path() + QStringLiteral("/large.cpp");
    write(small, 1000 * 1000);
    // Widened before the multiplication: 3000 MB is 3,000,000,000 bytes, more than a 32-bit int
    // holds. The file is closed when write returns, so the tool sees its full content.
    write(large, qint64(memoryMb) * 1000 * 1000);
    // The baseline for the figures after it: what a process linked with Qt occupies before it does
    // any work of its own.
    const ProcessResult bare = runProcess({QStringLiteral(VELLORAM_BARE)});
    std::printf("peak memory: bare Qt program %.1f MB", double(bare.maxRssKb) / 1024.0);
    for (const QString &path : {small, large}) {
        const ProcessResult r = runProcess({QStringLiteral(VELLORAM_TOOL), QStringLiteral("--color"), QStringLiteral("always"),
                                            QStringLiteral("-f"), QStringLiteral("ansi"), path});
        std::printf("; velloram ANSI on %.0f MB %.1f MB (%.2f s)", double(QFileInfo(path).size()) / 1e6, double(r.maxRssKb) / 1024.0,
                    r.seconds);
    }
    std::printf("\n");
}

// One-line files end to end against the bare Qt program, interleaved so all
// see the same machine; with another build's tool beside ours when given.
// A Markdown, HTML or PHP file names embedded languages it does not use.
void benchOneLine(const QString &dir, const QString &otherTool)
{
    const QString tool = QStringLiteral(VELLORAM_TOOL);
    const QString bare = QStringLiteral(VELLORAM_BARE);
    const std::pair<const char *, QByteArray> files[] = {
        {"one.cpp", "int main() { return 0; } // one line\n"},
        {"one.md", "# One line of *Markdown* with `code`\n"},
        {"one.html", "<p>One line of <b>HTML</b></p>\n"},
        {"one.php", "<?php echo strlen('one line'); ?>\n"},
    };
    constexpr int Runs = 61;
    for (const auto &[name, text] : files) {
        const QString path = dir + u'/' + QLatin1String(name);
        writeFile(path, text);
        auto argsFor = [&](const QString &program) {
            return QStringList{program, QStringLiteral("--color"), QStringLiteral("always"), QStringLiteral("-f"), QStringLiteral("ansi"), path};
        };
        QList<double> toolTimes, otherTimes, bareTimes;
        // The first five rounds are run but not recorded, so that programs and libraries are in
        // the file cache when the counted rounds begin.
        for (int i = 0; i < 5 + Runs; ++i) {
            const double t = runProcess(argsFor(tool)).seconds;
            // Without a second tool this collects zeros, whose median is never printed.
            const double o = otherTool.isEmpty() ? 0 : runProcess(argsFor(otherTool)).seconds;
            const double b = runProcess({bare}).seconds;
            if (i < 5)
                continue;
            toolTimes << t;
            otherTimes << o;
            bareTimes << b;
        }
        const double t = median(toolTimes), o = median(otherTimes), b = median(bareTimes);
        std::printf("one-line %-9s velloram %.2f ms", name, t * 1e3);
        if (!otherTool.isEmpty())
            std::printf(", other build %.2f ms", o * 1e3);
        // The signed figure is the tool's time beyond the bare program: 12 ms against 9 ms prints
        // as +3.00 ms.
        std::printf(", bare Qt program %.2f ms: velloram %+.2f ms", b * 1e3, (t - b) * 1e3);
        if (!otherTool.isEmpty())
            std::printf(", other build %+.2f ms", (o - b) * 1e3);
        std::printf(" (median of %d)\n", Runs);
        std::fflush(stdout);
    }
}

void benchProcesses(const QString &dir, const QByteArray &cpp)
{
    const QString tool = QStringLiteral(VELLORAM_TOOL);
    std::printf("\n");
    benchOneLine(dir, QString());

    // Many files: the same work on 1, 2, 4 ... threads. Beside it, the same
    // files dealt out to as many separate single-threaded processes running
    // side by side: what the machine itself gives to that many workers, with
    // nothing shared between them. Each file is large enough that starting
    // the process, which no number of threads shortens, stays a small part
    // of the time on every core.
    if (!cpp.isEmpty()) {
        const QByteArray work = cpp.repeated(16);
        QStringList files;
        // With the default corpus of about 4 MB, the text is about 64 MB and each piece about 1
        // MB. The cuts fall at byte positions, so a file may begin in the middle of a line, and up
        // to 63 bytes at the end are dropped.
        const qsizetype piece = work.size() / 64;
        for (int i = 0; i < 64; ++i) {
            const QString path = dir + QStringLiteral("/many%1.cpp").arg(i);
            writeFile(path, work.mid(i * piece, piece));
            files << path;
        }
        const int cores = QThread::idealThreadCount();
        QList<int> counts;
        // Stops below the number of cores, which is then added once: 12 cores give 1, 2, 4, 8, 12,
        // and 8 cores give 1, 2, 4, 8. The list always begins with 1, which the speed-up figures
        // rely on.
        for (int jobs = 1; jobs < cores; jobs *= 2)
            counts << jobs;
        counts << cores;
        const QStringList ansi{tool, QStringLiteral("--color"), QStringLiteral("always"), QStringLiteral("-f"), QStringLiteral("ansi")};
        std::printf("velloram on 64 files of %.2f MB (%d cores), median of 3: -j N, and N separate processes on a share of the files each\n",
                    double(piece) / 1e6, cores);
        std::printf("  N   -j N s  speed-up   N processes s  speed-up   -j N against N processes\n");
        double single = 0;
        double singleProcesses = 0;
        for (int jobs : std::as_const(counts)) {
            QList<double> threaded, separate;
            for (int i = 0; i < 3; ++i) {
                threaded << runProcess(ansi + QStringList{QStringLiteral("-j"), QString::number(jobs)} + files).seconds;
                QList<QStringList> commands;
                for (int k = 0; k < jobs; ++k) {
                    // Deals the files out like cards: with 4 jobs, process 1 gets files 1, 5, 9
                    // and so on, 16 in all. With 12 jobs the first four processes get 6 files and
                    // the others 5.
                    QStringList command = ansi;
                    for (qsizetype f = k; f < files.size(); f += jobs)
                        command << files[f];
                    commands << command;
                }
                separate << runTogether(commands);
            }
            const double m = median(threaded);
            const double p = median(separate);
            // The first row sets the reference for both speed-up columns, so it must come before
            // any other count. Each column is compared with its own single-worker time.
            if (jobs == 1) {
                single = m;
                singleProcesses = p;
            }
            // The last figure is above 1 when the threads are faster than the separate processes:
            // 0.6 s against 0.5 s gives 1.20.
            std::printf("  %-3d %7.3f  x%-7.2f  %13.3f  x%-7.2f  %.2f\n", jobs, m, single / m, p, singleProcesses / p, p / m);
            std::fflush(stdout);
        }
    }
}
}

int main(int argc, char **argv)
{
    // Only the built-in definitions and themes take part, nothing installed on the machine.
    QTemporaryDir emptyDataDir;
    // Set before any Repository exists, and inherited by the child processes, so the tool under
    // test sees the same empty directories.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(emptyDataDir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(emptyDataDir.path()));
    QCoreApplication app(argc, argv);

    int runs = 5;
    int memoryMb = 100;
    bool processes = true;
    bool engineOnly = false;
    QStringList only;
    QString writeDir;
    bool oneLineOnly = false;
    QString otherTool;
    const QStringList args = QCoreApplication::arguments();
    // An option that lacks its value fails the i + 1 test and falls through to the usage message,
    // as an unknown option does.
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i].split(u',');
        else if (a == QLatin1String("--corpus-mb") && i + 1 < args.size())
            CorpusBytes = qint64(args[++i].toDouble() * 1e6);
        else if (a == QLatin1String("--memory-mb") && i + 1 < args.size())
            memoryMb = args[++i].toInt();
        else if (a == QLatin1String("--no-process"))
            processes = false;
        else if (a == QLatin1String("--engine-only"))
            processes = false, engineOnly = true;
        else if (a == QLatin1String("--write-corpora") && i + 1 < args.size())
            writeDir = args[++i];
        else if (a == QLatin1String("--one-line"))
            oneLineOnly = true;
        else if (a == QLatin1String("--other-tool") && i + 1 < args.size())
            otherTool = args[++i];
        else {
            std::fprintf(stderr, "usage: bench_velloram [--runs N] [--only NAME,...] [--no-process] [--engine-only] [--corpus-mb MB] [--memory-mb MB]\n"
                                 "       bench_velloram --write-corpora DIR\n"
                                 "       bench_velloram --one-line [--other-tool PATH]\n");
            return 2;
        }
    }

    // Takes precedence over the other modes and returns before any corpus is built.
    if (oneLineOnly) {
        QTemporaryDir dir;
        benchOneLine(dir.path(), otherTool);
        return 0;
    }

    // Has to stay ahead of buildCorpora, whose megabytes of text would raise this process's
    // resident size and with it the lowest peak a child can report.
    if (writeDir.isEmpty() && processes && memoryMb > 0)
        benchMemory(memoryMb);

    const QList<Corpus> corpora = buildCorpora(only);
    if (!writeDir.isEmpty()) {
        QDir().mkpath(writeDir);
        for (const Corpus &corpus : corpora) {
            // A corpus without input is passed over and leaves no file, so whoever reads the
            // directory must expect gaps.
            if (!corpus.bytes.isEmpty() && !writeFile(writeDir + u'/' + corpus.fileName, corpus.bytes)) {
                std::fprintf(stderr, "bench_velloram: cannot write %s\n", qPrintable(corpus.fileName));
                return 1;
            }
        }
        return 0;
    }

    std::printf("\nbench_velloram: median of %d runs, one thread, %d cores on this machine\n", runs, QThread::idealThreadCount());
    {
        // The block ends the repository's life before the start-up timings and the child
        // processes.
        Repository repository;
        benchCorpora(repository, corpora, runs, engineOnly);
    }
    // At least 11 runs whatever --runs says, as a single start-up is short and its time varies.
    benchStartUp(std::max(runs, 11));
    if (processes) {
        QTemporaryDir dir;
        QByteArray cpp;
        for (const Corpus &corpus : corpora) {
            if (corpus.name == QLatin1String("C++"))
                cpp = corpus.bytes;
        }
        // --only may have left C++ out, but the process test needs it. Asking for that name alone
        // always returns one entry, so constFirst has something to return; its bytes may still be
        // empty, and benchProcesses then does only the one-line files.
        if (cpp.isEmpty())
            cpp = buildCorpora({QStringLiteral("C++")}).constFirst().bytes;
        benchProcesses(dir.path(), cpp);
    }
    return 0;
}
