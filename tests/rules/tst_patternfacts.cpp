/*
 * Tests the pattern parser, the facts derived from its tree and the ASCII matcher built from that
 * tree, with QRegularExpression as the reference. A pattern is parsed, analysed for the units a
 * match can start with and the needles a line must hold, and the tree is then moved into the
 * matcher, so the analysis has to come first. Table tests pin down single constructs, while seeded
 * random tests run built-in and generated patterns over many lines. The matcher may answer that it
 * is undecided, and then only the start it reports is checked.
 */
#include "asciimatcher_p.h"
#include "patternfacts_p.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

using namespace Velloram;

namespace
{
// Packs the facts into one line that a table row can spell out: the ASCII start units in code
// order, "+" if others can start a match too, a space, then the needles joined by "|". The pattern
// a?bc gives: ab "bc". The space is added even without needles, which is why some expected strings
// end in one.
QString describe(const PatternFacts &facts)
{
    QString start;
    if (facts.startKnown) {
        for (char16_t a = 0; a < 128; ++a) {
            if (facts.start.ascii.test(a))
                start += QChar(a);
        }
        if (facts.start.nonAscii)
            start += QStringLiteral("+");
    } else {
        start = QStringLiteral("?");
    }
    QStringList needles;
    for (const Needle &needle : facts.needles) {
        QString text;
        if (!needle.literal.isEmpty()) {
            text = QLatin1Char('"') + needle.literal + QLatin1Char('"');
            if (needle.caseSensitivity == Qt::CaseInsensitive)
                text += QLatin1Char('i');
        } else {
            // A needle without a literal is a set of units, shown only by how many ASCII units it
            // holds. A set of two quotes prints as [2], so a set of the same size with other
            // members would look the same.
            text = QStringLiteral("[%1]").arg(needle.units.ascii.count());
        }
        // The mark says that the needle may lie before the offset where the search starts, as a
        // look-behind allows.
        if (needle.reachesBack)
            text += QLatin1Char('<');
        needles.append(text);
    }
    return start + QLatin1Char(' ') + needles.join(QLatin1Char('|'));
}

struct BuiltinPattern {
    QString file;
    QString pattern;
    bool caseInsensitive;
    bool minimal;
};

// The tree is destroyed on return, so the facts must not refer to it. Greediness is fixed to
// non-minimal here, and the tests of facts and needles use it for that reason only with engine
// settings that may differ in it.
PatternFacts factsOf(const QString &pattern, bool caseInsensitive)
{
    const std::unique_ptr<PatternNode> tree = parsePattern(pattern, caseInsensitive, false);
    return analysePattern(tree.get(), caseInsensitive);
}

QRegularExpression engineExpression(const BuiltinPattern &entry)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::DontCaptureOption;
    if (entry.caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    // The inverted option swaps greedy and lazy repeats, which is what the minimal flag asks of
    // the parser as well. Both sides need the same setting, or their matches would end at
    // different places.
    if (entry.minimal)
        options |= QRegularExpression::InvertedGreedinessOption;
    QRegularExpression regexp(entry.pattern, options);
    // As the rules do: back-references need their groups to capture.
    if (!regexp.isValid())
        regexp.setPatternOptions(options & ~QRegularExpression::DontCaptureOption);
    // A pattern that is wrong for another reason is still invalid after the second compile, so the
    // callers test isValid() themselves.
    return regexp;
}

// Collects the expressions of all syntax definitions, with their flags, and adds some written
// here. A file that cannot be opened is passed over silently; it is the callers' minimum counts
// that notice a missing directory.
QList<BuiltinPattern> builtinPatterns()
{
    QList<BuiltinPattern> patterns;
    const QDir dir(QStringLiteral(VELLORAM_SYNTAX_DIR));
    for (const QString &name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader reader(&file);
        // readNextStartElement() also returns false at an end element, so that alone would stop
        // the walk at the first closing tag. Going on until atEnd() visits elements at every
        // depth, and the check below drops the rounds that stopped at an end element.
        while (reader.readNextStartElement() || !reader.atEnd()) {
            if (!reader.isStartElement() || reader.name() != u"RegExpr")
                continue;
            const auto attributes = reader.attributes();
            auto flag = [&](const char *attribute) {
                // A missing attribute reads as an empty string and so counts as false.
                const QString value = attributes.value(QLatin1String(attribute)).toString().toLower();
                return value == u"1" || value == u"true";
            };
            if (flag("dynamic"))
                continue;
            patterns.append({name, attributes.value(QLatin1String("String")).toString(), flag("insensitive"), flag("minimal")});
        }
    }
    // Forms of the property and hexadecimal escapes that no definition uses yet.
    for (const char *extra : {"\\p{L}+\\P{L}", "[\\p{Lu}\\d_]\\w*", "\\p{N}{2,}", "\\PL\\pN", "[^\\p{L}\\x{B7}]+", "[a\\x{e9}-\\x{ff}]+x", "\\x41\\x{42}c",
                              "[\\x30-\\x39]+\\p{Ll}"}) {
        // Each form is tried with and without case, which turns the eight patterns into sixteen
        // entries.
        for (const bool caseInsensitive : {false, true})
            patterns.append({QStringLiteral("(written here)"), QString::fromLatin1(extra), caseInsensitive, false});
    }
    return patterns;
}

QStringList sampleLines()
{
    QStringList lines;
    const QDir dir(QStringLiteral(VELLORAM_SAMPLE_DIR));
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        // Splitting at the line feed alone leaves a carriage return at the end of a line where the
        // file has one, and a file ending in a line feed adds an empty line. Users of the list
        // have to cope with both.
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }
    return lines;
}

// The ASCII matcher's search from every offset of line against the engine's;
// decided says that it must never leave a search to the engine.
void matchEveryOffset(const QString &pattern, bool caseInsensitive, bool minimal, const QString &line, bool decided)
{
    const QRegularExpression regexp = engineExpression({QString(), pattern, caseInsensitive, minimal});
    std::unique_ptr<PatternNode> tree = parsePattern(pattern, caseInsensitive, minimal);
    // QVERIFY and QCOMPARE leave only this function on failure. A caller that goes on afterwards
    // has to ask QTest::currentTestFailed().
    QVERIFY(tree);
    const PatternFacts facts = analysePattern(tree.get(), caseInsensitive);
    // create() takes the tree over, so the facts are computed before this line. They are declared
    // before the matcher and so outlive it, which keeps the pointer to the start set valid for as
    // long as the matcher might use it.
    const std::unique_ptr<AsciiMatcher> matcher = AsciiMatcher::create(std::move(*tree), facts.startKnown ? &facts.start : nullptr);
    QVERIFY(matcher);
    // The position after the last unit is not tried, and an empty line checks nothing.
    for (int offset = 0; offset < line.size(); ++offset) {
        int start = -1;
        int end = -1;
        const AsciiMatcher::Outcome outcome = matcher->search(line, offset, start, end);
        const QRegularExpressionMatch match = regexp.match(line, offset);
        if (outcome == AsciiMatcher::Outcome::Undecided) {
            QVERIFY2(!decided, qPrintable(QStringLiteral("undecided from %1").arg(offset)));
            // An undecided search still makes a promise: start is not before the offset, and no
            // match begins before start. A caller can therefore let the engine go on from there
            // without losing a match.
            QVERIFY(start >= offset && (!match.hasMatch() || match.capturedStart() >= start));
            continue;
        }
        QCOMPARE(outcome == AsciiMatcher::Outcome::Match, match.hasMatch());
        if (match.hasMatch()) {
            QCOMPARE(start, match.capturedStart());
            QCOMPARE(end, match.capturedEnd());
        }
    }
}

// Compares the matcher's decided searches from every offset of line with the
// engine's; checked and matched count them. Nothing when no matcher is made
// for the pattern or the engine rejects it.
void decidedSearchesAgree(const QString &pattern, const QString &line, int &checked, int &matched)
{
    // Compiled without options, so groups capture and back-references work at once. The parser is
    // given matching settings: case counts and repeats are not inverted.
    const QRegularExpression regexp(pattern);
    std::unique_ptr<PatternNode> tree = parsePattern(pattern, false, false);
    if (!regexp.isValid() || !tree)
        return;
    const PatternFacts facts = analysePattern(tree.get(), false);
    const std::unique_ptr<AsciiMatcher> matcher = AsciiMatcher::create(std::move(*tree), facts.startKnown ? &facts.start : nullptr);
    if (!matcher)
        return;
    for (int offset = 0; offset < line.size(); ++offset) {
        int start = -1;
        int end = -1;
        const AsciiMatcher::Outcome outcome = matcher->search(line, offset, start, end);
        if (outcome == AsciiMatcher::Outcome::Undecided)
            continue;
        const QRegularExpressionMatch match = regexp.match(line, offset);
        // Both must agree on whether there is a match. The positions are compared only if there is
        // one, as the engine reports -1 for them otherwise.
        const bool same = (outcome == AsciiMatcher::Outcome::Match) == match.hasMatch()
            && (!match.hasMatch() || (start == match.capturedStart() && end == match.capturedEnd()));
        QVERIFY2(same, qPrintable(QStringLiteral("%1 on \"%2\" from %3").arg(pattern, line).arg(offset)));
        ++checked;
        // Adds one for a match and nothing for an agreed failure, so the caller can demand enough
        // of both kinds.
        matched += match.hasMatch();
    }
}

// Searches start at characters, never inside a surrogate pair.
int characterStart(const QString &line, int offset)
{
    return offset > 0 && line.at(offset).isLowSurrogate() ? offset - 1 : offset;
}

// Lines made of the pattern's own characters, so that its matches are likely,
// with the units where caseless and Unicode matching differ from plain ASCII.
QString randomLine(QRandomGenerator &random, const QString &pattern)
{
    // U+212A folds to k and U+017F to s, so a caseless ASCII letter can match a unit beyond ASCII.
    // U+00A0 is a space by Unicode properties only, and the emoji brings in surrogate pairs.
    static const QString extra = QStringLiteral(" \t_aZ09'\"=.(){}<>/*#\r\n\u00e9\u212a\u017f\u00a0\U0001F600");
    QString alphabet = pattern + extra;
    QString line;
    // The upper bound is exclusive, so 1 to 39 characters are drawn. The line can have more units
    // than that, since a drawn surrogate adds two.
    const int length = random.bounded(1, 40);
    for (int i = 0; i < length; ++i) {
        const QChar c = alphabet.at(random.bounded(alphabet.size()));
        // The alphabet is indexed by unit, so half a pair can be drawn. Adding the whole emoji
        // instead keeps the line valid UTF-16.
        if (c.isSurrogate())
            line += QStringLiteral("\U0001F600");
        else
            line += random.bounded(4) == 0 ? c.toUpper() : c;
    }
    return line;
}
}

// The slots ending in _data supply the rows for the slot of the same name without the suffix; the
// other slots run once and draw their own input.
class PatternFactsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void facts_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QString>("expected");

        QTest::newRow("literal run") << "\\b__attribute(?:__)?\\s*\\(" << false << "_ \"__attribute\"";
        // Both the word and the bracket are required by every match, and the longer literal is the
        // one expected. The optional underscores cannot be part of it.
        QTest::newRow("group of alternatives") << "\\b(?:u8|[uUL])\"" << false << "LUu \"\"\"";
        QTest::newRow("look-ahead holds the needle") << "\\b[A-Za-z_]\\w*+(?=\\s*\\()" << false << "ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz \"(\"";
        // The quote is required but stands before the match. It shows up as a set of two units
        // with the back mark, while the start is still the capital letter.
        QTest::newRow("look-behind reaches back") << "(?<=[\"'])[A-Z]" << false << "ABCDEFGHIJKLMNOPQRSTUVWXYZ [2]<";
        // Either alternative can match, so each gives its own needle, and a line needs just one of
        // them.
        QTest::newRow("alternatives at the top") << "(?<==\\s)default\\b|(?<==)default\\b" << false << "d \"default\"|\"default\"";
        QTest::newRow("optional first item") << "a?bc" << false << "ab \"bc\"";
        // K and k can also be matched by the Kelvin sign, hence the "+". The needle is a lone k
        // because the optional e may separate it from the y.
        QTest::newRow("caseless") << "ke?y" << true << "Kk+ \"k\"i";
        QTest::newRow("caseless beyond ASCII") << "[\u212a]x" << true << "? \"x\"i";
        // An empty match has no first unit and requires nothing of the line, so neither a start
        // nor a needle may be claimed.
        QTest::newRow("may match nothing") << "x*|y" << false << "? ";
        QTest::newRow("common units are no needle") << "\\w+" << false << "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz+ ";
        QTest::newRow("inline options") << "(?i)abc" << false << "? ";
        QTest::newRow("back-reference") << "(`+)x\\1" << false << "` \"`\"";
        QTest::newRow("back-reference first") << "\\1(a)" << false << "? \"a\"";
        QTest::newRow("two-digit reference") << "(a)\\10" << false << "? ";
        QTest::newRow("named group") << "(?<word>x)" << false << "? ";
        QTest::newRow("verbs") << "a(*SKIP)b" << false << "? ";
        QTest::newRow("brace that is no quantifier") << "a{x}" << false << "? ";
        // A bracket right after the opening one is literal, and so is the last hyphen, after a
        // range. The set holds ], a, b, c and -, five units.
        QTest::newRow("class with bracket and range") << "[]a-c-]+" << false << "-]abc [5]";
        QTest::newRow("letter property and hex unit") << "[_\\p{L}][\\w\\x{B7}]*=" << false << "ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz+ \"=\"";
        QTest::newRow("hex units as literals") << "\\x41\\x{62}" << false << "A \"Ab\"";
        QTest::newRow("case property, caseless") << "\\p{Lu}" << true << "? ";
        QTest::newRow("other properties") << "\\p{Greek}" << false << "? ";
    }

    void facts()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, caseInsensitive);
        QFETCH(QString, expected);
        QCOMPARE(describe(factsOf(pattern, caseInsensitive)), expected);
    }

    // Patterns the tree reads but the engine rejects, compiled as the rules
    // first compile them, must not count as valid.
    void certainlyValid_data()
    {
        QTest::addColumn<QString>("pattern");
        // The list mixes patterns the engine takes with ones it rejects. x{65535} has the largest
        // count PCRE2 allows, and x{65536} is one past it.
        for (const char *pattern : {"[\\w-.]", "[a\\d-z]", "\\b*", "^*", "$?", "\\G*", "[[:foo:]]", "x{65536}", "(?<=a+)", "(?<=ab(c|de))",
                                    "(?<=(?:a|bc))", "a{2}{3}", "(?<=\\bx)", "(?<=a|bc)", "[\\w-]", "x{65535}", "(?=x)*", "(a)\\1"})
            QTest::newRow(pattern) << QString::fromLatin1(pattern);
    }

    // Checks one direction only: where the parser claims certainty, the engine must agree. A valid
    // pattern that the parser is unsure of passes, so caution is not counted as an error.
    void certainlyValid()
    {
        QFETCH(QString, pattern);
        bool certain = false;
        parsePattern(pattern, false, false, &certain);
        // With groups that do not capture, (a)\1 refers to a group that does not exist and is
        // rejected. The parser must not be certain of it, although it is valid with capturing
        // groups.
        if (certain)
            QVERIFY(QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::DontCaptureOption).isValid());
    }

    void needlesReach_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("present");

        QTest::newRow("after offset") << "ab" << "xxab" << 1 << true;
        QTest::newRow("before offset") << "ab" << "abxx" << 1 << false;
        // The quote at 0 lies before the offset, but a look-behind tried at 1 can see it. Denying
        // the needle here would lose a real match.
        QTest::newRow("one unit back") << "(?<=\")x" << "\"x" << 1 << true;
        QTest::newRow("literal from one unit back") << "(?<=a)bc" << (QStringLiteral("abc") + QString(12, u'x')) << 1 << true;
        QTest::newRow("caseless") << "abc" << "xABC" << 0 << true;
        // Long lines are scanned several units at a time.
        QTest::newRow("far after offset") << "ab" << (QString(11, u'x') + QStringLiteral("ab") + QString(10, u'x')) << 0 << true;
        // The only "ab" begins at 0. A search from 1 cannot use it, even though a scan of whole
        // blocks may come across it.
        QTest::newRow("only before offset") << "ab" << (QStringLiteral("ab") + QString(30, u'x')) << 1 << false;
        QTest::newRow("head without needle") << "ab" << (QString(20, u'a') + QString(10, u'x')) << 0 << false;
        // Where every needle is a literal, the scan looks for its first two units.
        QTest::newRow("pair across blocks") << "abc" << (QString(7, u'x') + QStringLiteral("abc") + QString(10, u'x')) << 0 << true;
        // The line is 16 units long and its last one is the a, so there is no second unit to
        // compare.
        QTest::newRow("pair cut at line end") << "ab" << (QString(15, u'x') + QStringLiteral("a")) << 0 << false;
        // "ba" and "fo" are found, but what follows is x both times. A pair is only a hint, and
        // the rest of the literal has to be compared.
        QTest::newRow("pair without rest") << "foo|bar" << (QStringLiteral("bax fox") + QString(20, u'x')) << 0 << false;
        QTest::newRow("pair in the last block") << "ab" << (QString(12, u'x') + QStringLiteral("abx")) << 0 << true;
        // The "ab" at 10 is one unit before the offset. Reading the end of the line as a block
        // must not bring it back into play.
        QTest::newRow("last block pair before offset") << "ab" << (QString(10, u'x') + QStringLiteral("abxx")) << 11 << false;
        QTest::newRow("second literal") << "foo|bar" << (QStringLiteral("bax fox") + QString(10, u'x') + QStringLiteral("bar")) << 0 << true;
        // The Kelvin sign at 12 followed by b counts as "kb" without case, so a scan for the ASCII
        // letters alone would miss it.
        QTest::newRow("caseless beyond ASCII") << "kb" << (QString(12, u'x') + QChar(0x212a) + QString(10, u'b')) << 0 << true;
        // A lone needle, or needles that start with one unit twice, are looked for by their first three.
        QTest::newRow("triple among pairs") << "\\*\\*\\*a" << (QStringLiteral("** **a **") + QString(12, u'x')) << 0 << false;
        QTest::newRow("triple across blocks") << "\\*\\*\\*a" << (QStringLiteral("** **a ***a") + QString(12, u'x')) << 0 << true;
        QTest::newRow("triple in the last block") << "aab" << (QString(12, u'x') + QStringLiteral("aa aab")) << 0 << true;
        QTest::newRow("triple cut at line end") << "aab" << (QString(14, u'x') + QStringLiteral("aa")) << 0 << false;
        // From 11 only "abxx" is left of the word that begins at 10.
        QTest::newRow("triple before offset") << "aab" << (QString(10, u'x') + QStringLiteral("aabxx")) << 11 << false;
        QTest::newRow("triple on a short line") << "aab" << QStringLiteral("xaab") << 0 << true;
        QTest::newRow("triples sharing two units") << "aab|aac" << (QString(12, u'x') + QStringLiteral("aad aac")) << 0 << true;
        QTest::newRow("triple and pair") << "aab|de" << (QStringLiteral("aa xd") + QString(12, u'x') + QStringLiteral("de")) << 0 << true;
        QTest::newRow("triple and pair absent") << "aab|de" << (QStringLiteral("aa xd aa") + QString(12, u'x')) << 0 << false;
        // The two accented letters differ by one, U+00E8 against U+00E9. The first word is a near
        // miss, and the scan must go on to the second.
        QTest::newRow("third unit beyond ASCII") << "aa\u00e9c" << (QString(12, u'x') + QStringLiteral("aa\u00e8c aa\u00e9c")) << 0 << true;
        QTest::newRow("lone triple") << "abc" << (QStringLiteral("ab abd ") + QString(12, u'x') + QStringLiteral("abc")) << 0 << true;
        QTest::newRow("lone triple absent") << "abc" << (QStringLiteral("ab abd ") + QString(12, u'x') + QStringLiteral("ab")) << 0 << false;
        QTest::newRow("third unit beyond ASCII absent") << "aa\u00e9c" << (QString(12, u'x') + QStringLiteral("aa\u00e8c aac")) << 0 << false;
    }

    void needlesReach()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(bool, present);
        // A row whose name starts with "caseless" is analysed without regard to case, so renaming
        // a row can change what it tests.
        const PatternFacts facts = factsOf(pattern, QByteArray(QTest::currentDataTag()).startsWith("caseless"));
        // With no needles there would be nothing to look for, and the comparison below would not
        // test the scan.
        QVERIFY(!facts.needles.empty());
        QCOMPARE(needlesPresent(facts, text, offset), present);
    }

    // Whatever the matcher finds, the facts allow: every built-in expression
    // on sample lines and on lines made of its own characters.
    void builtinPatternsAgreeWithMatcher()
    {
        // The facts are conditions every match must meet, so only lines where the engine finds a
        // match can contradict them. A line that meets them without matching is no failure.
        const QList<BuiltinPattern> patterns = builtinPatterns();
        QVERIFY(patterns.size() > 1000);
        const QStringList samples = sampleLines();
        // The fixed seed repeats the same draws on each run, as long as the patterns and samples
        // stay the same.
        QRandomGenerator random(42);
        int analysed = 0;
        int matches = 0;
        for (const BuiltinPattern &entry : patterns) {
            const QRegularExpression regexp = engineExpression(entry);
            if (!regexp.isValid())
                continue;
            const PatternFacts facts = factsOf(entry.pattern, entry.caseInsensitive);
            // A pattern with neither fact claims nothing, so no line could prove it wrong.
            if (!facts.startKnown && facts.needles.empty())
                continue;
            ++analysed;
            for (int n = 0; n < 400; ++n) {
                // Odd rounds use a random line and even ones a sample line. The offset is random
                // in every third round and 0 otherwise: round 3 has a random line and a random
                // offset, round 4 a sample line from 0.
                const QString line = n % 2 ? randomLine(random, entry.pattern) : samples.at(random.bounded(samples.size()));
                if (line.isEmpty())
                    continue;
                const int offset = n % 3 ? 0 : characterStart(line, random.bounded(int(line.size())));
                const QRegularExpressionMatch match = regexp.match(line, offset);
                if (!match.hasMatch())
                    continue;
                ++matches;
                const QString context = entry.file + QLatin1Char(' ') + entry.pattern + QLatin1String(" on '") + line + QLatin1Char('\'');
                // An empty match has no first unit and may even lie at the end of the line, where
                // at() would be out of range, so its length is tested first.
                if (facts.startKnown && match.capturedLength() > 0 && !facts.start.contains(line.at(match.capturedStart()).unicode()))
                    QFAIL(qPrintable(QLatin1String("start: ") + context));
                if (!facts.needles.empty() && !needlesPresent(facts, line, offset))
                    QFAIL(qPrintable(QLatin1String("needles: ") + context));
            }
        }
        // These floors make the test fail if the directories are empty or nearly every pattern is
        // skipped, instead of passing without having compared anything.
        QVERIFY(analysed > 1000);
        QVERIFY(matches > 50000);
    }

    // Each way the ASCII matcher repeats, backtracks and looks around, on
    // lines where its choices show.
    void asciiMatcherConstructs_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("minimal");
        QTest::addColumn<QString>("line");
        // Adds each pair twice, with normal and with inverted greediness, so one entry covers both
        // orders of trying a repeat.
        const auto row = [](const char *pattern, const char *line) {
            for (const bool minimal : {false, true})
                QTest::addRow("%s on %s%s", pattern, line, minimal ? " (minimal)" : "") << QString::fromLatin1(pattern) << minimal << QString::fromLatin1(line);
        };
        row("x(?:ab){1,3}?", "xababab");
        row("x(?:ab){1,3}", "xababab");
        row("x(?:ab)*?c", "xababc");
        row("(?:ab)++b", "abababb");
        row("(?:a|ab)*+c", "aabc aac");
        row("a{2,4}?b", "aaaaab");
        // The repeat first takes both a's and has to give both back before the literal fits.
        row("a*aab", "aab");
        row("a*b", "aaac aab");
        row("x\\s*\\(", "x  ( x  y");
        row("(?:[a-z]|[0-9])*-", "ab1- ab1");
        row("(?:ab|ac)+d", "abacd abad");
        row("(?:(?>a|)b|c)", "b c ab");
        row("\\[(?:[^\\[\\]\\\\]|\\\\.)*\\]", "[ab\\]c] [x");
        row("\\*(?:[^*\\\\]|\\\\.)+?\\*", "*ab\\*c* *d");
        row("(?:[a-z]|-)*-x", "ab-cd-x ab-");
        row("<(?:[a-z])*>", "<ab> <a");
        row("(?:[a-z]|-)*cx", "abcx ab-cx");
        row("(?:[a-z]|a-)*!", "ba-! b!");
        row("[a-z][a-z0-9]*\\(", "1ab( ab1c( x");
        row("[a-z]\\w*(?=[ \\t]*\\()", "abc de (f");
        row("[a-z]\\w*?(?=\\()", "abc de( 9f(");
        row("x[a-z]*(?:\\b|y)", "xab xy");
        // The possessive repeat takes four and gives none back: "aaaaa" leaves one for the last a,
        // "aaaa" leaves nothing.
        row("a{2,4}+a", "aaaaa aaaa");
        row("(?:ab){2,3}", "ab abab");
        row("(?:a|bc)*?c", "abcbcc");
        // The atomic group settles for a and does not come back for ab, so "abc" fails and "ac"
        // matches.
        row("(?>a|ab)c", "abc ac");
        row("(?>x|a)+b", "xaab");
        row("(?<=ab|c)d", "abd cd");
        row("(?<!a|bc)d", "ad bcd xd");
        row("x(?!y)(?:y|z)", "xy xz");
        row("(?:a(?=b)|b(?!a))+", "ababba");
        row("\\b[0-9](?:[0-9_]*[0-9])?", "12_3_ 4");
        row("\"(?:\\\\.|[^\\\\\"])*\"", "say \"a\\\"b\" c\"");
        // Look-arounds of one unit, also at either end of the line.
        row("[0-9]+(?![\\w.])", "12 3.4 5a 67");
        row("[a-z](?=[0-9])", "a1 b c2d");
        row("(?<=[ab])c", "bcac xc c");
        row("(?<!\\s)c(?:(?<!x))", "c xc c ac");
        row("a(?=(?:b))", "ab a ab");
        row("\\*(?![\\s*])[a-z]+(?<!\\s)\\*", "** *a* * b* *c *");
        row("(?<!a)b(?!c)", "b ab bc abc");
        row("#{1,3}(?=[ \\t]|$)", "# ## a#### #\t#");
        row("[0-9]+(?!$|[.)])", "12 3. 45) 6");
        row("x(?=(?:$)|y)", "xy xz x");
        // Starts ruled out by the unit before them, on every path.
        row("(?:\\b[0-9](?:_?[0-9])*\\.|(?<![\\w.])\\.[0-9])(?:e[0-9]+)?|\\b[0-9](?:_?[0-9])*e[0-9]+", "x12_3. 4_5e6 a.7 .8 9e 1_2");
        row("(?:\\bab|(?<![a-z])cd)e", "abe xabe cde xcde 1cde");
        row("(?:(?<=[ab])c|\\bd)+", "ac xc dd bcd xd");
        // Starts inside a run of what a leading repeat takes, after a failed start.
        row("[ \\t]+\\[[ x]\\](?=[ \\t]|$)", "a  b \t [x]  [ ]x   [y] [ ]");
        row("a{2,}?b|a{3,}c", "aaa aab aaac ab");
        // From 0 the repeat takes two and meets a third a, yet "aab" at 1 matches. After a failed
        // start the matcher may not skip the whole run.
        row("a{1,2}b", "aaab aab");
        // Loops whose body starts with an optional unit before the one it runs on.
        row("x(?:_?[0-9])*;", "x1__2; x1_2; x_;");
        // Starts found by a scan several units at a time on longer lines.
        row("\\*\\*[a-z]+\\*\\*", "a * b ** c **ab** and some more text **cd** *");
        row("[<>]x", "aaaaaaaaaaaaaaaaaa<y >x aaaaaaaaaaaaaa<");
        row("\\bend", "xxxxxxxxxxxxxxxxxxxxxxend bend friend end");
        row("(?:ab|cd)e", "xxxxxxxxxxxxxxab cd abe xxxxxxxxxxxcde");
        // Back-references, with captures undone on backtracking.
        row("(`+)(?!`).*?(?<!`)\\1(?!`)", "a `b` ``c`d``");
        row("(`+)(?!`).*?(?<!`)\\1(?!`)", "```x`` ``` ` ``");
        row("([a-z]+)-\\1", "ab-ab abc-ab x-x");
        row("(a|(b))+\\2", "aba bab ba a");
        row("(a)?b\\1", "b ab aba");
        // In "aabac" the capture "aa" fails from the first a, and the match begins at the second a
        // with the capture "a". The capture has to follow the start and every step back.
        row("(a*)b\\1c", "aabaac aabac");
        row("(?:(a)|b)+\\1", "ba bab aab");
        row("(x(a)?\\2?)+y", "xaaxy xxy xaxaay");
        row("(a)(?=\\1)", "ab aab aaa");
        row("(a|b)(?!\\1)[ab]", "aa ab ba bb");
        row("(ab)(?>\\1|a)b", "ababab aba abaab");
    }

    void asciiMatcherConstructs()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, minimal);
        QFETCH(QString, line);
        // These rows hold ASCII text only, and the last argument demands a decision at every
        // offset: giving up on one of these constructs is a failure.
        matchEveryOffset(pattern, false, minimal, line, true);
    }

    // Lazy repeats step past the units that what follows them cannot start
    // with; what follows is seen through look-arounds and anchors, and a
    // back-reference starts as its group does.
    void asciiMatcherLazyRuns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QString>("line");
        // The lines are read as UTF-8 because some hold units beyond ASCII. Greediness is not a
        // column here, since the test itself runs both settings.
        const auto row = [](const char *pattern, bool caseInsensitive, const char *line) {
            QTest::addRow("%s on %s%s", pattern, line, caseInsensitive ? " (caseless)" : "")
                << QString::fromLatin1(pattern) << caseInsensitive << QString::fromUtf8(line);
        };
        row("a.*?(?<!x)b", false, "axb ayb xb ab axxb");
        row("<.*?(?=>)>", false, "<ab> <c <>");
        row("a.*?(?<=b)c", false, "abc ac axbc");
        row("a[^-]*?\\bc", false, "a bc abc a c");
        row("a.*?$", false, "ab a");
        row("x[a-z]*?(?!y)z", false, "xazz xyzz xz");
        // The dot may take a y to reach its minimum. From 0, with normal greediness, it takes the
        // first y and the space, then runs on to the y at 5, so the match ends at 6.
        row("x.{2,}?y", false, "xy xay xaay xaaayy");
        row("x.{1,3}?y", false, "xy xay xaaay xaaaay");
        row("x[ab]{2,3}?c", false, "xac xabc xabac xababc");
        row("(?:x.*?y)+?z", false, "xayxbyz xyz xy z");
        row("(?:a(?:b.*?c)*?d)+?e", false, "abxcde abcbcdade ade");
        row("\\*(?:[^*\\\\]|\\\\.){2,}?(?<!\\s)\\*", false, "*a* *ab* *a\\*b* *ab *");
        // Back-references: the group's first units, an empty group, a group
        // in a repeat, a reference to a reference.
        row("([\"'])[^x]*?\\1", false, "'a\"b' \"c'd\" 'x'");
        // The run can stop only where the group's first unit stands. In "abxaab" the reference is
        // tried at 3, fails on "aa", and fits at 4, so the match ends at 6.
        row("(ab)x.*?\\1", false, "abxaab abxa abxab");
        // The group may be empty, and then so is the reference. In "-xy" the run must stop at the
        // y, although no a is there.
        row("(a?)-.*?\\1y", false, "-xy a-xay a-y -y");
        row("(?:(a|b)c)+-.*?\\1!", false, "acbc-xa! acbc-b! ac-a!");
        row("(a)(\\1b)-.*?\\2", false, "aab-xab aab-ab aab-aab");
        row("(`+)[^`]*?\\1(?!`)", false, "`a` ``b`c`` ``d```");
        row("(['\"])(?:[^\\\\]|\\\\.)*?\\1", false, "'a\\'b' \"c'\" 'd");
        // Caseless sets and literals, and units beyond ASCII where the run stops.
        row("k.*?y", true, "KaY kxy Ky");
        row("a[a-z]*?Q", true, "abq aBcQ aq");
        row("a.*?b", false, "a\u00e9b a\u212ab ab");
        row("\"[^\"]*?\"", false, "\"\u00e9\" \"a\u00a0b\"");
        // Runs long enough to be passed eight units at a time, with their
        // stops, tabs and units beyond ASCII at each place of a block.
        row("\\*(?:[^*\\\\]|\\\\.)+?(?<!\\s)\\*", false, "*abcdefghijklmnop* *abcdefg\\*hijklmnopq* *abcdefghijk\tlmnop*");
        row("\\[(?:[^\\[\\]\\\\]|\\\\.)*\\]\\((?:[^()\\\\]|\\\\.)*\\)", false, "[abcdefghij](https://example.org/a(b) [x](https://example.org/abcdefgh)");
        row("`.*?`", false, "`abcdefghijklmnopqrstuvwx` `abcdefgh\u00e9ijklmnop`");
        row("\\*[^*]*?\\*", false, "*abcdefghijklm\u00a0nopqrstuvw* *abcdefghijklmnopq\tr*");
        row("x(?:[^abcde]|\\\\.)*y", false, "x01234567890123456789y x0123456789a0123y");
        // Units that the probes before a run pass over must be printable.
        row("\\*\\*(?!\\s)[a-z]+\\*\\*", false, "**ab** **\u00a0ab** ** ab**");
        // \G holds only at the offset the search was given, so a match may not be looked for
        // further on.
        row("\\G#{1,3}(?![#a])", false, "## ###a #\u00e9");
        // Look-aheads of one unit or the line end, on units they cannot judge.
        row("#(?=[ \\t]|$)", false, "# #\u00a0#\u00e9 #\n");
        row("#(?![ \\t]|$)", false, "# #\u00a0#\u00e9 #\n");
    }

    void asciiMatcherLazyRuns()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, caseInsensitive);
        QFETCH(QString, line);
        // One unit of 128 or more anywhere in the line allows the matcher to give up. On pure
        // ASCII it must decide every time.
        bool ascii = true;
        for (const QChar c : line)
            ascii = ascii && c.unicode() < 128;
        for (const bool minimal : {false, true}) {
            matchEveryOffset(pattern, caseInsensitive, minimal, line, ascii);
            // A failure inside the helper does not end this function, so without this check the
            // second setting would run on after it.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Random lazy repeats of sets, followed by look-arounds, anchors,
    // back-references and nested repeats, checked against the engine at
    // every offset of random lines.
    void asciiMatcherLazyRunsAgree()
    {
        QRandomGenerator random(2027);
        // Counts the capturing groups opened so far in the current pattern, which tells the
        // generator which numbers a back-reference can use.
        int groups = 0;
        // The two generators call each other, so this one is declared before item captures it and
        // filled in afterwards. It must be set before the first call.
        std::function<QString(int)> sequence;
        const auto item = [&](int depth) -> QString {
            static const char *const atoms[] = {"a", "b", "-", ".", "[^a]", "[ab]", "\\b", "$", "(?<!a)", "(?<=b)", "(?=a)", "(?!-)"};
            static const char *const repeats[] = {"", "", "*?", "+?", "??", "{2,}?", "{1,3}?", "*", "+"};
            QString base;
            // From depth 2 on only atoms and back-references are left, which ends the recursion.
            // Above that, groups with and without capture are possible too.
            const int choice = random.bounded(depth > 1 ? 2 : 5);
            if (choice == 0) {
                base = QString::fromLatin1(atoms[random.bounded(int(std::size(atoms)))]);
                // Look-arounds and anchors go out without a repeat, as they take no units.
                if (base.startsWith(u'(') || base == u"\\b" || base == u"$")
                    return base;
            } else if (choice == 1) {
                // Before the first group there is nothing to refer to, so a lazy run takes the
                // place of the reference.
                if (groups == 0)
                    return QStringLiteral(".*?");
                base = QStringLiteral("\\%1").arg(1 + random.bounded(groups));
            } else if (choice == 2) {
                // Counted before the contents are made, so numbers follow the opening brackets as
                // in the engine. A reference inside the group may therefore name the group itself.
                ++groups;
                base = u'(' + sequence(depth + 1) + u')';
            } else {
                base = QStringLiteral("(?:") + sequence(depth + 1) + u')';
            }
            return base + QString::fromLatin1(repeats[random.bounded(int(std::size(repeats)))]);
        };
        sequence = [&](int depth) {
            QString items;
            // One to three items in a row, and in one case out of five a single item as a second
            // alternative.
            for (int i = random.bounded(1, 4); i > 0; --i)
                items += item(depth);
            return random.bounded(5) == 0 ? items + u'|' + item(depth) : items;
        };
        int checked = 0;
        int matched = 0;
        for (int i = 0; i < 20000; ++i) {
            groups = 0;
            const QString pattern = sequence(0);
            // A lazy repeat needs a question mark. Patterns that have one only in a look-around or
            // a plain group pass as well, which costs a little time but does no harm.
            if (!pattern.contains(QLatin1String("?")))
                continue;
            QString line;
            // Lines have 4 to 15 units from the same few characters the patterns use, so near
            // misses and matches are both frequent.
            for (int u = random.bounded(4, 16); u > 0; --u)
                line += QChar(u"ab- "[random.bounded(4)]);
            decidedSearchesAgree(pattern, line, checked, matched);
            if (QTest::currentTestFailed())
                return;
        }
        // Patterns without a matcher and undecided searches add nothing to these counts, so the
        // floors show that enough real comparisons and enough matches took place.
        QVERIFY(checked > 20000);
        QVERIFY(matched > 5000);
    }

    // Random expressions over a and b with groups, repeats and back-references
    // (to groups before, around or after them), checked against the engine
    // at every offset of random lines.
    void asciiMatcherBackReferencesAgree()
    {
        QRandomGenerator random(12345);
        int groups = 0;
        std::function<QString(int)> sequence;
        const auto item = [&](int depth) {
            static const char *const repeats[] = {"", "", "", "*", "+", "?", "*?", "+?", "??", "{1,2}", "{2}"};
            QString base;
            // Below depth 2 no new groups are opened, which bounds the nesting.
            switch (random.bounded(depth > 2 ? 3 : 6)) {
            case 0:
                base = QStringLiteral("a");
                break;
            case 1:
                base = QStringLiteral("b");
                break;
            case 2:
                // The range goes one past the groups opened so far, so a reference can point
                // ahead. If no such group follows, the engine rejects the pattern and the helper
                // skips it.
                base = QStringLiteral("\\%1").arg(1 + random.bounded(groups + 1));
                break;
            case 3:
            case 4:
                ++groups;
                base = u'(' + sequence(depth + 1) + u')';
                break;
            default:
                base = QStringLiteral("(?:") + sequence(depth + 1) + u')';
            }
            return base + QString::fromLatin1(repeats[random.bounded(int(std::size(repeats)))]);
        };
        sequence = [&](int depth) {
            QString items;
            for (int i = random.bounded(1, 4); i > 0; --i)
                items += item(depth);
            return random.bounded(4) == 0 ? items + u'|' + item(depth) : items;
        };
        int checked = 0;
        int matched = 0;
        for (int i = 0; i < 20000; ++i) {
            groups = 0;
            const QString pattern = sequence(0);
            // Every backslash the generator writes belongs to a back-reference, so this drops
            // patterns without one.
            if (!pattern.contains(u'\\'))
                continue;
            QString line;
            for (int u = 0; u < 12; ++u)
                line += QChar(u"ab "[random.bounded(3)]);
            decidedSearchesAgree(pattern, line, checked, matched);
            if (QTest::currentTestFailed())
                return;
        }
        // Rejected patterns and those without a matcher are not counted, so this floor keeps the
        // test from passing on skipped input.
        QVERIFY(checked > 1000);
    }

    // What the ASCII matcher leaves to the engine: repeats of what may match
    // nothing, atomic groups holding lazy repeats, where PCRE2's JIT passes
    // over matches (it finds none for (?>a+?)b on "aab"), captures that a
    // sub-program would keep past backtracking, groups numbered anew by (?|,
    // back-references inside the group they name (the engine reads the
    // iteration before) and caseless back-references.
    void asciiMatcherLeavesToEngine()
    {
        for (const char *pattern : {"(?:a?)*b", "(?>a+?)b", "(?>x|a*?)b", "(?:a+?b)++", "(?>(a))\\1", "(?=(a))a\\1", "(?|(a)|(b))\\1",
                                    "(a|b\\1)+", "(a\\1?){3}", "(a|ba\\1)+c"}) {
            std::unique_ptr<PatternNode> tree = parsePattern(QString::fromLatin1(pattern), false, false);
            QVERIFY2(tree, pattern);
            // The tree must exist and the matcher must not: the refusal has to come from create(),
            // not from a pattern the parser could not read.
            QVERIFY2(!AsciiMatcher::create(std::move(*tree), nullptr), pattern);
        }
        std::unique_ptr<PatternNode> caseless = parsePattern(u"(a)\\1", true, false);
        QVERIFY(caseless);
        QVERIFY(!AsciiMatcher::create(std::move(*caseless), nullptr));
    }

    // The ASCII matcher finds exactly what the regular-expression engine
    // finds, wherever it does not give up.
    void asciiMatcherAgreesWithEngine()
    {
        const QList<BuiltinPattern> patterns = builtinPatterns();
        const QStringList samples = sampleLines();
        QRandomGenerator random(7);
        int runnable = 0;
        int decided = 0;
        int matched = 0;
        for (const BuiltinPattern &entry : patterns) {
            const QRegularExpression regexp = engineExpression(entry);
            if (!regexp.isValid())
                continue;
            bool certain = false;
            std::unique_ptr<PatternNode> tree = parsePattern(entry.pattern, entry.caseInsensitive, entry.minimal, &certain);
            if (!tree)
                continue;
            // The parser should vouch for what the engine accepts. Named classes, patterns
            // containing "(?<" and back-references are excused, as it may be unsure of them. This
            // runs before the tree is moved away.
            QVERIFY2(certain || entry.pattern.contains(QLatin1String("[:")) || entry.pattern.contains(QLatin1String("(?<"))
                         || tree->contains(PatternNode::Kind::BackReference),
                     qPrintable(entry.pattern));
            const PatternFacts facts = analysePattern(tree.get(), entry.caseInsensitive);
            const std::unique_ptr<AsciiMatcher> matcher = AsciiMatcher::create(std::move(*tree), facts.startKnown ? &facts.start : nullptr);
            if (!matcher)
                continue;
            ++runnable;
            for (int n = 0; n < 300; ++n) {
                // One round in three uses a sample line, and odd rounds search from 0: round 0
                // takes a sample from a random offset, round 1 a random line from 0. Empty lines
                // are searched too, with offset 0, because no random position exists in them.
                QString line = n % 3 ? randomLine(random, entry.pattern) : samples.at(random.bounded(samples.size()));
                const int offset = line.isEmpty() || n % 2 ? 0 : characterStart(line, random.bounded(int(line.size())));
                int start = -1;
                int end = -1;
                const AsciiMatcher::Outcome outcome = matcher->search(line, offset, start, end);
                const QRegularExpressionMatch match = regexp.match(line, offset);
                const QString context = entry.file + QLatin1Char(' ') + entry.pattern + QLatin1String(" at ") + QString::number(offset)
                    + QLatin1String(" on '") + line + QLatin1Char('\'');
                if (outcome == AsciiMatcher::Outcome::Undecided) {
                    // Even when it gives up, the matcher must not point before the offset or past
                    // a match that the engine finds.
                    if (start < offset || (match.hasMatch() && match.capturedStart() < start))
                        QFAIL(qPrintable(QStringLiteral("undecided from %1: ").arg(start) + context));
                    continue;
                }
                ++decided;
                if (match.hasMatch() != (outcome == AsciiMatcher::Outcome::Match))
                    QFAIL(qPrintable(QLatin1String("outcome: ") + context));
                if (match.hasMatch()) {
                    ++matched;
                    if (match.capturedStart() != start || match.capturedEnd() != end)
                        QFAIL(qPrintable(QStringLiteral("match %1-%2 instead of %3-%4: ").arg(start).arg(end).arg(match.capturedStart()).arg(match.capturedEnd())
                                         + context));
                }
            }
        }
        // Three separate floors: enough patterns get a matcher, enough searches are decided, and
        // enough of those are matches. A matcher that always gave up, or never found anything,
        // would fail here.
        QVERIFY(runnable > 1000);
        QVERIFY(decided > 100000);
        QVERIFY(matched > 20000);
    }
};

// Supplies a main() that runs the slots without a graphical application. The moc output is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(PatternFactsTest)
#include "tst_patternfacts.moc"
