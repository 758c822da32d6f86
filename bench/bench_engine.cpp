// Highlights generated C-like text with the line loop and prints the throughput.
// Usage: bench_engine [megabytes]   (default 20)

#include <Velloram/abstracthighlighter.h>
#include <Velloram/definition.h>
#include <Velloram/repository.h>
#include <Velloram/state.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Velloram;

namespace
{
// Builds C-like lines in memory and times five passes of a counting highlighter over them.
// generate draws the lines from fixed word tables through one Random, with expression supplying
// the values. main points the data directories at an empty one, looks up the benchmark's
// definition and feeds the lines in order, handing the State returned for one line to the next.
// The highlighter's counters are cleared before each pass, and afterwards main uses them to check
// that the reported runs add up to the whole text.
class CountingHighlighter : public AbstractHighlighter
{
public:
    qint64 runs = 0;
    // Sum of the run lengths in the current pass; main compares it with the number of characters
    // without line ends.
    qint64 covered = 0;
    qint64 folds = 0;

    State highlight(QStringView line, const State &state) { return highlightLine(line, state); }

protected:
    void applyFormat(int, int length, const Format &) override
    {
        ++runs;
        covered += length;
    }
    void applyFolding(int, int, FoldingRegion) override { ++folds; }
};

// Deterministic, so every run and every machine sees the same text.
class Random
{
public:
    // One xorshift step on 64 bits, returning the upper 32. The state must not be zero, because
    // zero shifted and xored stays zero; a nonzero state never becomes zero.
    quint32 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return quint32(m_state >> 32);
    }
    // Gives 0 to n - 1, so below(6) yields 0 to 5. n must be positive, since the remainder by zero
    // is undefined.
    int below(int n) { return int(next() % quint32(n)); }
    template<typename T, std::size_t N>
    const T &pick(const T (&items)[N]) { return items[below(int(N))]; }

private:
    quint64 m_state = 0x9e3779b97f4a7c15ULL;
};

const char *const s_types[] = {"int", "unsigned", "char", "double", "size_t", "uint32_t", "struct node *", "const char *"};
const char *const s_names[] = {"count", "index", "buffer", "length", "node", "result", "offset", "value", "next_item", "total"};
const char *const s_functions[] = {"parse_header", "emit", "lookup", "free_list", "write_block", "hash_key", "compare"};
const char *const s_comments[] = {"keep the fast path first", "TODO handle short reads", "callers own the buffer",
                                  "FIXME overflow on 32-bit", "see the format notes above"};
// The doubled backslashes put C escapes into the generated text: a backslash and an n, not a line
// break that would split the line.
const char *const s_strings[] = {"unexpected end of input\\n", "%s: %d\\t%x", "ok", "path \\\"%s\\\" not found", ""};

QString expression(Random &random)
{
    switch (random.below(6)) {
    case 0:
        return QString::number(random.below(100000));
    case 1:
        return QStringLiteral("0x%1").arg(random.next(), 0, 16);
    case 2:
        return QStringLiteral("%1.%2").arg(random.below(1000)).arg(random.below(100));
    case 3:
        // The two names go in with one call; the second arg then fills the lowest place marker
        // left, %3.
        return QStringLiteral("%1 + %2 * %3").arg(QLatin1String(random.pick(s_names)), QLatin1String(random.pick(s_names))).arg(random.below(64));
    case 4:
        return QStringLiteral("%1(%2, '%3')").arg(QLatin1String(random.pick(s_functions)), QLatin1String(random.pick(s_names))).arg(QChar(u'a' + random.below(26)));
    default:
        return QStringLiteral("\"%1\"").arg(QLatin1String(random.pick(s_strings)));
    }
}

// About `characters` characters of C in lines, functions and comments.
QStringList generate(qint64 characters)
{
    Random random;
    QStringList lines;
    qint64 total = 0;
    // Adds one for the line end that the list does not store, so a blank line counts as 1.
    auto add = [&](const QString &line) {
        lines << line;
        total += line.size() + 1;
    };
    // The size is checked between blocks only, so a function once begun is finished and the text
    // can run past the target. Two of the eight draws give an include or a comment, the other six
    // a function.
    while (total < characters) {
        switch (random.below(8)) {
        case 0:
            add(QStringLiteral("#include <%1.h>").arg(QLatin1String(random.pick(s_functions))));
            break;
        case 1:
            add(QStringLiteral("/*"));
            add(QStringLiteral(" * %1.").arg(QLatin1String(random.pick(s_comments))));
            add(QStringLiteral(" */"));
            break;
        default: {
            add(QStringLiteral("static %1 %2(%3 %4, int flags)")
                    .arg(QLatin1String(random.pick(s_types)), QLatin1String(random.pick(s_functions)), QLatin1String(random.pick(s_types)),
                         QLatin1String(random.pick(s_names))));
            add(QStringLiteral("{"));
            // From 3 to 14 statements, as below(12) ends at 11.
            const int statements = 3 + random.below(12);
            for (int i = 0; i < statements; ++i) {
                // Drawn once per statement, so the if and for cases use the same name on both of
                // their lines.
                const QString name = QLatin1String(random.pick(s_names));
                switch (random.below(6)) {
                case 0:
                    add(QStringLiteral("    %1 %2 = %3;").arg(QLatin1String(random.pick(s_types)), name, expression(random)));
                    break;
                case 1:
                    add(QStringLiteral("    if (%1 > %2) {").arg(name, expression(random)));
                    add(QStringLiteral("        %1 = %2; // %3").arg(name, expression(random), QLatin1String(random.pick(s_comments))));
                    add(QStringLiteral("    }"));
                    break;
                case 2:
                    add(QStringLiteral("    for (int i = 0; i < %1; ++i)").arg(name));
                    add(QStringLiteral("        %1[i] = %2;").arg(name, expression(random)));
                    break;
                case 3:
                    add(QStringLiteral("    %1(%2, \"%3\");").arg(QLatin1String(random.pick(s_functions)), name, QLatin1String(random.pick(s_strings))));
                    break;
                case 4:
                    add(QString());
                    break;
                default:
                    add(QStringLiteral("    return %1; /* %2 */").arg(expression(random), QLatin1String(random.pick(s_comments))));
                    break;
                }
            }
            add(QStringLiteral("}"));
            add(QString());
            break;
        }
        }
    }
    return lines;
}
}

int main(int argc, char **argv)
{
    // Only the benchmark's own definition takes part, nothing installed on the machine.
    QTemporaryDir emptyDataDir;
    // QTemporaryDir deletes its directory when destroyed, so the object stays in scope for all of
    // main. Both variables are set before the Repository is built.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(emptyDataDir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(emptyDataDir.path()));
    QCoreApplication app(argc, argv);

    double megabytes = 20.0;
    if (argc > 1) {
        bool ok = false;
        // Text that is not a number clears ok. Wrong usage ends with 2, a missing definition or a
        // failed check with 1.
        megabytes = QString::fromLocal8Bit(argv[1]).toDouble(&ok);
        if (!ok || megabytes <= 0) {
            std::fprintf(stderr, "usage: bench_engine [megabytes]\n");
            return 2;
        }
    }

    Repository repository;
    repository.addCustomSearchPath(QStringLiteral(VELLORAM_BENCH_DATA));
    const Definition definition = repository.definitionForName(QStringLiteral("Bench C"));
    if (!definition.isValid()) {
        std::fprintf(stderr, "bench_engine: definition \"Bench C\" not found in %s\n", VELLORAM_BENCH_DATA);
        return 1;
    }

    const QStringList lines = generate(qint64(megabytes * 1e6));
    // Counted afresh because generate can overshoot; the throughput is worked out from this size,
    // not from the one asked for.
    qint64 characters = 0;
    for (const QString &line : lines)
        characters += line.size() + 1;

    // An odd count gives the sorted times a true middle: index 5 / 2 = 2, with two passes on
    // either side.
    constexpr int Repetitions = 5;
    QList<double> seconds;
    CountingHighlighter highlighter;
    highlighter.setDefinition(definition);
    for (int run = 0; run < Repetitions; ++run) {
        // Without the reset the counters would add up over the passes, and both the coverage check
        // and the figures per pass would be five times too high.
        highlighter.runs = highlighter.covered = highlighter.folds = 0;
        QElapsedTimer timer;
        timer.start();
        // A new State puts each pass at the start of the text, so nothing left open by the last
        // line of one pass reaches the next.
        State state;
        for (const QString &line : lines)
            state = highlighter.highlight(line, state);
        seconds << double(timer.nsecsElapsed()) / 1e9;
    }

    // The lines hold no line ends, so one per line is taken off. For the lines "{" and "",
    // characters is 3 and the runs must cover 3 - 2 = 1.
    if (highlighter.covered != characters - lines.size()) {
        std::fprintf(stderr, "bench_engine: runs cover %lld of %lld characters\n", qlonglong(highlighter.covered), qlonglong(characters - lines.size()));
        return 1;
    }

    // Sorts a copy, so that the passes are still printed in the order they ran.
    QList<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[Repetitions / 2];
    // Characters stand for bytes here, since the generated text is plain ASCII. 20 MB with a
    // median of 0.5 s would print as 40 MB/s.
    const double inputMB = double(characters) / 1e6;
    std::printf("bench_engine: %.2f MB, %lld lines, %lld runs, %lld folding markers per pass\n", inputMB, qlonglong(lines.size()),
                qlonglong(highlighter.runs), qlonglong(highlighter.folds));
    std::printf("bench_engine: passes (s):");
    for (double s : seconds)
        std::printf(" %.3f", s);
    std::printf("\nbench_engine: median %.3f s, %.2f MB/s\n", median, inputMB / median);
    return 0;
}
