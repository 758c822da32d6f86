/*
 * Drives the line highlighter with short texts and compares what it reports with written-out
 * expectations. A recording subclass turns the format and folding callbacks into strings, and a
 * message handler gathers the library's log output, so runs, folds, context stacks and diagnostics
 * are all compared as plain text. Definitions come either from fixture files found through a fresh
 * repository or from one context assembled in memory out of small test rules. Each test function
 * or data row gets a new repository and an empty log. Several tests also compare the private data
 * pointers behind states and formats, since sharing that data is part of the behaviour under test.
 */
#include "abstracthighlighter.h"
#include "context_p.h"
#include "definitiondata_p.h"
#include "repository_p.h"
#include "format_p.h"
#include "repository.h"
#include "rule_p.h"
#include "statedata_p.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Velloram;

namespace
{
// Set while the test object collects messages, null otherwise. A message handler is a plain
// function without an object, so it reaches the test's list through this pointer.
QStringList *s_log = nullptr;
QtMessageHandler s_previousHandler = nullptr;

// Diverts messages of the highlighter's own category into the list, prefixed with their level, and
// hands everything else to the handler that was installed before. Collected messages are not
// printed, so a failing log comparison is the place where they show up.
void collectMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (s_log && context.category && qstrcmp(context.category, "orvane.velloram") == 0) {
        // Indexed by the numeric value of QtMsgType, where info comes last although it ranks below
        // warning. Sorting this array by severity would mislabel the collected messages.
        static const char *const names[] = {"debug", "warning", "critical", "fatal", "info"};
        *s_log << QStringLiteral("%1: %2").arg(QLatin1String(names[type]), message);
        return;
    }
    s_previousHandler(type, context, message);
}

// Records every callback of one line as text: "Format offset+length" for runs,
// "begin rN offset+length" / "end rN ..." for folding. Region ids are named by
// first appearance so the expectations do not depend on the repository's numbering.
class Recorder : public AbstractHighlighter
{
public:
    // Holds the latest line only, because line() empties it first. The two members below are never
    // cleared: labels must survive so that a fold closed on a later line carries the name it was
    // opened with, and the format objects pile up in call order, without entries for folding.
    QStringList events;
    QHash<int, QString> regionLabels;
    QList<const FormatPrivate *> formatObjects;

    // The callbacks run inside highlightLine(), so events is complete when this returns. The
    // returned state is what the next line has to start from.
    State line(QStringView text, const State &state)
    {
        events.clear();
        return highlightLine(text, state);
    }

    // Highlights the lines in order; each line's events joined by " | ".
    QStringList lines(const QStringList &texts, State &state, QStringList *stacks = nullptr)
    {
        QStringList result;
        for (const QString &text : texts) {
            // The caller's state is both input and output: each line starts where the one before
            // ended, and the caller is left with the state after the last line.
            state = line(text, state);
            result << events.join(QLatin1String(" | "));
            if (stacks)
                *stacks << describe(state);
        }
        return result;
    }

    // Bottom to top, "Name[captures]", repeated entries folded into "Name*count".
    static QString describe(const State &state)
    {
        // Reads names through the context pointers in the stack, so the definition load that made
        // the state must still be alive. A test that reloads has to take the description
        // beforehand.
        const StateData *data = StateData::get(state);
        if (!data)
            return QStringLiteral("(null)");
        QStringList parts;
        QString previous;
        int repeat = 0;
        // Writes out the group gathered so far. With repeat still 0, before the first entry, it
        // adds nothing, so the result gets no leading slash.
        auto flush = [&] {
            if (repeat > 0)
                parts << (repeat > 1 ? QStringLiteral("%1*%2").arg(previous).arg(repeat) : previous);
        };
        for (const StackEntry &entry : data->stack()) {
            QString text = entry.context->name();
            if (!entry.captures.isEmpty())
                text += QLatin1Char('[') + entry.captures.join(QLatin1Char(',')) + QLatin1Char(']');
            // The comparison includes the captures, so Element[a] followed by Element[b] stays two
            // parts, while 1026 equal Self entries above Start become "Start/Self*1026".
            if (text == previous) {
                ++repeat;
                continue;
            }
            flush();
            previous = text;
            repeat = 1;
        }
        // The last group is still pending when the loop ends and would be missing without this
        // call.
        flush();
        return parts.join(QLatin1Char('/'));
    }

protected:
    void applyFormat(int offset, int length, const Format &format) override
    {
        // A default-constructed format has no name. Spelling it out makes runs without a usable
        // format visible in the expectations.
        const QString name = format.name().isEmpty() ? QStringLiteral("(invalid)") : format.name();
        events << QStringLiteral("%1 %2+%3").arg(name).arg(offset).arg(length);
        // Keeps the address of the private data, not a copy, so a test can tell which of two
        // formats with equal ids was passed on.
        formatObjects << FormatPrivate::get(format);
    }

    void applyFolding(int offset, int length, FoldingRegion region) override
    {
        // operator[] inserts an empty label for an unseen id, so the size read below already
        // counts it and the first region becomes r1, not r0.
        QString &label = regionLabels[region.id()];
        if (label.isEmpty())
            label = QStringLiteral("r%1").arg(regionLabels.size());
        const char *kind = region.type() == FoldingRegion::Begin ? "begin" : "end";
        events << QStringLiteral("%1 %2 %3+%4").arg(QLatin1String(kind), label).arg(offset).arg(length);
    }
};

// Matches a fixed text; lets a test build contexts without a definition file.
class TextRule final : public Rule
{
public:
    // The format goes into the base class member, where the highlighter looks for a rule's format;
    // matchAt() itself deals with offsets only.
    TextRule(const QString &text, const Format &format)
        : m_text(text)
    {
        m_attributeFormat = format;
    }

    RuleMatch matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const override
    {
        // A match is expressed by its end offset, and returning the start offset means no match.
        // For "ab" in "abcd", offset 0 gives 2 and offset 2 gives 2 again, which is a failure
        // there.
        return text.sliced(offset).startsWith(m_text) ? RuleMatch(offset + int(m_text.size())) : RuleMatch(offset);
    }

private:
    QString m_text;
};

// Never matches; logs each attempt and reports a skip offset step characters ahead (or -1).
class ProbeRule final : public Rule
{
public:
    // Reports no match before offset + step (none at all for a negative
    // step); with a found length, also the match found there.
    ProbeRule(const QString &name, int step, QStringList *attempts, int foundLength = 0)
        : m_name(name)
        , m_step(step)
        , m_foundLength(foundLength)
        , m_attempts(attempts)
    {
        // Declares that the results of this rule carry a skip offset. The tests built on it check
        // that the highlighter then leaves out the attempts before that offset.
        m_reportsSkipOffset = true;
    }

    RuleMatch matchAt(QStringView, int offset, const QStringList &, CompiledPatternCache &) const override
    {
        *m_attempts << QStringLiteral("%1@%2").arg(m_name).arg(offset);
        // A skip offset of -1 says the rest of the line holds no match, so the rule should not be
        // asked again on this line.
        if (m_step < 0)
            return RuleMatch(offset, -1);
        // The first argument equals the start, so nothing matches here; the second is where to
        // look next; the third is the end of a match already found there, or 0 for none. Step 2
        // with found length 2 at offset 0 gives (0, 2, 4).
        return RuleMatch(offset, offset + m_step, m_foundLength ? offset + m_step + m_foundLength : 0);
    }

private:
    // Goes in front of the offset in each logged attempt, as in "s2@4", which tells the rules
    // apart in the shared list.
    QString m_name;
    int m_step;
    int m_foundLength;
    // Borrowed from the test, not owned. All probes of a test write to the same list, so it also
    // shows the order in which rules were asked, and it has to outlive the highlighting calls.
    QStringList *m_attempts;
};

// Builds a format without a repository. Detaching first gives this object its own private data;
// writing to data shared with other default-constructed formats would change those too. The id is
// the caller's choice, so two formats can deliberately share one.
Format makeFormat(const QString &name, int id)
{
    Format format;
    FormatPrivate *data = FormatPrivate::detachAndGet(format);
    data->name = name;
    data->id = id;
    return format;
}
}

class HighlighterTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_emptyDataDir;
    // Filled by the message handler through s_log and emptied before each test, so a test may
    // compare it as a whole.
    QStringList m_log;
    // Replaced for every test function and data row. Definitions taken from it depend on it, which
    // is why tests can reset or reload it to see what a highlighter does then.
    std::unique_ptr<Repository> m_repository;

    // Stops the whole run if the name is unknown. QVERIFY cannot be used here because it returns
    // without a value, and carrying on with an invalid definition would turn a broken setup into
    // misleading comparison failures.
    Definition fixture(const QString &name) const
    {
        const Definition definition = m_repository->definitionForName(name);
        if (!definition.isValid())
            qFatal("fixture definition %s not found", qPrintable(name));
        return definition;
    }

    // A definition with one hand-built context, for cases no definition file can express.
    Definition handmade(std::vector<std::shared_ptr<Rule>> rules)
    {
        auto data = std::make_shared<DefinitionData>();
        data->fileName = QStringLiteral("handmade.xml");
        data->name = QStringLiteral("Handmade");
        // Ties the definition to the current test's repository although that repository never
        // loaded it, so m_repository must exist when this helper is called.
        data->registry = RepositoryPrivate::get(m_repository.get());
        data->id = quint64(-1);
        data->contexts.reserve(1);
        data->contexts.emplace_back();
        // The reference stays good because nothing is added to the vector afterwards. The context
        // also keeps a plain pointer back to its definition data, so both have to live together.
        Context &context = data->contexts.front();
        context.m_name = QStringLiteral("Main");
        context.m_loader = data.get();
        context.m_rules = std::move(rules);
        return data->toDefinition();
    }

private Q_SLOTS:
    // Runs once, before the first init(), so the environment and logging are in place before any
    // repository exists.
    void initTestCase()
    {
        // Nothing installed on the machine may take part.
        QVERIFY(m_emptyDataDir.isValid());
        // Both variables point at the same empty directory, which leaves the standard data
        // locations without syntax files; they have to be set before a repository looks there.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_emptyDataDir.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_emptyDataDir.path()));
        // Many expected messages are debug output, which a logging configuration may switch off.
        // Without this rule their absence would look like a failure of the highlighter.
        QLoggingCategory::setFilterRules(QStringLiteral("orvane.velloram.debug=true"));
        // The list is set before the handler goes in, so the handler can collect from its first
        // message on. cleanupTestCase() undoes the two in reverse order.
        s_log = &m_log;
        s_previousHandler = qInstallMessageHandler(collectMessages);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(s_previousHandler);
        s_log = nullptr;
    }

    void init()
    {
        m_repository = std::make_unique<Repository>();
        m_repository->addCustomSearchPath(QStringLiteral(VELLORAM_TEST_DATA));
        // Cleared after the repository is set up, so messages from creating it and adding the
        // search path do not count towards the test. Messages from loading a definition later do
        // count.
        m_log.clear();
    }

    void cleanup()
    {
        // Gives up the repository after each row, so no loaded definition or kept state carries
        // over into the next one. It has no effect if the test has already reset it.
        m_repository.reset();
    }

    // Each row names a fixture definition and gives, for every input line, one joined event string
    // and one stack description. The log is for the row as a whole and usually empty, which also
    // asserts that nothing was reported.
    void lines_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("stacks");
        QTest::addColumn<QStringList>("log");

        const QString plain = QStringLiteral("HL Plain");
        const QString runs = QStringLiteral("HL Runs");
        const QString loops = QStringLiteral("HL Loops");
        const QString tags = QStringLiteral("HL Tags");
        const QString placed = QStringLiteral("HL Placed");
        const QString endlessPasses = QStringLiteral("debug: Endless state transitions, aborting highlighting of line.");

        QTest::newRow("context without rules") << plain << QStringList{QStringLiteral("abc")} << QStringList{QStringLiteral("Normal Text 0+3")}
                                               << QStringList{QStringLiteral("Text")} << QStringList();
        // An empty line still produces one format call of length 0, and the bottom entry of the
        // stack stays even when the context asks to be left.
        QTest::newRow("empty line pops the only entry") << plain << QStringList{QString(), QStringLiteral("a")}
                                                        << QStringList{QStringLiteral("Normal Text 0+0"), QStringLiteral("Normal Text 0+1")}
                                                        << QStringList{QStringLiteral("Text"), QStringLiteral("Text")} << QStringList();

        // Neighbouring matches with the same format are reported as one run. In "abxcd" the x in
        // between takes another format, so the run ends at 2 and a new one starts at 3.
        QTest::newRow("one format object continues the run")
            << runs << QStringList{QStringLiteral("abcd"), QStringLiteral("abxcd")}
            << QStringList{QStringLiteral("Word 0+4"), QStringLiteral("Word 0+2 | Normal Text 2+1 | Word 3+2")}
            << QStringList{QStringLiteral("Normal"), QStringLiteral("Normal")} << QStringList();
        // Folding is reported as soon as a rule matches, while a format run waits until it ends.
        // At offset 2 the closing fold with length 0 and the opening fold with length 1 therefore
        // come before "Normal Text 1+1", the run that ended there.
        QTest::newRow("end and begin on one rule")
            << runs << QStringList{QStringLiteral("{a|b}")}
            << QStringList{QStringLiteral("begin r1 0+1 | Brace 0+1 | end r1 2+0 | begin r1 2+1 | Normal Text 1+1 | Brace 2+1 | "
                                          "end r1 4+1 | Normal Text 3+1 | Brace 4+1")}
            << QStringList{QStringLiteral("Normal")} << QStringList();
        // A look-ahead match has length 0, so the fold begins at 1+0 and the two characters are
        // read again in the new context, giving "Arrow 1+2". The way back at 3 works alike.
        QTest::newRow("look-ahead switches without consuming")
            << runs << QStringList{QStringLiteral("a>><b")}
            << QStringList{QStringLiteral("begin r1 1+0 | Normal Text 0+1 | end r1 3+0 | Arrow 1+2 | Normal Text 3+2")}
            << QStringList{QStringLiteral("Normal")} << QStringList();
        // The context switch comes before the format is chosen. The opening quote already counts
        // as String, giving 1+2, and the closing quote belongs to the context returned to, giving
        // 3+2 together with the c.
        QTest::newRow("rule without format takes the new top's")
            << runs << QStringList{QStringLiteral("a\"b\"c")} << QStringList{QStringLiteral("Normal Text 0+1 | String 1+2 | Normal Text 3+2")}
            << QStringList{QStringLiteral("Normal")} << QStringList();
        QTest::newRow("an anchored expression fails once per line")
            << runs << QStringList{QStringLiteral("==a="), QStringLiteral("a==")}
            << QStringList{QStringLiteral("Mark 0+2 | Normal Text 2+2"), QStringLiteral("Normal Text 0+3")}
            << QStringList{QStringLiteral("Normal"), QStringLiteral("Normal")} << QStringList();
        // The text ends in a single backslash, which holds the string open: the stack keeps String
        // and the b on the next line starts inside it. The row after this one ends in a backslash
        // and an n instead, so the string is left at the line end.
        QTest::newRow("line continuation keeps the context")
            << runs << QStringList{QStringLiteral("x\"a\\"), QStringLiteral("b\"")}
            << QStringList{QStringLiteral("Normal Text 0+1 | String 1+2 | Escape 3+1"), QStringLiteral("String 0+1 | Normal Text 1+1")}
            << QStringList{QStringLiteral("Normal/String"), QStringLiteral("Normal")} << QStringList();
        QTest::newRow("other rule at the line end")
            << runs << QStringList{QStringLiteral("x\"a\\n"), QStringLiteral("b\"")}
            << QStringList{QStringLiteral("Normal Text 0+1 | String 1+2 | Escape 3+2"), QStringLiteral("Normal Text 0+1 | String 1+1")}
            << QStringList{QStringLiteral("Normal"), QStringLiteral("Normal")} << QStringList();
        QTest::newRow("column 0") << runs << QStringList{QStringLiteral("#a#")} << QStringList{QStringLiteral("Directive 0+1 | Normal Text 1+2")}
                                  << QStringList{QStringLiteral("Normal")} << QStringList();
        // The leading spaces belong to the Mark run, so in the first line it covers the space and
        // the first @. The later @ characters are no longer the first non-space and stay Normal
        // Text.
        QTest::newRow("first non-space")
            << runs << QStringList{QStringLiteral(" @ @"), QStringLiteral("   "), QStringLiteral("@@")}
            << QStringList{QStringLiteral("Mark 0+2 | Normal Text 2+2"), QStringLiteral("Mark 0+3"), QStringLiteral("Mark 0+1 | Normal Text 1+1")}
            << QStringList{QStringLiteral("Normal"), QStringLiteral("Normal"), QStringLiteral("Normal")} << QStringList();
        QTest::newRow("keyword not retried inside a word")
            << runs << QStringList{QStringLiteral("xif"), QStringLiteral("x if"), QStringLiteral("if")}
            << QStringList{QStringLiteral("Normal Text 0+3"), QStringLiteral("Normal Text 0+2 | Keyword 2+2"), QStringLiteral("Keyword 0+2")}
            << QStringList{QStringLiteral("Normal"), QStringLiteral("Normal"), QStringLiteral("Normal")} << QStringList();
        // Each word goes to the first rule whose list has it. The if inside a longer word is
        // covered by the row above; here xint joins the space before it in "Normal Text 10+5".
        QTest::newRow("first keyword rule holding the word")
            << runs << QStringList{QStringLiteral("int for if xint")}
            << QStringList{QStringLiteral("Type 0+3 | Normal Text 3+1 | Word 4+3 | Normal Text 7+1 | Keyword 8+2 | Normal Text 10+5")}
            << QStringList{QStringLiteral("Normal")} << QStringList();

        // Rules asking for a column or the first non-space are left out only past both.
        QTest::newRow("column other than 0")
            << placed << QStringList{QStringLiteral("!!!!")} << QStringList{QStringLiteral("Normal Text 0+2 | Column 2+1 | Normal Text 3+1")}
            << QStringList{QStringLiteral("Normal")} << QStringList();
        // Passing over the spaces must not use up the rule: it still has to apply at 3, and at 5
        // it must not. In the last line the first semicolon takes First and the second falls to
        // the next rule, Mark.
        QTest::newRow("first non-space after passed-over spaces")
            << placed << QStringList{QStringLiteral("   x x"), QStringLiteral("    "), QStringLiteral("    ;;")}
            << QStringList{QStringLiteral("Normal Text 0+3 | First 3+1 | Normal Text 4+2"), QStringLiteral("Normal Text 0+4"),
                           QStringLiteral("Normal Text 0+4 | First 4+1 | Mark 5+1")}
            << QStringList{QStringLiteral("Normal"), QStringLiteral("Normal"), QStringLiteral("Normal")} << QStringList();
        // The same word gets two formats depending on its place. int at the start of the line is
        // First and later Type; in the second line if is the first non-space, so both int words
        // are Type.
        QTest::newRow("keyword rules around a first non-space one")
            << placed << QStringList{QStringLiteral("int if int"), QStringLiteral(" if int int")}
            << QStringList{QStringLiteral("First 0+3 | Normal Text 3+1 | Keyword 4+2 | Normal Text 6+1 | Type 7+3"),
                           QStringLiteral("Normal Text 0+1 | Keyword 1+2 | Normal Text 3+1 | Type 4+3 | Normal Text 7+1 | Type 8+3")}
            << QStringList{QStringLiteral("Normal"), QStringLiteral("Normal")} << QStringList();
        // The column counts from the start of the line, not from where the context was entered. In
        // both texts it is the y at offset 3 that gets Column, although the parenthesis opens at 2
        // in one and at 1 in the other.
        QTest::newRow("column in a context entered mid-line")
            << placed << QStringList{QStringLiteral("ab(y)"), QStringLiteral("a(yy)")}
            << QStringList{QStringLiteral("Normal Text 0+2 | Paren 2+1 | Column 3+1 | Paren 4+1"),
                           QStringLiteral("Normal Text 0+1 | Paren 1+1 | Inner 2+1 | Column 3+1 | Paren 4+1")}
            << QStringList{QStringLiteral("Normal"), QStringLiteral("Normal")} << QStringList();
        QTest::newRow("look-ahead into a context with placed rules")
            << placed << QStringList{QStringLiteral("%%"), QStringLiteral(" %%")}
            << QStringList{QStringLiteral("Column 0+1 | Mark 1+1"), QStringLiteral("Normal Text 0+1 | First 1+1 | Mark 2+1")}
            << QStringList{QStringLiteral("Normal"), QStringLiteral("Normal")} << QStringList();

        // Giving up on a line does not undo the contexts already pushed. The second line starts
        // with the 1026 entries left by the first and adds 1024 more, and each line logs its own
        // message. The text still gets a format up to its end.
        QTest::newRow("self fallthrough, later and at offset 0")
            << loops << QStringList{QStringLiteral("xab"), QStringLiteral("ab")} << QStringList{QStringLiteral("Mark 0+3"), QStringLiteral("Normal Text 0+2")}
            << QStringList{QStringLiteral("Start/Self*1026"), QStringLiteral("Start/Self*2050")} << QStringList{endlessPasses, endlessPasses};
        QTest::newRow("endless line-end switches")
            << loops << QStringList{QStringLiteral("e")} << QStringList{QStringLiteral("Mark 0+1")} << QStringList{QStringLiteral("Start/LoopEnd*1026")}
            << QStringList{QStringLiteral("debug: Endless switch context transitions for line end context, aborting highlighting of line.")};
        QTest::newRow("endless empty-line switches")
            << loops << QStringList{QStringLiteral("m"), QString()} << QStringList{QStringLiteral("Mark 0+1"), QStringLiteral("Empty 0+0")}
            << QStringList{QStringLiteral("Start/LoopEmpty"), QStringLiteral("Start/LoopEmpty*1026")}
            << QStringList{QStringLiteral("debug: Endless switch context transitions for line empty context, aborting highlighting of line.")};
        // Contrast to the row above: each empty line pushes one Stopper and then stops, so a
        // second empty line gives two of them and nothing is logged.
        QTest::newRow("stop flag ends the empty-line switches")
            << loops << QStringList{QStringLiteral("s"), QString(), QString()}
            << QStringList{QStringLiteral("Mark 0+1"), QStringLiteral("Empty 0+0"), QStringLiteral("Empty 0+0")}
            << QStringList{QStringLiteral("Start/StopEmpty"), QStringLiteral("Start/StopEmpty/Stopper"), QStringLiteral("Start/StopEmpty/Stopper*2")}
            << QStringList();

        // What the bracket rule looks for depends on the captured name. "[b]" at 3 is Content
        // inside a but Ref at 9 inside b, so a "nothing further" noted under capture a must not be
        // applied under capture b. The two closing tags merge into "Tag 12+8".
        QTest::newRow("skip offsets follow the captures")
            << tags << QStringList{QStringLiteral("<a>[b]<b>[b]</b></a>")}
            << QStringList{QStringLiteral("Tag 0+3 | Content 3+3 | Tag 6+3 | Ref 9+3 | Tag 12+8")}
            << QStringList{QStringLiteral("Text")} << QStringList();
        // The outer element's skip offset, found before the inner one opened, still holds after it closed.
        QTest::newRow("skip offsets kept per captures")
            << tags << QStringList{QStringLiteral("<a>[a]x<b>[a][b]</b>[a]x</a>")}
            << QStringList{QStringLiteral("Tag 0+3 | Ref 3+3 | Content 6+1 | Tag 7+3 | Content 10+3 | Ref 13+3 | Tag 16+4 | Ref 20+3 | Content 23+1 | Tag 24+4")}
            << QStringList{QStringLiteral("Text")} << QStringList();
        // The capture is part of the state, so the next line still knows which name closes the
        // element: "</a>" at 1 ends it and the y after it is Normal Text again.
        QTest::newRow("captures carried to the next line")
            << tags << QStringList{QStringLiteral("<a>"), QStringLiteral("x</a>y")}
            << QStringList{QStringLiteral("Tag 0+3"), QStringLiteral("Content 0+1 | Tag 1+4 | Normal Text 5+1")}
            << QStringList{QStringLiteral("Text/Element[a]"), QStringLiteral("Text")} << QStringList();

        // Puts the features together over many lines. r1 is the brace region and r2 the comment
        // region; the inner braces of the if line open and close r1 within the line, while the
        // last line closes the one from the first. The brace inside the here document opens
        // nothing, and the captured EOF in the stack decides which line ends it.
        QTest::newRow("curly program") << QStringLiteral("HL Curly")
                                       << QStringList{
                                              QStringLiteral("int main(void) {"),
                                              QStringLiteral("    /* start"),
                                              QStringLiteral("       end */ return 0x1F;"),
                                              QStringLiteral("    char *s = \"a\\\"b\\"),
                                              QStringLiteral("c\"; n = 42;"),
                                              QString(),
                                              QStringLiteral("    if (n) { f = 3.14; } // TODO tidy"),
                                              QStringLiteral("    emit <<EOF"),
                                              QStringLiteral("raw \"text\" {"),
                                              QStringLiteral("EOF"),
                                              QStringLiteral("}"),
                                          }
                                       << QStringList{
                                              QStringLiteral("Data Type 0+3 | Normal Text 3+5 | Symbol 8+1 | Data Type 9+4 | Symbol 13+1 | "
                                                             "begin r1 15+1 | Normal Text 14+1 | Symbol 15+1"),
                                              QStringLiteral("begin r2 4+2 | Normal Text 0+4 | Comment 4+8"),
                                              QStringLiteral("end r2 11+2 | Comment 0+13 | Normal Text 13+1 | Control Flow 14+6 | Normal Text 20+1 | "
                                                             "Hex 21+4 | Symbol 25+1"),
                                              QStringLiteral("Normal Text 0+4 | Data Type 4+4 | Normal Text 8+1 | Symbol 9+1 | Normal Text 10+2 | "
                                                             "Symbol 12+1 | Normal Text 13+1 | String 14+2 | String Char 16+2 | String 18+1 | "
                                                             "String Char 19+1"),
                                              QStringLiteral("String 0+2 | Symbol 2+1 | Normal Text 3+3 | Symbol 6+1 | Normal Text 7+1 | Decimal 8+2 | "
                                                             "Symbol 10+1"),
                                              QStringLiteral("Normal Text 0+0"),
                                              QStringLiteral("Normal Text 0+4 | Control Flow 4+2 | Normal Text 6+1 | Symbol 7+1 | Normal Text 8+1 | "
                                                             "Symbol 9+1 | begin r1 11+1 | Normal Text 10+1 | Symbol 11+1 | Normal Text 12+3 | "
                                                             "Symbol 15+1 | Normal Text 16+1 | Float 17+4 | Symbol 21+1 | end r1 23+1 | "
                                                             "Normal Text 22+1 | Symbol 23+1 | Normal Text 24+1 | Comment 25+3 | Alert 28+4 | "
                                                             "Comment 32+5"),
                                              QStringLiteral("Normal Text 0+9 | Here Doc Marker 9+5"),
                                              QStringLiteral("Here Doc 0+12"),
                                              QStringLiteral("Here Doc Marker 0+3"),
                                              QStringLiteral("end r1 0+1 | Symbol 0+1"),
                                          }
                                       << QStringList{
                                              QStringLiteral("Code"),
                                              QStringLiteral("Code/BlockComment"),
                                              QStringLiteral("Code"),
                                              QStringLiteral("Code/String"),
                                              QStringLiteral("Code"),
                                              QStringLiteral("Code"),
                                              QStringLiteral("Code"),
                                              QStringLiteral("Code/HereDoc[EOF]"),
                                              QStringLiteral("Code/HereDoc[EOF]"),
                                              QStringLiteral("Code"),
                                              QStringLiteral("Code"),
                                          }
                                       << QStringList();
    }

    // Compares events first, then stacks, then messages. A difference in the events therefore
    // hides the other two, since QCOMPARE leaves the function.
    void lines()
    {
        QFETCH(QString, definition);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, events);
        QFETCH(QStringList, stacks);
        QFETCH(QStringList, log);

        Recorder highlighter;
        highlighter.setDefinition(fixture(definition));
        // A default state means the beginning of a text; the first line then starts in the
        // definition's initial context.
        State state;
        QStringList reachedStacks;
        QCOMPARE(highlighter.lines(lines, state, &reachedStacks), events);
        QCOMPARE(reachedStacks, stacks);
        QCOMPARE(m_log, log);
    }

    // firstObject is an index into the formats array of the test below and names the object
    // expected in the first callback.
    void equalIdsContinueTheRun_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("firstObject");

        QTest::newRow("first format kept") << QStringLiteral("abcd") << QStringList{QStringLiteral("One 0+4")} << 0;
        QTest::newRow("other order") << QStringLiteral("cdab") << QStringList{QStringLiteral("Same Id 0+4")} << 1;
        QTest::newRow("other id ends the run") << QStringLiteral("abef") << QStringList{QStringLiteral("One 0+2"), QStringLiteral("Other 2+2")} << 0;
    }

    // Runs are joined by format id, not by object, and the object of the first match is the one
    // reported. "abcd" gives One for all four characters, and "cdab" gives Same Id.
    void equalIdsContinueTheRun()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, events);
        QFETCH(int, firstObject);

        // Two format objects with one id, as a copied format would be, and a third id.
        const Format formats[] = {makeFormat(QStringLiteral("One"), 7), makeFormat(QStringLiteral("Same Id"), 7),
                                  makeFormat(QStringLiteral("Other"), 8)};
        Recorder highlighter;
        highlighter.setDefinition(handmade({std::make_shared<TextRule>(QStringLiteral("ab"), formats[0]),
                                            std::make_shared<TextRule>(QStringLiteral("cd"), formats[1]),
                                            std::make_shared<TextRule>(QStringLiteral("ef"), formats[2])}));
        highlighter.line(line, State());
        QCOMPARE(highlighter.events, events);
        // Works because copying a Format into a rule leaves both sharing the same private data, so
        // the address recorded in the callback can be traced back to the array entry.
        QCOMPARE(highlighter.formatObjects.first(), FormatPrivate::get(formats[firstObject]));
    }

    // Wherever a lone surrogate stands in the line, in the blocks the check
    // takes at once or in the units after them, the rules see a replacement
    // character there; a pair is left as it is.
    void loneSurrogatesRepaired()
    {
        const Format mark = makeFormat(QStringLiteral("Mark"), 1);
        Recorder highlighter;
        // The only rule matches the replacement character, so a Mark event appears exactly where
        // the highlighter has put one into the text.
        highlighter.setDefinition(handmade({std::make_shared<TextRule>(QString(QChar(QChar::ReplacementCharacter)), mark)}));
        // An odd length leaves at least one unit over after blocks of any even size, so trying
        // every position covers the blocks and the remainder.
        const int length = 19;
        // The two ends of the surrogate range, one high and one low. Between plain letters, or at
        // either end of the line, neither has a partner.
        for (const char16_t lone : {char16_t(0xD800), char16_t(0xDFFF)}) {
            for (int at = 0; at < length; ++at) {
                QString line(length, QLatin1Char('a'));
                line[at] = QChar(lone);
                highlighter.line(line, State());
                QVERIFY2(highlighter.events.contains(QStringLiteral("Mark %1+1").arg(at)), qPrintable(highlighter.events.join(QLatin1String(" | "))));
            }
        }
        QString pair(length, QLatin1Char('a'));
        // The two units form one valid character at 8 and 9. A check that judged units singly, or
        // split the pair between blocks, would replace them and produce a Mark.
        pair[8] = QChar(char16_t(0xD83D));
        pair[9] = QChar(char16_t(0xDE00));
        highlighter.line(pair, State());
        QCOMPARE(highlighter.events.join(QLatin1String(" | ")).count(QStringLiteral("Mark")), 0);
    }

    // At offset 0 all ten rules are asked. The nine that answer -1 are done for this line, while
    // s2 names 2, then 4, then 6, which lies past the five characters. Hence no attempts at 1 or
    // 3.
    void skipOffsets()
    {
        // One rule skipping two characters at a time and nine that give up on the line:
        // more entries than the table keeps inline.
        QStringList attempts;
        std::vector<std::shared_ptr<Rule>> rules{std::make_shared<ProbeRule>(QStringLiteral("s2"), 2, &attempts)};
        QStringList expected{QStringLiteral("s2@0")};
        for (int i = 1; i <= 9; ++i) {
            rules.push_back(std::make_shared<ProbeRule>(QStringLiteral("n%1").arg(i), -1, &attempts));
            expected << QStringLiteral("n%1@0").arg(i);
        }
        expected << QStringLiteral("s2@2") << QStringLiteral("s2@4");

        Recorder highlighter;
        highlighter.setDefinition(handmade(std::move(rules)));
        highlighter.line(u"aaaaa", State());
        QCOMPARE(attempts, expected);

        // The table lives for one line only.
        attempts.clear();
        // All ten rules are asked again on a new line, including those that had given up; keeping
        // the skip offsets would leave the list short.
        highlighter.line(u"a", State());
        QCOMPARE(attempts.size(), 10);
    }

    void foundMatchesAreTaken()
    {
        // The match the search from 0 found at 2 is taken there without a
        // second search; the search after it starts at its end.
        QStringList attempts;
        Recorder highlighter;
        // Called at 0, the rule reports a match from 2 to 4. An attempt logged at 2 would mean the
        // result was thrown away. The next call at 4 points to 6, the end of the line, so nothing
        // follows.
        highlighter.setDefinition(handmade({std::make_shared<ProbeRule>(QStringLiteral("m"), 2, &attempts, 2)}));
        highlighter.line(u"aaaaaa", State());
        QCOMPARE(attempts, (QStringList{QStringLiteral("m@0"), QStringLiteral("m@4")}));
    }

    void unusableDefinition_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no definition") << QStringLiteral("none");
        QTest::newRow("definition without contexts") << QStringLiteral("hollow");
        QTest::newRow("definition file gone") << QStringLiteral("gone");
    }

    // Without a usable definition the highlighter still reports each line once, with the default
    // format over its full length, and hands back the default state without logging. The kind
    // "none" takes neither branch, so no definition is ever set.
    void unusableDefinition()
    {
        QFETCH(QString, kind);

        QTemporaryDir dir;
        // Declared before the highlighter, so it is destroyed after it; the definition used in the
        // "gone" case belongs to this repository rather than to m_repository.
        std::unique_ptr<Repository> own;
        Recorder highlighter;
        if (kind == QLatin1String("hollow")) {
            highlighter.setDefinition(fixture(QStringLiteral("HL Hollow")));
        } else if (kind == QLatin1String("gone")) {
            // Definition files are looked up in a syntax folder below the search path, the same
            // layout as in the test data directory.
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("syntax")));
            const QString copy = dir.filePath(QStringLiteral("syntax/hl-plain.xml"));
            QVERIFY(QFile::copy(QStringLiteral(VELLORAM_TEST_DATA "/syntax/hl-plain.xml"), copy));
            own = std::make_unique<Repository>();
            own->addCustomSearchPath(dir.path());
            highlighter.setDefinition(own->definitionForName(QStringLiteral("HL Plain")));
            QVERIFY(highlighter.definition().isValid());
            // The order is the point here: the lookup succeeds while the file exists, and it
            // vanishes before the first line is highlighted, when the contexts are needed.
            QVERIFY(QFile::remove(copy));
        }

        State state = State();
        QCOMPARE(highlighter.lines({QStringLiteral("ab"), QString()}, state),
                 QStringList({QStringLiteral("(invalid) 0+2"), QStringLiteral("(invalid) 0+0")}));
        QVERIFY(state == State());
        // The address shows that the format passed on is the shared default itself, not merely
        // another one with an empty name.
        QCOMPARE(highlighter.formatObjects.first(), FormatPrivate::get(Format()));
        QCOMPARE(m_log, QStringList());
    }

    // Equal states reached by different routes must end up with the very same data object, which
    // the pointer comparisons check beyond operator==. The element a is opened once on the first
    // line and once after other text.
    void statesAreShared()
    {
        Recorder plain;
        plain.setDefinition(fixture(QStringLiteral("HL Plain")));
        const State first = plain.line(u"a", State());
        const State second = plain.line(u"b", first);
        QVERIFY(first != State());
        QVERIFY(first == second);
        QCOMPARE(StateData::get(first), StateData::get(second));

        Recorder tags;
        tags.setDefinition(fixture(QStringLiteral("HL Tags")));
        const State a = tags.line(u"<a>", State());
        const State again = tags.line(u"x<a>", tags.line(u"y", State()));
        const State b = tags.line(u"<b>", State());
        QVERIFY(a == again);
        QCOMPARE(StateData::get(a), StateData::get(again));
        QVERIFY(a != b);
        // Equal states must hash alike for the same seed. Nothing is asserted about unequal ones,
        // since their hashes may coincide.
        QCOMPARE(qHash(a, 3), qHash(again, 3));
    }

    // A State copy shares its data with the original, so leaving the comment while starting from
    // the copy must not touch either of them.
    void copiedStateUnchanged()
    {
        Recorder highlighter;
        highlighter.setDefinition(fixture(QStringLiteral("HL Curly")));
        const State comment = highlighter.line(u"/* open", State());
        State copy = comment;
        const State closed = highlighter.line(u"*/", copy);

        QCOMPARE(Recorder::describe(closed), QStringLiteral("Code"));
        QCOMPARE(Recorder::describe(comment), QStringLiteral("Code/BlockComment"));
        QCOMPARE(Recorder::describe(copy), QStringLiteral("Code/BlockComment"));
        QVERIFY(comment == copy);
        QVERIFY(comment != closed);
        // Enters the comment again by other text. Getting the same data back shows that the object
        // kept for this stack was not altered when the comment was closed.
        const State reached = highlighter.line(u"/* again", State());
        QCOMPARE(StateData::get(reached), StateData::get(comment));
    }

    // Repeating a change from the same start state gives back the data from the first time. That
    // shortcut must not outlive a clearing of the set, or states equal in value would have two
    // data objects in use.
    void repeatedChangeAfterCanonicalReset()
    {
        Recorder highlighter;
        const Definition curly = fixture(QStringLiteral("HL Curly"));
        highlighter.setDefinition(curly);
        const State start = highlighter.line(u"code", State());
        const State first = highlighter.line(u"/* open", start);
        QCOMPARE(StateData::get(highlighter.line(u"/* again", start)), StateData::get(first));
        // Once the set starts over, the state kept before is not handed out again.
        DefinitionData::get(curly)->clearCanonicalStates();
        const State later = highlighter.line(u"/* open", start);
        QVERIFY(later == first);
        // The value is equal but the object is new. first is still held, so its data cannot have
        // been freed and its address reused, which makes the comparison meaningful.
        QVERIFY(StateData::get(later) != StateData::get(first));
        QVERIFY(StateData::get(later)->canonical);
        QCOMPARE(StateData::get(highlighter.line(u"/* again", start)), StateData::get(later));
    }

    // A state made with one definition means nothing to another. The line is then highlighted from
    // the initial context, with the same events and the same resulting data as for a default
    // state, and one message says so.
    void stateOfAnotherDefinition()
    {
        Recorder loops;
        loops.setDefinition(fixture(QStringLiteral("HL Loops")));
        const State foreign = loops.line(u"m", State());

        Recorder plain;
        plain.setDefinition(fixture(QStringLiteral("HL Plain")));
        const State fresh = plain.line(u"ab", State());
        // Checked before the foreign state is used, to show that starting from a default state is
        // not reported as a reset.
        QCOMPARE(m_log, QStringList());
        const State reset = plain.line(u"ab", foreign);
        QCOMPARE(m_log, QStringList{QStringLiteral("debug: Got invalid state, resetting.")});
        QCOMPARE(plain.events, QStringList{QStringLiteral("Normal Text 0+2")});
        QCOMPARE(StateData::get(reset), StateData::get(fresh));
    }

    void relookupAfterReload()
    {
        Recorder highlighter;
        highlighter.setDefinition(fixture(QStringLiteral("HL Runs")));
        // The string is closed at the line end, so this state is back in the outer context. The
        // state taken below ends in a continuation and stays inside the string.
        const State before = highlighter.line(u"x\"open", State());
        // Its contexts go away with the reload; only comparing it stays meaningful.
        const QString beforeStack = Recorder::describe(before);
        const State inString = highlighter.line(u"x\"a\\", State());

        m_repository->reload();
        QVERIFY(!highlighter.definition().isValid());
        // Drops whatever the reload itself may have logged, so the comparison below covers the
        // next line only.
        m_log.clear();

        // The old state is from the earlier load: the line starts over in the initial context.
        const State after = highlighter.line(u"b\"", inString);
        QCOMPARE(m_log,
                 QStringList({QStringLiteral("debug: Definition became invalid, trying re-lookup."),
                              QStringLiteral("debug: Got invalid state, resetting.")}));
        // Tells the two outcomes apart: continuing inside the string would give "String 0+1 |
        // Normal Text 1+1" for the same text, whereas here the quote opens a new string.
        QCOMPARE(highlighter.events, QStringList({QStringLiteral("Normal Text 0+1"), QStringLiteral("String 1+1")}));
        QVERIFY(highlighter.definition().isValid());
        QCOMPARE(highlighter.definition().name(), QStringLiteral("HL Runs"));
        // Same stack shape, other load: not equal.
        QCOMPARE(Recorder::describe(after), beforeStack);
        // Equality takes the load of the definition into account, so a state kept from before a
        // reload never passes for a current one, even with an identical description.
        QVERIFY(after != before);

        m_log.clear();
        highlighter.line(u"b", after);
        // The lookup by name is done once; with the definition valid again and a state from the
        // new load, the next line runs without any message.
        QCOMPARE(m_log, QStringList());
    }

    // The highlighter outlives its repository here. It reports the error, covers the line with the
    // default format, and returns a default state instead of the one passed in.
    void repositoryDestroyed()
    {
        Recorder highlighter;
        highlighter.setDefinition(fixture(QStringLiteral("HL Plain")));
        const State state = highlighter.line(u"ab", State());
        m_repository.reset();

        const State after = highlighter.line(u"ab", state);
        QCOMPARE(m_log, QStringList{QStringLiteral("critical: Repository got deleted while a highlighter is still active!")});
        QCOMPARE(highlighter.events, QStringList{QStringLiteral("(invalid) 0+2")});
        QVERIFY(after == State());
    }

    // Each opening tag captures a different name, so every pass of the loop yields a state that
    // did not exist before. Together with t0 that makes 65536, the number at which the set is full
    // but has not yet been emptied.
    void canonicalStatesCapped()
    {
        Recorder highlighter;
        highlighter.setDefinition(fixture(QStringLiteral("HL Tags")));
        const State first = highlighter.line(u"<t0>", State());
        // 65536 distinct states are kept...
        for (int i = 1; i < 65536; ++i)
            highlighter.line(QStringLiteral("<t%1>").arg(i), State());
        QCOMPARE(StateData::get(highlighter.line(u"<t0>", State())), StateData::get(first));
        // ...one more and the set starts over on the next call.
        highlighter.line(u"<t65536>", State());
        // This is the call on which the set starts over, so t0 gets a new data object; first keeps
        // its old one, which is equal in value but no longer the one handed out.
        const State later = highlighter.line(u"<t0>", State());
        QVERIFY(later == first);
        QVERIFY(StateData::get(later) != StateData::get(first));
        // A line that leaves the stack as it came returns the state kept for
        // its value, which a state from before the new start no longer is.
        QCOMPARE(StateData::get(highlighter.line(u"text [t0]", later)), StateData::get(later));
        // Both this line and the next start from the outdated state and end on an unchanged stack,
        // one by never touching it and one by opening and closing b. Returning the input as it
        // came would bring the old data object back into use.
        QCOMPARE(StateData::get(highlighter.line(u"text [t0]", first)), StateData::get(later));
        QCOMPARE(StateData::get(highlighter.line(u"<b>text</b>", first)), StateData::get(later));
    }
};

// Supplies main() with a core application only, so the tests run without a display. The moc output
// has to be included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(HighlighterTest)

#include "tst_highlighter.moc"
