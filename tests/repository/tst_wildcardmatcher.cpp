/*
 * Checks WildcardMatcher::exactMatch() against a table of names, patterns and expected answers. Qt
 * Test runs the data slot first, then calls the test slot once for each row, which fetches its
 * values by column name and makes a single comparison. Taken together, the rows say that a pattern
 * has to cover the whole name, that case counts, that a star takes zero or more UTF-16 units, that
 * a question mark takes exactly one, and that other characters, brackets included, stand for
 * themselves.
 */
#include <Velloram/wildcardmatcher.h>

#include <QTest>

using namespace Velloram;

class WildcardMatcherTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this slot with exactMatch() by the _data suffix, so the two have to be renamed
    // together.
    void exactMatch_data();
    void exactMatch();
};

void WildcardMatcherTest::exactMatch_data()
{
    // The column names and types here must agree with the QFETCH lines in exactMatch(), and each
    // row streams its values in this order.
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("wildcard");
    QTest::addColumn<bool>("matches");

    const QString grin = QString::fromUcs4(U"\U0001F600"); // two UTF-16 code units

    // An empty pattern is still a pattern: it matches the empty name and nothing longer, as the
    // next row shows.
    QTest::newRow("empty pattern, empty name") << QString() << QString() << true;
    QTest::newRow("empty pattern, some name") << QStringLiteral("a") << QString() << false;
    QTest::newRow("lone star, empty name") << QString() << QStringLiteral("*") << true;
    QTest::newRow("lone star, any name") << QStringLiteral("any.thing") << QStringLiteral("*") << true;
    QTest::newRow("double star, empty name") << QString() << QStringLiteral("**") << true;
    QTest::newRow("extension") << QStringLiteral("main.cpp") << QStringLiteral("*.cpp") << true;
    QTest::newRow("extension only") << QStringLiteral(".cpp") << QStringLiteral("*.cpp") << true;
    QTest::newRow("case differs") << QStringLiteral("main.CPP") << QStringLiteral("*.cpp") << false;
    QTest::newRow("trailing text") << QStringLiteral("main.cpp.bak") << QStringLiteral("*.cpp") << false;
    QTest::newRow("literal is prefix of name") << QStringLiteral("main.cpp") << QStringLiteral("main") << false;
    QTest::newRow("name is prefix of literal") << QStringLiteral("main") << QStringLiteral("main.cpp") << false;
    // The dot is literal, so "Makefile.*" needs it even though the star after it may take nothing.
    QTest::newRow("dot star needs the dot") << QStringLiteral("Makefile") << QStringLiteral("Makefile.*") << false;
    QTest::newRow("dot star, star empty") << QStringLiteral("Makefile.") << QStringLiteral("Makefile.*") << true;
    QTest::newRow("dot star, star filled") << QStringLiteral("Makefile.am") << QStringLiteral("Makefile.*") << true;
    QTest::newRow("trailing star empty") << QStringLiteral("Makefile") << QStringLiteral("Makefile*") << true;
    QTest::newRow("question, upper") << QStringLiteral("Makefile") << QStringLiteral("?akefile") << true;
    QTest::newRow("question, lower") << QStringLiteral("makefile") << QStringLiteral("?akefile") << true;
    QTest::newRow("question needs a unit") << QStringLiteral("akefile") << QStringLiteral("?akefile") << false;
    QTest::newRow("two questions, one unit") << QStringLiteral("a") << QStringLiteral("??") << false;
    QTest::newRow("two questions, two units") << QStringLiteral("ab") << QStringLiteral("??") << true;
    QTest::newRow("question, empty name") << QString() << QStringLiteral("?") << false;
    // The star can take nothing but the question mark cannot, so this pattern needs at least one
    // unit.
    QTest::newRow("star then question, empty name") << QString() << QStringLiteral("*?") << false;
    QTest::newRow("brackets are literal, no class") << QStringLiteral("main.c") << QStringLiteral("*.[ch]") << false;
    QTest::newRow("brackets are literal, exact") << QStringLiteral("main.[ch]") << QStringLiteral("*.[ch]") << true;
    QTest::newRow("inner star empty") << QStringLiteral("lib.so") << QStringLiteral("lib*.so") << true;
    QTest::newRow("inner star filled") << QStringLiteral("libfoo.so") << QStringLiteral("lib*.so") << true;
    QTest::newRow("inner star, trailing text") << QStringLiteral("libfoo.so.1") << QStringLiteral("lib*.so") << false;
    QTest::newRow("inner star, leading text") << QStringLiteral("xlibfoo.so") << QStringLiteral("lib*.so") << false;
    QTest::newRow("two stars around a word") << QStringLiteral("CMakeLists.txt") << QStringLiteral("*Lists*") << true;
    // If the first star stops at the first ".tar.", the last star takes "gz.tar.xz". A matcher
    // that tries a later ".tar." must reach the same answer.
    QTest::newRow("stars that must backtrack") << QStringLiteral("foo.tar.gz.tar.xz") << QStringLiteral("*.tar.*") << true;
    QTest::newRow("stars, missing part") << QStringLiteral("foo.tar") << QStringLiteral("*.tar.*") << false;
    QTest::newRow("repeated word") << QStringLiteral("abcabc") << QStringLiteral("*abc*abc") << true;
    // The two words may not share units: "*abc*abc" needs six, and "abcab" has five.
    QTest::newRow("repeated word, too short") << QStringLiteral("abcab") << QStringLiteral("*abc*abc") << false;
    QTest::newRow("adjacent stars") << QStringLiteral("ab") << QStringLiteral("a**b") << true;
    QTest::newRow("star before question") << QStringLiteral("ab") << QStringLiteral("a*?") << true;
    QTest::newRow("star before question, nothing left") << QStringLiteral("a") << QStringLiteral("a*?") << false;
    // The name is three units long, x and a surrogate pair, so it takes two question marks to
    // cover the one visible character.
    QTest::newRow("non-BMP is two units") << (QStringLiteral("x") + grin) << QStringLiteral("x??") << true;
    QTest::newRow("non-BMP is not one unit") << (QStringLiteral("x") + grin) << QStringLiteral("x?") << false;
    QTest::newRow("non-BMP literal") << (grin + QStringLiteral(".txt")) << (grin + QStringLiteral(".*")) << true;
}

void WildcardMatcherTest::exactMatch()
{
    QFETCH(QString, candidate);
    QFETCH(QString, wildcard);
    QFETCH(bool, matches);

    // The name comes first and the pattern second; the rows with a star in only one of them would
    // fail if the two were swapped.
    QCOMPARE(WildcardMatcher::exactMatch(candidate, wildcard), matches);
}

QTEST_GUILESS_MAIN(WildcardMatcherTest)

#include "tst_wildcardmatcher.moc"
