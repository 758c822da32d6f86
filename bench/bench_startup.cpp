// What a process pays before its first line: the repository's start-up with
// the built-in index and with a synthetic one of 380 entries (the size the
// built-in set is growing to), and which definitions a one-line file reads.
//
// The built-in set is linked out; this program registers it at run time,
// compiled by rcc from the build's own resource list, so that the same
// start-up can be timed with another index in its place.

#include "abstracthighlighter.h"
#include "definition.h"
#include "definitiondata_p.h"
#include "format.h"
#include "repository.h"
#include "state.h"

#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Velloram;

namespace
{
// Times the repository's start-up against two resource bundles, then reports which definitions a
// few short texts cause to be loaded. main builds both bundles in a temporary directory and
// registers one at a time, so each Repository made by timeStartUp finds just the index under test.
// medianMs does the timing for both measurements. countReads runs last, on the built-in bundle,
// and times nothing. A bundle has to be registered before a Repository is constructed, and the
// repositories that used it are gone before it is unregistered.
constexpr int SyntheticEntries = 380;

class Silent : public AbstractHighlighter
{
public:
    // Makes the protected highlightLine callable from outside. The returned state has to be passed
    // in with the next line of the same text.
    State line(QStringView text, const State &state) { return highlightLine(text, state); }

protected:
    // Formats are dropped, so the measured time holds the highlighting itself and no output.
    void applyFormat(int, int, const Format &) override {}
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same result as an empty one; main treats both as
    // failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The built-in entries, then copies of them under new names and file-name
// patterns that match nothing, up to count entries.
QByteArray syntheticIndex(const QByteArray &index, int count)
{
    // Bytes that do not hold a CBOR map become an empty map here, because toMap() falls back to
    // one.
    const QCborMap entries = QCborValue::fromCbor(index).toMap();
    QCborMap result = entries;
    for (int i = 0; result.size() < count; ++i) {
        // Copies are taken from entries, not from the growing result, and the index wraps around.
        // With 100 built-in entries and a count of 380, i runs from 0 to 279, and i = 100 copies
        // the first entry again.
        QCborMap entry = entries.value(entries.keys().at(i % entries.size())).toMap();
        const QString name = QStringLiteral("Synthetic %1").arg(i);
        entry.insert(QStringLiteral("name"), name);
        entry.insert(QStringLiteral("alternativeNames"), QString());
        entry.insert(QStringLiteral("extensions"), QStringLiteral("*.synthetic%1").arg(i));
        entry.insert(QStringLiteral("mimetype"), QString());
        // The number in the key makes it new on each round, so result grows by one and the loop
        // ends. An index that already has count entries is passed on without copies.
        result.insert(QStringLiteral("synthetic-%1.xml").arg(i), entry);
    }
    return result.toCborValue().toCbor();
}

bool compileResource(const QString &qrc, const QString &rcc)
{
    QProcess process;
    process.start(QStringLiteral(VELLORAM_RCC),
                  {QStringLiteral("--binary"), QStringLiteral("--compress-algo"), QStringLiteral("zlib"), QStringLiteral("--threshold"),
                   QStringLiteral("70"), QStringLiteral("--output"), rcc, qrc});
    // The time limit is in milliseconds, so rcc gets a minute. The exit code means something only
    // after a normal exit, hence the order of the tests; a program that never started already
    // fails the first one.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The runs are sorted and the middle one is taken, so a few slow outliers do not move the result:
// of 51 times it is the one at index 25, with 25 on either side. runs must be at least 1.
template<typename Work>
double medianMs(int runs, Work work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times << double(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void timeStartUp(const char *label, int runs)
{
    qsizetype entries = 0;
    const double constructor = medianMs(runs, [&] {
        // Local to the lambda, so each run starts from a new repository, and its destruction falls
        // inside the measured time too.
        Repository repository;
        entries = repository.definitions().size() - 1;
    });
    const double firstLine = medianMs(runs, [&] {
        Repository repository;
        Silent highlighter;
        highlighter.setDefinition(repository.definitionForFileName(QStringLiteral("README.md")));
        highlighter.setTheme(repository.defaultTheme(Repository::DarkTheme));
        highlighter.line(u"# One line of *Markdown*", State());
    });
    std::printf("%-22s %4lld definitions: Repository() %.3f ms, with a one-line Markdown file highlighted %.3f ms\n", label,
                static_cast<long long>(entries), constructor, firstLine);
}

void countReads()
{
    // The file name only selects the definition; the text to highlight is the list beside it. An
    // empty QString stands for a blank line.
    const std::pair<const char *, QStringList> files[] = {
        {"README.md", {QStringLiteral("# Title"), QString(), QStringLiteral("Some *text* and `code`.")}},
        {"README.md", {QStringLiteral("Text"), QString(), QStringLiteral("```cpp"), QStringLiteral("int main() { return 0; }"), QStringLiteral("```")}},
        {"index.html", {QStringLiteral("<p>One line of <b>HTML</b></p>")}},
        {"index.php", {QStringLiteral("<?php echo strlen('one line'); ?>")}},
    };
    // Matched to files by position, so both arrays must keep the same order and length.
    const char *labels[] = {"Markdown, no fences", "Markdown, a C++ fence", "HTML, one line", "PHP, one line"};
    std::printf("\ndefinitions read:\n");
    for (size_t i = 0; i < std::size(files); ++i) {
        Repository repository;
        Silent highlighter;
        highlighter.setDefinition(repository.definitionForFileName(QLatin1String(files[i].first)));
        // Carried from line to line, so that the line after the opening fence is highlighted as
        // fenced code. It starts afresh for each text.
        State state;
        for (const QString &line : files[i].second)
            state = highlighter.line(line, state);
        QStringList read;
        // Asked only after the highlighting, since the list is meant to show what those lines
        // caused to be loaded. The new repository per text keeps earlier loads out of it.
        for (const Definition &definition : repository.definitions()) {
            if (DefinitionData::get(definition)->isLoaded())
                read << definition.name();
        }
        std::printf("  %-22s %lld: %s\n", labels[i], static_cast<long long>(read.size()), qPrintable(read.join(QStringLiteral(", "))));
    }
}
}

int main(int argc, char **argv)
{
    // Only the definitions registered here take part, nothing installed on the machine.
    QTemporaryDir emptyDataDir;
    qputenv("XDG_DATA_DIRS", QFile::encodeName(emptyDataDir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(emptyDataDir.path()));
    QCoreApplication app(argc, argv);
    const int runs = 51;

    QTemporaryDir work;
    const QString realRcc = work.filePath(QStringLiteral("real.rcc"));
    const QString syntheticRcc = work.filePath(QStringLiteral("synthetic.rcc"));
    const QString syntheticIndexPath = work.filePath(QStringLiteral("index.marlsyntax"));
    const QString syntheticQrc = work.filePath(QStringLiteral("synthetic.qrc"));
    QByteArray qrc = readFile(QStringLiteral(VELLORAM_SYNTAX_QRC));
    const QByteArray index = readFile(QStringLiteral(VELLORAM_SYNTAX_INDEX));
    // The steps run left to right and stop at the first failure. The synthetic index must be on
    // disk before rcc compiles the list that names it.
    if (qrc.isEmpty() || index.isEmpty() || !compileResource(QStringLiteral(VELLORAM_SYNTAX_QRC), realRcc)
        || !writeFile(syntheticIndexPath, syntheticIndex(index, SyntheticEntries))
        || !writeFile(syntheticQrc, qrc.replace(QByteArray(VELLORAM_SYNTAX_INDEX), QFile::encodeName(syntheticIndexPath)))
        || !compileResource(syntheticQrc, syntheticRcc)) {
        std::fprintf(stderr, "bench_startup: cannot build the resource bundles\n");
        return 1;
    }

    std::printf("bench_startup: median of %d runs in one process\n", runs);
    for (const auto &[label, rcc] : {std::pair{"built-in index", realRcc}, std::pair{"synthetic index", syntheticRcc}}) {
        QResource::registerResource(rcc);
        timeStartUp(label, runs);
        // Taken out before the next bundle goes in, or both would be visible at once.
        QResource::unregisterResource(rcc);
    }
    QResource::registerResource(realRcc);
    countReads();
    return 0;
}
