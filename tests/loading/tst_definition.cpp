/*
 * Checks what a Definition handle reports and how much of its file each query makes it read, using
 * small syntax files looked up by name in a repository that each test builds for itself. Tests ask
 * through the public handle, and several then use data() to look at the DefinitionData behind it,
 * which shows how far loading went. Copies of a handle share that data, so a change made through
 * one shows through the other. Handles may outlive a reload or the repository itself; they then
 * turn invalid but keep their names. The isolated data locations must be set up before a
 * repository is built, which initTestCase takes care of.
 */
#include "abstracthighlighter.h"
#include "format.h"
#include "loadingtestsupport.h"
#include "state.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QSequentialIterable>
#include <QTest>
#include <QTranslator>
#include <QVariant>

using namespace Velloram;
using LoadingSupport::data;
using LoadingSupport::LogCapture;

namespace
{
// Keeps the order of the list, so that a comparison with expected names checks the order as well
// as the members.
QStringList namesOf(const QList<Definition> &definitions)
{
    QStringList names;
    for (const Definition &definition : definitions) {
        names.push_back(definition.name());
    }
    return names;
}

// Knows exactly two texts, which lets a test tell a real translation from the fallback to the
// source text.
class FixedTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Joining context and source text means both must match: "Other" is translated as a
        // section but would not be as a language name.
        const QString key = QString::fromUtf8(context) + u'|' + QString::fromUtf8(sourceText);
        if (key == u"Language|LoadStaged") {
            return QStringLiteral("Gestuft");
        }
        if (key == u"Language Section|Other") {
            return QStringLiteral("Sonstiges");
        }
        // A null string tells QCoreApplication::translate that there is no entry here, and it goes
        // on to return the source text. That is how LoadSimpleA keeps its own name in
        // translatedTextsAreCached.
        return QString();
    }
    // No translation file is loaded, so the base class would report itself empty and
    // installTranslator would return false, failing the check on its result.
    bool isEmpty() const override { return false; }
};
}

class DefinitionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this slot before the tests. The directory is a member, so it exists for as long
    // as the repositories built later may look at it.
    void initTestCase() { LoadingSupport::isolateDataLocations(m_emptyDir); }

    void defaultDefinitionIsInvalidNone()
    {
        const Definition a;
        const Definition b;
        QVERIFY(!a.isValid());
        QCOMPARE(a.name(), u"None"_qs);
        QVERIFY(a.filePath().isEmpty());
        // The two handles have different data objects and still compare equal, so equality cannot
        // rest on the data pointer.
        QVERIFY(data(a) != data(b));
        QCOMPARE(a, b);
        QVERIFY(a.formats().isEmpty());
        QVERIFY(a.includedDefinitions().isEmpty());
        QVERIFY(!a.foldingEnabled());
        QVERIFY(a.isWordDelimiter(u' '));
    }

    void equalityFollowsTheFilePath()
    {
        auto repository = LoadingSupport::makeRepository();
        const Definition staged = repository->definitionForName(QStringLiteral("LoadStaged"));
        // The lookup also accepts an alternative name and ignores its case: the file spells this
        // one "Staged Two".
        const Definition sameByAlias = repository->definitionForName(QStringLiteral("staged two"));
        const Definition other = repository->definitionForName(QStringLiteral("LoadSimpleA"));
        QVERIFY(staged.isValid());
        QCOMPARE(staged.filePath(), QStringLiteral(VELLORAM_TEST_DATA "/syntax/staged.xml"));
        QCOMPARE(staged, sameByAlias);
        QVERIFY(staged != other);
        QVERIFY(staged != Definition());

        // Reloading invalidates handles given out before it. The old handle stays usable for its
        // name, and that name is enough to fetch a valid definition again.
        repository->reload();
        QVERIFY(!staged.isValid());
        QCOMPARE(staged.name(), u"LoadStaged"_qs);
        // Invalid handles are equal even when their names differ, here "LoadStaged" and "None".
        QCOMPARE(staged, Definition());
        QVERIFY(repository->definitionForName(staged.name()).isValid());
    }

    // Everything read here is known from the lookup alone. The two checks on the data must stay
    // last, because they prove that none of the reads before them set off a load.
    void metadataDoesNotLoad()
    {
        auto repository = LoadingSupport::makeRepository();
        const Definition staged = repository->definitionForName(QStringLiteral("LoadStaged"));
        QCOMPARE(staged.alternativeNames(), (QStringList{u"Staged One"_qs, u"Staged Two"_qs}));
        QCOMPARE(staged.section(), u"Other"_qs);
        QCOMPARE(staged.version(), 3);
        QCOMPARE(staged.extensions(), QStringList{u"*.lstaged"_qs});
        QCOMPARE(staged.mimeTypes(), QStringList{u"text/x-lstaged"_qs});
        QCOMPARE(staged.author(), u"Velloram contributors"_qs);
        QCOMPARE(staged.license(), u"MIT"_qs);
        // With no translator installed, the translated name is the name itself.
        QCOMPARE(staged.translatedName(), u"LoadStaged"_qs);
        QVERIFY(!data(staged)->keywordsReady);
        QVERIFY(!data(staged)->isLoaded());
    }

    void queriesLoadWhatTheyNeed_data()
    {
        // The number selects a case in the switch of the test function, so rows and cases have to
        // be changed together. The second column says whether the query needs the whole file or
        // stops once the keyword lists are read.
        QTest::addColumn<int>("query");
        QTest::addColumn<bool>("full");
        QTest::newRow("keywordLists") << 0 << false;
        QTest::newRow("keywordList") << 1 << false;
        QTest::newRow("setKeywordList") << 2 << false;
        QTest::newRow("formats") << 3 << true;
        QTest::newRow("isWordDelimiter") << 4 << true;
        QTest::newRow("foldingIgnoreList") << 5 << true;
        QTest::newRow("includedDefinitions") << 6 << true;
        QTest::newRow("singleLineCommentMarker") << 7 << true;
    }

    void queriesLoadWhatTheyNeed()
    {
        QFETCH(int, query);
        auto repository = LoadingSupport::makeRepository();
        Definition staged = repository->definitionForName(QStringLiteral("LoadStaged"));
        // The results are dropped on purpose: only the loading that each call sets off as a side
        // effect is checked. Each row has a new repository, so nothing is loaded before the call.
        switch (query) {
        case 0: staged.keywordLists(); break;
        case 1: staged.keywordList(QStringLiteral("types")); break;
        case 2: staged.setKeywordList(QStringLiteral("types"), {}); break;
        case 3: staged.formats(); break;
        case 4: staged.isWordDelimiter(u'x'); break;
        case 5: staged.foldingIgnoreList(); break;
        case 6: staged.includedDefinitions(); break;
        case 7: staged.singleLineCommentMarker(); break;
        }
        QVERIFY(data(staged)->keywordsReady);
        // For the three keyword queries this expects false, which makes sure that they did not
        // read more than the lists.
        QTEST(data(staged)->isLoaded(), "full");
    }

    void formatsInItemDataOrder()
    {
        auto repository = LoadingSupport::makeRepository();
        const QList<Format> formats = repository->definitionForName(QStringLiteral("LoadFormats")).formats();
        QStringList names;
        for (const Format &format : formats) {
            names.push_back(format.name());
        }
        // The second "Dup" replaced the first and sorts by its own, later id.
        QCOMPARE(names, (QStringList{u"Alpha"_qs, u"Gamma"_qs, u"Dup"_qs}));
        // Ids are compared relative to the first format, since their absolute values depend on
        // what was loaded before. If Alpha has id n, the replaced "Dup" leaves a gap at n + 1,
        // Gamma has n + 2 and the second "Dup" n + 3.
        QCOMPARE(formats[1].id(), formats[0].id() + 2);
        QCOMPARE(formats[2].id(), formats[0].id() + 3);
        QCOMPARE(formats[2].textStyle(), Theme::String);
    }

    void generalSettingsThroughTheHandle()
    {
        auto repository = LoadingSupport::makeRepository();
        const Definition definition = repository->definitionForName(QStringLiteral("LoadFormats"));
        QVERIFY(definition.isWordDelimiter(u'_'));
        // A definition without settings of its own counts the dot as a delimiter, so this shows
        // that the file's settings took effect.
        QVERIFY(!definition.isWordDelimiter(u'.'));
        QVERIFY(definition.isWordWrapDelimiter(u'_'));
        QCOMPARE(definition.singleLineCommentMarker(), u"--"_qs);
        QCOMPARE(definition.singleLineCommentPosition(), CommentPosition::AfterWhitespace);
        QCOMPARE(definition.multiLineCommentMarker(), (QPair<QString, QString>(u"{-"_qs, u"-}"_qs)));
        QVERIFY(!definition.indentationBasedFoldingEnabled());
    }

    void keywordListsAreSharedAndReplaceable()
    {
        auto repository = LoadingSupport::makeRepository();
        Definition definition = repository->definitionForName(QStringLiteral("LoadFormats"));
        // Taken before the lists change, to show that the copy sees the new words because it
        // shares its data with the original.
        const Definition sameData = definition;

        QStringList lists = definition.keywordLists();
        // Sorted so that the comparison does not depend on the order in which the lists are
        // returned.
        lists.sort();
        QCOMPARE(lists, (QStringList{u"more"_qs, u"words"_qs}));
        QCOMPARE(definition.keywordList(QStringLiteral("words")), (QStringList{u"one"_qs, u"two"_qs}));
        QCOMPARE(definition.keywordList(QStringLiteral("nothing")), QStringList());

        // Only an existing list can be replaced. An unknown name is refused and adds no list, so
        // the count below stays at two.
        QVERIFY(!definition.setKeywordList(QStringLiteral("nothing"), {u"x"_qs}));
        QVERIFY(definition.keywordLists().size() == 2);

        QVERIFY(definition.setKeywordList(QStringLiteral("words"), {u"zeta"_qs, u"alpha"_qs}));
        // The words come back in the order they were given, not sorted.
        QCOMPARE(sameData.keywordList(QStringLiteral("words")), (QStringList{u"zeta"_qs, u"alpha"_qs}));
        const KeywordList *list = data(definition)->keywordList(QStringLiteral("words"));
        // Lookup has to follow the replacement as well: it finds "alpha" although the words were
        // not given in alphabetical order, and no longer finds the old "one".
        QVERIFY(list->contains(u"alpha"));
        QVERIFY(!list->contains(u"one"));
    }

    // New words reach the rules of a definition already highlighting, of
    // one that includes its rules, in both case sensitivities, and of a list
    // that includes the changed one.
    void keywordListReachesLoadedRules()
    {
        // Collects the formatted pieces of one line as "text format" strings. The highlighter
        // reports each piece by calling applyFormat while highlightLine runs.
        class Runs : public AbstractHighlighter
        {
        public:
            QStringList line(const QString &text)
            {
                // Must be set before highlightLine, because applyFormat receives just an offset
                // and a length and cuts the piece out of this copy.
                m_text = text;
                m_runs.clear();
                // A fresh State makes the result independent of lines highlighted earlier.
                highlightLine(text, State());
                return m_runs;
            }

        protected:
            void applyFormat(int offset, int length, const Format &format) override
            {
                // Unformatted text is left out. For "if when" with a keyword at offset 0 and
                // length 2, the entry is "if Keyword".
                if (format.name() != QLatin1String("Normal Text"))
                    m_runs.append(m_text.mid(offset, length) + u' ' + format.name());
            }

        private:
            QString m_text;
            QStringList m_runs;
        };

        auto repository = LoadingSupport::makeRepository();
        Definition host = repository->definitionForName(QStringLiteral("LoadKeywordHost"));
        const Definition guest = repository->definitionForName(QStringLiteral("LoadKeywordGuest"));
        Runs hostRuns;
        hostRuns.setDefinition(host);
        Runs guestRuns;
        guestRuns.setDefinition(guest);
        // The list holds "if" but not "when". The lower-case word matches the case-sensitive rule
        // and "IF" falls to the caseless one, so a single line tests both.
        const QStringList before{u"if Keyword"_qs, u"IF Caseless"_qs};
        // Highlighting once before the change ensures that the rules are loaded and in use, so the
        // second round tests an update rather than a first load.
        QCOMPARE(hostRuns.line(QStringLiteral("if when IF WHEN")), before);
        QCOMPARE(guestRuns.line(QStringLiteral("if when IF WHEN")), before);
        // "loop" is the guest's own word, while "if" reaches its list "mine" from the host's list.
        QCOMPARE(guestRuns.line(QStringLiteral("!loop if when")), (QStringList{u"loop Mine"_qs, u"if Mine"_qs}));

        // Changes the list through the host alone. The guest handle is never modified, so its new
        // results below can only come through the includes.
        QVERIFY(host.setKeywordList(QStringLiteral("kw"), {u"when"_qs}));
        const QStringList after{u"when Keyword"_qs, u"WHEN Caseless"_qs};
        QCOMPARE(hostRuns.line(QStringLiteral("if when IF WHEN")), after);
        QCOMPARE(guestRuns.line(QStringLiteral("if when IF WHEN")), after);
        // The included part is replaced, "if" by "when", and the guest's own "loop" stays in
        // front.
        QCOMPARE(guest.keywordList(QStringLiteral("mine")), (QStringList{u"loop"_qs, u"when"_qs}));
        QCOMPARE(guestRuns.line(QStringLiteral("!loop if when")), (QStringList{u"loop Mine"_qs, u"when Mine"_qs}));
    }

    void keywordListOutlivesItsRepository()
    {
        QStringList words;
        {
            // The repository and the temporary definition are both gone at the end of this block,
            // leaving the strings on their own.
            auto repository = LoadingSupport::makeRepository();
            words = repository->definitionForName(QStringLiteral("LoadFormats")).keywordList(QStringLiteral("words"));
        }
        // The definition keeps its words in one buffer of its own; what it
        // hands out must own its characters, not point into that buffer.
        QCOMPARE(words, (QStringList{u"one"_qs, u"two"_qs}));
        // isMutable() is true only if the string has an allocated block behind it; a string made
        // with fromRawData has none. as_const keeps the loop from detaching the list.
        for (const QString &word : std::as_const(words))
            QVERIFY(word.data_ptr().isMutable());
    }

    void includedDefinitionsPutTheLastFoundFirst()
    {
        auto repository = LoadingSupport::makeRepository();
        const Definition a = repository->definitionForName(QStringLiteral("LoadIncA"));
        LogCapture log;
        // A includes B and C; B includes D; D switches back to A.
        QCOMPARE(namesOf(a.includedDefinitions()), (QStringList{u"LoadIncD"_qs, u"LoadIncB"_qs, u"LoadIncC"_qs}));
        // B reaches A through D, and A brings C; B itself is left out.
        QCOMPARE(namesOf(repository->definitionForName(QStringLiteral("LoadIncB")).includedDefinitions()),
                 (QStringList{u"LoadIncC"_qs, u"LoadIncD"_qs, u"LoadIncA"_qs}));
        // C can be reached from both A and B but includes nothing itself, so its list is empty.
        QCOMPARE(namesOf(repository->definitionForName(QStringLiteral("LoadIncC")).includedDefinitions()), QStringList());
        // Includes that lead back to their start are allowed and must not cause a message.
        QCOMPARE(log.take(), QStringList());
    }

    void includedDefinitionOfVanishedDataIsInvalid()
    {
        auto repository = LoadingSupport::makeRepository();
        const Definition a = repository->definitionForName(QStringLiteral("LoadSimpleA"));
        // Loaded in full first, so that the query below has nothing left to read and works with
        // the include added here.
        QVERIFY(data(a)->load());
        {
            // The list of includes holds weak references. This pointer is the only owner, so the
            // data dies at the end of the block while its entry stays in the list.
            auto gone = std::make_shared<DefinitionData>();
            data(a)->addDirectInclude(gone.get());
        }
        const QList<Definition> included = a.includedDefinitions();
        // The dead entry is not skipped but appears as an invalid definition, so callers must
        // expect invalid members in this list.
        QCOMPARE(included.size(), 1);
        QVERIFY(!included.front().isValid());
        QCOMPARE(included.front().name(), u"None"_qs);
    }

    void foldingEnabled_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("rule with a region") << u"LoadFoldRegion"_qs << true;
        QTest::newRow("indentation based") << u"LoadFoldIndent"_qs << true;
        QTest::newRow("through an included definition") << u"LoadFoldHost"_qs << true;
        // Each of the two includes the other, so the search has to end by itself when it comes
        // back to where it began, and still answer false.
        QTest::newRow("mutual includes without folding") << u"LoadNoFoldA"_qs << false;
        QTest::newRow("the other of the pair") << u"LoadNoFoldB"_qs << false;
        QTest::newRow("nothing") << u"LoadSimpleA"_qs << false;
    }

    void foldingEnabled()
    {
        QFETCH(QString, definition);
        QFETCH(bool, enabled);
        // A new repository for each row keeps an answer remembered by one row from reaching the
        // next.
        auto repository = LoadingSupport::makeRepository();
        const Definition def = repository->definitionForName(definition);
        QVERIFY(def.isValid());
        QCOMPARE(def.foldingEnabled(), enabled);
        // The answer found through includes is remembered on the definition.
        QCOMPARE(data(def)->usesFoldingRegions || data(def)->indentationBasedFolding, enabled);
    }

    void orphanedDefinitions()
    {
        auto repository = LoadingSupport::makeRepository();
        Definition untouched = repository->definitionForName(QStringLiteral("LoadStaged"));
        const Definition loaded = repository->definitionForName(QStringLiteral("LoadFormats"));
        // Loads this definition in full while its repository still exists. The other one gets no
        // further than the metadata from its lookup.
        QCOMPARE(loaded.formats().size(), 3);
        repository.reset();

        QVERIFY(!untouched.isValid());
        QVERIFY(!loaded.isValid());
        QCOMPARE(untouched.name(), u"LoadStaged"_qs);
        QCOMPARE(untouched.section(), u"Other"_qs);
        QVERIFY(!untouched.filePath().isEmpty());
        // Without its repository the file is never read.
        QVERIFY(untouched.formats().isEmpty());
        QVERIFY(untouched.keywordLists().isEmpty());
        // The same call succeeds in making a definition load while the repository lives. Here the
        // lists were never read, so there is nothing to replace.
        QVERIFY(!untouched.setKeywordList(QStringLiteral("types"), {}));
        QVERIFY(!data(untouched)->isLoaded());
        // What was loaded before stays readable.
        QCOMPARE(loaded.formats().size(), 3);
        QCOMPARE(loaded.keywordList(QStringLiteral("more")), QStringList{u"three"_qs});
    }

    void translatedTextsAreCached()
    {
        // The repository sorts by the translated texts, so they are asked for while it loads.
        FixedTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        auto repository = LoadingSupport::makeRepository();
        const Definition staged = repository->definitionForName(QStringLiteral("LoadStaged"));
        const Definition simple = repository->definitionForName(QStringLiteral("LoadSimpleA"));
        QCOMPARE(staged.translatedName(), u"Gestuft"_qs);
        QCOMPARE(staged.translatedSection(), u"Sonstiges"_qs);
        // The translator has no entry for this name, so the source text is returned.
        QCOMPARE(simple.translatedName(), u"LoadSimpleA"_qs);
        // From here on a new translation request would yield the source text, so the German texts
        // below can only come from what was stored earlier.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(staged.translatedName(), u"Gestuft"_qs);
        QCOMPARE(staged.translatedSection(), u"Sonstiges"_qs);
    }

    void metaTypeAndIterableLists()
    {
        // The lookup by string works only if the type is registered under exactly this name,
        // namespace included.
        QCOMPARE(QMetaType::fromName("Velloram::Definition"), QMetaType::fromType<Definition>());

        auto repository = LoadingSupport::makeRepository();
        const Definition a = repository->definitionForName(QStringLiteral("LoadSimpleA"));
        const Definition b = repository->definitionForName(QStringLiteral("LoadSimpleB"));
        // QVariant compares custom types through their own operator==, which these two checks need
        // to reach.
        QVERIFY(QVariant::fromValue(a) == QVariant::fromValue(Definition(a)));
        QVERIFY(QVariant::fromValue(a) != QVariant::fromValue(b));

        const QVariant list = QVariant::fromValue(QList<Definition>{a, b});
        // This conversion lets code walk the list without knowing its element type; each element
        // then arrives as a QVariant.
        QVERIFY(list.canConvert<QSequentialIterable>());
        QStringList names;
        for (const QVariant &item : list.value<QSequentialIterable>()) {
            names.push_back(item.value<Definition>().name());
        }
        QCOMPARE(names, (QStringList{u"LoadSimpleA"_qs, u"LoadSimpleB"_qs}));

        const QMetaObject &meta = Definition::staticMetaObject;
        QStringList properties;
        // Starting at propertyOffset leaves out properties that would come from a base class. The
        // comparison below fixes both names and order, so a new property must be added there too.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            properties.push_back(QString::fromLatin1(meta.property(i).name()));
        }
        QCOMPARE(properties, (QStringList{u"name"_qs, u"translatedName"_qs, u"section"_qs, u"translatedSection"_qs, u"author"_qs, u"license"_qs}));
        // Definition is a gadget and not a QObject, so the property is read through the address of
        // the value.
        QCOMPARE(meta.property(meta.indexOfProperty("name")).readOnGadget(&a), QVariant(u"LoadSimpleA"_qs));
    }

private:
    QTemporaryDir m_emptyDir;
};

// Creates a QCoreApplication without a GUI, which is all that the translator test needs.
QTEST_GUILESS_MAIN(DefinitionTest)
#include "tst_definition.moc"
