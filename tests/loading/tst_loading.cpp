/*
 * Tests the machinery behind a definition: loading in stages, ids, messages about bad files,
 * context switches and the expansion of include rules. It works on DefinitionData directly and
 * uses files from the test data folder or, for malformed input, files written to a temporary one.
 * Loading reads a definition's own file, while resolveEverything() also settles the switches and
 * includes that lead to other contexts and definitions, so tests of those results call it first.
 * LogCapture collects messages for comparison as whole strings, which fixes their wording and
 * order. Ids are counted across the whole process, so the first test depends on its position.
 */
#include "loadingtestsupport.h"

#include "contextresolver_p.h"
#include "repository_p.h"
#include "rule_p.h"

#include <QHash>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTest>

using namespace Velloram;
using LoadingSupport::data;
using LoadingSupport::LogCapture;

namespace
{
QString fixture(const char *file)
{
    // VELLORAM_TEST_DATA has to be a string literal, since it is joined with the text after it at
    // compile time.
    return QStringLiteral(VELLORAM_TEST_DATA "/syntax/") + QLatin1String(file);
}

// Names each rule of a context by the label of the same shared object.
QStringList describeRules(const Context &context, const QHash<const Rule *, QString> &labels)
{
    QStringList result;
    for (const auto &rule : context.rules()) {
        // The lookup is by address, so a rule that was copied instead of shared shows up as "?",
        // as does a rule that nobody labelled. Either way the comparison fails instead of hiding
        // it.
        result.push_back(labels.value(rule.get(), QStringLiteral("?")));
    }
    return result;
}
}

class LoadingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // This runs before the first test, so it must not load a definition in full; that would shift
    // the ids expected there.
    void initTestCase() { LoadingSupport::isolateDataLocations(m_emptyDir); }

    // Must stay the first test: it sees the first load of the process.
    void everyFullLoadTakesTheNextId()
    {
        auto repository = LoadingSupport::makeRepository();
        const Definition a = repository->definitionForName(QStringLiteral("LoadSimpleA"));
        const Definition b = repository->definitionForName(QStringLiteral("LoadSimpleB"));
        QVERIFY(a.isValid() && b.isValid());
        // Id 0 stands for "not fully loaded". Looking a definition up by name does not give it an
        // id.
        QCOMPARE(data(a)->id, 0u);

        QVERIFY(data(a)->load());
        QCOMPARE(data(a)->id, 1u);
        QVERIFY(data(b)->load());
        QCOMPARE(data(b)->id, 2u);
        // Loading again succeeds without doing the work twice: the id stays 1 although b has taken
        // 2 in between.
        QVERIFY(data(a)->load());
        QCOMPARE(data(a)->id, 1u);

        // The old data loses its id, but the counter goes on. The definition loaded after the
        // reload therefore gets 3, and an id seen earlier is not handed out again.
        repository->reload();
        QCOMPARE(data(a)->id, 0u);
        const Definition reloaded = repository->definitionForName(QStringLiteral("LoadSimpleA"));
        // The old handle still holds its data, so the new data cannot happen to sit at the same
        // address.
        QVERIFY(data(reloaded) != data(a));
        QVERIFY(data(reloaded)->load());
        QCOMPARE(data(reloaded)->id, 3u);
    }

    void keywordsOnlyThenFullLoadKeepsTheLists()
    {
        auto repository = LoadingSupport::makeRepository();
        // The handle is a temporary and gone after this line. The repository keeps the data alive,
        // so the plain pointer is good for as long as the repository is neither destroyed nor
        // reloaded.
        DefinitionData *staged = data(repository->definitionForName(QStringLiteral("LoadStaged")));

        // The first stage reads just the keyword lists. Formats, contexts and the id must stay
        // untouched, because other code takes them as signs of a full load.
        QVERIFY(staged->load(DefinitionData::OnlyKeywords::Yes));
        QVERIFY(staged->keywordsReady);
        QCOMPARE(staged->keywordList(QStringLiteral("types"))->keywords(), (QStringList{u"int"_qs, u"char"_qs, u"if"_qs, u"while"_qs}));
        QVERIFY(!staged->isLoaded());
        QVERIFY(staged->formats.isEmpty());
        QVERIFY(staged->loadedContexts.isEmpty());
        QCOMPARE(staged->id, 0u);

        // A second read of the lists would bring the file's words back.
        staged->keywordList(QStringLiteral("flow"))->setKeywordList({u"loop"_qs});

        // Asking for the first stage again succeeds and does not move on to the second.
        QVERIFY(staged->load(DefinitionData::OnlyKeywords::Yes));
        QVERIFY(staged->formats.isEmpty());

        QVERIFY(staged->load());
        QVERIFY(staged->isLoaded());
        QCOMPARE(staged->contexts.size(), 1u);
        // After a full load the contexts are found in contexts alone, with nothing left behind in
        // loadedContexts.
        QVERIFY(staged->loadedContexts.isEmpty());
        QCOMPARE(staged->formats.size(), 2);
        QVERIFY(staged->id != 0);
        // The full load must not add the lists a second time, so there are still two.
        QCOMPARE(staged->keywordLists.size(), 2);
        QCOMPARE(staged->keywordList(QStringLiteral("flow"))->keywords(), QStringList{u"loop"_qs});
        // Calling setKeywordList on the list object itself changed "flow" alone; "types" keeps the
        // four words it had.
        QCOMPARE(staged->keywordList(QStringLiteral("types"))->keywords(), (QStringList{u"int"_qs, u"char"_qs, u"if"_qs, u"while"_qs}));
        // The general section made the lists case-insensitive.
        QCOMPARE(staged->caseSensitive, Qt::CaseInsensitive);
        QCOMPARE(staged->keywordList(QStringLiteral("types"))->caseSensitivity(), Qt::CaseInsensitive);
        QVERIFY(staged->keywordList(QStringLiteral("types"))->contains(u"WHILE"));

        // Once the definition is fully loaded, both kinds of load return true and change nothing,
        // whichever order they are called in.
        const quint64 id = staged->id;
        QVERIFY(staged->load(DefinitionData::OnlyKeywords::Yes));
        QVERIFY(staged->load());
        QCOMPARE(staged->id, id);
    }

    void loadRefusesWithoutFileRepositoryOrReadableFile()
    {
        auto repository = LoadingSupport::makeRepository();

        DefinitionData unnamed;
        QVERIFY(!unnamed.load());
        QVERIFY(!unnamed.load(DefinitionData::OnlyKeywords::Yes));

        // A file but no repository: format ids and included definitions
        // would have nowhere to come from.
        DefinitionData orphan;
        // This file can be read, as other tests do, so a refusal can only come from the missing
        // repository.
        orphan.fileName = fixture("staged.xml");
        QVERIFY(!orphan.load());
        QVERIFY(!orphan.load(DefinitionData::OnlyKeywords::Yes));
        // The refusal comes before anything is read, so not even the keyword lists are filled,
        // though they would need neither format ids nor included definitions.
        QVERIFY(!orphan.keywordsReady);
        QVERIFY(orphan.keywordLists.isEmpty());
        QVERIFY(!orphan.isLoaded());
        QCOMPARE(orphan.id, 0u);

        DefinitionData unreadable;
        // Now there is a repository and a path, and only opening the file can fail.
        unreadable.registry = RepositoryPrivate::get(repository.get());
        unreadable.fileName = fixture("no-such-file.xml");
        LogCapture log;
        QVERIFY(!unreadable.load());
        QVERIFY(!unreadable.load(DefinitionData::OnlyKeywords::Yes));
        // A file that cannot be opened makes load() return false without a message, unlike a file
        // with malformed content.
        QCOMPARE(log.take(), QStringList());
        QCOMPARE(unreadable.id, 0u);
    }

    // A user's file that stops being XML, or is not UTF-8, says so once, with
    // its line; what came before the fault is used as read.
    void malformedFilesAreReported_data()
    {
        // listed says whether the repository accepts the file at all, failure is the end of the
        // expected message, and contexts is the number of contexts that exist after loading.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("contexts");

        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<language name=\"Broken\" section=\"Other\" version=\"1\" marlversion=\"6.3\">\n"
                                "<highlighting><contexts>\n"
                                "<context name=\"One\" attribute=\"Normal Text\" lineEndContext=\"#stay\"/>\n";
        const QByteArray tail = "<context name=\"Two\" attribute=\"Normal Text\" lineEndContext=\"#stay\"/>\n"
                                "</contexts><itemDatas><itemData name=\"Normal Text\" defStyleNum=\"dsNormal\"/>\n";
        const QByteArray end = "</itemDatas></highlighting></language>\n";
        QTest::newRow("well-formed") << head + tail + end << true << QString() << 2;
        // Without end, three elements are never closed. Both contexts come before that point and
        // are kept.
        QTest::newRow("unclosed") << head + tail << true << QStringLiteral("line 7 : Premature end of document.") << 2;
        QTest::newRow("undefined entity") << head + tail + "&nbsp;\n" + end << true << QStringLiteral("line 7 : Entity 'nbsp' not declared.") << 2;
        // Reading stops there, as for a file that is not well-formed.
        const QByteArray listHead = QByteArray(head).replace("<highlighting>", "<highlighting><list name=\"l\">\n<item>a<b/>c</item>\n</list>");
        QTest::newRow("element in a keyword item") << listHead + tail + end << true << QStringLiteral("line 4 : Expected character data.") << 0;
        // In UTF-8 the byte e9 starts a sequence of three bytes, but a space follows. Unlike the
        // XML faults above, this rejects the whole file, even though the byte sits in a comment
        // behind both contexts.
        QTest::newRow("Latin-1 in a comment") << head + tail + "<!-- caf\xe9 -->\n" + end << false << QStringLiteral("line 7 : the file is not UTF-8") << 0;
        // The text is the same well-formed document with a byte order mark in front, so the
        // encoding alone causes the rejection.
        QStringEncoder toUtf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        const QByteArray utf16 = toUtf16(QString::fromUtf8(head + tail + end));
        QTest::newRow("UTF-16") << utf16 << false << QStringLiteral("line 1 : the file is not UTF-8") << 0;
    }

    void malformedFilesAreReported()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, listed);
        QFETCH(QString, failure);
        QFETCH(int, contexts);
        QTemporaryDir dir;
        // Definitions are looked for in a folder named "syntax" below a custom search path, not in
        // the path itself.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("syntax")));
        const QString path = dir.filePath(QStringLiteral("syntax/broken.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out buffered content, so the repository sees the complete file.
        file.close();

        // Capturing has to start before the repository exists: a file that is not listed is never
        // loaded here, so its message comes from the search for definitions.
        LogCapture log;
        Repository repository;
        repository.addCustomSearchPath(dir.path());
        const Definition definition = repository.definitionForName(QStringLiteral("Broken"));
        // Loading returns true even for the listed files with a fault, because the part before the
        // fault is used.
        if (listed)
            QVERIFY(DefinitionData::get(definition)->load());
        const QString message = QStringLiteral("Failed to read definition file \"%1\" at ").arg(path) + failure;
        const QStringList logged = log.take();
        // Compares the complete log, so a fault reported both while listing and while loading
        // would fail, as would any message for the well-formed file. On failure the messages are
        // printed, joined by bars.
        QVERIFY2(logged == (failure.isEmpty() ? QStringList() : QStringList{message}), qPrintable(logged.join(u'|')));
        QCOMPARE(definition.isValid(), listed);
        if (listed)
            QCOMPARE(int(DefinitionData::get(definition)->contexts.size()), contexts);
    }

    void clearKeepsNamesAndRepositoryOnly()
    {
        auto repository = LoadingSupport::makeRepository();
        const Definition definition = repository->definitionForName(QStringLiteral("LoadStaged"));
        DefinitionData *staged = data(definition);
        QVERIFY(staged->load());
        QCOMPARE(staged->section, u"Other"_qs);
        // Asking for the translated name stores it, which gives clear() something to remove;
        // without this the check on translatedName below would prove little.
        QVERIFY(!definition.translatedName().isEmpty());

        staged->clear();

        QCOMPARE(staged->name, u"LoadStaged"_qs);
        // Handles may still be held by others, and these names let them say which definition they
        // stood for.
        QCOMPARE(staged->alternativeNames, (QStringList{u"Staged One"_qs, u"Staged Two"_qs}));
        // The cast turns the pointer into one to the base class that registry points to, so that
        // both sides have the same type.
        QCOMPARE(staged->registry, static_cast<DefinitionRegistry *>(RepositoryPrivate::get(repository.get())));
        QCOMPARE(staged->id, 0u);
        QVERIFY(staged->fileName.isEmpty());
        QVERIFY(staged->contexts.empty());
        QVERIFY(staged->formats.isEmpty());
        QVERIFY(staged->keywordLists.isEmpty());
        QVERIFY(!staged->keywordsReady);
        QVERIFY(staged->section.isEmpty());
        QVERIFY(staged->translatedName.isEmpty());
        QVERIFY(staged->extensions.isEmpty());
        QVERIFY(staged->mimetypes.isEmpty());
        QVERIFY(staged->author.isEmpty());
        QCOMPARE(staged->version, 0);
        // Loading had made this case-insensitive. Settings go back to their defaults and not to an
        // empty state, which is also why the dot is a delimiter again.
        QCOMPARE(staged->caseSensitive, Qt::CaseSensitive);
        QVERIFY(staged->wordDelimiters.contains(u'.'));
        // The handle shares the cleared data, so it becomes invalid at once and equals a default
        // one.
        QVERIFY(!definition.isValid());
        QCOMPARE(definition, Definition());

        // The repository is still known, but with no file name neither kind of load can bring the
        // data back.
        QVERIFY(!staged->load());
        QVERIFY(!staged->load(DefinitionData::OnlyKeywords::Yes));
        QVERIFY(staged->formats.isEmpty());
    }

    void contextLookupIsExact()
    {
        auto repository = LoadingSupport::makeRepository();
        DefinitionData *definition = data(repository->definitionForName(QStringLiteral("LoadContexts")));
        {
            // Loading this file logs a message about an unknown format.
            // unknownContextFormatIsReported checks it; here it is just kept out of the output.
            LogCapture quiet;
            QVERIFY(definition->load());
        }
        QCOMPARE(definition->contexts.size(), 6u);
        // Comparing addresses shows that these functions return the stored context and not a copy.
        QCOMPARE(definition->initialContext(), &definition->contexts[0]);
        QCOMPARE(definition->contextByName(u"Main"), &definition->contexts[0]);
        QCOMPARE(definition->contextByName(u"PopEnd"), &definition->contexts[1]);
        // Names are compared with their case, and an empty name finds nothing instead of falling
        // back to the initial context.
        QCOMPARE(definition->contextByName(u"main"), nullptr);
        QCOMPARE(definition->contextByName(u"POPEND"), nullptr);
        QCOMPARE(definition->contextByName(u""), nullptr);
    }

    void unknownContextFormatIsReported()
    {
        auto repository = LoadingSupport::makeRepository();
        DefinitionData *definition = data(repository->definitionForName(QStringLiteral("LoadContexts")));
        LogCapture log;
        QVERIFY(definition->load());
        QCOMPARE(log.take(), QStringList{QStringLiteral(R"(Context: Unknown format "No Such Format" in context "BadFormat" of definition "LoadContexts")")});
        // The context is kept and merely has an invalid format, so one wrong format name does not
        // cost the definition its context.
        QVERIFY(!definition->contextByName(u"BadFormat")->attributeFormat().isValid());
    }

    void contextSwitchesAndFlags_data()
    {
        QTest::addColumn<QString>("context");
        // Pops counts the contexts that a switch leaves, and the target column names the one it
        // enters, empty if there is none. The line-end switch has no target column.
        QTest::addColumn<int>("lineEndPops");
        QTest::addColumn<int>("emptyPops");
        QTest::addColumn<QString>("emptyTarget");
        QTest::addColumn<bool>("emptyStay");
        QTest::addColumn<int>("fallthroughPops");
        QTest::addColumn<QString>("fallthroughTarget");
        QTest::addColumn<bool>("stopLoop");
        QTest::addColumn<bool>("indentationFolding");
        QTest::addColumn<QString>("format");

        QTest::newRow("no switches") << u"Main"_qs << 0 << 0 << QString() << true << 0 << QString() << false << true << u"Normal Text"_qs;
        // The switch for empty lines takes over the one for line ends when it has nothing of its
        // own to do: both pop 1.
        QTest::newRow("empty line follows line end") << u"PopEnd"_qs << 1 << 1 << QString() << false << 0 << QString() << false << true << u"Normal Text"_qs;
        QTest::newRow("#stay on empty line follows line end") << u"PopEndStay"_qs << 1 << 1 << QString() << false << 0 << QString() << false << true << u"Normal Text"_qs;
        // A switch given for empty lines wins over the one for line ends, here with 2 pops against
        // 1.
        QTest::newRow("own empty-line switch") << u"OwnEmpty"_qs << 1 << 2 << QString() << false << 0 << QString() << false << true << u"Normal Text"_qs;
        QTest::newRow("targets and stop flag") << u"EmptyToMain"_qs << 0 << 0 << u"Main"_qs << false << 1 << u"Main"_qs << true << true << u"Normal Text"_qs;
        QTest::newRow("no indentation folding, unknown format") << u"BadFormat"_qs << 0 << 0 << QString() << true << 0 << QString() << false << false << QString();
    }

    void contextSwitchesAndFlags()
    {
        QFETCH(QString, context);
        auto repository = LoadingSupport::makeRepository();
        DefinitionData *definition = data(repository->definitionForName(QStringLiteral("LoadContexts")));
        {
            LogCapture quiet;
            // Switch targets are pointers to contexts and are read below, so they have to be
            // resolved first.
            definition->resolveEverything();
        }
        const Context *c = definition->contextByName(context);
        QVERIFY(c);
        // Turns a missing target into an empty name, so that one text column can describe switches
        // with and without a target.
        auto targetName = [](const ContextChange &change) {
            return change.target() ? change.target()->name() : QString();
        };
        QTEST(c->lineEndContext().popCount(), "lineEndPops");
        QTEST(c->lineEmptyContext().popCount(), "emptyPops");
        QTEST(targetName(c->lineEmptyContext()), "emptyTarget");
        QTEST(c->lineEmptyContext().isStay(), "emptyStay");
        QTEST(c->fallthroughContext().popCount(), "fallthroughPops");
        QTEST(targetName(c->fallthroughContext()), "fallthroughTarget");
        QTEST(c->stopEmptyLineContextSwitchLoop(), "stopLoop");
        QTEST(c->indentationBasedFoldingEnabled(), "indentationFolding");
        QTEST(c->attributeFormat().name(), "format");
    }

    void switchTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pops");
        // In these rows stay is true exactly when there is neither a pop nor a target. A failed
        // switch without pops therefore ends up as a stay.
        QTest::addColumn<bool>("stay");
        QTest::addColumn<QString>("targetDefinition");
        QTest::addColumn<QString>("targetContext");
        QTest::addColumn<QString>("warning");

        const QString none;
        QTest::newRow("empty") << u""_qs << 0 << true << none << none << none;
        QTest::newRow("#stay") << u"#stay"_qs << 0 << true << none << none << none;
        QTest::newRow("#pop") << u"#pop"_qs << 1 << false << none << none << none;
        QTest::newRow("#pop#pop") << u"#pop#pop"_qs << 2 << false << none << none << none;
        QTest::newRow("#pop!") << u"#pop!"_qs << 1 << false << none << none << none;
        QTest::newRow("name") << u"X"_qs << 0 << false << u"LoadSwitch"_qs << u"X"_qs << none;
        QTest::newRow("#pop!X") << u"#pop!X"_qs << 1 << false << u"LoadSwitch"_qs << u"X"_qs << none;
        QTest::newRow("#pop#pop!X") << u"#pop#pop!X"_qs << 2 << false << u"LoadSwitch"_qs << u"X"_qs << none;
        // The exclamation mark between the pops and the name is optional: this gives the same
        // result as "#pop!X".
        QTest::newRow("#popX") << u"#popX"_qs << 1 << false << u"LoadSwitch"_qs << u"X"_qs << none;
        QTest::newRow("missing name") << u"Missing"_qs << 0 << true << none << none
                                      << uR"(cannot find context "Missing" in "LoadSwitch")"_qs;
        // Pops in front of an unknown name still count, so the switch leaves one context and
        // enters none.
        QTest::newRow("#pop!Missing") << u"#pop!Missing"_qs << 1 << false << none << none
                                      << uR"(cannot find context "Missing" in "LoadSwitch")"_qs;
        // "#stay" has its meaning only when it is the whole text. After a pop it is looked up as a
        // context name, which fails.
        QTest::newRow("#pop#stay") << u"#pop#stay"_qs << 1 << false << none << none
                                   << uR"(cannot find context "#stay" in "LoadSwitch")"_qs;
        // The mark is removed only after a pop. Here it remains part of the name, so X is not
        // found although it exists.
        QTest::newRow("! without #pop") << u"!X"_qs << 0 << true << none << none
                                        << uR"(cannot find context "!X" in "LoadSwitch")"_qs;
        // With nothing before the "##", the switch leads to the place where the other definition
        // starts.
        QTest::newRow("##Other") << u"##LoadGuest"_qs << 0 << false << u"LoadGuest"_qs << u"Start"_qs << none;
        QTest::newRow("Ctx##Other") << u"Inner##LoadGuest"_qs << 0 << false << u"LoadGuest"_qs << u"Inner"_qs << none;
        QTest::newRow("#pop!Ctx##Other") << u"#pop!Inner##LoadGuest"_qs << 1 << false << u"LoadGuest"_qs << u"Inner"_qs << none;
        // The warning names the definition that contains the switch, not the one in which the
        // context is missing.
        QTest::newRow("missing context of other") << u"Nope##LoadGuest"_qs << 0 << true << none << none
                                                  << uR"(cannot find context "Nope" in "LoadSwitch")"_qs;
        // A definition that does not exist and one without contexts give the same message, with an
        // empty context name because none was written before the "##".
        QTest::newRow("missing definition") << u"##LoadNoSuchDefinition"_qs << 0 << true << none << none
                                            << uR"(cannot find context "" in "LoadSwitch")"_qs;
        QTest::newRow("definition without contexts") << u"#pop##LoadEmpty"_qs << 1 << false << none << none
                                                     << uR"(cannot find context "" in "LoadSwitch")"_qs;
    }

    void switchTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, targetDefinition);
        QFETCH(QString, targetContext);
        QFETCH(QString, warning);

        auto repository = LoadingSupport::makeRepository();
        DefinitionData *definition = data(repository->definitionForName(QStringLiteral("LoadSwitch")));
        QVERIFY(definition->load());

        // Started after loading, so the log holds only what this one call reports.
        LogCapture log;
        const ContextChange change = ContextResolver::resolveContextChange(*definition, text);
        QCOMPARE(log.take(), warning.isEmpty() ? QStringList() : QStringList{warning});
        QTEST(change.popCount(), "pops");
        QTEST(change.isStay(), "stay");
        if (targetContext.isEmpty()) {
            QCOMPARE(change.target(), nullptr);
        } else {
            DefinitionData *owner = data(repository->definitionForName(targetDefinition));
            // Looking the definition up does not load it. For a target in another definition, this
            // shows that resolving the switch did.
            QVERIFY(owner->isLoaded());
            QCOMPARE(change.target(), owner->contextByName(targetContext));
        }
    }

    void definitionsSwitchingIntoEachOtherBothLoad()
    {
        auto repository = LoadingSupport::makeRepository();
        const Definition hostDefinition = repository->definitionForName(QStringLiteral("LoadHost"));
        const Definition guestDefinition = repository->definitionForName(QStringLiteral("LoadGuest"));
        DefinitionData *host = data(hostDefinition);
        DefinitionData *guest = data(guestDefinition);

        LogCapture log;
        // Only the host is asked to resolve. The guest gets loaded on the way, and its switches
        // back to the host must neither start the loading over nor cause a message.
        host->resolveEverything();
        QCOMPARE(log.take(), QStringList());
        QVERIFY(guest->isLoaded());
        QVERIFY(guest->id != 0 && guest->id != host->id);

        const auto &rules = host->initialContext()->rules();
        QCOMPARE(rules.size(), 4u);
        QCOMPARE(rules[0]->context().target(), guest->initialContext());
        QCOMPARE(rules[1]->context().target(), guest->contextByName(u"Inner"));
        // An included rule is the same object as in the context it comes from. Rules are shared,
        // not copied, so the addresses match.
        QCOMPARE(rules[2].get(), guest->contextByName(u"Shared")->rules().front().get());
        QCOMPARE(rules[3]->context().target(), guest->contextByName(u"Inner"));
        QCOMPARE(guest->initialContext()->rules().front()->context().target(), host->initialContext());

        // Several rules of the host lead to the guest, but it is recorded once.
        QCOMPARE(host->directIncludes.size(), 1);
        // The entries are weak references and must be locked before use. Owning pointers would let
        // two definitions that refer to each other keep each other alive for good.
        QCOMPARE(host->directIncludes.front().lock().get(), guest);
        QCOMPARE(guest->directIncludes.size(), 1);
        QCOMPARE(guest->directIncludes.front().lock().get(), host);
    }

    void directIncludesHoldNoRepeatsAndNotItself()
    {
        auto self = std::make_shared<DefinitionData>();
        auto first = std::make_shared<DefinitionData>();
        auto second = std::make_shared<DefinitionData>();

        self->addDirectInclude(self.get());
        QVERIFY(self->directIncludes.isEmpty());
        self->addDirectInclude(first.get());
        self->addDirectInclude(first.get());
        self->addDirectInclude(second.get());
        self->addDirectInclude(first.get());
        // After the ignored self include come four calls with two different definitions. Repeats
        // are dropped and do not move an entry, so the order is that of the first calls.
        QCOMPARE(self->directIncludes.size(), 2);
        QCOMPARE(self->directIncludes[0].lock(), first);
        QCOMPARE(self->directIncludes[1].lock(), second);
    }

    void includeRulesExpansion()
    {
        auto repository = LoadingSupport::makeRepository();
        DefinitionData *definition = data(repository->definitionForName(QStringLiteral("LoadIncludes")));
        LogCapture log;
        definition->resolveEverything();
        // Four includes in "Main" cannot be resolved and each gives one message. The cycle is
        // reported once, although two contexts take part in it.
        QCOMPARE(log.take(), (QStringList{
            uR"(Unable to resolve self include rule for definition "Main" in "LoadIncludes")"_qs,
            uR"(Unable to resolve include rule for definition "Missing" in "LoadIncludes")"_qs,
            uR"(Unable to resolve external include rule for definition "LoadNoSuchDefinition" in "LoadIncludes")"_qs,
            uR"(Unable to resolve include rule for definition "##LoadEmpty" in "LoadIncludes")"_qs,
            u"Cyclic dependency!"_qs,
        }));

        QHash<const Rule *, QString> labels;
        auto label = [&](const char *context, const char *name) {
            const Context *c = definition->contextByName(QString::fromLatin1(context));
            // Labels the first rule that the context has after resolving, so this works only for
            // contexts that begin with a rule of their own.
            labels.insert(c->rules().front().get(), QString::fromLatin1(name));
        };
        label("First", "one");
        label("Second", "two");
        label("Plain", "three");
        label("Dynamic", "dynamic");
        label("CycleA", "a");
        label("CycleB", "b");
        const Context &main = *definition->contextByName(u"Main");
        // Includes that could not be resolved stay in the list as include rules, here the first
        // four of "Main". Whoever walks the rules must be ready to meet them.
        for (qsizetype i = 0; i < 4; ++i) {
            const IncludeRules *include = main.rules()[std::size_t(i)]->asIncludeRules();
            QVERIFY(include);
            labels.insert(include, u"include "_qs + include->contextName());
        }
        const Context &cycleA = *definition->contextByName(u"CycleA");
        labels.insert(cycleA.rules().back().get(), u"include CycleB"_qs);

        QCOMPARE(describeRules(main, labels), (QStringList{u"include Main"_qs, u"include Missing"_qs, u"include Any##LoadNoSuchDefinition"_qs,
                                                           u"include ##LoadEmpty"_qs, u"one"_qs, u"two"_qs, u"three"_qs}));
        // The second includeAttrib wins; the plain include leaves the format alone.
        QCOMPARE(main.attributeFormat().name(), u"Beta"_qs);

        // CycleB was expanded while CycleA was still resolving.
        QCOMPARE(describeRules(cycleA, labels), (QStringList{u"a"_qs, u"b"_qs, u"a"_qs, u"include CycleB"_qs}));
        // While CycleA holds "a, include CycleB", CycleB expands its include of CycleA with those
        // two and becomes "b, a, include CycleB". CycleA then replaces its own include with these
        // three, which gives "a, b, a, include CycleB". The include that closes the cycle stays
        // unexpanded, which is what ends the recursion.
        QCOMPARE(describeRules(*definition->contextByName(u"CycleB"), labels), (QStringList{u"b"_qs, u"a"_qs, u"include CycleB"_qs}));

        // The rule arrives through two levels of includes and is still the very object that
        // belongs to "Dynamic".
        QCOMPARE(describeRules(*definition->contextByName(u"ViaVia"), labels).last(), u"dynamic"_qs);

        // A definition that failed to provide an initial context is still recorded.
        QCOMPARE(definition->directIncludes.size(), 1);
        // LoadNoSuchDefinition leaves no entry, since there is no data to refer to.
        QCOMPARE(definition->directIncludes.front().lock().get(), data(repository->definitionForName(QStringLiteral("LoadEmpty"))));
    }

    void dynamicRulesPropagateThroughIncludes_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<bool>("dynamic");
        QTest::newRow("own dynamic rule") << u"Dynamic"_qs << true;
        // An including context answers for the rules it took over, so callers can ask it alone
        // without following its includes.
        QTest::newRow("includes it") << u"ViaDynamic"_qs << true;
        QTest::newRow("includes an includer") << u"ViaVia"_qs << true;
        QTest::newRow("static includes") << u"Main"_qs << false;
        QTest::newRow("static") << u"First"_qs << false;
    }

    void dynamicRulesPropagateThroughIncludes()
    {
        QFETCH(QString, context);
        auto repository = LoadingSupport::makeRepository();
        DefinitionData *definition = data(repository->definitionForName(QStringLiteral("LoadIncludes")));
        {
            LogCapture quiet;
            // Includers get the flag from the contexts they include, so the includes are resolved
            // before it is read.
            definition->resolveEverything();
        }
        QTEST(definition->contextByName(context)->hasDynamicRule(), "dynamic");
    }

private:
    QTemporaryDir m_emptyDir;
};

QTEST_GUILESS_MAIN(LoadingTest)
#include "tst_loading.moc"
