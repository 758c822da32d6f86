// Seconds each hostile input takes with the slowest built-in definition, and
// the definition that pushes without end; exits 1 when one takes a second or more.
#include "../tests/hostile/hostileinputs.h"

#include <Velloram/abstracthighlighter.h>
#include <Velloram/definition.h>
#include <Velloram/repository.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace Velloram;

namespace
{
class Highlighter : public AbstractHighlighter
{
public:
    qint64 runs = 0;

    void highlight(const QStringList &lines)
    {
        // Each call starts from a default State, and the state a line ends in is handed to the
        // next, so contexts pushed on one line are still open on the following ones.
        State state;
        for (const QString &line : lines)
            state = highlightLine(line, state);
    }

protected:
    void applyFormat(int, int, const Format &) override { ++runs; }
};

double seconds(const Definition &definition, const QStringList &lines)
{
    // A new highlighter for each measurement, so nothing it holds carries over from one input to
    // the next.
    Highlighter highlighter;
    highlighter.setDefinition(definition);
    // Loading is not what is measured.
    highlighter.highlight({QString()});
    QElapsedTimer timer;
    timer.start();
    highlighter.highlight(lines);
    return double(timer.nsecsElapsed()) / 1e9;
}

long peakMegabytes()
{
    // The figure is the high-water mark of the whole process and never falls: a row shows the peak
    // reached up to then, not what its own input took. Linux gives ru_maxrss in kilobytes, hence
    // the division.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}
}

int main(int argc, char **argv)
{
    // An empty directory stands in for the XDG data locations, which keeps definitions installed
    // on the machine out of the run. It has to be in place before the repository is built.
    QTemporaryDir noData;
    qputenv("XDG_DATA_HOME", noData.path().toLocal8Bit());
    qputenv("XDG_DATA_DIRS", noData.path().toLocal8Bit());
    QCoreApplication application(argc, argv);
    // With warnings off, messages about the odd definitions used here neither mix with the table
    // nor add to the times.
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.velloram.debug=false\norvane.velloram.warning=false"));

    Repository repository;
    repository.addCustomSearchPath(QStringLiteral(VELLORAM_HOSTILE_DATA));
    QList<Definition> definitions;
    for (const Definition &definition : repository.definitions()) {
        // Keeps the definitions read from Qt resources; those from the custom search path are
        // fetched by name further down.
        if (definition.isValid() && definition.filePath().startsWith(QStringLiteral(":/")))
            definitions.append(definition);
    }

    bool slow = false;
    std::printf("%-24s %-28s %9s %9s\n", "input", "slowest definition", "seconds", "peak MB");
    const auto report = [&](const QString &input, const QString &definition, double time) {
        // Once set, slow stays set: 0.999 passes, while 1.0 makes the program exit with 1.
        slow = slow || time >= 1.0;
        std::printf("%-24s %-28s %9.3f %9ld\n", qPrintable(input), qPrintable(definition), time, peakMegabytes());
        // Flushed row by row, so the finished rows are visible while a long input is still
        // running.
        std::fflush(stdout);
    };

    for (const Hostile::Input &input : Hostile::inputs()) {
        double slowest = 0;
        QString slowestName;
        for (const Definition &definition : std::as_const(definitions)) {
            const double time = seconds(definition, input.lines);
            // With >= a name is recorded even when the time measured is 0; of equal times the
            // later definition wins.
            if (time >= slowest) {
                slowest = time;
                slowestName = definition.name();
            }
        }
        report(input.name, slowestName, slowest);
    }

    const Definition pushForever = repository.definitionForName(QStringLiteral("Push Forever"));
    const QList<std::pair<QString, QString>> pushes = {
        {QStringLiteral("push per character"), QString(20000, QLatin1Char('a'))},
        {QStringLiteral("look-ahead push"), QStringLiteral("aal")},
        {QStringLiteral("fallthrough push"), QStringLiteral("fa")},
        {QStringLiteral("line-end push"), QStringLiteral("e")},
        {QStringLiteral("empty-line push"), QString()},
    };
    // The 2000 lines are highlighted as one text, so whatever a line pushes piles up on top of the
    // lines before it.
    for (const auto &[name, line] : pushes)
        report(name + QStringLiteral(" x2000"), pushForever.name(), seconds(pushForever, QStringList(2000, line)));

    // Definitions that make every offset expensive, over a megabyte or two.
    const QString almost = QString(99, QLatin1Char('a')) + QLatin1Char('b');
    const Definition runaway = repository.definitionForName(QStringLiteral("Runaway Expressions"));
    // Each line is 99 a's and a b, 100 characters, so 10000 lines make 1,000,000.
    report(QStringLiteral("1 MB almost matching"), runaway.name(), seconds(runaway, QStringList(10000, almost)));
    const Definition unresolved = repository.definitionForName(QStringLiteral("Unresolved Includes"));
    // The nine characters repeated 11 times give 99 a line, 990,000 in all.
    report(QStringLiteral("1 MB unresolved"), unresolved.name(), seconds(unresolved, QStringList(10000, QStringLiteral("ab(c xyz ").repeated(11))));

    QTemporaryDir collidingDir;
    // QFile creates the file but not the directory it lies in.
    QDir().mkpath(collidingDir.filePath(QStringLiteral("syntax")));
    QFile collidingFile(collidingDir.filePath(QStringLiteral("syntax/colliding.xml")));
    if (collidingFile.open(QIODevice::WriteOnly)) {
        collidingFile.write(Hostile::collidingKeywordsDefinition(20000));
        // Closing writes out what is buffered, before the second repository looks for the file.
        collidingFile.close();
    }
    Repository collidingRepository;
    collidingRepository.addCustomSearchPath(collidingDir.path());
    const Definition colliding = collidingRepository.definitionForName(QStringLiteral("Colliding Keywords"));
    report(QStringLiteral("1.8 MB colliding words"), colliding.name(), seconds(colliding, Hostile::collidingWordLines(20000, 18000)));

    return slow ? 1 : 0;
}
