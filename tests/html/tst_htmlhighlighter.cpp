/*
 * Checks the HTML export byte for byte. Pages are written to an output path or a stdio handle,
 * read back, and compared with a page put together from head(), the expected body and tail.
 * initTestCase() builds the one repository from which bind() takes definitions and themes, then
 * installs a message handler that diverts the library's log lines into a list, so that messages
 * can be compared as well. init() empties that list before each run of a test, and
 * cleanupTestCase() puts the old handler back.
 */
#include <Velloram/definition.h>
#include <Velloram/htmlhighlighter.h>
#include <Velloram/repository.h>
#include <Velloram/theme.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace Velloram;

namespace
{
// Set only between initTestCase() and cleanupTestCase(). A message handler is a plain function, so
// it reaches the test object's list through this pointer.
QStringList *s_log = nullptr;
QtMessageHandler s_previousHandler = nullptr;

void collectMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Other categories, and messages without one, are passed on, so unrelated Qt warnings and the
    // test framework's own output still show up.
    if (s_log && context.category && qstrcmp(context.category, "orvane.velloram") == 0) {
        *s_log << message;
        // Captured messages stop here: the failures provoked on purpose do not clutter the test
        // output.
        return;
    }
    s_previousHandler(type, context, message);
}

// The spans are compared as text, so the order of the style properties matters as much as their
// values.
const char keywordSpan[] = "<span style=\"color:#202020;font-weight:bold\">";
// The alpha digits come last, as CSS expects (#rrggbbaa); Qt's own HexArgb form would put them
// first.
const char stringSpan[] = "<span style=\"color:#30303080;background-color:#404040;font-style:italic\">";
const char commentSpan[] = "<span style=\"font-style:italic;text-decoration:underline;text-decoration:line-through\">";

// Arguments go in unchanged, so callers pass text that is already escaped. An escaping error in
// the exporter then shows as a difference instead of being repeated here.
QByteArray head(const QByteArray &title, const QByteArray &definition, const QByteArray &theme, const QByteArray &bodyStyle)
{
    return "<!DOCTYPE html>\n"
           "<html><head>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n"
           "<title>"
        + title
        + "</title>\n"
          "<meta name=\"generator\" content=\"Orvane5::Velloram - Definition ("
        + definition + ") - Theme (" + theme
        + ")\"/>\n"
          "</head><body style=\""
        + bodyStyle + "\"><pre>\n";
}

// "VelloHighlighter" is the title expected when highlightData() is given an empty one.
const QByteArray probeHead = head("VelloHighlighter", "Html Probe", "Page Probe", "background-color:#fafafa;color:#101010");
// Starts without a newline because each line of a page's body already ends with its own.
const QByteArray tail = "</pre></body></html>\n";
}

class TestHtmlHighlighter : public QObject
{
    Q_OBJECT

private:
    // Holds the exported page, and lends its path to the data directories set in initTestCase().
    QTemporaryDir m_dataHome;
    // A pointer, because the repository may only be created once the environment variables are
    // set.
    std::unique_ptr<Repository> m_repository;
    QStringList m_log;

    // Exports one page and returns its bytes. The output is bound again on every call, since one
    // page uses it up, as failures() checks.
    QByteArray exportData(HtmlHighlighter &highlighter, const QByteArray &input, const QString &title = QString())
    {
        const QString path = m_dataHome.filePath(QStringLiteral("page.html"));
        highlighter.setOutputFile(path);
        QBuffer buffer;
        buffer.setData(input);
        buffer.open(QIODevice::ReadOnly);
        highlighter.highlightData(&buffer, title);
        // The highlighter is still alive at this point, so the page has to be complete on disk as
        // soon as highlightData() returns.
        QFile page(path);
        page.open(QIODevice::ReadOnly);
        return page.readAll();
    }

    // An unknown definition name is allowed and yields an invalid definition; the "no definition"
    // row of page() depends on that.
    void bind(HtmlHighlighter &highlighter, const QString &definition, const QString &theme)
    {
        highlighter.setDefinition(m_repository->definitionForName(definition));
        highlighter.setTheme(m_repository->theme(theme));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dataHome.isValid());
        // Neither subdirectory is created here, so definitions and themes installed on the machine
        // stay out. This has to come before the repository is constructed.
        qputenv("XDG_DATA_HOME", m_dataHome.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_DIRS", m_dataHome.filePath(QStringLiteral("dirs")).toUtf8());
        m_repository = std::make_unique<Repository>();
        m_repository->addCustomSearchPath(QStringLiteral(VELLORAM_TEST_DATA));
        // Checked up front, so that an absent fixture fails here and not as a puzzling difference
        // in some page.
        QVERIFY(m_repository->definitionForName(QStringLiteral("Html Probe")).isValid());
        QVERIFY(m_repository->theme(QStringLiteral("Page Probe")).isValid());
        // Capturing starts after the repository is loaded; the pointer is set first, so the
        // handler has its list from the first message.
        s_log = &m_log;
        s_previousHandler = qInstallMessageHandler(collectMessages);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(s_previousHandler);
        s_log = nullptr;
    }

    void init()
    {
        // Runs before every data row too, so a message from one row cannot fail the next.
        m_log.clear();
    }

    void page_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("body");

        // The body escapes only < and &, while > and quotes stay as they are. The string runs over
        // the line end, so its span is closed before the newline and opened again: "s>t on the
        // first line, u" on the second.
        const QByteArray lines = QByteArray(keywordSpan) + "if</span> x&lt;y &amp; " + stringSpan + "\"s>t</span>\n"
            + stringSpan + "u\"</span> " + commentSpan + "# c&amp;d</span>\n";
        QTest::newRow("runs, escapes, string across lines") << QStringLiteral("Html Probe")
                                                            << QByteArray("if x<y & \"s>t\nu\" # c&d\n") << lines;
        // Expects the same bytes as the row above: the carriage return must not reach the page.
        QTest::newRow("CRLF") << QStringLiteral("Html Probe") << QByteArray("if x<y & \"s>t\r\nu\" # c&d\r\n") << lines;
        // The last line gets its newline in the page even though the input has none.
        QTest::newRow("last line without terminator") << QStringLiteral("Html Probe")
                                                       << QByteArray("if x<y & \"s>t\nu\" # c&d") << lines;
        // An empty line gives a bare newline, without an empty span around nothing.
        QTest::newRow("empty lines") << QStringLiteral("Html Probe") << QByteArray("\n\nif\n")
                                     << QByteArray("\n\n") + keywordSpan + "if</span>\n";
        QTest::newRow("empty input") << QStringLiteral("Html Probe") << QByteArray() << QByteArray();
        QTest::newRow("no definition") << QStringLiteral("no such definition")
                                       << QByteArray("if <a href=\"x\">&\n") << QByteArray("if &lt;a href=\"x\">&amp;\n");
        // The two-byte and three-byte sequences must come through as they are, not as numeric
        // entities.
        QTest::newRow("UTF-8") << QStringLiteral("Html Probe") << QByteArray("\"\xc3\xa9\xe2\x82\xac\"\n")
                               << QByteArray(stringSpan) + "\"\xc3\xa9\xe2\x82\xac\"</span>\n";
    }

    void page()
    {
        QFETCH(QString, definition);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, body);

        HtmlHighlighter highlighter;
        bind(highlighter, definition, QStringLiteral("Page Probe"));
        // Without a valid definition the header names "None", but the body colours remain, as they
        // come from the theme.
        const QByteArray expectedHead = definition == QLatin1String("Html Probe")
            ? probeHead
            : head("VelloHighlighter", "None", "Page Probe", "background-color:#fafafa;color:#101010");
        QCOMPARE(exportData(highlighter, input), expectedHead + body + tail);
        // An invalid definition is no reason for a message either.
        QCOMPARE(m_log, QStringList());
    }

    // Names from user files must not inject markup; an unset Normal colour
    // leaves the body colour out, and a translucent background keeps its alpha last.
    void headEscapingAndColours()
    {
        HtmlHighlighter highlighter;
        bind(highlighter, QStringLiteral("Tag <b> & \"q\""), QStringLiteral("Odd <i> & \"t\""));
        // The header escapes more than the body does: > becomes &gt; in the title but stays > in
        // the highlighted line.
        QCOMPARE(exportData(highlighter, "a<b>\n", QStringLiteral("x<y> & \"z\"")),
                 head("x&lt;y&gt; &amp; &quot;z&quot;", "Tag &lt;b&gt; &amp; &quot;q&quot;",
                      "Odd &lt;i&gt; &amp; &quot;t&quot;", "background-color:#11223380")
                     + "a&lt;b>\n" + tail);
    }

    void fileTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("written");
        // The title falls back to the file name without its directory, unlike highlightData(),
        // which has no name to use.
        QTest::newRow("empty: file name") << QString() << QByteArray("in put.hprobe");
        QTest::newRow("given") << QStringLiteral("<T>") << QByteArray("&lt;T&gt;");
    }

    void fileTitle()
    {
        QFETCH(QString, title);
        QFETCH(QByteArray, written);

        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("in put.hprobe"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("else\n");
        // Closed before the export so that the buffered line is on disk when the highlighter opens
        // the file.
        file.close();

        HtmlHighlighter highlighter;
        bind(highlighter, QStringLiteral("Html Probe"), QStringLiteral("Page Probe"));
        const QString output = dir.filePath(QStringLiteral("out.html"));
        highlighter.setOutputFile(output);
        highlighter.highlightFile(input, title);
        QFile page(output);
        QVERIFY(page.open(QIODevice::ReadOnly));
        QCOMPARE(page.readAll(),
                 head(written, "Html Probe", "Page Probe", "background-color:#fafafa;color:#101010") + keywordSpan
                     + "else</span>\n" + tail);
    }

    // The handle is the caller's: it stays open for more output after the page.
    void stdioHandle()
    {
        FILE *handle = std::tmpfile();
        QVERIFY(handle);
        HtmlHighlighter highlighter;
        bind(highlighter, QStringLiteral("Html Probe"), QStringLiteral("Page Probe"));
        highlighter.setOutputFile(handle);
        QBuffer buffer;
        buffer.setData("if\n");
        buffer.open(QIODevice::ReadOnly);
        highlighter.highlightData(&buffer);
        // Writing again succeeds only if the exporter left the handle open, and "after" must land
        // right behind the page.
        QCOMPARE(std::fputs("after", handle) >= 0, true);
        // A stdio stream needs a flush or a reposition between writing and reading.
        std::fflush(handle);
        std::rewind(handle);
        // Larger than the expected page; the resize then cuts it to the number of bytes actually
        // read.
        QByteArray content(4096, '\0');
        content.resize(qsizetype(std::fread(content.data(), 1, content.size(), handle)));
        std::fclose(handle);
        QCOMPARE(content, probeHead + keywordSpan + "if</span>\n" + tail + "after");
    }

    // One highlighter and one buffer go through all the steps, so the order matters. The buffer's
    // position tells whether a call consumed the input.
    void failures()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.html"));
        const QString bad = dir.filePath(QStringLiteral("missing/bad.html"));
        const QString missingInput = dir.filePath(QStringLiteral("missing.hprobe"));
        HtmlHighlighter highlighter;
        bind(highlighter, QStringLiteral("Html Probe"), QStringLiteral("Page Probe"));
        QBuffer buffer;
        buffer.setData("if\n");
        buffer.open(QIODevice::ReadOnly);

        // Nothing bound: nothing is read.
        highlighter.highlightData(&buffer);
        QCOMPARE(buffer.pos(), 0);

        // A failed open drops the stream of the file it replaces.
        highlighter.setOutputFile(good);
        // Fails because the directory "missing" does not exist. By then good.html has been
        // created, which is why it can be opened below and found empty.
        highlighter.setOutputFile(bad);
        highlighter.highlightData(&buffer);
        QCOMPARE(buffer.pos(), 0);
        QFile goodFile(good);
        QVERIFY(goodFile.open(QIODevice::ReadOnly));
        QCOMPARE(goodFile.readAll(), QByteArray());
        goodFile.close();

        // A missing input writes nothing and keeps the output for the next page.
        highlighter.setOutputFile(good);
        highlighter.highlightFile(missingInput);
        // The earlier calls left the buffer at position 0, so this page still gets the whole line.
        highlighter.highlightData(&buffer);
        QVERIFY(goodFile.open(QIODevice::ReadOnly));
        QCOMPARE(goodFile.readAll(), probeHead + keywordSpan + "if</span>\n" + tail);

        // Each page needs its own output.
        highlighter.highlightData(&buffer);

        // Five messages in call order; the one successful page adds none.
        QCOMPARE(m_log,
                 QStringList({QStringLiteral("No output stream defined!"),
                              QStringLiteral("Failed to open output file \"%1\" : \"No such file or directory\"").arg(bad),
                              QStringLiteral("No output stream defined!"),
                              QStringLiteral("Failed to open input file \"%1\" : \"No such file or directory\"").arg(missingInput),
                              QStringLiteral("No output stream defined!")}));
    }
};

QTEST_GUILESS_MAIN(TestHtmlHighlighter)
#include "tst_htmlhighlighter.moc"
