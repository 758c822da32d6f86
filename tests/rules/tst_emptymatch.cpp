/*
 * Checks what emptyMatch() says about a parsed pattern, whether it can match without taking any
 * text, against what QRegularExpression does. A pattern goes two ways: through parsePattern() and
 * emptyMatch() to an answer, and into an expression that emptyMatchIn() tries on short subjects.
 * Sometimes must be backed by an empty match at the end of one of the endings, Never by none on
 * the subjects tried, while Unknown claims nothing that the engine could contradict. One test uses
 * a table of patterns with fixed answers, the other the built-in patterns.
 */
#include "builtinpatterns.h"
#include "patternsyntax_p.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace Velloram;

namespace
{
// Comparing words instead of enumerators makes a failed QCOMPARE readable. Unknown leaves the
// switch and shares the final return.
QString nameOf(EmptyMatch answer)
{
    switch (answer) {
    case EmptyMatch::Never:
        return QStringLiteral("never");
    case EmptyMatch::Sometimes:
        return QStringLiteral("sometimes");
    case EmptyMatch::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QRegularExpression expression(const QString &pattern, bool caseInsensitive)
{
    // With Unicode properties, \w and \b treat the é in the subjects as a letter. caseInsensitive
    // has to be the value parsePattern() got, or tree and engine would stand for different
    // patterns.
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption
                                  | (caseInsensitive ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption));
}

// Offset of an empty match in subject, as the rules try it (anchored at each offset); -1 when none.
qsizetype emptyMatchIn(const QRegularExpression &regexp, const QString &subject)
{
    // The end is an offset too, hence <=: an empty subject is still tried once, at 0. For "a*" on
    // "a", offset 0 takes the unit and does not count, offset 1 gives the empty match, and 1 is
    // returned.
    for (qsizetype offset = 0; offset <= subject.size(); ++offset) {
        // Without the anchor the engine would search on from offset, and an empty match further
        // along would be reported at the wrong place.
        const QRegularExpressionMatch match =
            regexp.match(subject, offset, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (match.hasMatch() && match.capturedLength() == 0)
            return offset;
    }
    return -1;
}

// The subjects at whose end a "sometimes" is found, and a few more for "never".
const QStringList endings = {QString(), QStringLiteral("a"), QStringLiteral(" ")};
const QStringList others = {QStringLiteral("ab"), QStringLiteral("b a"), QStringLiteral("aaa\t"), QStringLiteral("x1_y"),
                            QStringLiteral("\u00e9a"), QStringLiteral("-.-")};
}

class TestEmptyMatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QString>("expected");

        // Every match takes a unit somewhere.
        QTest::newRow("unit") << "a" << false << "never";
        QTest::newRow("plus") << "a+" << false << "never";
        QTest::newRow("optional then unit") << "[a-z]*x" << false << "never";
        QTest::newRow("each alternative takes") << "ab|c|(?:d)" << false << "never";
        QTest::newRow("bounded repeat") << "x{2,5}" << false << "never";
        QTest::newRow("assertions around a unit") << "\\b(?=a)a(?!b)$" << false << "never";
        QTest::newRow("empty group then unit") << "()(a?)b" << true << "never";
        QTest::newRow("pair") << "\U0001F600?x" << false << "never";

        // An empty match at the end of some subject.
        QTest::newRow("empty pattern") << "" << false << "sometimes";
        QTest::newRow("star") << "a*" << false << "sometimes";
        QTest::newRow("lazy optional") << "a??" << false << "sometimes";
        QTest::newRow("empty alternative last") << "a|" << false << "sometimes";
        QTest::newRow("nested repeats") << "(?:a*)+" << false << "sometimes";
        QTest::newRow("atomic") << "(?>a*)" << false << "sometimes";
        QTest::newRow("start and end") << "^$" << false << "sometimes";
        QTest::newRow("search start") << "\\G" << false << "sometimes";
        // Needs the ending "a": offset 0 takes the letter, and at offset 1 the boundary holds with
        // nothing taken. The empty subject has no word boundary.
        QTest::newRow("word boundary after a word") << "\\w*\\b" << false << "sometimes";
        QTest::newRow("not a word boundary") << "\\B" << false << "sometimes";
        QTest::newRow("look-ahead at the end") << "\\s*(?=$)" << false << "sometimes";
        QTest::newRow("negative look-ahead") << "(?!a)" << false << "sometimes";
        QTest::newRow("negative look-behind, empty subject") << "(?<!a)" << false << "sometimes";
        QTest::newRow("caseless") << "[A-Z]*" << true << "sometimes";

        // The empty match, if any, depends on text the tree does not choose.
        QTest::newRow("look-ahead needs text") << "(?=a)" << false << "unknown";
        QTest::newRow("start, then text ahead") << "^\\s*(?=script\\b)" << false << "unknown";
        QTest::newRow("look-behind after text") << "(?<=\\{x\\})(?:\\[[^\\]]*\\])?" << false << "unknown";
        // Unknown can also stand where an empty match exists: this one matches the empty subject.
        QTest::newRow("back-reference") << "(a?)\\1" << false << "unknown";
        // Never matches at all, but the tree only sees that no end gives one.
        QTest::newRow("contradiction") << "\\b\\B" << false << "unknown";
    }

    // The answers, and the matcher agreeing with each of them.
    void answers()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, caseInsensitive);
        QFETCH(QString, expected);
        const auto tree = parsePattern(pattern, caseInsensitive, false);
        QVERIFY(tree);
        QCOMPARE(nameOf(emptyMatch(*tree)), expected);

        const QRegularExpression regexp = expression(pattern, caseInsensitive);
        QVERIFY(regexp.isValid());
        // The end of the subject is what counts here, so an empty match that comes first at an
        // earlier offset does not satisfy the check for that subject. Unknown falls through both
        // branches with only the answer itself compared.
        if (expected == QLatin1String("sometimes")) {
            QVERIFY(std::any_of(endings.cbegin(), endings.cend(),
                                [&](const QString &subject) { return emptyMatchIn(regexp, subject) == subject.size(); }));
        } else if (expected == QLatin1String("never")) {
            for (const QString &subject : endings + others)
                QCOMPARE(emptyMatchIn(regexp, subject), -1);
        }
    }

    // Over every built-in expression that the tree holds: no empty match
    // where it says never, one at the end of a short subject where it says sometimes.
    void builtinPatterns()
    {
        // The fixed seed gives the same random lines on each run, so a failure can be repeated.
        QRandomGenerator random(24);
        int never = 0;
        for (const BuiltinPatterns::BuiltinPattern &entry : BuiltinPatterns::builtinPatterns()) {
            const auto tree = parsePattern(entry.pattern, entry.caseInsensitive, entry.minimal);
            const QRegularExpression regexp = BuiltinPatterns::engineExpression(entry);
            if (!tree || !regexp.isValid())
                continue;
            const EmptyMatch answer = emptyMatch(*tree);
            if (answer == EmptyMatch::Sometimes) {
                QVERIFY2(std::any_of(endings.cbegin(), endings.cend(),
                                     [&](const QString &subject) { return emptyMatchIn(regexp, subject) == subject.size(); }),
                         qPrintable(entry.file + u' ' + entry.pattern));
            } else if (answer == EmptyMatch::Never) {
                // Counted so that the test cannot pass merely because most patterns were skipped
                // above or answered otherwise.
                ++never;
                // Eight subjects per pattern: the three endings, the pattern's own text, and four
                // random lines derived from it, which are likelier to get the expression going
                // than fixed text.
                QStringList subjects = endings + QStringList{entry.pattern};
                for (int i = 0; i < 4; ++i)
                    subjects.append(BuiltinPatterns::randomLine(random, entry.pattern));
                for (const QString &subject : std::as_const(subjects))
                    QVERIFY2(emptyMatchIn(regexp, subject) < 0, qPrintable(entry.file + u' ' + entry.pattern + QStringLiteral(" on ") + subject));
            }
        }
        // Nearly every rule's expression takes something.
        QVERIFY(never > 5000);
    }
};

QTEST_GUILESS_MAIN(TestEmptyMatch)
#include "tst_emptymatch.moc"
