/*
 * Checks highlighting rules one at a time: each test writes a rule as an XML element, has it read
 * and built the way a definition's rules are, then calls matchAt on a line and compares the
 * result. That result has an end offset, a skip offset that tells from where another try is
 * worthwhile, and the captures passed on. Log output goes into a global list that is emptied
 * before each row, so tests also pin which messages appear and how often. A definition built by
 * hand in initTestCase supplies the formats, keyword lists and target contexts that the elements
 * refer to by name. The last tests call the delimiter set, capture substitution and pattern cache
 * directly.
 */
#include "characterrules_p.h"
#include "compiledpatterncache_p.h"
#include "contextdata_p.h"
#include "definitiondata_p.h"
#include "repository_p.h"
#include "delimiterset_p.h"
#include "format_p.h"
#include "keywordlist_p.h"
#include "regexprules_p.h"
#include "rule_p.h"
#include "rulefactory_p.h"

#include <Velloram/repository.h>

#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include "xmlreader_p.h"

#include <memory>
#include <vector>

using namespace Velloram;

namespace
{
// Filled by collectMessages and emptied in init, so a comparison covers what was logged since the
// current row began, in order and with repeats.
QStringList messages;

// Messages of other categories (Qt's own among them) are kept too, so that
// an unexpected one fails the comparison.
void collectMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Info, critical and fatal messages share the prefix "other"; the tests expect texts with
    // "debug" or "warning" only.
    const char *level = type == QtDebugMsg ? "debug" : type == QtWarningMsg ? "warning" : "other";
    QString text = QLatin1String(level) + QLatin1String(": ") + message;
    // Only foreign categories are named in the text, so the expected strings can leave out the
    // library's own. A warning from another category would read "name warning: ..." and match none
    // of them.
    if (qstrcmp(context.category, "orvane.velloram") != 0)
        text.prepend(QLatin1String(context.category) + QLatin1Char(' '));
    // The handler keeps the text and prints nothing, so a message shows up only through a
    // comparison that fails.
    messages.append(text);
}
}

// Qt Test runs the private slots in the order they are declared and pairs each test with the slot
// of the same name ending in _data. The definition and the pattern cache last for the whole run,
// while readers and messages start afresh for each row.
class RulesTest : public QObject
{
    Q_OBJECT

private:
    // Built once and shared by the tests. The contexts inside it hold a plain pointer back to it,
    // and rules compare equal to it by address, so it has to stay the same object for the whole
    // run.
    std::shared_ptr<DefinitionData> m_definition;
    // Shared by the tests that only care about match results. Tests that depend on what the cache
    // holds or pushes out make their own, since the patterns left here by earlier rows would upset
    // their counts.
    CompiledPatternCache m_cache;
    // The records view their readers' text: the readers stay for the test.
    std::vector<std::unique_ptr<XmlReader>> m_readers;

    // Reads one rule element as a definition file would hold it.
    RuleData ruleData(const QString &xml)
    {
        // The vector owns the readers through pointers, so a reader keeps its address when the
        // vector grows, and records from earlier calls in the same test stay usable.
        XmlReader &reader = *m_readers.emplace_back(
            std::make_unique<XmlReader>(QStringLiteral("<context name=\"ctx\">") + xml + QStringLiteral("</context>")));
        // Moves onto the context element, which load then reads together with the rule inside it.
        reader.readNextStartElement();
        ContextData context;
        context.load(m_definition->name, reader);
        // A row whose element is misspelled or rejected by the reader would otherwise test
        // nothing, so the whole run is aborted with the offending text.
        if (context.rules.size() != 1)
            qFatal("rule element not accepted: %s", qPrintable(xml));
        // Returned by value, because the context that holds the rules ends with this function. The
        // text behind the record still belongs to the reader.
        return context.rules.constFirst();
    }

    // Takes the whole path from XML to rule. The result is null when the factory drops the rule,
    // so callers check it before use. The name "ctx" is the one that turns up in expected
    // warnings.
    std::shared_ptr<Rule> create(const QString &xml)
    {
        return createRule(*m_definition, ruleData(xml), u"ctx");
    }

    // Rows must stream their values in exactly this order, while checkMatch fetches them by name.
    // The captures column is what goes into matchAt, and capturesOut is what has to come back.
    void addMatchColumns()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("captures");
        QTest::addColumn<int>("reached");
        QTest::addColumn<int>("skipOffset");
        QTest::addColumn<QStringList>("capturesOut");
    }

    // A failed check returns from this function only, not from the slot that called it. The slots
    // that use it therefore do nothing afterwards.
    void checkMatch()
    {
        QFETCH(QString, rule);
        QFETCH(QString, line);
        QFETCH(int, offset);
        QFETCH(QStringList, captures);
        QFETCH(int, reached);
        QFETCH(int, skipOffset);
        QFETCH(QStringList, capturesOut);

        const auto created = create(rule);
        // Stops here on a dropped rule, before the pointer is used.
        QVERIFY(created);
        const RuleMatch match = created->matchAt(line, offset, captures, m_cache);
        // A rule that does not match returns the offset it was given. Rows for a failed match thus
        // have the same number in offset and reached, such as 1 and 1.
        QCOMPARE(match.offset, reached);
        QCOMPARE(match.skipOffset, skipOffset);
        QCOMPARE(match.captures, capturesOut);
        // A row passes only if reading, building and matching logged nothing, so rules that warn
        // need a test of their own.
        QCOMPARE(messages, QStringList());
    }

private Q_SLOTS:
    // Runs once before the other slots. The names inserted here are the ones the XML rows use, so
    // renaming one makes those rows fail or warn.
    void initTestCase()
    {
        // Makes writable standard locations point to test directories, which keeps the user's own
        // files out of the run.
        QStandardPaths::setTestModeEnabled(true);
        m_definition = std::make_shared<DefinitionData>();
        m_definition->name = QStringLiteral("Test");

        // The name is set on the format's private data, and the format is then inserted under the
        // same text that the rules give as their attribute.
        Format keyword;
        FormatPrivate::detachAndGet(keyword)->name = QStringLiteral("Keyword");
        m_definition->formats.insert(QStringLiteral("Keyword"), keyword);

        // The third word holds a point, which is a delimiter by default. The keyword rows need it
        // to show that such a word is found only once the point is made a weak delimiter.
        KeywordList sensitive;
        sensitive.setKeywordList({QStringLiteral("if"), QStringLiteral("else"), QStringLiteral("a.b")});
        m_definition->keywordLists.insert(QStringLiteral("kw"), sensitive);
        // As a definition with case-insensitive keywords leaves its lists.
        KeywordList insensitive;
        insensitive.setKeywordList({QStringLiteral("if"), QStringLiteral("else")});
        insensitive.applyCaseSensitivity(Qt::CaseInsensitive);
        m_definition->keywordLists.insert(QStringLiteral("ikw"), insensitive);
        // Known by name but without words: droppedRules expects that a rule on it is not built and
        // that nothing is logged, unlike for an unknown name.
        m_definition->keywordLists.insert(QStringLiteral("empty"), KeywordList());

        // Resolved by hand: switching into them resolves nothing more.
        m_definition->contexts.reserve(2);
        // The order matters: the first context gets the dynamic flag below, and commonFields
        // expects "Plain" at index 1.
        for (const char *name : {"Dynamic", "Plain"}) {
            Context &context = m_definition->contexts.emplace_back();
            // The library's own resolving is skipped, so each field that says a context is ready
            // has to be set here.
            context.m_name = QString::fromLatin1(name);
            context.m_loader = m_definition.get();
            context.m_resolveState = Context::ResolveState::Resolved;
            context.m_switchesReady = true;
        }
        // This flag is what sets the two contexts apart. A RegExpr that switches to "Dynamic"
        // hands its captures on, while the same expression with "Plain" as its target reports
        // none.
        m_definition->contexts.front().m_hasDynamicRule = true;

        // Installed last, so anything logged while the definition is set up is still shown in the
        // usual way instead of being collected.
        qInstallMessageHandler(collectMessages);
    }

    // Qt Test calls this before each data row and not just once per test, which is why one row's
    // messages cannot leak into the next.
    void init()
    {
        // Records and rules made by the previous row are local to it and gone by now, so nothing
        // still views the text of these readers.
        m_readers.clear();
        messages.clear();
        // Invalid expressions are reported at debug level, so invalidRegExpr depends on that level
        // being switched on.
        QLoggingCategory::setFilterRules(QStringLiteral("orvane.velloram.debug=true"));
    }

    // Each row gives a rule, a line, a start offset and the offset that must be reached. Offsets
    // count UTF-16 units, so a Greek letter or an accented one counts as one, however many bytes
    // it has in this source.
    void characterRules_data()
    {
        addMatchColumns();
        const QStringList none;
        // Puts in 0 for the skip offset and an empty list for the returned captures, as none of
        // these rules reports either.
        const auto row = [&](const char *name, const char *rule, const QString &line, int offset, const QStringList &captures, int reached) {
            QTest::newRow(name) << QString::fromUtf8(rule) << line << offset << captures << reached << 0 << none;
        };
        const QString a = QStringLiteral("a");

        row("AnyChar in set", "<AnyChar String=\"+-*\"/>", QStringLiteral("a-"), 1, none, 2);
        row("AnyChar not in set", "<AnyChar String=\"+-*\"/>", QStringLiteral("a"), 0, none, 0);
        row("AnyChar non-ASCII", "<AnyChar String=\"αβ\"/>", QStringLiteral("β"), 0, none, 1);
        row("DetectChar", "<DetectChar char=\"x\"/>", QStringLiteral("xy"), 0, none, 1);
        row("DetectChar other char", "<DetectChar char=\"x\"/>", QStringLiteral("xy"), 1, none, 1);
        // In a dynamic DetectChar the digit is the number of a capture, counted from 1. With a
        // single capture the number 2 has nothing to refer to, so there is no match, and the digit
        // is not used as a literal character either.
        row("dynamic DetectChar beyond captures", "<DetectChar char=\"2\" dynamic=\"1\"/>", QStringLiteral("a"), 0, {a}, 0);
        // Only the first character of the capture counts: for "bc" the rule matches "b", and the
        // next row shows that it does not match "c".
        row("dynamic DetectChar first char", "<DetectChar char=\"2\" dynamic=\"1\"/>", QStringLiteral("b"), 0, {a, QStringLiteral("bc")}, 1);
        row("dynamic DetectChar not second char", "<DetectChar char=\"2\" dynamic=\"1\"/>", QStringLiteral("c"), 0, {a, QStringLiteral("bc")}, 0);
        // An empty capture has no first character, and the rule has to cope with that by not
        // matching.
        row("dynamic DetectChar empty capture", "<DetectChar char=\"1\" dynamic=\"1\"/>", QStringLiteral("a"), 0, {QString()}, 0);
        // Captures are numbered from 1, so 0 names none of them and must not fall back to the
        // first.
        row("dynamic DetectChar zero", "<DetectChar char=\"0\" dynamic=\"1\"/>", QStringLiteral("a"), 0, {a}, 0);
        row("dynamic DetectChar no digit", "<DetectChar char=\"a\" dynamic=\"1\"/>", QStringLiteral("a"), 0, {a}, 0);
        row("Detect2Chars", "<Detect2Chars char=\"/\" char1=\"/\"/>", QStringLiteral("a//"), 1, none, 3);
        // Two characters are needed but only one is left from offset 1, so the rule must not read
        // past the end.
        row("Detect2Chars at line end", "<Detect2Chars char=\"/\" char1=\"/\"/>", QStringLiteral("a/"), 1, none, 1);
        // Two spaces, a tab and another space make a run of four, which the rule takes as a whole.
        row("DetectSpaces run", "<DetectSpaces/>", QStringLiteral("  \t a"), 0, none, 4);
        row("DetectSpaces at letter", "<DetectSpaces/>", QStringLiteral("a "), 0, none, 0);
        row("DetectIdentifier", "<DetectIdentifier/>", QStringLiteral("_a1 b"), 0, none, 3);
        row("DetectIdentifier digit first", "<DetectIdentifier/>", QStringLiteral("1a"), 0, none, 0);
        row("DetectIdentifier non-ASCII", "<DetectIdentifier/>", QStringLiteral("é1"), 0, none, 2);
        // Starts in the middle of a word and still matches: this rule does not look at the
        // character before the offset.
        row("DetectIdentifier to line end", "<DetectIdentifier/>", QStringLiteral("xab"), 1, none, 3);
        // The character has to be the last one of the line. The same backslash with a letter
        // behind it is no match in the next row.
        row("LineContinue at end", "<LineContinue/>", QStringLiteral("a\\"), 1, none, 2);
        row("LineContinue before end", "<LineContinue/>", QStringLiteral("\\a"), 0, none, 0);
        row("LineContinue own char", "<LineContinue char=\"+\"/>", QStringLiteral("a+"), 1, none, 2);
        // The range ends at the first closing character, at index 2, so 3 is reached and not the
        // later one at index 4.
        row("RangeDetect first end", "<RangeDetect char=\"&lt;\" char1=\"&gt;\"/>", QStringLiteral("<a>b>"), 0, none, 3);
        row("RangeDetect unclosed", "<RangeDetect char=\"&lt;\" char1=\"&gt;\"/>", QStringLiteral("<ab"), 0, none, 0);
        row("RangeDetect empty", "<RangeDetect char=\"&lt;\" char1=\"&gt;\"/>", QStringLiteral("<>"), 0, none, 2);
        // The opening character is the last of the line, so nothing remains to search for a
        // closing one.
        row("RangeDetect last char", "<RangeDetect char=\"&lt;\" char1=\"&gt;\"/>", QStringLiteral("a<"), 1, none, 1);

        row("HlCChar letter", "<HlCChar/>", QStringLiteral("'a'"), 0, none, 3);
        row("HlCChar newline", "<HlCChar/>", QStringLiteral("'\\n'"), 0, none, 4);
        // Counts both quotes and the whole escape: quote, backslash, x, 4, 1, quote make 6.
        row("HlCChar hex", "<HlCChar/>", QStringLiteral("'\\x41'"), 0, none, 6);
        row("HlCChar octal zero", "<HlCChar/>", QStringLiteral("'\\0'"), 0, none, 4);
        row("HlCChar three octal", "<HlCChar/>", QStringLiteral("'\\012'"), 0, none, 6);
        // An apostrophe between quotes does not count as the character; it would have to be
        // escaped.
        row("HlCChar two apostrophes", "<HlCChar/>", QStringLiteral("'''"), 0, none, 0);
        row("HlCChar unknown escape", "<HlCChar/>", QStringLiteral("'\\q'"), 0, none, 0);
        row("HlCChar x without hex", "<HlCChar/>", QStringLiteral("'\\x'"), 0, none, 0);
        row("HlCChar two letters", "<HlCChar/>", QStringLiteral("'ab'"), 0, none, 0);
        row("HlCChar too short", "<HlCChar/>", QStringLiteral("'a"), 0, none, 0);

        row("HlCStringChar simple", "<HlCStringChar/>", QStringLiteral("\\n"), 0, none, 2);
        row("HlCStringChar quote", "<HlCStringChar/>", QStringLiteral("\\\""), 0, none, 2);
        row("HlCStringChar x without hex", "<HlCStringChar/>", QStringLiteral("\\xg"), 0, none, 0);
        row("HlCStringChar one hex", "<HlCStringChar/>", QStringLiteral("\\x4"), 0, none, 3);
        // At most two hexadecimal digits belong to the escape, so the third f is left over and 4
        // is reached.
        row("HlCStringChar two hex only", "<HlCStringChar/>", QStringLiteral("\\xfff"), 0, none, 4);
        row("HlCStringChar one octal", "<HlCStringChar/>", QStringLiteral("\\7"), 0, none, 2);
        row("HlCStringChar three octal", "<HlCStringChar/>", QStringLiteral("\\123"), 0, none, 4);
        // At most three octal digits are taken: the backslash and 123 reach 4, and the last digit
        // is ordinary text again.
        row("HlCStringChar four octal", "<HlCStringChar/>", QStringLiteral("\\1234"), 0, none, 4);
        row("HlCStringChar not octal", "<HlCStringChar/>", QStringLiteral("\\8"), 0, none, 0);
        // The backslash is the last character of the line, so there is no escape to read behind
        // it.
        row("HlCStringChar lone backslash", "<HlCStringChar/>", QStringLiteral("a\\"), 1, none, 1);
    }

    void characterRules()
    {
        checkMatch();
    }

    // Covers rules that compare text and rules that read numbers. Word and number rules also look
    // at the character before the offset, which is why many rows start at 1 instead of 0.
    void stringAndNumberRules_data()
    {
        addMatchColumns();
        const QStringList none;
        // Like the row helper of the character rules: no skip offset and no returned captures are
        // expected.
        const auto row = [&](const char *name, const char *rule, const QString &line, int offset, const QStringList &captures, int reached) {
            QTest::newRow(name) << QString::fromUtf8(rule) << line << offset << captures << reached << 0 << none;
        };
        const QStringList eof{QStringLiteral("EOF")};

        row("StringDetect", "<StringDetect String=\"abc\"/>", QStringLiteral("xabc"), 1, none, 4);
        row("StringDetect case", "<StringDetect String=\"abc\"/>", QStringLiteral("ABC"), 0, none, 0);
        row("StringDetect insensitive upper", "<StringDetect String=\"abc\" insensitive=\"1\"/>", QStringLiteral("ABC"), 0, none, 3);
        row("StringDetect insensitive mixed", "<StringDetect String=\"abc\" insensitive=\"1\"/>", QStringLiteral("aBc"), 0, none, 3);
        row("StringDetect too short", "<StringDetect String=\"abc\" insensitive=\"1\"/>", QStringLiteral("xab"), 1, none, 1);
        // The reader turns the entity into ">", then the first capture replaces the placeholder.
        // The text to find is "EOF>", which has four characters.
        row("DynamicStringDetect", "<StringDetect String=\"%1&gt;\" dynamic=\"1\"/>", QStringLiteral("EOF>"), 0, eof, 4);
        // Without captures the placeholder stays as it is written and is matched as plain text.
        row("DynamicStringDetect no captures", "<StringDetect String=\"%1&gt;\" dynamic=\"1\"/>", QStringLiteral("%1>"), 0, none, 3);
        // The capture is compared as plain text, so the plus sign has no special meaning and needs
        // no escaping here.
        row("DynamicStringDetect verbatim", "<StringDetect String=\"%1\" dynamic=\"1\"/>", QStringLiteral("a+b"), 0, {QStringLiteral("a+b")}, 3);
        // With an empty capture there is nothing left to compare. The rule reports no match.
        row("DynamicStringDetect empty", "<StringDetect String=\"%1\" dynamic=\"1\"/>", QStringLiteral("x"), 0, {QString()}, 0);

        // A word has to be bounded on both sides, by a delimiter or by an end of the line. Here
        // the parenthesis ends it.
        row("WordDetect before delimiter", "<WordDetect String=\"for\"/>", QStringLiteral("for("), 0, none, 3);
        row("WordDetect longer word", "<WordDetect String=\"for\"/>", QStringLiteral("fork"), 0, none, 0);
        row("WordDetect inside word", "<WordDetect String=\"for\"/>", QStringLiteral("xfor"), 1, none, 1);
        row("WordDetect after space", "<WordDetect String=\"for\"/>", QStringLiteral(" for"), 1, none, 4);
        row("WordDetect insensitive", "<WordDetect String=\"for\" insensitive=\"1\"/>", QStringLiteral("FOR"), 0, none, 3);
        // A word that itself begins with a delimiter needs none before it, so the letter in front
        // does not matter. The next row shows the same for its end.
        row("WordDetect delimiter first", "<WordDetect String=\"-x\"/>", QStringLiteral("a-x"), 1, none, 3);
        row("WordDetect delimiter last", "<WordDetect String=\"x-\"/>", QStringLiteral("x-a"), 0, none, 2);
        // A weak delimiter is taken out of the set for this rule alone. The parenthesis then
        // counts as part of a word, and "for" is no longer followed by a boundary.
        row("WordDetect weak delimiter", "<WordDetect String=\"for\" weakDeliminator=\"(\"/>", QStringLiteral("for("), 0, none, 0);

        row("Int", "<Int/>", QStringLiteral("123 "), 0, none, 3);
        // Numbers need a delimiter or the line start before them but, as the two rows below show,
        // nothing special behind them.
        row("Int after letter", "<Int/>", QStringLiteral("a12"), 1, none, 1);
        row("Int before point", "<Int/>", QStringLiteral("12.5"), 0, none, 2);
        row("Int before letters", "<Int/>", QStringLiteral("12abc"), 0, none, 2);
        row("Int at letter", "<Int/>", QStringLiteral("x"), 0, none, 0);
        // Only the digits 0 to 9 count, although Unicode classes this character as a digit too.
        row("Int non-ASCII digit", "<Int/>", QStringLiteral("١"), 0, none, 0);
        // The point is a delimiter by default, so the digits behind it may start a number. The
        // next row makes it weak, and the same position no longer matches.
        row("Int after point", "<Int/>", QStringLiteral("1.2"), 2, none, 3);
        row("Int after weak point", "<Int weakDeliminator=\".\"/>", QStringLiteral("1.2"), 2, none, 2);
        row("Int after additional", "<Int additionalDeliminator=\"x\"/>", QStringLiteral("x12"), 1, none, 3);

        // A point is required, with digits on at least one side of it. "1" and "1e5" are therefore
        // no floats, and neither is a point without digits.
        row("Float 1.", "<Float/>", QStringLiteral("1."), 0, none, 2);
        row("Float .5", "<Float/>", QStringLiteral(".5"), 0, none, 2);
        row("Float 1.5", "<Float/>", QStringLiteral("1.5"), 0, none, 3);
        row("Float 1.e5", "<Float/>", QStringLiteral("1.e5"), 0, none, 4);
        row("Float 1.5E-3", "<Float/>", QStringLiteral("1.5E-3"), 0, none, 6);
        // The exponent is taken only if digits follow it. In "1.5e" and "1.5e+" the match falls
        // back to the end of "1.5", at 3.
        row("Float 1.5e", "<Float/>", QStringLiteral("1.5e"), 0, none, 3);
        row("Float 1.5e+", "<Float/>", QStringLiteral("1.5e+"), 0, none, 3);
        row("Float 1", "<Float/>", QStringLiteral("1"), 0, none, 0);
        row("Float 1e5", "<Float/>", QStringLiteral("1e5"), 0, none, 0);
        row("Float point", "<Float/>", QStringLiteral(".x"), 0, none, 0);
        row("Float after letter", "<Float/>", QStringLiteral("x1.5"), 1, none, 1);
        row("Float in parentheses", "<Float/>", QStringLiteral("(1.5)"), 1, none, 4);

        // A zero alone is not octal; at least one octal digit must follow it, so "08" fails as
        // well.
        row("HlCOct zero", "<HlCOct/>", QStringLiteral("0"), 0, none, 0);
        row("HlCOct", "<HlCOct/>", QStringLiteral("017"), 0, none, 3);
        row("HlCOct eight", "<HlCOct/>", QStringLiteral("08"), 0, none, 0);
        row("HlCOct after letter", "<HlCOct/>", QStringLiteral("a017"), 1, none, 1);
        // The prefix needs at least one hexadecimal digit behind it.
        row("HlCHex prefix only", "<HlCHex/>", QStringLiteral("0x"), 0, none, 0);
        row("HlCHex", "<HlCHex/>", QStringLiteral("0XfF"), 0, none, 4);
        // Reading stops at the first character that is no hexadecimal digit, and what follows does
        // not spoil the match.
        row("HlCHex before letter", "<HlCHex/>", QStringLiteral("0x1Fg"), 0, none, 4);
    }

    void stringAndNumberRules()
    {
        checkMatch();
    }

    // A keyword rule that fails reports the end of the word it looked at as its skip offset,
    // because no try before that point is of use.
    void keywordRule_data()
    {
        addMatchColumns();
        const QStringList none;
        const auto row = [&](const char *name, const char *rule, const char *line, int offset, int reached, int skipOffset) {
            QTest::newRow(name) << QString::fromUtf8(rule) << QString::fromUtf8(line) << offset << none << reached << skipOffset << none;
        };

        row("keyword", "<keyword String=\"kw\"/>", "if", 0, 2, 0);
        // The word starting at 0 ends at the space, at 3. It is not in the list, so the next try
        // may wait until 3.
        row("longer word skips to its end", "<keyword String=\"kw\"/>", "ifx if", 0, 0, 3);
        row("next word", "<keyword String=\"kw\"/>", "ifx if", 4, 6, 0);
        // The offset stands on a delimiter, so the word is empty and there is nothing to skip: 0,
        // not a position.
        row("at delimiter", "<keyword String=\"kw\"/>", " if", 0, 0, 0);
        // This rule does not check what precedes the offset, unlike WordDetect. The word is read
        // from 1 to the line end and found in the list.
        row("inside a word", "<keyword String=\"kw\"/>", "xif", 1, 3, 0);
        // The list contains "a.b", but the word read from the line ends at the point. Only "a" is
        // looked up, and the skip offset is its end, 1.
        row("keyword with delimiter", "<keyword String=\"kw\"/>", "a.b", 0, 0, 1);
        row("case-sensitive list", "<keyword String=\"kw\"/>", "IF", 0, 0, 2);
        row("case-insensitive list", "<keyword String=\"ikw\"/>", "IF", 0, 2, 0);
        // The rule's own attribute wins over the setting of its list; this row and the next test
        // both directions.
        row("rule overrides to sensitive", "<keyword String=\"ikw\" insensitive=\"false\"/>", "IF", 0, 0, 2);
        row("rule overrides to insensitive", "<keyword String=\"kw\" insensitive=\"true\"/>", "ELSE", 0, 4, 0);
        // With x as a delimiter the word ends at 2, so "if" is found where the plain rule sees the
        // longer word "ifx".
        row("additional delimiter", "<keyword String=\"kw\" additionalDeliminator=\"x\"/>", "ifx", 0, 2, 0);
        row("weak delimiter", "<keyword String=\"kw\" weakDeliminator=\".\"/>", "a.b", 0, 3, 0);
    }

    void keywordRule()
    {
        checkMatch();
    }

    // The skip offset has three meanings here: a positive number is where a later match begins, -1
    // says that the rest of the line has none, and 0 goes with a match at the offset itself.
    void regExpr_data()
    {
        addMatchColumns();
        const QStringList none;
        const auto row = [&](const char *name, const char *rule, const char *line, int offset, int reached, int skipOffset,
                             const QStringList &capturesOut = {}) {
            QTest::newRow(name) << QString::fromUtf8(rule) << QString::fromUtf8(line) << offset << none << reached << skipOffset << capturesOut;
        };

        // The search runs on past the offset. It finds "12" at 2, which is no match for offset 0
        // but saves the tries in between.
        row("later match gives skip offset", "<RegExpr String=\"[0-9]+\"/>", "ab12", 0, 0, 2);
        row("match at offset", "<RegExpr String=\"[0-9]+\"/>", "ab12", 2, 4, 0);
        row("no match on line", "<RegExpr String=\"x\"/>", "abc", 0, 0, -1);
        // The expression matches at 1 without taking a character. The offset stays the same as for
        // a failure, but the skip offset is 0 because no later position was found.
        row("empty match", "<RegExpr String=\"a*\"/>", "bbb", 1, 1, 0);
        row("insensitive", "<RegExpr String=\"abc\" insensitive=\"1\"/>", "ABC", 0, 3, 0);
        row("minimal", "<RegExpr String=\"a.*b\" minimal=\"1\"/>", "axbxb", 0, 3, 0);
        row("greedy", "<RegExpr String=\"a.*b\"/>", "axbxb", 0, 5, 0);
        row("caret at line start", "<RegExpr String=\"^#\"/>", "#x#", 0, 1, 0);
        // The caret stands for the start of the line, not for the start of the search. The "#" at
        // 2 is no match, and nothing later can be one.
        row("caret later", "<RegExpr String=\"^#\"/>", "#x#", 2, 2, -1);
        // The expression sees the whole line, so the "a" before the offset prevents a word
        // boundary at 1. Handing it only the rest of the line would make this row match.
        row("word boundary sees text before", "<RegExpr String=\"\\bx\"/>", "ax", 1, 1, -1);
        row("look-behind sees text before", "<RegExpr String=\"(?&lt;=a)b\"/>", "ab", 1, 2, 0);
        // The accented letter counts as a word character only when the expression uses Unicode
        // properties.
        row("unicode properties", "<RegExpr String=\"\\w+\"/>", "éa", 0, 2, 0);
        // Captures are returned because the target context has a dynamic rule that may use them.
        // The same expression with another target, or with none, returns an empty list in the next
        // two rows.
        row("captures for dynamic target", "<RegExpr String=\"&lt;&lt;(\\w+)\" context=\"Dynamic\"/>", "<<EOF", 0, 5, 0, {QStringLiteral("EOF")});
        row("no captures for plain target", "<RegExpr String=\"&lt;&lt;(\\w+)\" context=\"Plain\"/>", "<<EOF", 0, 5, 0);
        row("no captures without target", "<RegExpr String=\"&lt;&lt;(\\w+)\"/>", "<<EOF", 0, 5, 0);
        // A group that took no part still holds its place as an empty string; otherwise "b" would
        // move from the second placeholder to the first.
        row("group not taking part", "<RegExpr String=\"(a)?(b)\" context=\"Dynamic\"/>", "b", 0, 1, 0, {QString(), QStringLiteral("b")});
        // Groups at the end that took no part are left out, so the list is shorter than the number
        // of groups.
        row("trailing groups not taking part", "<RegExpr String=\"(a)(b)?\" context=\"Dynamic\"/>", "a", 0, 1, 0, {QStringLiteral("a")});
        row("no groups", "<RegExpr String=\"ab\" context=\"Dynamic\"/>", "ab", 0, 2, 0);
        // A back reference needs its group, so capturing stays on; without a
        // target the captures would be dropped, and none are reported.
        row("back reference", "<RegExpr String=\"(a)\\1\" context=\"Plain\"/>", "xaa", 1, 3, 0, {QStringLiteral("a")});
        row("back reference without target", "<RegExpr String=\"(a)\\1\"/>", "xaa", 1, 3, 0);
    }

    void regExpr()
    {
        checkMatch();
    }

    // A search that finds its match after the offset tells where that match
    // ends, so that the highlighter need not search again from there; never
    // when a search from there could find another one, nor with captures
    // that a target context keeps.
    void regExprFoundMatchEnd_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("skipOffset");
        QTest::addColumn<int>("matchEnd");
        // Searching "ayy" from 0 finds the y's from 1 to 3, so the skip offset is 1 and the known
        // end is 3.
        QTest::newRow("simple matcher") << QStringLiteral("y+") << QStringLiteral("#stay") << QStringLiteral("ayy") << 1 << 3;
        QTest::newRow("full engine") << QStringLiteral(".y") << QStringLiteral("#stay") << QStringLiteral("\u00e4\u00e4y") << 1 << 3;
        // Here \G ties the first branch to where a search starts. From 0 only the second branch
        // matches, "y" from 1 to 2, but a search starting at 1 would take "yy" up to 3. No end can
        // be promised, so it is 0.
        QTest::newRow("search start") << QStringLiteral("\\Gyy|y") << QStringLiteral("#stay") << QStringLiteral("ayy") << 1 << 0;
        QTest::newRow("captures") << QStringLiteral("(y)\\1") << QStringLiteral("Plain") << QStringLiteral("ayy") << 1 << 0;
        QTest::newRow("captures without target") << QStringLiteral("(y)\\1") << QStringLiteral("#stay") << QStringLiteral("ayy") << 1 << 3;
    }

    void regExprFoundMatchEnd()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, context);
        QFETCH(QString, line);
        QFETCH(int, skipOffset);
        QFETCH(int, matchEnd);
        // Both texts go into one call of arg, so a percent sign in the pattern would not be taken
        // for a placeholder.
        const auto rule = create(QStringLiteral("<RegExpr String=\"%1\" context=\"%2\"/>").arg(pattern, context));
        QVERIFY(rule);
        // Starts at 0, where none of the expressions match, so that each row goes through the case
        // of a later match.
        const RuleMatch match = rule->matchAt(line, 0, {}, m_cache);
        QCOMPARE(match.offset, 0);
        QCOMPARE(match.skipOffset, skipOffset);
        QCOMPARE(match.skipMatchEnd, matchEnd);
    }

    // The rule column has just the pattern, as the test adds the element around it. Captures are
    // escaped before they enter the expression, so their characters stand for themselves.
    void dynamicRegExpr_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("captures");
        QTest::addColumn<int>("reached");
        QTest::addColumn<int>("skipOffset");

        const QStringList plus{QStringLiteral("a+b")};
        QTest::newRow("escaped capture") << "%1\\b" << "a+b c" << 0 << plus << 3 << 0;
        QTest::newRow("escaped capture, boundary") << "%1\\b" << "a+bc" << 0 << plus << 0 << -1;
        // With an unescaped plus sign the expression would match "aab", so this row fails if the
        // escaping is lost.
        QTest::newRow("not as expression") << "%1\\b" << "aab" << 0 << plus << 0 << -1;
        QTest::newRow("later") << "%1\\b" << "x a+b" << 0 << plus << 0 << 2;
        // Without captures the expression is the literal text "%1", which is found at 1.
        QTest::newRow("without captures") << "%1" << "x%1" << 0 << QStringList() << 0 << 1;
        // A capture such as "(" would make the expression invalid if it were not escaped.
        QTest::newRow("invalid after substitution") << "%1" << "(" << 0 << QStringList{QStringLiteral("(")} << 1 << 0;
        QTest::newRow("two captures") << "%2-%1" << "b-a" << 0 << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 3 << 0;
    }

    void dynamicRegExpr()
    {
        QFETCH(QString, rule);
        QFETCH(QString, line);
        QFETCH(int, offset);
        QFETCH(QStringList, captures);
        QFETCH(int, reached);
        QFETCH(int, skipOffset);

        // Only the template's placeholder is replaced; a "%1" that comes in with the pattern stays
        // for the rule to fill.
        const auto created = create(QStringLiteral("<RegExpr String=\"%1\" dynamic=\"1\"/>").arg(rule.toHtmlEscaped()));
        QVERIFY(created);
        QVERIFY(created->isDynamic());
        const RuleMatch match = created->matchAt(line, offset, captures, m_cache);
        QCOMPARE(match.offset, reached);
        QCOMPARE(match.skipOffset, skipOffset);
        // The rule has no target context, so even a successful match hands back no captures.
        QCOMPARE(match.captures, QStringList());
        QCOMPARE(messages, QStringList());
    }

    // Lines of a fenced block: the same captures line after line, then others.
    void dynamicRegExprFollowsCaptures()
    {
        const auto close = create(QStringLiteral("<RegExpr String=\"^[ \\t]*%1[`~]*[ \\t]*$\" dynamic=\"1\" column=\"0\"/>"));
        QVERIFY(close);
        // A cache of its own, because the end of the test counts entries and depends on the order
        // in which they were used.
        CompiledPatternCache cache;
        const QStringList backticks{QStringLiteral("```")};
        const QStringList tildes{QStringLiteral("~~~")};
        struct Case {
            const char16_t *line;
            int offset;
            // A reference, so rows with the same captures pass the very same list, as happens with
            // line after line inside one context.
            const QStringList &captures;
            int reached;
            int skipOffset;
        };
        // The captures change from backticks to tildes and back, so a result kept from an earlier
        // line must be dropped in both directions. In the second row two spaces, four backticks, a
        // tilde and a space make 8; the fourth backtick and the tilde are taken by the class
        // behind the placeholder.
        const Case cases[] = {
            {u"```", 0, backticks, 3, 0},
            {u"  ````~ ", 0, backticks, 8, 0},
            {u"~~~", 0, backticks, 0, -1},
            {u"``", 0, backticks, 0, -1},
            {u"x```", 1, backticks, 1, -1},
            {u"~~~", 0, tildes, 3, 0},
            {u"```", 0, tildes, 0, -1},
            {u"\t```\u00e9", 0, backticks, 0, -1},
            {u"```\t", 0, backticks, 4, 0},
        };
        for (const Case &c : cases) {
            const QString line = QString::fromUtf16(c.line);
            const RuleMatch match = close->matchAt(line, c.offset, c.captures, cache);
            QCOMPARE(match.offset, c.reached);
            QCOMPARE(match.skipOffset, c.skipOffset);
        }

        // Every line counts as a use of the cached expression, also when the
        // captures are those of the line before.
        const auto options = QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::DontCaptureOption;
        // The cache is asked with the text after substitution, where each captured backtick is
        // escaped. The options are part of the key and have to be those the rule compiles with,
        // without capturing as it has neither target nor back reference.
        const QString substituted = QStringLiteral("^[ \\t]*\\`\\`\\`[`~]*[ \\t]*$");
        QVERIFY(cache.contains(substituted, options));
        // The expressions for backticks and for tildes are already in the cache, so 98 more bring
        // it to 100 entries, all of which still fit.
        for (int i = 0; i < 98; ++i)
            cache.compilePattern(QStringLiteral("p%1").arg(i), options);
        // This use must make the backtick expression the newest entry, although the captures are
        // the same as in the last row above.
        QCOMPARE(close->matchAt(u"```", 0, backticks, cache).offset, 3);
        // The first extra pattern pushes out the tilde expression, the oldest entry. The second
        // would push out the backtick expression next, had the use above not been counted; instead
        // it takes p0.
        cache.compilePattern(QStringLiteral("p98"), options);
        cache.compilePattern(QStringLiteral("p99"), options);
        QVERIFY(cache.contains(substituted, options));
        QVERIFY(!cache.contains(QStringLiteral("^[ \\t]*\\~\\~\\~[`~]*[ \\t]*$"), options));
        QCOMPARE(messages, QStringList());
    }

    // Follows captures from the rule that returns them into the rules that use them, as a switch
    // of context would.
    void capturesEnterDynamicRules()
    {
        // A here-document: the opening line's word closes it on a later line.
        const auto open = create(QStringLiteral("<RegExpr String=\"&lt;&lt;(\\w+)\" context=\"Dynamic\"/>"));
        const auto close = create(QStringLiteral("<StringDetect String=\"%1\" dynamic=\"1\" context=\"#pop\"/>"));
        const auto closeRegExpr = create(QStringLiteral("<RegExpr String=\"^%1$\" dynamic=\"1\"/>"));
        QVERIFY(open && close && closeRegExpr);

        // Two angle brackets and three letters from offset 4 reach 9.
        const RuleMatch opened = open->matchAt(u"cat <<EOF", 4, {}, m_cache);
        QCOMPARE(opened.offset, 9);
        QCOMPARE(opened.captures, QStringList{QStringLiteral("EOF")});
        QCOMPARE(close->matchAt(u"EOF", 0, opened.captures, m_cache).offset, 3);
        QCOMPARE(close->matchAt(u"EOX", 0, opened.captures, m_cache).offset, 0);
        QCOMPARE(closeRegExpr->matchAt(u"EOF", 0, opened.captures, m_cache).offset, 3);
        // The caret inside a substituted expression also means the line start, so offset 1 fails
        // and no later try on the line can succeed.
        QCOMPARE(closeRegExpr->matchAt(u" EOF", 1, opened.captures, m_cache).skipOffset, -1);
    }

    // The dynamic pattern keeps its open parenthesis whatever is captured, since only the capture
    // is escaped.
    void invalidRegExpr_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("RegExpr") << "<RegExpr String=\"(\"/>";
        QTest::newRow("DynamicRegExpr") << "<RegExpr String=\"(%1\" dynamic=\"1\"/>";
    }

    void invalidRegExpr()
    {
        QFETCH(QString, rule);
        const auto created = create(rule);
        QVERIFY(created);
        // Two searches with one rule, but a single message is expected below: the rule has to
        // remember that it has reported its expression. Each search gives -1, so the rest of the
        // line is not tried.
        for (int offset : {0, 1}) {
            const RuleMatch match = created->matchAt(u"(a(", offset, {QStringLiteral("a")}, m_cache);
            QCOMPARE(match.offset, offset);
            QCOMPARE(match.skipOffset, -1);
        }
        // Cuts out the text between the first two quotes, which is the String attribute. For the
        // dynamic rule the message thus names the pattern as written, with its placeholder.
        const QString pattern = rule.section(QLatin1Char('"'), 1, 1);
        QCOMPARE(messages, QStringList{QStringLiteral("debug: Invalid regexp: \"%1\"").arg(pattern)});
    }

    // Expressions that backtrack without bound on a line that almost
    // matches: each search ends at the work limit as no match, also where
    // the pattern asks for a higher limit, and the rule says so once.
    void runawayRegExpr_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("matching");
        // 99 times "a" and then a "b": the final letter keeps "(a+)+$" from matching, but only
        // after the engine has tried the ways of splitting up the a's.
        const QString almost = QString(99, QLatin1Char('a')) + QLatin1Char('b');
        const QString aaa = QStringLiteral("aaa");
        QTest::newRow("nested plus") << "<RegExpr String=\"(a+)+$\"/>" << almost << aaa;
        // This one needs twenty a's and the line has 99, so a match does exist, yet the limit is
        // reached before it is found. It has no short matching line, as "aaa" is too short for it.
        QTest::newRow("repeated star") << "<RegExpr String=\"(.*a){20}\"/>" << almost << QString();
        QTest::newRow("own higher limit") << "<RegExpr String=\"(*LIMIT_MATCH=10000000)(a+)+$\"/>" << almost << aaa;
        QTest::newRow("dynamic") << "<RegExpr String=\"(%1+)+$\" dynamic=\"1\"/>" << almost << aaa;
        QTest::newRow("long line") << "<RegExpr String=\"(a+)+$\"/>" << QString(20000, QLatin1Char('a')) + QLatin1Char('b') << aaa;
    }

    void runawayRegExpr()
    {
        QFETCH(QString, rule);
        QFETCH(QString, line);
        QFETCH(QString, matching);
        const auto created = create(rule);
        QVERIFY(created);
        // The limit is reached at both offsets, while the message is expected once per rule.
        for (int offset : {0, 1}) {
            const RuleMatch match = created->matchAt(line, offset, {QStringLiteral("a")}, m_cache);
            QCOMPARE(match.offset, offset);
            QCOMPARE(match.skipOffset, -1);
        }
        const QString pattern = rule.section(QLatin1Char('"'), 1, 1);
        QCOMPARE(messages, QStringList{QStringLiteral("warning: Rule: Regular expression exceeds its work limit, taken as no match: \"%1\"").arg(pattern)});
        // The same rule within its limit still matches.
        if (!matching.isEmpty())
            QCOMPARE(created->matchAt(matching, 0, {QStringLiteral("a")}, m_cache).offset, int(matching.size()));
    }

    // Reads back the attributes that any rule may carry, first all set and then all absent.
    void commonFields()
    {
        const auto rule = create(QStringLiteral("<DetectChar char=\"x\" attribute=\"Keyword\" context=\"#pop!Plain\" firstNonSpace=\"1\" column=\"2\"/>"));
        QVERIFY(rule);
        QCOMPARE(rule->attributeFormat().name(), QStringLiteral("Keyword"));
        // "#pop!Plain" leaves one context and then enters "Plain", so the switch has both a count
        // and a target.
        QCOMPARE(rule->context().popCount(), 1);
        // Compares addresses: the switch points to the context inside the definition and not to a
        // copy.
        QCOMPARE(rule->context().target(), &m_definition->contexts[1]);
        QVERIFY(!rule->context().isStay());
        QVERIFY(rule->firstNonSpace());
        QCOMPARE(rule->column(), 2);
        QVERIFY(!rule->isLookAhead());
        QCOMPARE(rule->type(), Rule::Type::Other);
        QVERIFY(!rule->beginRegion().isValid());
        QVERIFY(!rule->endRegion().isValid());
        QVERIFY(!rule->asIncludeRules());

        // Without the attributes the context stays as it is, the column is -1 for "not set", and
        // the format is invalid rather than some default.
        const auto plain = create(QStringLiteral("<DetectChar char=\"x\"/>"));
        QVERIFY(plain->context().isStay());
        QCOMPARE(plain->column(), -1);
        QVERIFY(!plain->attributeFormat().isValid());

        const auto lineContinue = create(QStringLiteral("<LineContinue attribute=\"Keyword\"/>"));
        QCOMPARE(lineContinue->type(), Rule::Type::LineContinue);
        QVERIFY(lineContinue->isLineContinue());
        QCOMPARE(messages, QStringList());
    }

    // Rules that set the second flag are those whose rows elsewhere expect skip offsets:
    // expressions and keywords. A rule is dynamic only if its element says so, even when its text
    // looks like a capture number.
    void flags_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("dynamic");
        QTest::addColumn<bool>("reportsSkipOffset");

        QTest::newRow("DetectChar") << "<DetectChar char=\"1\"/>" << false << false;
        QTest::newRow("dynamic DetectChar") << "<DetectChar char=\"1\" dynamic=\"1\"/>" << true << false;
        QTest::newRow("StringDetect") << "<StringDetect String=\"abc\"/>" << false << false;
        QTest::newRow("DynamicStringDetect") << "<StringDetect String=\"%1\" dynamic=\"1\"/>" << true << false;
        QTest::newRow("RegExpr") << "<RegExpr String=\"a\"/>" << false << true;
        QTest::newRow("DynamicRegExpr") << "<RegExpr String=\"%1\" dynamic=\"1\"/>" << true << true;
        QTest::newRow("keyword") << "<keyword String=\"kw\"/>" << false << true;
        QTest::newRow("WordDetect") << "<WordDetect String=\"for\"/>" << false << false;
    }

    void flags()
    {
        QFETCH(QString, rule);
        QFETCH(bool, dynamic);
        QFETCH(bool, reportsSkipOffset);
        const auto created = create(rule);
        QVERIFY(created);
        QCOMPARE(created->isDynamic(), dynamic);
        QCOMPARE(created->reportsSkipOffset(), reportsSkipOffset);
    }

    // An unknown format costs the rule only its format: it is still built and still matches, with
    // one warning. An unknown keyword list, by contrast, drops the rule.
    void unknownFormat()
    {
        const auto rule = create(QStringLiteral("<DetectChar char=\"x\" attribute=\"Nope\"/>"));
        QVERIFY(rule);
        QVERIFY(!rule->attributeFormat().isValid());
        QCOMPARE(rule->matchAt(u"x", 0, {}, m_cache).offset, 1);
        QCOMPARE(messages, QStringList{QStringLiteral("warning: Rule: Unknown format \"Nope\" in context \"ctx\" of definition \"Test\"")});
    }

    // A look-ahead takes no text, so without a switch of context it would have no effect at all
    // and is dropped silently, as is a rule on an empty list. Only a list name that does not exist
    // is worth a warning.
    void droppedRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("expectedMessages");

        QTest::newRow("look-ahead that stays") << "<DetectChar char=\"x\" lookAhead=\"1\"/>" << QStringList();
        QTest::newRow("look-ahead with #stay") << "<DetectChar char=\"x\" lookAhead=\"1\" context=\"#stay\"/>" << QStringList();
        QTest::newRow("unknown keyword list")
            << "<keyword String=\"nope\"/>"
            << QStringList{QStringLiteral("warning: Rule: Unknown keyword list \"nope\" in context \"ctx\" of definition \"Test\"")};
        QTest::newRow("empty keyword list") << "<keyword String=\"empty\"/>" << QStringList();
    }

    void droppedRules()
    {
        QFETCH(QString, rule);
        QFETCH(QStringList, expectedMessages);
        QVERIFY(!create(rule));
        QCOMPARE(messages, expectedMessages);
    }

    // The counterpart to the dropped look-aheads: with a switch to make, the rule is kept.
    void lookAheadWithSwitch()
    {
        const auto rule = create(QStringLiteral("<DetectChar char=\"x\" lookAhead=\"1\" context=\"#pop\" attribute=\"Keyword\"/>"));
        QVERIFY(rule);
        QVERIFY(rule->isLookAhead());
        // The reader drops the attribute of look-ahead rules.
        QVERIFY(!rule->attributeFormat().isValid());
    }

    // Goes past the reader with an empty record, which names no rule type; the factory returns
    // null and logs nothing.
    void unknownRuleType()
    {
        QVERIFY(!createRule(*m_definition, RuleData(), u"ctx"));
        QCOMPARE(messages, QStringList());
    }

    void includeRules()
    {
        // The context attribute names the rules to include and is not a switch, so the rule's own
        // context stays and the name is kept as text.
        const auto rule = create(QStringLiteral("<IncludeRules context=\"Other##Lang\" includeAttrib=\"1\"/>"));
        QVERIFY(rule);
        IncludeRules *include = rule->asIncludeRules();
        QVERIFY(include);
        QCOMPARE(include->contextName(), QStringLiteral("Other##Lang"));
        QVERIFY(include->includeAttribute());
        QCOMPARE(rule->type(), Rule::Type::IncludeRules);
        QVERIFY(rule->context().isStay());
        QCOMPARE(rule->column(), -1);

        // An include that was not replaced by the rules it names matches nothing and returns each
        // offset as it came.
        QCOMPARE(rule->matchAt(u"ab", 0, {}, m_cache).offset, 0);
        QCOMPARE(rule->matchAt(u"ab", 1, {}, m_cache).offset, 1);
        // Once per rule, however often it is reached.
        QCOMPARE(messages, QStringList{QStringLiteral("warning: Unresolved include rule")});
    }

    void foldingRegions()
    {
        QTemporaryDir dir;
        // Set before the repository is created, so that it looks for data in an empty directory
        // and not among installed files.
        qputenv("XDG_DATA_DIRS", dir.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
        // Declared before the definition that points into it, so it is destroyed after that
        // definition.
        Repository repository;
        auto definition = std::make_shared<DefinitionData>();
        definition->name = QStringLiteral("Folding");
        // Region numbers need a registry, which the shared definition does not have; hence a
        // definition of its own here.
        definition->registry = RepositoryPrivate::get(&repository);

        RuleData data = ruleData(QStringLiteral("<DetectChar char=\"{\" beginRegion=\"Brace\" endRegion=\"Block\"/>"));
        const auto both = createRule(*definition, data, u"ctx");
        data = ruleData(QStringLiteral("<DetectChar char=\"}\" endRegion=\"Brace\"/>"));
        const auto end = createRule(*definition, data, u"ctx");
        QVERIFY(both && end);

        // Numbers belong to names: "Brace" and "Block" differ, and 0 is not given to either of
        // them.
        QCOMPARE(both->beginRegion().type(), FoldingRegion::Begin);
        QCOMPARE(both->endRegion().type(), FoldingRegion::End);
        QVERIFY(both->beginRegion().id() != 0);
        QVERIFY(both->endRegion().id() != 0);
        QVERIFY(both->beginRegion().id() != both->endRegion().id());
        // A second rule that names "Brace" gets the same number, which is how the end of a region
        // finds its beginning.
        QCOMPARE(end->endRegion(), FoldingRegion(FoldingRegion::End, both->beginRegion().id()));
        QVERIFY(!end->beginRegion().isValid());
        // Building a rule with a region sets this on the definition as a side effect.
        QVERIFY(definition->usesFoldingRegions);
    }

    void delimiterSet()
    {
        const QChar alpha(0x3b1);
        // Mixes ASCII and a Greek letter, so that lookups for both kinds are covered.
        DelimiterSet set(QStringLiteral("ab") + alpha);
        QVERIFY(set.contains(QLatin1Char('a')));
        QVERIFY(set.contains(QLatin1Char('b')));
        QVERIFY(set.contains(alpha));
        QVERIFY(!set.contains(QLatin1Char('c')));
        QVERIFY(!set.contains(QLatin1Char(' ')));
        QVERIFY(!set.contains(QChar(0x3b2)));
        // Adds a letter that is already there. One removal must still clear it, so duplicates are
        // not counted.
        set.append(QString(alpha));
        set.remove(QStringView(&alpha, 1));
        QVERIFY(!set.contains(alpha));
        set.remove(u"a");
        QVERIFY(!set.contains(QLatin1Char('a')));
        QVERIFY(set.contains(QLatin1Char('b')));

        const DelimiterSet defaults;
        // Underscore, quotes, "#", "$" and "@" are not among the default delimiters. The loop goes
        // beyond Latin-1, to 0x1ff, to show that no character up there counts as one.
        const QString expected = QStringLiteral("\t !%&()*+,-./:;<=>?[\\]^{|}~");
        for (char16_t u = 0; u < 0x200; ++u)
            QCOMPARE(defaults.contains(QChar(u)), expected.contains(QChar(u)));
    }

    // A placeholder takes as many digits as still give a number within the count of captures,
    // starting from 1. The escape column chooses between text for an expression and plain text.
    void substitution_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("captures");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("result");

        QStringList twelve;
        for (int i = 1; i <= 12; ++i)
            twelve.append(QStringLiteral("c%1").arg(i));
        const QStringList two{QStringLiteral("a"), QStringLiteral("b")};

        QTest::newRow("no captures") << "%1" << QStringList() << false << "%1";
        QTest::newRow("each occurrence") << "%1-%1" << two << false << "a-a";
        QTest::newRow("above count stays") << "%3%2" << two << false << "%3b";
        // Replacing "%1" first would turn "%12" into "c12" only by chance of the names; the row
        // below with more digits and the one with two captures pin the reading down.
        QTest::newRow("twelve before one") << "%12%1" << twelve << false << "c12c1";
        // 123 is above the twelve captures but 12 is not, so "%12" is replaced and the 3 remains.
        QTest::newRow("digits after highest") << "%123" << twelve << false << "c123";
        // With only two captures 12 is too high, so the same text is read as "%1" followed by a 2.
        QTest::newRow("twelve with two captures") << "%12" << two << false << "a2";
        // Capture numbers start at 1 and have no leading zero, so both placeholders stay.
        QTest::newRow("zero") << "%0%01" << two << false << "%0%01";
        QTest::newRow("percent alone") << "%%a%" << two << false << "%%a%";
        QTest::newRow("escaped") << "^%1$" << QStringList{QStringLiteral("a+b")} << true << "^a\\+b$";
        QTest::newRow("verbatim") << "^%1$" << QStringList{QStringLiteral("a+b")} << false << "^a+b$";
        // The second capture is itself "%1". It must come out unchanged, so inserted text is not
        // searched for placeholders again.
        QTest::newRow("captured placeholder kept") << "%2/%1" << QStringList{QStringLiteral("x"), QStringLiteral("%1")} << false << "%1/x";
    }

    void substitution()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, captures);
        QFETCH(bool, escape);
        QFETCH(QString, result);
        QCOMPARE(substituteCaptures(pattern, captures, escape), result);
    }

    void patternCache()
    {
        CompiledPatternCache cache;
        const auto options = QRegularExpression::UseUnicodePropertiesOption;
        const QRegularExpression &first = cache.compilePattern(QStringLiteral("p0"), options);
        // The stored expression has the pattern in its bounded form, while lookups use the pattern
        // as it was given.
        QCOMPARE(first.pattern(), boundedPattern(QStringLiteral("p0")));
        QCOMPARE(first.patternOptions(), options);
        // The same address shows that the second request got the cached expression and compiled
        // nothing.
        QCOMPARE(&cache.compilePattern(QStringLiteral("p0"), options), &first);
        QVERIFY(!cache.contains(QStringLiteral("p0"), options | QRegularExpression::CaseInsensitiveOption));

        for (int i = 1; i < 100; ++i)
            cache.compilePattern(QStringLiteral("p%1").arg(i), options);
        // Asking with contains does not count as a use. If it did, p1 would be renewed by the next
        // line and p2 would be the one to go.
        QVERIFY(cache.contains(QStringLiteral("p0"), options));
        QVERIFY(cache.contains(QStringLiteral("p1"), options));

        // Using p0 again makes p1 the oldest, which the 101st pattern pushes out.
        cache.compilePattern(QStringLiteral("p0"), options);
        cache.compilePattern(QStringLiteral("p100"), options);
        QVERIFY(cache.contains(QStringLiteral("p0"), options));
        QVERIFY(!cache.contains(QStringLiteral("p1"), options));
        QVERIFY(cache.contains(QStringLiteral("p2"), options));
        QVERIFY(cache.contains(QStringLiteral("p100"), options));

        // The same text with other options is an entry of its own. It is new to the full cache, so
        // it pushes out p2, by now the oldest.
        const QRegularExpression &other = cache.compilePattern(QStringLiteral("p0"), options | QRegularExpression::CaseInsensitiveOption);
        QCOMPARE(other.patternOptions(), options | QRegularExpression::CaseInsensitiveOption);
        QVERIFY(!cache.contains(QStringLiteral("p2"), options));
    }
};

// Runs the tests with a core application and no GUI, so no display is needed. The include below
// brings in the meta-object code that a Q_OBJECT class defined in a source file requires.
QTEST_GUILESS_MAIN(RulesTest)

#include "tst_rules.moc"
