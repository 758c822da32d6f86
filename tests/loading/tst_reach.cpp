// Other definitions are loaded and resolved as highlighting reaches them;
// what a text never reaches is never read.

#include "loadingtestsupport.h"

#include "abstracthighlighter.h"
#include "ansihighlighter.h"
#include "format.h"
#include "htmlhighlighter.h"
#include "state.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>

using namespace Velloram;
using LoadingSupport::data;
using LoadingSupport::LogCapture;

namespace
{
// Each line's runs as "Format offset+length", joined by spaces.
class RunRecorder : public AbstractHighlighter
{
public:
    // Every call starts from a default State, so it stands for a new document, while definitions
    // loaded by earlier calls stay loaded in the repository. The state returned for one line is
    // the input for the next, which is how an open fence or heredoc carries over. Pass last to
    // receive the state after the final text.
    QStringList lines(const QStringList &texts, State *last = nullptr)
    {
        QStringList result;
        State state;
        for (const QString &text : texts) {
            // highlightLine() reports its runs through applyFormat(), which only appends. Without
            // the clear, a line would repeat the runs of those before it.
            m_runs.clear();
            state = highlightLine(text, state);
            result << m_runs.join(u' ');
        }
        if (last)
            *last = state;
        return result;
    }

protected:
    void applyFormat(int offset, int length, const Format &format) override
    {
        // A run without a valid format is kept under the name "-" instead of being dropped, so the
        // expected strings account for it too.
        m_runs << QStringLiteral("%1 %2+%3").arg(format.isValid() ? format.name() : QStringLiteral("-")).arg(offset).arg(length);
    }

private:
    QStringList m_runs;
};

// Kept in alphabetical order: loadedGuests() returns names in this order and the tests compare
// whole lists, so a new entry has to go in its sorted place.
const QStringList Guests{u"ReachBroken"_qs, u"ReachCycleA"_qs, u"ReachCycleB"_qs, u"ReachGuest"_qs, u"ReachHeredoc"_qs};

// The definitions of the fixtures, other than the host, that are loaded.
QStringList loadedGuests(const Repository &repository)
{
    QStringList loaded;
    for (const QString &name : Guests) {
        // Looking a definition up by name must not load it, or this check would change what it
        // measures. The empty result expected after plain text relies on that.
        if (data(repository.definitionForName(name))->isLoaded())
            loaded << name;
    }
    return loaded;
}

QStringList namesOf(const QList<Definition> &definitions)
{
    QStringList names;
    for (const Definition &definition : definitions)
        names << definition.name();
    // Sorted so that the comparisons do not depend on the order in which a query returns the
    // definitions.
    std::sort(names.begin(), names.end());
    return names;
}

// Input for the exporter comparison. It passes through both failing switches ("!" and "?"), a
// heredoc, the guest fence, the ">>" switch and the include cycle, so definitions come in at
// several points of one text.
const QString HostText = QStringLiteral("plain !? <<END\nbody END x\n```guest\nx y\n```\n>>A\n```cycle\nabx\n```\n");
}

class ReachTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { LoadingSupport::isolateDataLocations(m_emptyDir); }

    void onlyWhatTheTextReachesIsLoaded()
    {
        // Load state builds up in a repository, so each test, and each data row, makes its own.
        auto repository = LoadingSupport::makeRepository();
        RunRecorder highlighter;
        highlighter.setDefinition(repository->definitionForName(QStringLiteral("ReachHost")));

        LogCapture log;
        QCOMPARE(highlighter.lines({u"plain text"_qs, u""_qs, u"more"_qs}), (QStringList{u"Normal Text 0+10"_qs, u"Normal Text 0+0"_qs, u"Normal Text 0+4"_qs}));
        // Three lines of plain text, one of them empty, leave all the guests unloaded although the
        // host refers to them.
        QCOMPARE(loadedGuests(*repository), QStringList());

        // In "x y" the guest's rules match only the "x". The rest, two characters from offset 1,
        // falls back to the host's Code format, because the guest's rules are included into the
        // host's context and not switched to.
        QCOMPARE(highlighter.lines({u"```guest"_qs, u"x y"_qs, u"```"_qs}),
                 (QStringList{u"Fence 0+8"_qs, u"Guest Word 0+1 Code 1+2"_qs, u"Fence 0+3"_qs}));
        QCOMPARE(loadedGuests(*repository), QStringList{u"ReachGuest"_qs});
        QCOMPARE(log.take(), QStringList());
    }

    void missingFenceLanguageWarnsAtFirstUse()
    {
        auto repository = LoadingSupport::makeRepository();
        RunRecorder highlighter;
        LogCapture log;
        highlighter.setDefinition(repository->definitionForName(QStringLiteral("ReachHost")));
        highlighter.lines({u"text"_qs});
        // Neither setting the definition nor highlighting plain text may look up the missing
        // language.
        QCOMPARE(log.take(), QStringList());

        // The block stays in the code format of the host; the fence still
        // closes it. The include stays in place and says so when tried.
        QCOMPARE(highlighter.lines({u"```missing"_qs, u"x"_qs, u"```"_qs, u"after"_qs}),
                 (QStringList{u"Fence 0+10"_qs, u"Code 0+1"_qs, u"Fence 0+3"_qs, u"Normal Text 0+5"_qs}));
        // The order matters: the failed lookup is reported first, then the include rule that was
        // left unexpanded. take() also empties the capture, so the next check sees new messages
        // only.
        QCOMPARE(log.take(), (QStringList{uR"(Unable to resolve external include rule for definition "ReachNoSuchLanguage" in "ReachHost")"_qs,
                                          u"Unresolved include rule"_qs}));
        // The language is looked up once.
        highlighter.lines({u"```missing"_qs, u"x"_qs});
        QStringList again = log.take();
        // The include may report itself again whenever it is tried, so those messages are removed
        // however many there are. Anything left would be a second lookup.
        again.removeAll(u"Unresolved include rule"_qs);
        QCOMPARE(again, QStringList());
    }

    void switchIntoDefinitionThatFailsToLoad()
    {
        auto repository = LoadingSupport::makeRepository();
        RunRecorder highlighter;
        highlighter.setDefinition(repository->definitionForName(QStringLiteral("ReachHost")));
        LogCapture log;
        // "!" stays where it is; the look-ahead "?" rule is passed over as if
        // it were not there, so the next rule takes the "?".
        const QStringList expected{u"Normal Text 0+1 Fence 1+1 Normal Text 2+1 Mark 3+1 Normal Text 4+1"_qs};
        QCOMPARE(highlighter.lines({u"a!b?c"_qs}), expected);
        // One message for each of the two failing switches on the line.
        QCOMPARE(log.take(), (QStringList{uR"(cannot find context "" in "ReachHost")"_qs, uR"(cannot find context "" in "ReachHost")"_qs}));
        QCOMPARE(highlighter.lines({u"a!b?c"_qs}), expected);
        // The second pass gives the same runs without a message: a failed switch is remembered and
        // not resolved again.
        QCOMPARE(log.take(), QStringList());
    }

    // Listed at start-up, but its file is gone by the time a text reaches it.
    void switchIntoDefinitionWhoseFileIsGone()
    {
        // Within this test the name data means this directory and hides the data() helper used by
        // loadedGuests().
        QTemporaryDir data;
        QVERIFY(data.isValid());
        // QFile::copy() does not create missing directories, so the target has to exist first.
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("syntax")));
        for (const char *file : {"reach-host.xml", "reach-guest.xml"})
            QVERIFY(QFile::copy(QStringLiteral(VELLORAM_TEST_DATA "/syntax/") + QLatin1String(file), data.filePath(QStringLiteral("syntax/")) + QLatin1String(file)));
        Repository repository;
        repository.addCustomSearchPath(data.path());
        // Must come after addCustomSearchPath(). Removed earlier, the guest would never be listed,
        // and the test would cover an unknown name instead of a known definition that cannot be
        // read.
        QVERIFY(QFile::remove(data.filePath(QStringLiteral("syntax/reach-guest.xml"))));

        RunRecorder highlighter;
        highlighter.setDefinition(repository.definitionForName(QStringLiteral("ReachHost")));
        LogCapture log;
        // The switch fails, so " x" stays in the host's Normal Text as one run of two characters.
        // With the guest present the same line splits into "Guest Text 3+1 Guest Word 4+1", as
        // capturesHandedOverAsBefore() expects.
        QCOMPARE(highlighter.lines({u">>A x"_qs}), QStringList{u"Fence 0+3 Normal Text 3+2"_qs});
        QCOMPARE(log.take(), QStringList{uR"(cannot find context "" in "ReachHost")"_qs});
        QCOMPARE(highlighter.lines({u"```guest"_qs, u"x"_qs, u"```"_qs}), (QStringList{u"Fence 0+8"_qs, u"Code 0+1"_qs, u"Fence 0+3"_qs}));
        // The wording differs from that for ReachNoSuchLanguage: here the name is known and only
        // its rules cannot be had.
        QCOMPARE(log.take(), (QStringList{uR"(Unable to resolve include rule for definition "##ReachGuest" in "ReachHost")"_qs, u"Unresolved include rule"_qs}));
    }

    void includeCycleAcrossLazyDefinitions_data()
    {
        QTest::addColumn<bool>("resolvedFirst");
        QTest::newRow("reached while highlighting") << false;
        QTest::newRow("resolved by a query first") << true;
    }

    // The cycle is reported once, when the block first opens; the rules
    // copied in while the other definition was resolving keep their
    // unexpanded include, which reports itself when tried.
    void includeCycleAcrossLazyDefinitions()
    {
        QFETCH(bool, resolvedFirst);
        auto repository = LoadingSupport::makeRepository();
        const Definition host = repository->definitionForName(QStringLiteral("ReachHost"));
        LogCapture log;
        // The query is made for its side effect of resolving everything. Its warnings are checked
        // and taken here, so the comparison at the end sees only what highlighting adds.
        if (resolvedFirst) {
            (void)host.includedDefinitions();
            // Everything is looked up as the definition is read.
            QCOMPARE(log.take(), (QStringList{uR"(cannot find context "" in "ReachHost")"_qs, uR"(cannot find context "" in "ReachHost")"_qs,
                                              uR"(Unable to resolve external include rule for definition "ReachNoSuchLanguage" in "ReachHost")"_qs,
                                              u"Cyclic dependency!"_qs}));
        }
        RunRecorder highlighter;
        highlighter.setDefinition(host);
        // "a" is matched by one definition of the cycle and "b" by the other, so both sets of
        // rules arrive despite the cycle. The "x" matches neither and keeps the host's Code
        // format.
        QCOMPARE(highlighter.lines({u"```cycle"_qs, u"ab"_qs, u"bx"_qs, u"```"_qs}),
                 (QStringList{u"Fence 0+8"_qs, u"A Word 0+1 B Word 1+1"_qs, u"B Word 0+1 Code 1+1"_qs, u"Fence 0+3"_qs}));
        QStringList expected{u"Unresolved include rule"_qs};
        // In the row resolved first the cycle was already reported by the query and must not be
        // reported again. In the other row it comes first, as the block opens before a rule in it
        // is tried.
        if (!resolvedFirst)
            expected.prepend(u"Cyclic dependency!"_qs);
        QCOMPARE(log.take(), expected);
    }

    void capturesHandedOverAsBefore_data()
    {
        QTest::addColumn<bool>("resolvedFirst");
        QTest::newRow("target reached by the switch") << false;
        QTest::newRow("target resolved by a query first") << true;
    }

    // Whether an expression keeps its groups depends on its target, which
    // here is resolved only when the switch is first taken.
    void capturesHandedOverAsBefore()
    {
        QFETCH(bool, resolvedFirst);
        auto repository = LoadingSupport::makeRepository();
        const Definition host = repository->definitionForName(QStringLiteral("ReachHost"));
        if (resolvedFirst) {
            LogCapture quiet;
            (void)host.includedDefinitions();
        }
        RunRecorder highlighter;
        highlighter.setDefinition(host);

        // The word after "<<" has to survive into the next line, where it ends the body: "body "
        // is 0+5, "END" is 5+3 and " tail" is 8+5.
        QCOMPARE(highlighter.lines({u"<<END"_qs, u"body END tail"_qs}),
                 (QStringList{u"Fence 0+5"_qs, u"Body 0+5 Delimiter 5+3 Normal Text 8+5"_qs}));

        // A target with dynamic rules keeps the word; one without drops it.
        State a, b;
        // The two texts differ only in the captured word, so unequal end states show that the word
        // was kept. The ">>" pair below differs in the same way and must end in equal states.
        highlighter.lines({u"<<A"_qs}, &a);
        highlighter.lines({u"<<B"_qs}, &b);
        QVERIFY(a != b);
        highlighter.lines({u">>A x"_qs}, &a);
        highlighter.lines({u">>B x"_qs}, &b);
        QCOMPARE(highlighter.lines({u">>A x"_qs}), QStringList{u"Fence 0+3 Guest Text 3+1 Guest Word 4+1"_qs});
        QVERIFY(a == b);
    }

    void queriesStillSeeEverything()
    {
        const QStringList everything{u"ReachBroken"_qs, u"ReachCycleA"_qs, u"ReachCycleB"_qs, u"ReachGuest"_qs, u"ReachHeredoc"_qs};
        LogCapture quiet;
        {
            auto repository = LoadingSupport::makeRepository();
            const Definition host = repository->definitionForName(QStringLiteral("ReachHost"));
            QCOMPARE(namesOf(host.includedDefinitions()), everything);
            // ReachBroken is among the included definitions but not among the loaded ones, since
            // reading it fails.
            QCOMPARE(loadedGuests(*repository), (QStringList{u"ReachCycleA"_qs, u"ReachCycleB"_qs, u"ReachGuest"_qs, u"ReachHeredoc"_qs}));
        }
        {
            // After highlighting has reached part of it.
            auto repository = LoadingSupport::makeRepository();
            const Definition host = repository->definitionForName(QStringLiteral("ReachHost"));
            RunRecorder highlighter;
            highlighter.setDefinition(host);
            highlighter.lines({u"```guest"_qs, u"x"_qs});
            // A query after partial highlighting has to resolve what is left and give the same
            // full list, not just the guest reached so far.
            QCOMPARE(namesOf(host.includedDefinitions()), everything);
            QVERIFY(host.foldingEnabled());
        }
    }

    void exportersMatchTablesBuiltUpFront_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("html") << u"html"_qs;
        QTest::newRow("ansi") << u"ansi"_qs;
        QTest::newRow("ansi256 with background") << u"ansi256"_qs;
    }

    // Formats of definitions loaded halfway through get the same sequences
    // as when every definition was resolved before the first line.
    void exportersMatchTablesBuiltUpFront()
    {
        QFETCH(QString, format);
        // Indexed by the loop variable: pages[0] is written while definitions load on the way,
        // pages[1] after all were resolved.
        QByteArray pages[2];
        for (int resolvedFirst = 0; resolvedFirst < 2; ++resolvedFirst) {
            auto repository = LoadingSupport::makeRepository();
            const Definition host = repository->definitionForName(QStringLiteral("ReachHost"));
            LogCapture quiet;
            if (resolvedFirst)
                (void)host.includedDefinitions();
            QByteArray input = HostText.toUtf8();
            QBuffer in(&input);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QTemporaryFile out;
            // Opening creates the file and gives it the name the exporter writes to. This handle
            // stays at the start, so readAll() later returns the whole output.
            QVERIFY(out.open());
            if (format == u"html") {
                HtmlHighlighter html;
                html.setDefinition(host);
                html.setTheme(repository->defaultTheme(Repository::DarkTheme));
                html.setOutputFile(out.fileName());
                html.highlightData(&in);
            } else {
                AnsiHighlighter ansi;
                ansi.setDefinition(host);
                ansi.setTheme(repository->defaultTheme(Repository::DarkTheme));
                ansi.setOutputFile(out.fileName());
                if (format == u"ansi")
                    ansi.highlightData(&in, AnsiHighlighter::Rgb24, {});
                else
                    ansi.highlightData(&in, AnsiHighlighter::Palette256, AnsiHighlighter::PaintBackground);
            }
            pages[resolvedFirst] = out.readAll();
        }
        // Two empty outputs would compare equal, so there must be some content first.
        QVERIFY(pages[0].contains("x"));
        QCOMPARE(pages[0], pages[1]);
    }

private:
    // A member, so that the directory lasts for all the tests and is removed with the test object.
    QTemporaryDir m_emptyDir;
};

QTEST_GUILESS_MAIN(ReachTest)

#include "tst_reach.moc"
