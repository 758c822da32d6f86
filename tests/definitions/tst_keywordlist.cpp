/*
 * Checks how keyword lists are read from XML, merged through their includes and searched. Reading
 * tests also look at where the reader stands afterwards, because callers carry on from that point.
 * Include tests load several lists into one DefinitionData, merge some of them in a given order
 * and compare words and log lines. Lookup tests set a case sensitivity and words by hand, then
 * hold the fast answers of KeywordList and KeywordIndex against simpler ones.
 */
#include "definitiondata_p.h"
#include "definitionreader_p.h"
#include "keywordlist_p.h"
#include "readertesthelpers.h"
#include "repository.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Velloram;
using namespace Velloram::TestHelpers;

namespace
{
// A fragment without a list element gives an empty, unnamed list, which the name check in load
// tells apart from a list that was read but holds no words.
KeywordList listFrom(const QString &xml)
{
    XmlReader reader(xml);
    if (advanceTo(reader, u"list"))
        return readKeywordList(reader);
    return KeywordList();
}

// Reads every list of the fragment into the definition, without resolving includes.
void addLists(DefinitionData &definition, const QString &xml)
{
    // XML allows a single root element, so the fragment gets one around it. The first
    // readNextStartElement lands on that root and the second on its first child.
    XmlReader reader(QStringLiteral("<lists>") + xml + QStringLiteral("</lists>"));
    reader.readNextStartElement();
    reader.readNextStartElement();
    while (!reader.atEnd()) {
        // readKeywordList leaves the reader behind the end tag of the list, possibly already on
        // the start tag of the next one. The loop therefore steps only when it has read nothing; a
        // further step after a list would lose a neighbour that follows without a gap.
        if (reader.isStartElement() && reader.name() == u"list") {
            const KeywordList list = readKeywordList(reader);
            definition.keywordLists.insert(list.name(), list);
        } else {
            reader.readNext();
        }
    }
}
}

// The lists are mostly built in memory. includeFromOtherDefinition alone uses a Repository with
// definition files and changes environment variables of the process.
class KeywordListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void load_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("keywords");

        QTest::newRow("items are trimmed") << "<list name=\"l\"><item> if </item>\n<item>\telse\n</item></list>" << QStringList{QStringLiteral("if"), QStringLiteral("else")};
        // An item without text is a keyword too, the empty one, and isn't dropped.
        QTest::newRow("empty item") << "<list name='l'><item/><item>a</item></list>" << QStringList{QString(), QStringLiteral("a")};
        QTest::newRow("comments and text between items") << "<list name='l'><!-- c --><item>a</item> stray <item>b</item></list>"
                                                         << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("unexpected child ends the list") << "<list name='l'><item>a</item><other/><item>b</item></list>" << QStringList{QStringLiteral("a")};
        // The text in front of the inner element is kept as a keyword, but the items after it are
        // lost.
        QTest::newRow("element inside an item ends the list") << "<list name='l'><item>a<b/></item><item>c</item></list>" << QStringList{QStringLiteral("a")};
        // Item with a capital is an unexpected child like any other, so the list ends before b and
        // stays empty.
        QTest::newRow("element names are case-sensitive") << "<list name='l'><Item>a</Item><item>b</item></list>" << QStringList();
    }

    void load()
    {
        QFETCH(QString, xml);

        const KeywordList list = listFrom(xml);
        QCOMPARE(list.name(), u"l");
        QTEST(list.keywords(), "keywords");
    }

    void loadStopsAfterItsEndTag_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("items") << "<list name='l'><item>a</item></list>";
        // The child ends the words, not the list: what follows the list is still read.
        QTest::newRow("unexpected child") << "<list name='l'><item>a</item><other><x/></other><item>b</item><y/></list>";
    }

    void loadStopsAfterItsEndTag()
    {
        QFETCH(QString, list);
        XmlReader reader(QStringLiteral("<h>") + list + QStringLiteral("<next/></h>"));
        QVERIFY(advanceTo(reader, u"list"));
        QCOMPARE(readKeywordList(reader).keywords(), QStringList{QStringLiteral("a")});
        // The reader must stand on next itself, not on the end tag of the list. For the second row
        // this means passing over other with its child, the later item and y, none of which add a
        // word. addLists depends on this position.
        QVERIFY(reader.isStartElement());
        QCOMPARE(reader.name(), u"next");
    }

    // Lines only for a checker that asks; a list that an unexpected child
    // ends has lines for what it read.
    void lines_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("listLine");
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<QList<int>>("includes");

        QTest::newRow("items and includes")
            << "<h>\n<list name='l'>\n<item>a</item><item>b</item>\n<include>x</include>\n<item>c</item>\n</list></h>" << 2
            << QList<int>{3, 3, 5} << QList<int>{4};
        QTest::newRow("ended by a child")
            << "<h>\n\n<list name='l'><item>a</item>\n<other/>\n<item>b</item></list></h>" << 3 << QList<int>{3} << QList<int>{};
    }

    void lines()
    {
        QFETCH(QString, xml);
        QFETCH(QList<int>, items);
        QFETCH(QList<int>, includes);

        XmlReader reader(xml);
        QVERIFY(advanceTo(reader, u"list"));
        KeywordListLines lines;
        const KeywordList list = readKeywordList(reader, &lines);
        QTEST(lines.list, "listLine");
        // Copied into a QList so that the values have the type of the test column.
        QCOMPARE(QList<int>(lines.items.cbegin(), lines.items.cend()), items);
        QCOMPARE(QList<int>(lines.includes.cbegin(), lines.includes.cend()), includes);
        // There is one line for each word, in the same order, so a position in one finds the
        // other. This holds before includes are merged, as merging adds words that have no line
        // here.
        QCOMPARE(list.keywords().size(), items.size());
    }

    void includes_data()
    {
        QTest::addColumn<QString>("lists");
        QTest::addColumn<QStringList>("resolveOrder");
        // Each entry has the form "name: word word", which includes takes apart again.
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("messages");

        // The includes are worked off from the back, so the words of C come before those of B.
        const QString abc = QStringLiteral("<list name='A'><item>a</item><include>B</include><include>C</include></list>\n"
            "<list name='B'><item>b</item></list><list name='C'><item>c</item></list>");
        QTest::newRow("last include first") << abc << QStringList{QStringLiteral("A")} << QStringList{QStringLiteral("A: a c b")} << QStringList();

        // Only A is asked for, yet B must have its own include merged as well, since A can take c
        // only through it.
        const QString chain = QStringLiteral("<list name='A'><item>a</item><include>B</include></list>\n"
            "<list name='B'><item>b</item><include>C</include></list><list name='C'><item>c</item></list>");
        QTest::newRow("includes of included lists") << chain << QStringList{QStringLiteral("A")}
                                                    << QStringList{QStringLiteral("A: a b c"), QStringLiteral("B: b c")} << QStringList();

        // Merging A first completes B, which takes the a that A holds at that moment and becomes b
        // a. A then adds both words and becomes a b a. Asking for B afterwards changes nothing,
        // because its include is already done.
        const QString cycle = QStringLiteral("<list name='A'><item>a</item><include>B</include></list>\n"
            "<list name='B'><item>b</item><include>A</include></list>");
        QTest::newRow("cycle") << cycle << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                               << QStringList{QStringLiteral("A: a b a"), QStringLiteral("B: b a")} << QStringList();

        // The list adds the words it holds at that moment once, so two words become four and the
        // merge ends.
        QTest::newRow("self include") << "<list name='A'><item>a</item><item>x</item><include>A</include></list>" << QStringList{QStringLiteral("A")}
                                      << QStringList{QStringLiteral("A: a x a x")} << QStringList();

        QTest::newRow("unknown list") << "<list name='A'><item>a</item><include>missing</include></list>" << QStringList{QStringLiteral("A")}
                                      << QStringList{QStringLiteral("A: a")} << QStringList{QStringLiteral("Unresolved include keyword \"missing\" in \"Demo\"")};

        // Without a repository no other definition can be found.
        QTest::newRow("unknown definition") << "<list name='A'><item>a</item><include>base##Other</include></list>" << QStringList{QStringLiteral("A")}
                                            << QStringList{QStringLiteral("A: a")}
                                            << QStringList{QStringLiteral("Unable to resolve external include keyword for definition \"Other\" in \"Demo\""),
                                                           QStringLiteral("Unresolved include keyword \"base##Other\" in \"Demo\"")};
    }

    void includes()
    {
        QFETCH(QString, lists);
        QFETCH(QStringList, resolveOrder);
        QFETCH(QStringList, expected);

        DefinitionData definition;
        definition.name = QStringLiteral("Demo");
        // All the lists have to be present before the first merge, as an include may name a list
        // that comes later.
        addLists(definition, lists);

        LogCapture log;
        // The list is changed in place inside the definition, so the checks below see the merged
        // words, including those of lists merged along the way.
        for (const QString &name : std::as_const(resolveOrder))
            definition.keywordLists[name].mergeKeywordIncludes(definition.keywordListFinder());
        QTEST(log.messages(), "messages");

        for (const QString &line : std::as_const(expected)) {
            const QString name = line.section(QStringLiteral(": "), 0, 0);
            // Words are split at single spaces, so keywords in this table can't contain one.
            const QStringList words = line.section(QStringLiteral(": "), 1).split(u' ');
            QCOMPARE(definition.keywordLists.value(name).keywords(), words);
        }
    }

    // A list that includes itself makes a repeated merge visible in its number of words. The first
    // call turns a into a a, and the second must leave it at that.
    void mergeAllKeywordIncludesRunsOnce()
    {
        DefinitionData definition;
        addLists(definition, QStringLiteral("<list name='A'><item>a</item><include>A</include></list>"));
        definition.mergeAllKeywordIncludes();
        definition.mergeAllKeywordIncludes();
        QVERIFY(definition.keywordsReady);
        QCOMPARE(definition.keywordLists.value(QStringLiteral("A")).keywords(), (QStringList{QStringLiteral("a"), QStringLiteral("a")}));
    }

    void includeFromOtherDefinition()
    {
        // Nothing installed on the machine may take part.
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        // Set before the Repository is built, so that its searches find an empty directory in
        // place of installed data. The variables keep these values for slots that run later in the
        // same process.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(empty.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(empty.path()));
        Repository repository;
        repository.addCustomSearchPath(QStringLiteral(VELLORAM_TEST_DATA));

        const Definition host = repository.definitionForName(QStringLiteral("KwHost"));
        QVERIFY(host.isValid());
        // Starts after the definition has been found, so the messages compared below come from the
        // keywordList call. They show that the external includes are resolved at that point.
        LogCapture log;
        // The shared list's own include resolves within its own definition.
        QCOMPARE(host.keywordList(QStringLiteral("all")), (QStringList{QStringLiteral("own"), QStringLiteral("shared"), QStringLiteral("more")}));
        QCOMPARE(log.messages(),
                 (QStringList{QStringLiteral("Unable to resolve external include keyword for definition \"KwNowhere\" in \"KwHost\""),
                              QStringLiteral("Unresolved include keyword \"missing##KwNowhere\" in \"KwHost\"")}));
    }

    void contains_data()
    {
        // built is the case sensitivity the list is set up with and queried is the one asked for.
        // They differ in just the two rows that ask for a lookup that doesn't exist.
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<Qt::CaseSensitivity>("built");
        QTest::addColumn<QString>("word");
        QTest::addColumn<Qt::CaseSensitivity>("queried");
        QTest::addColumn<bool>("found");

        const QStringList words{QStringLiteral("while"), QStringLiteral("If"), QStringLiteral("do"), QStringLiteral("ELSE"), QStringLiteral("x"),
                                QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("\u00C9t\u00E9"), QStringLiteral("y")};
        const auto cs = Qt::CaseSensitive;
        const auto ci = Qt::CaseInsensitive;
        QTest::newRow("sensitive hit") << words << cs << "ELSE" << cs << true;
        QTest::newRow("sensitive hit, shortest") << words << cs << "x" << cs << true;
        QTest::newRow("sensitive hit, longest") << words << cs << "alpha" << cs << true;
        QTest::newRow("sensitive wrong case") << words << cs << "else" << cs << false;
        // This row and the next guard against matching part of a word: whil is only the start of
        // while, and Iff goes one letter beyond If.
        QTest::newRow("sensitive prefix") << words << cs << "whil" << cs << false;
        QTest::newRow("sensitive longer word") << words << cs << "Iff" << cs << false;
        QTest::newRow("sensitive empty word") << words << cs << "" << cs << false;
        QTest::newRow("insensitive hit") << words << ci << "if" << ci << true;
        QTest::newRow("insensitive hit, mixed case") << words << ci << "zEtA" << ci << true;
        QTest::newRow("insensitive non-ASCII") << words << ci << QStringLiteral("\u00E9T\u00C9") << ci << true;
        QTest::newRow("insensitive miss") << words << ci << "else if" << ci << false;
        // A lookup that hasn't been built answers false even for a word in the list. It doesn't
        // fall back to a slower search.
        QTest::newRow("insensitive lookup not built") << words << cs << "ELSE" << ci << false;
        QTest::newRow("sensitive lookup not built") << words << ci << "ELSE" << cs << false;
        // Caseless comparison folds these signs onto ASCII letters; the lookup must agree.
        const QStringList ascii{QStringLiteral("key"), QStringLiteral("class")};
        QTest::newRow("insensitive KELVIN SIGN") << ascii << ci << QStringLiteral("\u212Aey") << ci << true;
        QTest::newRow("insensitive LONG S") << ascii << ci << QStringLiteral("cla\u017F\u017F") << ci << true;
        QTest::newRow("sensitive KELVIN SIGN") << ascii << cs << QStringLiteral("\u212Aey") << cs << false;
        // The empty word is found only where the list has an empty keyword; the same query on the
        // longer list above gives false.
        QTest::newRow("empty keyword") << QStringList{QString(), QStringLiteral("a")} << cs << "" << cs << true;
        QTest::newRow("empty list") << QStringList() << ci << "a" << ci << false;
    }

    void contains()
    {
        QFETCH(QStringList, keywords);
        QFETCH(Qt::CaseSensitivity, built);
        QFETCH(QString, word);
        QFETCH(Qt::CaseSensitivity, queried);

        // Only the lookup for the list's own case sensitivity gets built.
        KeywordList list;
        // Set before the words, so that setKeywordList builds its lookup for this case
        // sensitivity.
        list.applyCaseSensitivity(built);
        list.setKeywordList(keywords);
        QTEST(list.contains(word, queried), "found");
        // Checks the lookup against a plain comparison with each keyword. This makes sense only
        // for the lookup that was built, as the other one answers false whatever the list holds.
        if (queried == built) {
            const bool compared = std::any_of(keywords.cbegin(), keywords.cend(), [&](const QString &keyword) {
                return keyword.size() == word.size() && keyword.compare(word, queried) == 0;
            });
            QCOMPARE(list.contains(word, queried), compared);
        }
        // Without a case sensitivity, contains uses the list's own.
        QCOMPARE(list.contains(word), list.contains(word, built));
    }

    // The index of a context's keyword rules answers for every rule what its
    // own list answers, with lists that share words in either case sensitivity.
    void indexAgreesWithLists()
    {
        const auto cs = Qt::CaseSensitive;
        const auto ci = Qt::CaseInsensitive;
        // Words overlap on purpose. Asked for int with case, rules 0 and 2 hold it, so bits 0 and
        // 2 are set, which makes 5. Asked without case, only rule 1 answers, through INT, which
        // makes 2.
        const QList<QPair<QStringList, Qt::CaseSensitivity>> rules{
            {{QStringLiteral("int"), QStringLiteral("Int"), QStringLiteral("key")}, cs},
            {{QStringLiteral("INT"), QStringLiteral("key"), QStringLiteral("Été"), QStringLiteral("claſſ")}, ci},
            {{QStringLiteral("for"), QStringLiteral("int")}, cs},
            {{QStringLiteral("Key"), QStringLiteral("x")}, ci},
        };
        // Sized in advance, so no list moves in memory after it has been added to the index.
        std::vector<KeywordList> lists(rules.size());
        KeywordIndex index;
        for (int i = 0; i < rules.size(); ++i) {
            lists[i].applyCaseSensitivity(rules[i].second);
            lists[i].setKeywordList(rules[i].first);
            index.add(lists[i], rules[i].second, i);
        }
        // A context with the most rules the index takes: the last bit counts too.
        KeywordList last;
        last.setKeywordList({QStringLiteral("last")});
        // Rule numbers may leave gaps: the ones between the four rules above and this one stay
        // unused.
        index.add(last, cs, KeywordIndex::MaxRules - 1);

        const QStringList words{QStringLiteral("int"), QStringLiteral("INT"), QStringLiteral("Int"), QStringLiteral("iNt"), QStringLiteral("key"),
                                QStringLiteral("KEY"), QStringLiteral("Key"), QStringLiteral("éTÉ"), QStringLiteral("class"), QStringLiteral("for"),
                                QStringLiteral("For"), QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("last"), QStringLiteral("y"), QString()};
        for (const QString &word : words) {
            for (const Qt::CaseSensitivity sensitivity : {cs, ci}) {
                // Starts empty for each word and case sensitivity, so no hash is carried over from
                // one query to another.
                std::optional<size_t> hash;
                const quint64 holding = index.rulesHolding(word, sensitivity, hash);
                for (int i = 0; i < rules.size(); ++i) {
                    // A rule of the other case sensitivity must keep its bit clear even if its
                    // list holds the very word: int asked without case must not report rule 0.
                    if (rules[i].second == sensitivity)
                        QCOMPARE(bool(holding >> i & 1), lists[i].contains(word, sensitivity));
                    else
                        QVERIFY2(!(holding >> i & 1), qPrintable(word));
                }
                QCOMPARE(bool(holding >> (KeywordIndex::MaxRules - 1) & 1), sensitivity == cs && word == u"last");
            }
        }
    }

    // buildLookup adds to what exists and replaces nothing. The exact lookup knows Int but not
    // int, while the caseless one made with the list still finds int at the end.
    void buildLookupAddsTheOtherCaseSensitivity()
    {
        KeywordList list;
        list.applyCaseSensitivity(Qt::CaseInsensitive);
        list.setKeywordList({QStringLiteral("Int")});
        QVERIFY(!list.contains(u"Int", Qt::CaseSensitive));
        list.buildLookup(Qt::CaseSensitive);
        QVERIFY(list.contains(u"Int", Qt::CaseSensitive));
        QVERIFY(!list.contains(u"int", Qt::CaseSensitive));
        QVERIFY(list.contains(u"int"));
    }

    // Both lookups exist before the words are replaced, so one that kept the old words would show
    // up here. The list's own case sensitivity survives the change, which is why NEW is found
    // without naming one.
    void setKeywordListReplacesLookups()
    {
        KeywordList list = listFrom(QStringLiteral("<list name='l'><item>old</item></list>"));
        list.applyCaseSensitivity(Qt::CaseInsensitive);
        list.buildLookup(Qt::CaseSensitive);
        QVERIFY(list.contains(u"old", Qt::CaseSensitive));

        list.setKeywordList({QStringLiteral("new")});
        QCOMPARE(list.keywords(), QStringList{QStringLiteral("new")});
        QCOMPARE(list.caseSensitivity(), Qt::CaseInsensitive);
        QVERIFY(list.contains(u"NEW"));
        QVERIFY(!list.contains(u"old"));
        // The lookup built for a rule's other case sensitivity holds the new words too.
        QVERIFY(list.contains(u"new", Qt::CaseSensitive));
        QVERIFY(!list.contains(u"NEW", Qt::CaseSensitive));
        QVERIFY(!list.contains(u"old", Qt::CaseSensitive));
    }
};

QTEST_GUILESS_MAIN(KeywordListTest)

#include "tst_keywordlist.moc"
