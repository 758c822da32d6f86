// Uses the installed library the way an application does: through its
// exported classes and virtual callbacks, from another binary.

#include <Velloram/abstracthighlighter.h>
#include <Velloram/definition.h>
#include <Velloram/foldingregion.h>
#include <Velloram/format.h>
#include <Velloram/repository.h>
#include <Velloram/state.h>
#include <Velloram/theme.h>
#include <Velloram/wildcardmatcher.h>

#include <QTemporaryDir>
#include <QTest>

using namespace Velloram;

namespace
{
// Field order matters, because Recorder and the expected lists fill this positionally. The
// defaulted comparison lets QCOMPARE check whole lists of runs at once.
struct Run {
    int line;
    int offset;
    int length;
    QString format;
    bool operator==(const Run &) const = default;
};

struct Fold {
    int line;
    int offset;
    int length;
    FoldingRegion region;
    bool operator==(const Fold &) const = default;
};

// The library reports positions within one line, so highlight() notes the line number and the two
// overrides copy it into what they record. Runs and folds pile up over successive calls in
// callback order, which is the order the test compares.
class Recorder : public AbstractHighlighter
{
public:
    State highlight(int line, QStringView text, const State &state)
    {
        // Has to be set before highlightLine(), since the callbacks read it to tag their records.
        m_line = line;
        return highlightLine(text, state);
    }

    QList<Run> runs;
    QList<Fold> folds;

protected:
    void applyFormat(int offset, int length, const Format &format) override
    {
        runs.append({m_line, offset, length, format.name()});
    }
    void applyFolding(int offset, int length, FoldingRegion region) override
    {
        folds.append({m_line, offset, length, region});
    }

private:
    int m_line = 0;
};
}

QT_BEGIN_NAMESPACE
namespace QTest
{
template<>
char *toString(const Run &run)
{
    // QTest frees the text with delete[], so it has to be a qstrdup() copy and not a pointer into
    // the temporary QByteArray.
    return qstrdup(QStringLiteral("(%1, %2, %3, %4)")
                       .arg(run.line).arg(run.offset).arg(run.length).arg(run.format)
                       .toUtf8().constData());
}
template<>
char *toString(const Fold &fold)
{
    return qstrdup(QStringLiteral("(%1, %2, %3, type %4, id %5)")
                       .arg(fold.line).arg(fold.offset).arg(fold.length)
                       .arg(fold.region.type()).arg(fold.region.id())
                       .toUtf8().constData());
}
}
QT_END_NAMESPACE

class tst_Consumer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before the test functions create a Repository. Both XDG data variables then name a
    // fresh, empty directory, which keeps definitions and themes installed on the machine out of
    // the results.
    void initTestCase()
    {
        QVERIFY(m_dataHome.isValid());
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", m_dataHome.path().toLocal8Bit());
    }

    void highlightsAcrossLines()
    {
        Repository repository;
        repository.addCustomSearchPath(QStringLiteral(CONSUMER_DATA));
        const Definition definition = repository.definitionForFileName(QStringLiteral("/src/main.csample"));
        QCOMPARE(definition.name(), QStringLiteral("Consumer Sample"));

        Recorder recorder;
        recorder.setDefinition(definition);
        const State first = recorder.highlight(1, u"let x { /* a", State());
        const State second = recorder.highlight(2, u"b */ }", first);
        QVERIFY(first != second);

        const QList<Run> runs{
            {1, 0, 3, QStringLiteral("Keyword")},
            {1, 3, 5, QStringLiteral("Normal Text")},
            {1, 8, 4, QStringLiteral("Comment")},
            {2, 0, 4, QStringLiteral("Comment")},
            {2, 4, 2, QStringLiteral("Normal Text")},
        };
        QCOMPARE(recorder.runs, runs);

        // QCOMPARE returns on failure, so the at() calls below stay in range.
        QCOMPARE(recorder.folds.size(), 4);
        // The library picks the region ids, so they are taken from the two begins. The ends must
        // then carry the same ids, inner comment first and block second.
        const quint16 block = recorder.folds.at(0).region.id();
        const quint16 comment = recorder.folds.at(1).region.id();
        QVERIFY(block != 0 && comment != 0 && block != comment);
        const QList<Fold> folds{
            {1, 6, 1, FoldingRegion(FoldingRegion::Begin, block)},
            {1, 8, 2, FoldingRegion(FoldingRegion::Begin, comment)},
            {2, 2, 2, FoldingRegion(FoldingRegion::End, comment)},
            {2, 5, 1, FoldingRegion(FoldingRegion::End, block)},
        };
        QCOMPARE(recorder.folds, folds);

        // A line that leaves the stack as it found it comes back to the same state.
        QCOMPARE(recorder.highlight(3, u"let", State()), second);
    }

    void builtInThemes()
    {
        // The themes are compiled into the library, so this also checks that
        // its resources were installed with it.
        Repository repository;
        QCOMPARE(repository.defaultTheme(Repository::LightTheme).name(), QStringLiteral("Solvene Light"));
        QCOMPARE(repository.defaultTheme(Repository::DarkTheme).name(), QStringLiteral("Solvene Dark"));
    }

    void freeFunctions()
    {
        QVERIFY(WildcardMatcher::exactMatch(u"CMakeLists.txt", u"CMake*.txt"));
        QVERIFY(!WildcardMatcher::exactMatch(u"main.c", u"*.cpp"));
    }

private:
    QTemporaryDir m_dataHome;
};

// Needs no display, as it runs on QCoreApplication.
QTEST_GUILESS_MAIN(tst_Consumer)
#include "tst_consumer.moc"
