/*
 * Attaches SyntaxHighlighter to small text documents and checks the formats left in the block
 * layouts, the folding regions and the blocks that were visited. initTestCase loads one definition
 * and two themes that the test functions share, while each function builds its own document and
 * highlighter. The usual order is theme first, then definition, since setting the definition
 * highlights and setting a theme does not. Tests that count visits then process pending events and
 * clear the record, so that just the later visits are seen.
 */
#include "syntaxhighlighter.h"
#include "repository.h"

#include <QAbstractTextDocumentLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using namespace Velloram;

namespace
{
// Records which blocks the document asked it to highlight.
class RecordingHighlighter : public SyntaxHighlighter
{
public:
    using SyntaxHighlighter::SyntaxHighlighter;
    // Block numbers in the order of the visits, with repeats; tests clear it before the step they
    // want to watch.
    QList<int> highlighted;

protected:
    // Notes the block and then hands over to the base class, so formats and block states come out
    // as they would without the recording.
    void highlightBlock(const QString &text) override
    {
        highlighted << currentBlock().blockNumber();
        SyntaxHighlighter::highlightBlock(text);
    }
};

// "offset+length colour[ flags]" per run, flags b i u s and "bg" plus colour.
QString describe(const QTextBlock &block)
{
    QStringList runs;
    const auto ranges = block.layout()->formats();
    for (const QTextLayout::FormatRange &range : ranges) {
        QString run = QStringLiteral("%1+%2 %3").arg(range.start).arg(range.length).arg(range.format.foreground().color().name());
        // 700 is the weight of QFont::Bold.
        if (range.format.fontWeight() == 700)
            run += QStringLiteral(" b");
        if (range.format.fontItalic())
            run += QStringLiteral(" i");
        if (range.format.fontUnderline())
            run += QStringLiteral(" u");
        if (range.format.fontStrikeOut())
            run += QStringLiteral(" s");
        // Asks for the property because background() returns a default brush when none is set, and
        // its colour would look like a real one.
        if (range.format.hasProperty(QTextFormat::BackgroundBrush))
            run += QStringLiteral(" bg") + range.format.background().color().name();
        runs << run;
    }
    return runs.join(QStringLiteral(" | "));
}

QStringList describe(const QTextDocument &document)
{
    QStringList result;
    // Adds one entry per block, so a block without formats still shows up, as an empty string.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        result << describe(block);
    return result;
}

// Runs exactly the queued calls that were pending when it was called.
void oneTurn(QObject *receiver)
{
    // Limited to this receiver and to MetaCall events, which carry queued calls. Other posted
    // events stay in the queue, unlike with processEvents.
    QCoreApplication::sendPostedEvents(receiver, QEvent::MetaCall);
}
}

class TestSyntaxHighlighter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_emptyDataDir.isValid());
        // Points the system and user data directories at an empty directory, so definitions or
        // themes installed on the machine cannot affect the results. This has to happen before the
        // repository is created.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_emptyDataDir.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_emptyDataDir.path()));
        m_repository = std::make_unique<Repository>();
        m_repository->addCustomSearchPath(QStringLiteral(VELLORAM_TEST_DATA));
        m_definition = m_repository->definitionForName(QStringLiteral("Doc Test"));
        m_paper = m_repository->theme(QStringLiteral("Doc Paper"));
        m_night = m_repository->theme(QStringLiteral("Doc Night"));
        // If one of these checks fails, Qt Test does not run the test functions, so they can rely
        // on a valid definition and valid themes.
        QVERIFY(m_definition.isValid());
        QVERIFY(m_paper.isValid());
        QVERIFY(m_night.isValid());
    }

    void identity()
    {
        SyntaxHighlighter highlighter;
        QCOMPARE(highlighter.metaObject()->className(), "Velloram::SyntaxHighlighter");
        // The AbstractHighlighter part of the object need not start at the object's own address.
        // The expected pointer is therefore cast to that base first and then to void.
        QCOMPARE(highlighter.qt_metacast("AbstractHighlighter"), static_cast<void *>(static_cast<AbstractHighlighter *>(&highlighter)));
        QVERIFY(QMetaType::fromName("QTextBlock").isValid());
    }

    void convertsFormats()
    {
        QTextDocument document(QStringLiteral("if x { !\n/* c"));
        RecordingHighlighter highlighter(&document);
        highlighter.setTheme(m_paper);
        highlighter.setDefinition(m_definition);
        // The formats are expected as soon as setDefinition returns, without an event loop. The
        // runs of the first block cover its 8 characters without a gap: 2 + 3 + 1 + 1 + 1.
        QCOMPARE(describe(document),
                 QStringList({QStringLiteral("0+2 #0000aa b | 2+3 #111111 | 5+1 #aa0000 u | 6+1 #111111 | 7+1 #ff0000 s"),
                              QStringLiteral("0+4 #008800 i bg#eeeeee")}));

        // Only what the theme says is set, so the document's font shows through.
        const QTextCharFormat comment = document.lastBlock().layout()->formats().constFirst().format;
        // Both lists are sorted, so the comparison depends on which properties are set and not on
        // their numeric order.
        QList<int> keys = comment.properties().keys();
        std::sort(keys.begin(), keys.end());
        QList<int> expected{QTextFormat::FontItalic, QTextFormat::BackgroundBrush, QTextFormat::ForegroundBrush};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(keys, expected);
    }

    // An opened comment travels forward one block per event-loop turn and
    // stops at the first block whose end state and markers come out as before.
    void propagatesOneBlockPerTurn()
    {
        QTextDocument document(QStringLiteral("a\nb\nc */ d\ne\nf"));
        // Edits reach the highlighter only through a laid-out document, as in an editor.
        document.documentLayout();
        RecordingHighlighter highlighter(&document);
        highlighter.setTheme(m_paper);
        highlighter.setDefinition(m_definition);
        QCoreApplication::processEvents();
        highlighter.highlighted.clear();

        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("/*"));
        QCOMPARE(highlighter.highlighted, QList<int>{0});
        QCOMPARE(describe(document.findBlockByNumber(1)), QStringLiteral("0+1 #111111"));

        // Block 2 closes the comment and now ends a folding region, so block 3 is still visited.
        // That block comes out as before, which leaves nothing for the fourth turn.
        const QList<QList<int>> turns{{1}, {2}, {3}, {}};
        for (const QList<int> &expected : turns) {
            highlighter.highlighted.clear();
            oneTurn(&highlighter);
            QCOMPARE(highlighter.highlighted, expected);
        }
        QCOMPARE(describe(document),
                 QStringList({QStringLiteral("0+3 #008800 i bg#eeeeee"),
                              QStringLiteral("0+1 #008800 i bg#eeeeee"),
                              QStringLiteral("0+4 #008800 i bg#eeeeee | 4+2 #111111"),
                              QStringLiteral("0+1 #111111"),
                              QStringLiteral("0+1 #111111")}));
        QVERIFY(highlighter.startsFoldingRegion(document.begin()));
        QCOMPARE(highlighter.findFoldingRegionEnd(document.begin()).blockNumber(), 2);

        // Taking the opener out again travels forward the same way.
        cursor.setPosition(0);
        // Two calls take out '/' and '*' one after the other, leaving "a" in the first block.
        cursor.deleteChar();
        cursor.deleteChar();
        for (int turn = 0; turn < 4; ++turn)
            oneTurn(&highlighter);
        QCOMPARE(describe(document),
                 QStringList({QStringLiteral("0+1 #111111"),
                              QStringLiteral("0+1 #111111"),
                              QStringLiteral("0+6 #111111"),
                              QStringLiteral("0+1 #111111"),
                              QStringLiteral("0+1 #111111")}));
        QVERIFY(!highlighter.startsFoldingRegion(document.begin()));
    }

    void folding_data()
    {
        QTest::addColumn<QString>("text");
        // Per block: the number of the block that closes it, -1 for an invalid
        // block, or -2 where the block starts no region.
        QTest::addColumn<QList<int>>("ends");

        QTest::newRow("begin and end in one block") << QStringLiteral("{ }\nx") << QList<int>{-2, -2};
        // Block 1 closes the region of block 0 and opens its own, which block 2 closes.
        QTest::newRow("end then begin") << QStringLiteral("{\n} {\n}") << QList<int>{1, 2, -2};
        // The search from block 0 has to count the inner pair: the end in block 3 belongs to block
        // 1, and the one in block 4 is its own.
        QTest::newRow("nested of one id") << QStringLiteral("{\n{\nx\n}\n}") << QList<int>{4, 3, -2, -2, -2};
        QTest::newRow("inner pair in the opening block") << QStringLiteral("{ { }\n}") << QList<int>{1, -2};
        // The end cancels the nearest open region of its id, not the first one.
        QTest::newRow("inner pair after another id") << QStringLiteral("{ [ { }\n]\n}") << QList<int>{1, -2, -2};
        // The single end belongs to the inner region, so the search from block 0 runs off the
        // document and gives -1.
        QTest::newRow("unclosed") << QStringLiteral("{\n{\n}") << QList<int>{-1, 2, -2};
        // Two regions are open at the end of block 0. The bracket was opened last, so the result
        // is block 1 and not block 2, where the brace closes.
        QTest::newRow("last region opened counts") << QStringLiteral("{ [\n]\n}") << QList<int>{1, -2, -2};
        QTest::newRow("other ids ignored") << QStringLiteral("[ {\n]\n}") << QList<int>{2, -2, -2};
        // Braces inside a comment set no markers, so the '}' in block 1 is passed over and the
        // comment's own end in block 2 is found.
        QTest::newRow("across a comment") << QStringLiteral("/* {\n}\n*/") << QList<int>{2, -2, -2};
        QTest::newRow("no markers") << QStringLiteral("a\nb") << QList<int>{-2, -2};
    }

    void folding()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, ends);

        QTextDocument document(text);
        SyntaxHighlighter highlighter(&document);
        highlighter.setDefinition(m_definition);
        QCoreApplication::processEvents();

        QList<int> actual;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (!highlighter.startsFoldingRegion(block)) {
                // Where no region starts, the search for an end must also come back with an
                // invalid block.
                QVERIFY(!highlighter.findFoldingRegionEnd(block).isValid());
                actual << -2;
                continue;
            }
            const QTextBlock end = highlighter.findFoldingRegionEnd(block);
            actual << (end.isValid() ? end.blockNumber() : -1);
        }
        QCOMPARE(actual, ends);
    }

    void themeChangeWaitsForRehighlight()
    {
        QTextDocument document(QStringLiteral("if"));
        RecordingHighlighter highlighter(&document);
        highlighter.setTheme(m_paper);
        highlighter.setDefinition(m_definition);
        QCoreApplication::processEvents();
        highlighter.highlighted.clear();

        highlighter.setTheme(m_night);
        // Gives a queued rehighlight the chance to run, so the empty record below also rules out a
        // delayed one.
        QCoreApplication::processEvents();
        QCOMPARE(highlighter.highlighted, QList<int>{});
        QCOMPARE(describe(document.begin()), QStringLiteral("0+2 #0000aa b"));

        highlighter.rehighlight();
        // The weight is gone along with the old colour, so the new format replaces the former one
        // instead of being merged into it.
        QCOMPARE(describe(document.begin()), QStringLiteral("0+2 #8888ff"));
        QCOMPARE(highlighter.theme().name(), QStringLiteral("Doc Night"));
    }

    void sameDefinitionDoesNotRehighlight()
    {
        QTextDocument document(QStringLiteral("a\nb\nc"));
        RecordingHighlighter highlighter(&document);
        highlighter.setDefinition(m_definition);
        QCOMPARE(highlighter.highlighted, QList<int>({0, 1, 2}));
        QCoreApplication::processEvents();
        highlighter.highlighted.clear();

        // Looks the definition up again, so the highlighter has to recognise an equal definition
        // in another handle.
        highlighter.setDefinition(m_repository->definitionForName(QStringLiteral("Doc Test")));
        QCoreApplication::processEvents();
        QCOMPARE(highlighter.highlighted, QList<int>{});

        // An invalid definition still counts as a change, and all blocks are visited again.
        highlighter.setDefinition(Definition());
        QCOMPARE(highlighter.highlighted, QList<int>({0, 1, 2}));
        QVERIFY(!highlighter.definition().isValid());
    }

    // A block whose user data is not the highlighter's starts from the empty state.
    void foreignUserData()
    {
        QTextDocument document(QStringLiteral("/* a\nb"));
        SyntaxHighlighter highlighter(&document);
        highlighter.setTheme(m_paper);
        highlighter.setDefinition(m_definition);
        QCoreApplication::processEvents();
        // The document takes ownership of the new object and deletes the data it replaces, so the
        // open comment recorded for block 0 is lost.
        document.begin().setUserData(new QTextBlockUserData);

        // Rehighlights the last block alone. A full pass would visit block 0 first and could store
        // its state anew.
        highlighter.rehighlightBlock(document.lastBlock());
        QCOMPARE(describe(document.lastBlock()), QStringLiteral("0+1 #111111"));
    }

    void cleanupTestCase()
    {
        // Gives up the definition handle before the repository it came from is destroyed.
        m_definition = Definition();
        m_repository.reset();
    }

private:
    // Deleted from disk with this object, so the directory named in the environment exists for the
    // whole run.
    QTemporaryDir m_emptyDataDir;
    // Held by pointer so that it is created in initTestCase, after the environment is set, and not
    // together with the test object.
    std::unique_ptr<Repository> m_repository;
    Definition m_definition;
    Theme m_paper;
    Theme m_night;
};

// Document layouts and fonts need a GUI application object, so the guiless variant would not do
// here.
QTEST_MAIN(TestSyntaxHighlighter)
#include "tst_syntaxhighlighter.moc"
