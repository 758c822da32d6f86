/*
 * Runs the highlighter over inputs built to break it and checks that lines are fully covered, that
 * stacks and state sets stay bounded and that no unplanned message is logged. The definition tests
 * go through highlight(), which feeds lines one by one to a CheckingHighlighter, hands each end
 * state on to the next line and returns the first fault as text, empty when there is none.
 * Messages take another path: a handler installed around each data row fills the file-level
 * records. The shared repository and inputs have to be set up before the row tables are built from
 * them.
 */
#include "abstracthighlighter.h"
#include "definition.h"
#include "definitiondata_p.h"
#include "hostileinputs.h"
#include "repository.h"
#include "statedata_p.h"
#include "wildcardmatcher.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

using namespace Velloram;

namespace
{
// What a definition may cost, whatever the text: deeper stacks and larger
// state sets would grow with the document.
constexpr qsizetype MaxStackDepth = 4096;
constexpr qsizetype MaxCanonicalStates = 65536 + 1;
// The set is emptied once it holds more, so it may exceed this by one state.
constexpr qsizetype MaxCanonicalEntries = (1 << 20) + MaxStackDepth;

// Compared with the logged message as a whole, so the text has to equal the engine's wording; a
// message that differs would be recorded as unexpected.
const QString PassBound = QStringLiteral("Endless state transitions, aborting highlighting of line.");
const QStringList LoopBounds = {
    PassBound,
    QStringLiteral("Endless switch context transitions for line end context, aborting highlighting of line."),
    QStringLiteral("Endless switch context transitions for line empty context, aborting highlighting of line."),
};

QStringList s_unexpected;
// Counts the messages about PassBound only; the other two loop bounds are tolerated without being
// counted.
int s_passBounds = 0;
// Whether the warnings of expressions at their work limit are recorded too.
bool s_limitWarnings = false;

// The message type and category are ignored, so even a debug line counts as unexpected unless it
// is a loop bound or a work-limit warning. init() installs this function and clears both records,
// but leaves s_limitWarnings alone.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message == PassBound)
        ++s_passBounds;
    // What bounds an expression's work on such lines is expected here too.
    else if (!LoopBounds.contains(message) && (s_limitWarnings || !message.startsWith(QLatin1String("Rule: Regular expression exceeds its work limit"))))
        s_unexpected.append(message);
}

// Checks what the engine promises for every line, aborted or not:
// contiguous runs from 0 that cover the whole line, markers inside it.
class CheckingHighlighter : public AbstractHighlighter
{
public:
    // Keeps the first fault and is not cleared between lines, since later mismatches often follow
    // from the first. Empty means that nothing has gone wrong so far.
    QString fault;

    // Resets the counters, lets highlightLine call back into applyFormat and applyFolding, then
    // judges the sum. A line without any run is a fault even if the line is empty, and runs that
    // stop early are reported as, say, 7 of 10.
    State line(const QString &text, const State &state)
    {
        m_length = int(text.size());
        m_covered = 0;
        m_calls = 0;
        const State next = highlightLine(text, state);
        if (fault.isEmpty()) {
            if (m_calls == 0)
                fault = QStringLiteral("no run");
            else if (m_covered != m_length)
                fault = QStringLiteral("runs cover %1 of %2").arg(m_covered).arg(m_length);
        }
        return next;
    }

protected:
    void applyFormat(int offset, int length, const Format &) override
    {
        ++m_calls;
        // A run has to start where the last one ended: after 0+4 on a line of 10 the next offset
        // is 4, while 3 would overlap and 5 would leave a gap. A run of length 0 passes only on an
        // empty line.
        if (fault.isEmpty() && (offset != m_covered || length < 0 || offset + length > m_length || (length == 0 && m_length != 0)))
            fault = QStringLiteral("run %1+%2 after %3 on a line of %4").arg(offset).arg(length).arg(m_covered).arg(m_length);
        m_covered = offset + length;
    }

    void applyFolding(int offset, int length, FoldingRegion region) override
    {
        // Folding markers may come in any order and may have length 0; they only have to lie
        // within the line and carry a valid region.
        if (fault.isEmpty() && (!region.isValid() || offset < 0 || length < 0 || offset + length > m_length))
            fault = QStringLiteral("folding %1+%2 on a line of %3").arg(offset).arg(length).arg(m_length);
    }

private:
    int m_length = 0;
    int m_covered = 0;
    int m_calls = 0;
};

// CTest runs the definitions in shards side by side: "index/count" in
// VELLORAM_HOSTILE_SHARD picks every count-th definition from index.
std::pair<int, int> shard()
{
    // "1/4" gives {1, 4}. An unset variable splits into one empty part, and a count that is zero,
    // negative or no number fails the second test, so these fall through to {0, 1}, which selects
    // every definition.
    const QList<QByteArray> parts = qgetenv("VELLORAM_HOSTILE_SHARD").split('/');
    if (parts.size() == 2 && parts[1].toInt() > 0)
        return {parts[0].toInt(), parts[1].toInt()};
    return {0, 1};
}

// Adds up the stack depths of the kept states, as their number alone says little about their size:
// 1000 states of depth 4000 hold 4 million entries. It walks the whole set, which is too slow to
// do after every line.
qsizetype canonicalEntries(const Definition &definition)
{
    qsizetype entries = 0;
    for (const State &state : std::as_const(DefinitionData::get(definition)->canonicalStates))
        entries += StateData::get(state)->size();
    return entries;
}
}

class HostileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_noData;
    QList<Hostile::Input> m_inputs;
    Repository *m_repository = nullptr;
    QtMessageHandler m_previousHandler = nullptr;

    // Highlights every line, carrying the state, and checks the bounds on the
    // way; returns what went wrong.
    QString highlight(const Definition &definition, const QStringList &lines, State *last = nullptr, const State &first = State())
    {
        // A new highlighter starts without a fault, so one call's result cannot leak into the
        // next.
        CheckingHighlighter highlighter;
        highlighter.setDefinition(definition);
        State state = first;
        qsizetype deepest = 0;
        qsizetype largestSet = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            state = highlighter.line(lines[i], state);
            if (!highlighter.fault.isEmpty())
                return QStringLiteral("line %1: %2").arg(i + 1).arg(highlighter.fault);
            // A state may come without data and then adds nothing to the depth.
            if (const StateData *data = StateData::get(state))
                deepest = std::max(deepest, data->size());
            // Sampled after each line, because the set is emptied on the way and its final size
            // could hide an earlier peak.
            largestSet = std::max(largestSet, DefinitionData::get(definition)->canonicalStates.size());
            // Indexes 0, 512, 1024 and so on are checked, and the last line as well, so that short
            // inputs are also measured at their end.
            if ((i % 512 == 0 || i + 1 == lines.size()) && canonicalEntries(definition) > MaxCanonicalEntries)
                return QStringLiteral("line %1: %2 stack entries in the canonical states").arg(i + 1).arg(canonicalEntries(definition));
        }
        // Reached only when no line failed, but before the depth check; after an early return the
        // caller's state is unchanged.
        if (last)
            *last = state;
        if (deepest > MaxStackDepth || largestSet > MaxCanonicalStates)
            return QStringLiteral("stack depth %1, %2 canonical states").arg(deepest).arg(largestSet);
        return QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_noData.isValid());
        // Both variables point to an empty directory before the repository is created, so that
        // definitions installed on the machine stay out of the test.
        qputenv("XDG_DATA_HOME", m_noData.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", m_noData.path().toLocal8Bit());
        // Enables the category's debug messages too, so that they reach recordMessage instead of
        // being filtered out.
        QLoggingCategory::setFilterRules(QStringLiteral("orvane.velloram.debug=true"));
        m_inputs = Hostile::inputs();
        m_repository = new Repository;
        m_repository->addCustomSearchPath(QStringLiteral(VELLORAM_TEST_DATA));
    }

    void cleanupTestCase()
    {
        delete m_repository;
    }

    // Qt Test calls this before each data row, so counts and messages belong to one row. What is
    // logged during initTestCase or a _data function is not recorded.
    void init()
    {
        s_unexpected.clear();
        s_passBounds = 0;
        m_previousHandler = qInstallMessageHandler(recordMessage);
    }

    void cleanup()
    {
        qInstallMessageHandler(m_previousHandler);
    }

    void builtInDefinitions_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<int>("input");
        const auto [index, count] = shard();
        int position = 0;
        for (const Definition &definition : m_repository->definitions()) {
            if (!definition.isValid() || !definition.filePath().startsWith(QStringLiteral(":/")))
                continue;
            // Only definitions that pass the filter advance the position, which splits them
            // evenly: with index 1 and count 3, positions 1, 4 and 7 are taken. All inputs of one
            // definition stay in the same shard.
            if (position++ % count != index)
                continue;
            for (int i = 0; i < m_inputs.size(); ++i)
                QTest::addRow("%s: %s", qPrintable(definition.name()), qPrintable(m_inputs[i].name)) << definition.name() << i;
        }
    }

    void builtInDefinitions()
    {
        QFETCH(QString, definition);
        QFETCH(int, input);
        // Lines cut short by a loop bound are accepted here, as s_passBounds is not looked at, but
        // their runs must still cover them.
        const QString fault = highlight(m_repository->definitionForName(definition), m_inputs[input].lines);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(s_unexpected, QStringList());
    }

    // Scripts that fill the context stack on their first line: every line
    // after it is still shown and highlighted, none of them aborted.
    void fullStack_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("input");

        QTest::newRow("Bash") << QStringLiteral("Bash") << QStringLiteral("1500 x \"$( then commands");
        QTest::newRow("Fish") << QStringLiteral("Fish") << QStringLiteral("5000 x ( then commands");
        QTest::newRow("Zsh") << QStringLiteral("Zsh") << QStringLiteral("5000 x ( then commands");
        QTest::newRow("Javadoc on its own") << QStringLiteral("Javadoc") << QStringLiteral("words");
    }

    void fullStack()
    {
        // Keeps the shards from repeating this test; a run without shards has index 0 and does not
        // skip it.
        if (shard().first != 0)
            QSKIP("run by the first shard");
        QFETCH(QString, definition);
        QFETCH(QString, input);
        // Inputs are looked up by name, so the names in the rows must equal those given in
        // Hostile::inputs().
        const auto found = std::find_if(m_inputs.cbegin(), m_inputs.cend(), [&](const Hostile::Input &i) {
            return i.name == input;
        });
        QVERIFY(found != m_inputs.cend());
        const Definition def = m_repository->definitionForName(definition);
        QVERIFY(def.isValid());
        State afterFirst;
        // Only the first line may be aborted. Its end state starts the second call, and the
        // counter is reset in between so that a bound met by a later line shows up.
        const QString fault = highlight(def, found->lines.mid(0, 1), &afterFirst);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        s_passBounds = 0;
        const QString laterFault = highlight(def, found->lines.mid(1), nullptr, afterFirst);
        QVERIFY2(laterFault.isEmpty(), qPrintable(laterFault));
        QCOMPARE(s_passBounds, 0);
        QCOMPARE(s_unexpected, QStringList());
    }

    // Definition faults that the loop meets at every offset of a megabyte:
    // each is told once per rule, and the text is still all shown.
    void warnedOnce_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("line");
        // Compared as a list, so order and number both matter: a warning repeated on a second line
        // fails the test.
        QTest::addColumn<QStringList>("warnings");

        // The line has 9 x 11 = 99 characters, so its 10000 copies offer 990000 offsets at which a
        // warning could be repeated.
        QTest::newRow("unresolved includes")
            << QStringLiteral("Unresolved Includes") << QStringLiteral("ab(c xyz ").repeated(11)
            << QStringList{
                   QStringLiteral("cannot find context \"Gone\" in \"Unresolved Includes\""),
                   QStringLiteral("Unable to resolve include rule for definition \"Nowhere\" in \"Unresolved Includes\""),
                   QStringLiteral("Unable to resolve external include rule for definition \"No Such Language\" in \"Unresolved Includes\""),
                   QStringLiteral("Cyclic dependency!"),
                   // One for each of the three includes left unresolved.
                   QStringLiteral("Unresolved include rule"),
                   QStringLiteral("Unresolved include rule"),
                   QStringLiteral("Unresolved include rule"),
               };
        // The final b keeps (a+)+$ from matching, which leaves a backtracking engine to try the
        // many ways of splitting 99 letters.
        const QString almost = QString(99, QLatin1Char('a')) + QLatin1Char('b');
        QTest::newRow("runaway expressions") << QStringLiteral("Runaway Expressions") << almost
                                             << QStringList{
                                                    QStringLiteral("Rule: Regular expression exceeds its work limit, taken as no match: \"(a+)+$\""),
                                                    QStringLiteral("Rule: Regular expression exceeds its work limit, taken as no match: \"(.*a){20}\""),
                                                };
    }

    void warnedOnce()
    {
        if (shard().first != 0)
            QSKIP("run by the first shard");
        QFETCH(QString, definition);
        QFETCH(QString, line);
        QFETCH(QStringList, warnings);
        s_limitWarnings = true;
        const Definition def = m_repository->definitionForName(definition);
        QVERIFY(def.isValid());
        const QString fault = highlight(def, QStringList(10000, line));
        // Reset before the result is checked: a failing QVERIFY2 returns from the function at
        // once, and init() would not clear the flag for the next test.
        s_limitWarnings = false;
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(s_unexpected, warnings);
    }

    // A keyword list whose words a hash of their ends could not tell apart:
    // every listed word is found, no other is.
    void collidingKeywords()
    {
        if (shard().first != 0)
            QSKIP("run by the first shard");
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("syntax")));
        QFile file(dir.filePath(QStringLiteral("syntax/colliding.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The lines hold 4000 x 10 = 40000 words, one full cycle of the 2 x 20000 that
        // collidingWordLines draws from. The first half is listed and the second is not, hence
        // 20000 expected keywords.
        constexpr int Count = 20000;
        file.write(Hostile::collidingKeywordsDefinition(Count));
        // Closing flushes the buffered text, which has to be on disk before the repository reads
        // it.
        file.close();
        Repository repository;
        repository.addCustomSearchPath(dir.path());
        const Definition definition = repository.definitionForName(QStringLiteral("Colliding Keywords"));
        QVERIFY(definition.isValid());

        class Runs : public AbstractHighlighter
        {
        public:
            using AbstractHighlighter::highlightLine;
            QStringList keywords;
            // applyFormat is given offsets only, so this must be set to the current line before
            // each highlightLine call.
            QString line;

        protected:
            void applyFormat(int offset, int length, const Format &format) override
            {
                if (format.name() == QLatin1String("Keyword"))
                    keywords.append(line.mid(offset, length));
            }
        } runs;
        runs.setDefinition(definition);
        const QStringList lines = Hostile::collidingWordLines(Count, 4000);
        const QStringList listed = definition.keywordList(QStringLiteral("words"));
        const QSet<QString> words(listed.cbegin(), listed.cend());
        // A set drops duplicates, so this also shows that the listed words all differ and that
        // none was lost in loading.
        QCOMPARE(words.size(), Count);
        QStringList expected;
        State state;
        for (const QString &line : lines) {
            runs.line = line;
            state = runs.highlightLine(line, state);
            for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (words.contains(word))
                    expected.append(word);
            }
        }
        QCOMPARE(expected.size(), 4000 * 10 / 2);
        // Compared in order, so a missed word, a false hit and a word split into two runs all show
        // up.
        QCOMPARE(runs.keywords, expected);
        QCOMPARE(s_unexpected, QStringList());
    }

    // Patterns come from definition files anyone can write; stars must not
    // make the matcher try every way of splitting the name.
    void wildcardStars_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("wildcard");
        QTest::addColumn<bool>("matches");

        const QString as(200, QLatin1Char('a'));
        // 200 letters and no b: the match has to fail, but a matcher that retries every star would
        // first go through a huge number of splits.
        QTest::newRow("stars without the final letter") << as << QStringLiteral("*a").repeated(40) + QStringLiteral("*b") << false;
        QTest::newRow("stars with the final letter") << as + QLatin1Char('b') << QStringLiteral("*a").repeated(40) + QStringLiteral("*b") << true;
        QTest::newRow("only stars") << as << QString(5000, QLatin1Char('*')) << true;
        // Each a in the pattern needs a letter of its own, 201 against 200, so this fails even
        // with every star left empty.
        QTest::newRow("stars and one letter too many") << as << QStringLiteral("a*").repeated(201) << false;
        QTest::newRow("found by fuzzing") << QString::fromUtf8("*********\x98\x98\x98:\x98\x98\x98*") << QString(18, QLatin1Char('*')) << true;
    }

    void wildcardStars()
    {
        if (shard().first != 0)
            QSKIP("run by the first shard");
        QFETCH(QString, candidate);
        QFETCH(QString, wildcard);
        QFETCH(bool, matches);
        QCOMPARE(WildcardMatcher::exactMatch(candidate, wildcard), matches);
        // With the roles swapped, the row's wildcard is the text and its candidate the pattern; no
        // row matches that way round.
        QCOMPARE(WildcardMatcher::exactMatch(wildcard, candidate), false);
    }

    // A definition that pushes on every character, on every pass at one
    // offset, at every line end and on every empty line. Passes at one offset
    // that push end the line only until the stack is full; from then on the
    // refused push moves on by a character.
    void endlessPushes_data()
    {
        QTest::addColumn<QString>("line");
        // The total over all 2000 repeats of the line, not a count per line.
        QTest::addColumn<int>("passBounds");

        // 20000 pushes exceed the bound of 4096, so the first line alone fills the stack.
        QTest::newRow("consuming push per character") << QString(20000, QLatin1Char('a')) << 0;
        QTest::newRow("look-ahead push") << QStringLiteral("aal") << 3;
        QTest::newRow("fallthrough push") << QStringLiteral("fa") << 3;
        QTest::newRow("line-end push") << QStringLiteral("e") << 0;
        QTest::newRow("empty line push") << QString() << 0;
        QTest::newRow("captured push") << QStringLiteral("w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w") << 0;
    }

    void endlessPushes()
    {
        if (shard().first != 0)
            QSKIP("run by the first shard");
        QFETCH(QString, line);
        QFETCH(int, passBounds);
        const Definition definition = m_repository->definitionForName(QStringLiteral("Push Forever"));
        QVERIFY(definition.isValid());
        State last;
        // 2000 lines reach a depth of 4096 only if they add more than two contexts each on
        // average, so the short rows rely on repeated pushes within one line.
        const QString fault = highlight(definition, QStringList(2000, line), &last);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(s_unexpected, QStringList());
        QCOMPARE(s_passBounds, passBounds);
        // The stack stops at its bound, and the document goes on being highlighted.
        QCOMPARE(StateData::get(last)->size(), MaxStackDepth);
    }
};

QTEST_GUILESS_MAIN(HostileTest)

#include "tst_hostile.moc"
