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
// The ASCII matcher's search from every offset of line against the engine's;
// decided says that it must never leave a search to the engine.
void matchEveryOffset(const QString &pattern, bool caseInsensitive, bool minimal, const QString &line, bool decided)
{
    const QRegularExpression regexp = engineExpression({QString(), pattern, caseInsensitive, minimal});
    std::unique_ptr<PatternNode> tree = parsePattern(pattern, caseInsensitive, minimal);
    QVERIFY(tree);
    const PatternFacts facts = analysePattern(tree.get(), caseInsensitive);
    const std::unique_ptr<AsciiMatcher> matcher = AsciiMatcher::create(std::move(*tree), facts.startKnown ? &facts.start : nullptr);
    QVERIFY(matcher);
    for (int offset = 0; offset < line.size(); ++offset) {
        int start = -1;
        int end = -1;
        const AsciiMatcher::Outcome outcome = matcher->search(line, offset, start, end);
        const QRegularExpressionMatch match = regexp.match(line, offset);
        if (outcome == AsciiMatcher::Outcome::Undecided) {
            QVERIFY2(!decided, qPrintable(QStringLiteral("undecided from %1").arg(offset)));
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
        const bool same = (outcome == AsciiMatcher::Outcome::Match) == match.hasMatch()
            && (!match.hasMatch() || (start == match.capturedStart() && end == match.capturedEnd()));
        QVERIFY2(same, qPrintable(QStringLiteral("%1 on \"%2\" from %3").arg(pattern, line).arg(offset)));
        ++checked;
        matched += match.hasMatch();
    }
}
}

class AsciiMatcherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asciiMatcherConstructs_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("minimal");
        QTest::addColumn<QString>("line");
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
        row("a{2,4}+a", "aaaaa aaaa");
        row("(?:ab){2,3}", "ab abab");
        row("(?:a|bc)*?c", "abcbcc");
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
        row("x.{2,}?y", false, "xy xay xaay xaaayy");
        row("x.{1,3}?y", false, "xy xay xaaay xaaaay");
        row("x[ab]{2,3}?c", false, "xac xabc xabac xababc");
        row("(?:x.*?y)+?z", false, "xayxbyz xyz xy z");
        row("(?:a(?:b.*?c)*?d)+?e", false, "abxcde abcbcdade ade");
        row("\\*(?:[^*\\\\]|\\\\.){2,}?(?<!\\s)\\*", false, "*a* *ab* *a\\*b* *ab *");
        // Back-references: the group's first units, an empty group, a group
        // in a repeat, a reference to a reference.
        row("([\"'])[^x]*?\\1", false, "'a\"b' \"c'd\" 'x'");
        row("(ab)x.*?\\1", false, "abxaab abxa abxab");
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
        bool ascii = true;
        for (const QChar c : line)
            ascii = ascii && c.unicode() < 128;
        for (const bool minimal : {false, true}) {
            matchEveryOffset(pattern, caseInsensitive, minimal, line, ascii);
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
        int groups = 0;
        std::function<QString(int)> sequence;
        const auto item = [&](int depth) -> QString {
            static const char *const atoms[] = {"a", "b", "-", ".", "[^a]", "[ab]", "\\b", "$", "(?<!a)", "(?<=b)", "(?=a)", "(?!-)"};
            static const char *const repeats[] = {"", "", "*?", "+?", "??", "{2,}?", "{1,3}?", "*", "+"};
            QString base;
            const int choice = random.bounded(depth > 1 ? 2 : 5);
            if (choice == 0) {
                base = QString::fromLatin1(atoms[random.bounded(int(std::size(atoms)))]);
                if (base.startsWith(u'(') || base == u"\\b" || base == u"$")
                    return base;
            } else if (choice == 1) {
                if (groups == 0)
                    return QStringLiteral(".*?");
                base = QStringLiteral("\\%1").arg(1 + random.bounded(groups));
            } else if (choice == 2) {
                ++groups;
                base = u'(' + sequence(depth + 1) + u')';
            } else {
                base = QStringLiteral("(?:") + sequence(depth + 1) + u')';
            }
            return base + QString::fromLatin1(repeats[random.bounded(int(std::size(repeats)))]);
        };
        sequence = [&](int depth) {
            QString items;
            for (int i = random.bounded(1, 4); i > 0; --i)
                items += item(depth);
            return random.bounded(5) == 0 ? items + u'|' + item(depth) : items;
        };
        int checked = 0;
        int matched = 0;
        for (int i = 0; i < 20000; ++i) {
            groups = 0;
            const QString pattern = sequence(0);
            if (!pattern.contains(QLatin1String("?")))
                continue;
            QString line;
            for (int u = random.bounded(4, 16); u > 0; --u)
                line += QChar(u"ab- "[random.bounded(4)]);
            decidedSearchesAgree(pattern, line, checked, matched);
            if (QTest::currentTestFailed())
                return;
        }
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
            switch (random.bounded(depth > 2 ? 3 : 6)) {
            case 0:
                base = QStringLiteral("a");
                break;
            case 1:
                base = QStringLiteral("b");
                break;
            case 2:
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
            if (!pattern.contains(u'\\'))
                continue;
            QString line;
            for (int u = 0; u < 12; ++u)
                line += QChar(u"ab "[random.bounded(3)]);
            decidedSearchesAgree(pattern, line, checked, matched);
            if (QTest::currentTestFailed())
                return;
        }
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
            QVERIFY2(certain || entry.pattern.contains(QLatin1String("[:")) || entry.pattern.contains(QLatin1String("(?<"))
                         || tree->contains(PatternNode::Kind::BackReference),
                     qPrintable(entry.pattern));
            const PatternFacts facts = analysePattern(tree.get(), entry.caseInsensitive);
            const std::unique_ptr<AsciiMatcher> matcher = AsciiMatcher::create(std::move(*tree), facts.startKnown ? &facts.start : nullptr);
            if (!matcher)
                continue;
            ++runnable;
            for (int n = 0; n < 300; ++n) {
                QString line = n % 3 ? randomLine(random, entry.pattern) : samples.at(random.bounded(samples.size()));
                const int offset = line.isEmpty() || n % 2 ? 0 : characterStart(line, random.bounded(int(line.size())));
                int start = -1;
                int end = -1;
                const AsciiMatcher::Outcome outcome = matcher->search(line, offset, start, end);
                const QRegularExpressionMatch match = regexp.match(line, offset);
                const QString context = entry.file + QLatin1Char(' ') + entry.pattern + QLatin1String(" at ") + QString::number(offset)
                    + QLatin1String(" on '") + line + QLatin1Char('\'');
                if (outcome == AsciiMatcher::Outcome::Undecided) {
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
        QVERIFY(runnable > 1000);
        QVERIFY(decided > 100000);
        QVERIFY(matched > 20000);
    }
};

QTEST_GUILESS_MAIN(AsciiMatcherTest)
#include "tst_asciimatcher.moc"
