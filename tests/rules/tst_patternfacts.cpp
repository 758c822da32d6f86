/*
 * Checks the facts analysePattern() draws from a pattern: which units a match can start with, and
 * which needles, literals or sets of units, a line must hold for a match to be possible. factsOf()
 * parses and analyses, and describe() turns the result into one string for the table of expected
 * facts. Further tables cover the validity flag of parsePattern() and the search done by
 * needlesPresent(). The last test runs the built-in expressions through QRegularExpression and
 * fails if a real match contradicts the facts; the reverse, facts that allow a line the engine
 * rejects, is no error.
 */
#include "asciimatcher_p.h"
#include "patternfacts_p.h"
#include "builtinpatterns.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

using namespace Velloram;
using namespace BuiltinPatterns;

namespace
{
// Writes the start units, a space, then the needles joined by "|". ASCII start units come in code
// order, "+" stands for units beyond ASCII and "?" for an unknown start. A literal is quoted, with
// "i" when caseless; a set shows only its size, as in "[2]"; "<" marks a needle that reaches back.
// With nothing known the result is "? ", so the trailing space in the expected strings matters.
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
    // Needles are printed in their stored order and duplicates are kept, so the expected strings
    // fix both: two alternatives with the same word give "default" twice.
    for (const Needle &needle : facts.needles) {
        QString text;
        if (!needle.literal.isEmpty()) {
            text = QLatin1Char('"') + needle.literal + QLatin1Char('"');
            if (needle.caseSensitivity == Qt::CaseInsensitive)
                text += QLatin1Char('i');
        } else {
            text = QStringLiteral("[%1]").arg(needle.units.ascii.count());
        }
        if (needle.reachesBack)
            text += QLatin1Char('<');
        needles.append(text);
    }
    return start + QLatin1Char(' ') + needles.join(QLatin1Char('|'));
}

// The tree is destroyed on return while the facts live on, so PatternFacts must not point into it.
// The result of parsePattern() is handed on without a check, null included.
PatternFacts factsOf(const QString &pattern, bool caseInsensitive)
{
    const std::unique_ptr<PatternNode> tree = parsePattern(pattern, caseInsensitive, false);
    return analysePattern(tree.get(), caseInsensitive);
}
}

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
        // The three quotes expected are one needle, the quote character, inside the quotes that
        // describe() adds. The start units print as LUu because that is their code order.
        QTest::newRow("group of alternatives") << "\\b(?:u8|[uUL])\"" << false << "LUu \"\"\"";
        QTest::newRow("look-ahead holds the needle") << "\\b[A-Za-z_]\\w*+(?=\\s*\\()" << false << "ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz \"(\"";
        QTest::newRow("look-behind reaches back") << "(?<=[\"'])[A-Z]" << false << "ABCDEFGHIJKLMNOPQRSTUVWXYZ [2]<";
        QTest::newRow("alternatives at the top") << "(?<==\\s)default\\b|(?<==)default\\b" << false << "d \"default\"|\"default\"";
        // The optional unit may be left out, so a match can start with either a or b, but only
        // "bc" is sure to be there.
        QTest::newRow("optional first item") << "a?bc" << false << "ab \"bc\"";
        // The "+" is there because the Kelvin sign, U+212A, equals k when case is ignored, so a
        // match can start beyond ASCII.
        QTest::newRow("caseless") << "ke?y" << true << "Kk+ \"k\"i";
        QTest::newRow("caseless beyond ASCII") << "[\u212a]x" << true << "? \"x\"i";
        QTest::newRow("may match nothing") << "x*|y" << false << "? ";
        QTest::newRow("common units are no needle") << "\\w+" << false << "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz+ ";
        QTest::newRow("inline options") << "(?i)abc" << false << "? ";
        QTest::newRow("back-reference") << "(`+)x\\1" << false << "` \"`\"";
        QTest::newRow("back-reference first") << "\\1(a)" << false << "? \"a\"";
        QTest::newRow("two-digit reference") << "(a)\\10" << false << "? ";
        QTest::newRow("named group") << "(?<word>x)" << false << "? ";
        QTest::newRow("verbs") << "a(*SKIP)b" << false << "? ";
        QTest::newRow("brace that is no quantifier") << "a{x}" << false << "? ";
        // A bracket right after the opening one and a hyphen right before the closing one are
        // plain units, so the set is ], a, b, c and -, which makes five.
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
        // Accepted patterns stand beside rejected ones: x{65535} is the largest repeat count PCRE
        // takes, x{65536} is one too many. The pattern doubles as the row name.
        for (const char *pattern : {"[\\w-.]", "[a\\d-z]", "\\b*", "^*", "$?", "\\G*", "[[:foo:]]", "x{65536}", "(?<=a+)", "(?<=ab(c|de))",
                                    "(?<=(?:a|bc))", "a{2}{3}", "(?<=\\bx)", "(?<=a|bc)", "[\\w-]", "x{65535}", "(?=x)*", "(a)\\1"})
            QTest::newRow(pattern) << QString::fromLatin1(pattern);
    }

    void certainlyValid()
    {
        QFETCH(QString, pattern);
        // Starts as false, so a parse that never sets it makes no claim. The check goes one way
        // only: a valid pattern that is not reported as certain still passes.
        bool certain = false;
        parsePattern(pattern, false, false, &certain);
        // DontCaptureOption makes plain parentheses non-capturing, so (a)\1 refers to a group that
        // does not exist and fails to compile here, though it is valid without the option.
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
        // The quote is at 0, before the offset, yet counts as present because a look-behind may
        // read it there. In the row above, "ab" at 0 has no such excuse.
        QTest::newRow("one unit back") << "(?<=\")x" << "\"x" << 1 << true;
        QTest::newRow("literal from one unit back") << "(?<=a)bc" << (QStringLiteral("abc") + QString(12, u'x')) << 1 << true;
        QTest::newRow("caseless") << "abc" << "xABC" << 0 << true;
        // Long lines are scanned several units at a time.
        QTest::newRow("far after offset") << "ab" << (QString(11, u'x') + QStringLiteral("ab") + QString(10, u'x')) << 0 << true;
        QTest::newRow("only before offset") << "ab" << (QStringLiteral("ab") + QString(30, u'x')) << 1 << false;
        QTest::newRow("head without needle") << "ab" << (QString(20, u'a') + QString(10, u'x')) << 0 << false;
        // Where every needle is a literal, the scan looks for its first two units.
        QTest::newRow("pair across blocks") << "abc" << (QString(7, u'x') + QStringLiteral("abc") + QString(10, u'x')) << 0 << true;
        QTest::newRow("pair cut at line end") << "ab" << (QString(15, u'x') + QStringLiteral("a")) << 0 << false;
        // Both "ba" and "fo" occur, so the first two units are found twice, but neither word is
        // completed. A hit on the pair alone must not count.
        QTest::newRow("pair without rest") << "foo|bar" << (QStringLiteral("bax fox") + QString(20, u'x')) << 0 << false;
        QTest::newRow("pair in the last block") << "ab" << (QString(12, u'x') + QStringLiteral("abx")) << 0 << true;
        QTest::newRow("last block pair before offset") << "ab" << (QString(10, u'x') + QStringLiteral("abxx")) << 11 << false;
        QTest::newRow("second literal") << "foo|bar" << (QStringLiteral("bax fox") + QString(10, u'x') + QStringLiteral("bar")) << 0 << true;
        // The Kelvin sign at 12 followed by b must count as "kb", so a caseless scan cannot look
        // for the ASCII forms of k alone.
        QTest::newRow("caseless beyond ASCII") << "kb" << (QString(12, u'x') + QChar(0x212a) + QString(10, u'b')) << 0 << true;
        // A lone needle, or needles that start with one unit twice, are looked for by their first three.
        QTest::newRow("triple among pairs") << "\\*\\*\\*a" << (QStringLiteral("** **a **") + QString(12, u'x')) << 0 << false;
        QTest::newRow("triple across blocks") << "\\*\\*\\*a" << (QStringLiteral("** **a ***a") + QString(12, u'x')) << 0 << true;
        QTest::newRow("triple in the last block") << "aab" << (QString(12, u'x') + QStringLiteral("aa aab")) << 0 << true;
        QTest::newRow("triple cut at line end") << "aab" << (QString(14, u'x') + QStringLiteral("aa")) << 0 << false;
        // The literal starts at 10, one unit before the offset. From 11 on only "abxx" is left, so
        // a hit found by looking at the whole line has to be dropped.
        QTest::newRow("triple before offset") << "aab" << (QString(10, u'x') + QStringLiteral("aabxx")) << 11 << false;
        QTest::newRow("triple on a short line") << "aab" << QStringLiteral("xaab") << 0 << true;
        QTest::newRow("triples sharing two units") << "aab|aac" << (QString(12, u'x') + QStringLiteral("aad aac")) << 0 << true;
        QTest::newRow("triple and pair") << "aab|de" << (QStringLiteral("aa xd") + QString(12, u'x') + QStringLiteral("de")) << 0 << true;
        QTest::newRow("triple and pair absent") << "aab|de" << (QStringLiteral("aa xd aa") + QString(12, u'x')) << 0 << false;
        // The near miss at 12 differs from the real literal at 17 only in its third unit, è
        // against é, so that unit has to be compared in full.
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
        // The row name decides the case option: a name that starts with "caseless" is parsed as
        // case-insensitive, so renaming a row can change what it tests.
        const PatternFacts facts = factsOf(pattern, QByteArray(QTest::currentDataTag()).startsWith("caseless"));
        // An empty list means that nothing is known to be required, so there would be nothing for
        // the search to answer.
        QVERIFY(!facts.needles.empty());
        QCOMPARE(needlesPresent(facts, text, offset), present);
    }

    // Whatever the matcher finds, the facts allow: every built-in expression
    // on sample lines and on lines made of its own characters.
    void builtinPatternsAgreeWithMatcher()
    {
        const QList<BuiltinPattern> patterns = builtinPatterns();
        QVERIFY(patterns.size() > 1000);
        const QStringList samples = sampleLines();
        QRandomGenerator random(42);
        int analysed = 0;
        int matches = 0;
        for (const BuiltinPattern &entry : patterns) {
            const QRegularExpression regexp = engineExpression(entry);
            if (!regexp.isValid())
                continue;
            const PatternFacts facts = factsOf(entry.pattern, entry.caseInsensitive);
            // Without a known start or a needle there is no claim that a match could contradict.
            if (!facts.startKnown && facts.needles.empty())
                continue;
            ++analysed;
            for (int n = 0; n < 400; ++n) {
                // Odd rounds use a line made from the pattern, even ones a sample. Offsets other
                // than 0 come up each third round, so both kinds of line get both kinds of offset.
                // The random index needs a non-empty line, hence the check that follows.
                const QString line = n % 2 ? randomLine(random, entry.pattern) : samples.at(random.bounded(samples.size()));
                if (line.isEmpty())
                    continue;
                const int offset = n % 3 ? 0 : characterStart(line, random.bounded(int(line.size())));
                const QRegularExpressionMatch match = regexp.match(line, offset);
                if (!match.hasMatch())
                    continue;
                ++matches;
                const QString context = entry.file + QLatin1Char(' ') + entry.pattern + QLatin1String(" on '") + line + QLatin1Char('\'');
                // The search is not anchored, so the unit to look at is where the match starts,
                // not the offset. An empty match takes no unit, and at the end of the line there
                // would be none to read, so its length is tested first.
                if (facts.startKnown && match.capturedLength() > 0 && !facts.start.contains(line.at(match.capturedStart()).unicode()))
                    QFAIL(qPrintable(QLatin1String("start: ") + context));
                // The needles are looked for from the same offset as the match, since text before
                // it is out of reach except for needles that reach back.
                if (!facts.needles.empty() && !needlesPresent(facts, line, offset))
                    QFAIL(qPrintable(QLatin1String("needles: ") + context));
            }
        }
        // These floors keep the test from passing when nearly all patterns were skipped or hardly
        // any line matched.
        QVERIFY(analysed > 1000);
        QVERIFY(matches > 50000);
    }

    // Each way the ASCII matcher repeats, backtracks and looks around, on
    // lines where its choices show.
};

// Supplies a main() that runs the slots with a QCoreApplication, so no display is needed. The moc
// output is included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(PatternFactsTest)
#include "tst_patternfacts.moc"
