/*
 * Checks how a theme file turns into a Theme: JSON is written to a temporary directory, its header
 * is read, and the styles and colours are then asked for through queries that load the rest of the
 * file on demand. Most tests go through loadTheme(), which wraps a ThemeData with a good header in
 * a Theme handle, and compare style records as plain lists of numbers. A message handler collects
 * the library's warnings in one shared list, emptied before a test function or data row starts, so
 * a test can state exactly what its input reports. The built-in themes take the same path, with
 * fixed expected values.
 */
#include "themedata_p.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <sys/stat.h>

using namespace Velloram;

namespace
{
// Warnings gathered since init() last ran. It is a global because a Qt message handler is a plain
// function with no object to keep them in. Messages add up within one test function, so a test can
// check for silence first and for a warning later.
QStringList s_messages;

// Keeps warnings of the library's own category and drops all other messages instead of passing
// them on, so unrelated output can neither fail a comparison nor show up in the log.
void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // qstrcmp() copes with a null category, which strcmp() would not.
    if (qstrcmp(context.category, "orvane.velloram") == 0 && type == QtWarningMsg)
        s_messages.append(message);
}

// The full text expected of a warning, so a change of wording in the library has to be made here
// too. Both values go in through one arg() call, which fills the markers in a single pass: a path
// that itself holds "%2" stays as it is.
QString parseFailure(const QString &path, const QString &detail)
{
    return QStringLiteral("Failed to parse theme file \"%1\" : %2").arg(path, detail);
}

// The raw bits, with the Has... ones that tell a flag set to false from a flag not given at all.
// Theme's own getters return false for both.
quint8 flagsOf(const Theme &theme, Theme::TextStyle style)
{
    return ThemeData::get(theme)->textStyle(style).flags;
}

// Turns a record into a list that QCOMPARE can compare, with the flags widened to a fifth number.
// Called with {}, it gives the record the tests expect of a style that sets nothing.
QList<QRgb> recordFields(const TextStyleRecord &record)
{
    return {record.textColor, record.backgroundColor, record.selectedTextColor, record.selectedBackgroundColor, record.flags};
}

// Knows a translation for one theme name only, so translatedName() can test both a hit and the
// fall back to the name itself.
class ThemeNameTranslator : public QTranslator
{
public:
    // No translation file is loaded, so the base class would call this translator empty and
    // installTranslator() would return false, failing the check in translatedName().
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // The source text arrives as UTF-8, where the accented letter takes two bytes; it has to
        // be decoded before it can equal the literal.
        if (qstrcmp(context, "Theme") == 0 && QString::fromUtf8(sourceText) == QStringLiteral("Café Noir"))
            return QStringLiteral("Black Coffee");
        // A null string tells Qt that there is no translation here, and it goes on to the source
        // text. An empty string that is not null would be taken as the translation.
        return QString();
    }
};
}

// The helpers stand outside the slots section because QtTest runs private slots as tests. A slot
// whose name ends in _data fills the table for the test of the same name, which then runs once per
// row.
class ThemeTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so paths stay usable after the function that wrote them;
    // the directory and its files are deleted with it.
    QTemporaryDir m_dir;
    // Numbers the files of writeFile(), so that a theme still to be loaded in full never finds its
    // file replaced by the next one written.
    int m_fileCount = 0;

    // Test JSON is written with single quotes to stay readable.
    QString writeFile(QByteArray content)
    {
        // The count goes up before use: the first file is theme1.theme.
        const QString path = m_dir.filePath(QStringLiteral("theme%1.theme").arg(++m_fileCount));
        QFile file(path);
        // qFatal() ends the whole run. QVERIFY cannot be used here, as it leaves the function with
        // a bare return and this one has to return a path.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write test theme");
        // replace() changes the by-value copy and swaps all single quotes, so test content cannot
        // hold an apostrophe as text. The data is sure to be on disk only once the QFile is closed
        // on return, before a caller gets to read it.
        file.write(content.replace('\'', '"'));
        return path;
    }

    // Replaces the content of a file whose header was already read, to show when the rest of it is
    // read. Truncating keeps the tail of a longer old version from trailing the new one.
    static void overwrite(const QString &path, QByteArray content)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write test theme");
        file.write(content.replace('\'', '"'));
    }

    // A theme read through its header, as the repository does; invalid when the header fails.
    static Theme loadTheme(const QString &path)
    {
        // Held by a bare pointer until toTheme() hands it to a Theme. When the header fails no
        // handle takes it over, so it has to be deleted here.
        auto *data = new ThemeData;
        if (!data->readHeader(path)) {
            delete data;
            return Theme();
        }
        return ThemeData::toTheme(data);
    }

    // Takes the members that follow the metadata, without the outer braces: "'editor-colors': {}"
    // becomes {"metadata": {...}, "editor-colors": {}}. Metadata goes first because the header is
    // looked for at the start of the file. Without members the comma is left out, as JSON allows
    // none before a closing brace.
    Theme themeWith(const QByteArray &members)
    {
        return loadTheme(writeFile("{'metadata': {'name': 'T', 'revision': 1}" + (members.isEmpty() ? "" : ", " + members) + "}"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without the directory no theme file could be written, and a failure here stops the
        // remaining tests from running.
        QVERIFY(m_dir.isValid());
        // Takes the place of QtTest's own handler, so from here on messages reach s_messages and
        // not the test log.
        qInstallMessageHandler(captureMessages);
    }

    // QtTest calls this before a test function and again before each further data row, so rows
    // cannot see one another's warnings.
    void init() { s_messages.clear(); }

    // A default-made handle has to answer queries like any other: empty strings, zero colours,
    // unset styles, no crash and no warning.
    void invalidTheme()
    {
        const Theme theme;
        QVERIFY(!theme.isValid());
        QVERIFY(theme.name().isEmpty());
        QVERIFY(theme.translatedName().isEmpty());
        QVERIFY(theme.filePath().isEmpty());
        // An invalid theme has no file to write to and counts as read-only, although themes read
        // from the temporary directory do not.
        QVERIFY(theme.isReadOnly());
        // Takes Others to be the last text style; one added after it would not be covered by this
        // loop or the others like it.
        for (int i = 0; i <= Theme::Others; ++i) {
            const auto style = static_cast<Theme::TextStyle>(i);
            QCOMPARE(recordFields(ThemeData::get(theme)->textStyle(style)), recordFields({}));
            QVERIFY(!theme.isBold(style) && !theme.isItalic(style) && !theme.isUnderline(style) && !theme.isStrikeThrough(style));
        }
        for (int i = 0; i <= Theme::TemplateReadOnlyPlaceholder; ++i)
            QCOMPARE(theme.editorColor(static_cast<Theme::EditorColorRole>(i)), QRgb(0));
        QCOMPARE(recordFields(ThemeData::get(theme)->customStyle(QString(), QString())), recordFields({}));
        // Handles made separately point to the same ThemeData, and the queries above already read
        // through it, so it is not null.
        QCOMPARE(ThemeData::get(Theme()), ThemeData::get(theme));
        QCOMPARE(s_messages, QStringList());
    }

    // The failing rows show how the header is found: the text from the opening brace after the
    // metadata key up to the first closing brace is parsed on its own, with no regard to nesting
    // or strings.
    void readHeader_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("failure");

        // A bare literal enters a row as a QString, so the content has to be wrapped in QByteArray
        // to match the type of its column.
        QTest::newRow("plain") << QByteArray("{'metadata': {'name': 'Plain', 'revision': 3}}") << true << "Plain" << 3 << "";
        QTest::newRow("after other objects")
            << QByteArray("{'text-styles': {'Normal': {}}, 'metadata': {'name': 'Late', 'revision': 4}}") << true << "Late" << 4 << "";
        QTest::newRow("array in metadata")
            << QByteArray("{'metadata': {'name': 'Arr', 'authors': ['a', 'b'], 'revision': 5}}") << true << "Arr" << 5 << "";
        // JSON has one number type, so 9.0 counts as the whole number 9, while 9.5 in the next row
        // gives 0. Neither causes a warning.
        QTest::newRow("whole-number float revision") << QByteArray("{'metadata': {'name': 'F', 'revision': 9.0}}") << true << "F" << 9 << "";
        QTest::newRow("fractional revision") << QByteArray("{'metadata': {'name': 'F', 'revision': 9.5}}") << true << "F" << 0 << "";
        QTest::newRow("string revision") << QByteArray("{'metadata': {'name': 'S', 'revision': '9'}}") << true << "S" << 0 << "";
        QTest::newRow("missing revision") << QByteArray("{'metadata': {'name': 'M'}}") << true << "M" << 0 << "";
        QTest::newRow("missing name") << QByteArray("{'metadata': {'revision': 2}}") << true << "" << 2 << "";
        // A member of the wrong type reads as missing and does not make the header fail.
        QTest::newRow("name not a string") << QByteArray("{'metadata': {'name': 12, 'revision': 2}}") << true << "" << 2 << "";
        // What follows the metadata object is not looked at yet, so the broken rest passes here;
        // invalidDocument() shows when such damage is reported.
        QTest::newRow("rest of file not read") << QByteArray("{'metadata': {'name': 'Head', 'revision': 1}, broken") << true << "Head" << 1 << "";

        QTest::newRow("no metadata") << QByteArray("{'meta': {'name': 'X'}}") << false << "" << 0 << "no metadata object found";
        // The only opening brace stands before the key, and the search starts after it.
        QTest::newRow("no opening brace") << QByteArray("{'metadata': 5}") << false << "" << 0 << "no metadata object found";
        QTest::newRow("no closing brace") << QByteArray("{'metadata': {'name': 'Open'") << false << "" << 0 << "no metadata object found";
        QTest::newRow("empty file") << QByteArray() << false << "" << 0 << "no metadata object found";
        // The brace closing after 5 comes before the one opening "other", so both braces are found
        // but hold no object between them. This is reported as a parse error, not as missing
        // metadata.
        QTest::newRow("closing brace first")
            << QByteArray("{'metadata': 5}, 'other': {'name': 'X'}}") << false << "" << 0 << "illegal value";
        // The first closing brace belongs to "extra", which leaves {"name": "N", "extra": {"x": 1}
        // with its outer object still open.
        QTest::newRow("nested object")
            << QByteArray("{'metadata': {'name': 'N', 'extra': {'x': 1}, 'revision': 2}}") << false << "" << 0 << "unterminated object";
        // The cut falls inside the name and leaves {"name": "A}, a string with no end.
        QTest::newRow("brace inside a string")
            << QByteArray("{'metadata': {'name': 'A}B', 'revision': 2}}") << false << "" << 0 << "unterminated string";
    }

    void readHeader()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, ok);
        QFETCH(QString, name);
        QFETCH(int, revision);
        QFETCH(QString, failure);

        const QString path = writeFile(content);
        ThemeData data;
        QCOMPARE(data.readHeader(path), ok);
        QCOMPARE(data.name(), name);
        QCOMPARE(data.revision(), revision);
        // A failed header leaves the object as it was made: no path, and by the rows above also no
        // name and revision 0.
        QCOMPARE(data.filePath(), ok ? path : QString());
        // Compares the whole list, so a second warning for the same file would fail just as a
        // missing one does.
        QCOMPARE(s_messages, failure.isEmpty() ? QStringList() : QStringList{parseFailure(path, failure)});
    }

    // What a search path may hold in place of a theme: each is refused with
    // one warning, without waiting for a writer or reading without end.
    void refusedFiles_data()
    {
        // The kind both picks what to create and names the file.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        QTest::newRow("link to an endless device") << QStringLiteral("device") << QStringLiteral("not a regular file");
        QTest::newRow("pipe without a writer") << QStringLiteral("pipe") << QStringLiteral("not a regular file");
        QTest::newRow("larger than 4 MB") << QStringLiteral("large") << QStringLiteral("larger than 4 MB");
    }

    void refusedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        const QString path = m_dir.filePath(kind + QStringLiteral(".theme"));
        // link() and mkfifo() fail when the name is taken, as it would be if an earlier pass of
        // the same row had stopped before its last line.
        QFile::remove(path);
        if (kind == QLatin1String("device")) {
            // A symbolic link to a device that yields zeros without end; reading it until the end
            // would never finish.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("pipe")) {
            // Opening a pipe to read normally blocks until a writer opens it, so a reader that
            // does not check the file type first would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            // The header is valid and comes first, so size alone can be the reason to refuse the
            // file: 46 bytes of JSON and 4194304 spaces make 4194350 bytes, just over the limit.
            // The inner scope closes the file before it is read.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"metadata\": {\"name\": \"Large\", \"revision\": 1}}");
            file.write(QByteArray(4 * 1024 * 1024, ' '));
        }
        ThemeData data;
        QVERIFY(!data.readHeader(path));
        QCOMPARE(s_messages, QStringList{parseFailure(path, failure)});
        QFile::remove(path);
    }

    // Start-up reads the start of a file only; the rest is read when the theme is used.
    void headerFromTheStart()
    {
        // The spaces push the metadata more than 65536 bytes into the file, beyond the part that
        // is read for a header. That holds for files on disk; tst_resourceprefix.cpp expects late
        // metadata in a compressed resource to be found.
        QByteArray late = "{'text-styles': {'Normal': {'text-color': '#102030'}}, " + QByteArray(64 * 1024, ' ')
            + "'metadata': {'name': 'Late', 'revision': 1}}";
        QVERIFY(!loadTheme(writeFile(late)).isValid());
        QCOMPARE(s_messages.size(), 1);
        QVERIFY(s_messages.first().endsWith(QLatin1String(": no metadata object found")));

        // The opposite order: the metadata is at the start and the styles lie a megabyte behind
        // it, still under the 4 MB limit. The header succeeds without them, and the colour query
        // then reads the whole file.
        const Theme theme = loadTheme(writeFile("{'metadata': {'name': 'Early', 'revision': 1}, " + QByteArray(1024 * 1024, ' ')
                                                + "'text-styles': {'Normal': {'text-color': '#102030'}}}"));
        QVERIFY(theme.isValid());
        QCOMPARE(theme.textColor(Theme::Normal), QRgb(0xff102030));
    }

    // A file that cannot be opened fails without a warning, unlike one that opens but holds no
    // usable metadata.
    void readHeaderOfMissingFile()
    {
        ThemeData data;
        QVERIFY(!data.readHeader(m_dir.filePath(QStringLiteral("absent.theme"))));
        QVERIFY(!data.readHeader(QString()));
        QCOMPARE(s_messages, QStringList());
    }

    // Values are raw JSON with their own quotes, so numbers, booleans and null can be tried as
    // well as strings. Whatever is not a colour gives 0.
    void colorStrings_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QRgb>("expected");

        // Six digits carry no alpha and come out opaque, hence the leading FF.
        QTest::newRow("#RRGGBB") << QByteArray("'#ff0000'") << QRgb(0xFFFF0000);
        QTest::newRow("#AARRGGBB") << QByteArray("'#80ff0000'") << QRgb(0x80FF0000);
        // A single digit stands for a doubled one: f becomes ff. The longer forms below are
        // reduced to eight bits a channel, so fff and ffff also become ff.
        QTest::newRow("#RGB") << QByteArray("'#f00'") << QRgb(0xFFFF0000);
        QTest::newRow("#RRRGGGBBB") << QByteArray("'#fff000000'") << QRgb(0xFFFF0000);
        QTest::newRow("#RRRRGGGGBBBB") << QByteArray("'#ffff00000000'") << QRgb(0xFFFF0000);
        QTest::newRow("upper case") << QByteArray("'#2A2E32'") << QRgb(0xFF2A2E32);
        // A valid colour whose value is 0, the same as no colour at all; the two cannot be told
        // apart afterwards.
        QTest::newRow("transparent black") << QByteArray("'#00000000'") << QRgb(0);
        QTest::newRow("no number sign") << QByteArray("'ff0000'") << QRgb(0);
        // QColor itself would accept this name; theme files have to use the # form.
        QTest::newRow("colour name") << QByteArray("'red'") << QRgb(0);
        QTest::newRow("empty") << QByteArray("''") << QRgb(0);
        QTest::newRow("five digits") << QByteArray("'#12345'") << QRgb(0);
        QTest::newRow("not hexadecimal") << QByteArray("'#gg0000'") << QRgb(0);
        // 16711680 is 0xff0000, yet a number is not taken for a colour.
        QTest::newRow("number") << QByteArray("16711680") << QRgb(0);
        QTest::newRow("boolean") << QByteArray("true") << QRgb(0);
        QTest::newRow("null") << QByteArray("null") << QRgb(0);
    }

    void colorStrings()
    {
        QFETCH(QByteArray, value);
        QFETCH(QRgb, expected);

        // The same value goes to the four colours of a style and to one editor colour, so all
        // these members have to accept and refuse the same forms.
        const Theme theme = themeWith("'text-styles': {'Keyword': {'text-color': " + value + ", 'background-color': " + value
                                      + ", 'selected-text-color': " + value + ", 'selected-background-color': " + value
                                      + "}}, 'editor-colors': {'BackgroundColor': " + value + "}");
        QVERIFY(theme.isValid());
        QCOMPARE(theme.textColor(Theme::Keyword), expected);
        QCOMPARE(theme.backgroundColor(Theme::Keyword), expected);
        QCOMPARE(theme.selectedTextColor(Theme::Keyword), expected);
        QCOMPARE(theme.selectedBackgroundColor(Theme::Keyword), expected);
        QCOMPARE(theme.editorColor(Theme::BackgroundColor), expected);
        // Even a malformed colour is passed over without a warning.
        QCOMPARE(s_messages, QStringList());
    }

    void styleMembers()
    {
        // Four different colours show up any two members being swapped, and the unknown member
        // must have no effect on the record.
        const Theme theme = themeWith("'text-styles': {'Function': {'text-color': '#000001', 'background-color': '#000002', "
                                      "'selected-text-color': '#000003', 'selected-background-color': '#000004', "
                                      "'bold': true, 'comment': 'ignored'}}");
        QCOMPARE(recordFields(ThemeData::get(theme)->textStyle(Theme::Function)),
                 recordFields({0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, TextStyleRecord::Bold | TextStyleRecord::HasBold}));
        // Styles the file does not name stay unset; the values of Function must not spill over.
        QCOMPARE(recordFields(ThemeData::get(theme)->textStyle(Theme::Normal)), recordFields({}));
        QCOMPARE(recordFields(ThemeData::get(theme)->textStyle(Theme::Variable)), recordFields({}));
    }

    void flags_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("flags");

        // A JSON boolean sets the Has bit, and true sets the value bit as well. So false gives
        // HasBold alone, while a string, a number or null leaves both clear, as if the member were
        // absent.
        QTest::newRow("bold true") << QByteArray("bold") << QByteArray("true") << int(TextStyleRecord::Bold | TextStyleRecord::HasBold);
        QTest::newRow("bold false") << QByteArray("bold") << QByteArray("false") << int(TextStyleRecord::HasBold);
        QTest::newRow("bold as string") << QByteArray("bold") << QByteArray("'true'") << 0;
        QTest::newRow("bold as number") << QByteArray("bold") << QByteArray("1") << 0;
        QTest::newRow("italic true") << QByteArray("italic") << QByteArray("true") << int(TextStyleRecord::Italic | TextStyleRecord::HasItalic);
        QTest::newRow("italic null") << QByteArray("italic") << QByteArray("null") << 0;
        QTest::newRow("underline true")
            << QByteArray("underline") << QByteArray("true") << int(TextStyleRecord::Underline | TextStyleRecord::HasUnderline);
        QTest::newRow("strike-through true")
            << QByteArray("strike-through") << QByteArray("true") << int(TextStyleRecord::StrikeThrough | TextStyleRecord::HasStrikeThrough);
        QTest::newRow("strike-through false") << QByteArray("strike-through") << QByteArray("false") << int(TextStyleRecord::HasStrikeThrough);
        // Only the hyphenated spelling counts.
        QTest::newRow("camel-case member ignored") << QByteArray("strikeThrough") << QByteArray("true") << 0;
    }

    void flags()
    {
        QFETCH(QByteArray, member);
        QFETCH(QByteArray, value);
        QFETCH(int, flags);

        const Theme theme = themeWith("'text-styles': {'Function': {'" + member + "': " + value + "}}");
        QCOMPARE(int(flagsOf(theme, Theme::Function)), flags);
        // The getters show the value bit only: for the row "bold false" the flags hold HasBold,
        // yet isBold() is false.
        QCOMPARE(theme.isBold(Theme::Function), bool(flags & TextStyleRecord::Bold));
        QCOMPARE(theme.isItalic(Theme::Function), bool(flags & TextStyleRecord::Italic));
        QCOMPARE(theme.isUnderline(Theme::Function), bool(flags & TextStyleRecord::Underline));
        QCOMPARE(theme.isStrikeThrough(Theme::Function), bool(flags & TextStyleRecord::StrikeThrough));
    }

    // Files use one of two sets of key names, and the presence of BackgroundColor decides which
    // set is read for all roles. The sets are never mixed.
    void editorColors_data()
    {
        QTest::addColumn<QByteArray>("colors");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<QRgb>("tabMarker");

        QTest::newRow("current keys") << QByteArray("{'BackgroundColor': '#010101', 'TabMarker': '#020202'}") << QRgb(0xFF010101)
                                      << QRgb(0xFF020202);
        QTest::newRow("current keys ignore legacy ones")
            << QByteArray("{'BackgroundColor': '#010101', 'tab-marker': '#030303'}") << QRgb(0xFF010101) << QRgb(0);
        // BackgroundColor is missing, so the legacy names apply: the background is #040404, and
        // the marker comes from tab-marker, #060606, although TabMarker is there too.
        QTest::newRow("legacy keys without BackgroundColor")
            << QByteArray("{'background-color': '#040404', 'TabMarker': '#050505', 'tab-marker': '#060606'}") << QRgb(0xFF040404)
            << QRgb(0xFF060606);
        // Presence alone decides, not the value: 5 is no colour and gives 0, but the current names
        // still apply, so the marker is #070707 and background stays 0.
        QTest::newRow("BackgroundColor present but not a colour")
            << QByteArray("{'BackgroundColor': 5, 'TabMarker': '#070707', 'tab-marker': '#080808'}") << QRgb(0) << QRgb(0xFF070707);
        QTest::newRow("not an object") << QByteArray("['#090909']") << QRgb(0) << QRgb(0);
    }

    void editorColors()
    {
        QFETCH(QByteArray, colors);
        QFETCH(QRgb, background);
        QFETCH(QRgb, tabMarker);

        const Theme theme = themeWith("'editor-colors': " + colors);
        QCOMPARE(theme.editorColor(Theme::BackgroundColor), background);
        QCOMPARE(theme.editorColor(Theme::TabMarker), tabMarker);
        // A role the file does not mention gives 0.
        QCOMPARE(theme.editorColor(Theme::SpellChecking), QRgb(0));
    }

    void legacyEditorColorKeys()
    {
        // Listed in the order of Theme::EditorColorRole, since the index is used as the role
        // below.
        const char *keys[] = {
            "background-color", "selection", "current-line", "search-highlight", "replace-highlight", "bracket-matching",
            "tab-marker", "spell-checking", "indentation-line", "icon-border", "code-folding", "line-numbers",
            "current-line-number", "word-wrap-marker", "modified-lines", "saved-lines", "separator", "mark-bookmark",
            "mark-breakpoint-active", "mark-breakpoint-reached", "mark-breakpoint-disabled", "mark-execution",
            "mark-warning", "mark-error", "template-background", "template-placeholder", "template-focused-placeholder",
            "template-read-only-placeholder",
        };
        // Stops the build when the list and the roles differ in number. It cannot notice two keys
        // in the wrong order; the colour comparison does that.
        static_assert(std::size(keys) == Theme::TemplateReadOnlyPlaceholder + 1);
        QByteArrayList members;
        // A different blue for each role: role 0 gets #000001 and role 27 gets #00001c. Counting
        // from 1 keeps role 0 from looking like an unset colour, and padding to two digits matters
        // because #00001 has five digits and is not a colour.
        for (int role = 0; role < int(std::size(keys)); ++role)
            members.append("'" + QByteArray(keys[role]) + "': '#0000" + QByteArray::number(role + 1, 16).rightJustified(2, '0') + "'");

        const Theme theme = themeWith("'editor-colors': {" + members.join(", ") + "}");
        // qRgb() makes an opaque colour, as the six-digit form does.
        for (int role = 0; role < int(std::size(keys)); ++role)
            QCOMPARE(theme.editorColor(static_cast<Theme::EditorColorRole>(role)), qRgb(0, 0, role + 1));
    }

    // Parts that are absent or of the wrong type count as empty, without a warning, and must not
    // keep the other parts from loading.
    void missingParts_data()
    {
        QTest::addColumn<QByteArray>("content");

        QTest::newRow("no text-styles") << QByteArray("{'metadata': {'name': 'T', 'revision': 1}, 'editor-colors': {'BackgroundColor': '#111111'}}");
        QTest::newRow("text-styles not an object")
            << QByteArray("{'metadata': {'name': 'T', 'revision': 1}, 'text-styles': [], 'editor-colors': {'BackgroundColor': '#111111'}}");
        QTest::newRow("styles not objects")
            << QByteArray("{'metadata': {'name': 'T'}, 'text-styles': {'Normal': '#ff0000', 'Keyword': [true]}, 'editor-colors': {'BackgroundColor': '#111111'}}");
    }

    void missingParts()
    {
        QFETCH(QByteArray, content);

        const Theme theme = loadTheme(writeFile(content));
        QVERIFY(theme.isValid());
        // Shows that the rest of the file was really loaded; the unset styles below would look the
        // same if loading had failed.
        QCOMPARE(theme.editorColor(Theme::BackgroundColor), QRgb(0xFF111111));
        for (int i = 0; i <= Theme::Others; ++i)
            QCOMPARE(recordFields(ThemeData::get(theme)->textStyle(static_cast<Theme::TextStyle>(i))), recordFields({}));
        QCOMPARE(s_messages, QStringList());
    }

    // The header is found by searching the text, so an array around the object does not matter to
    // it. The full load expects an object at the top and takes nothing from an array, again
    // without a warning.
    void topLevelArray()
    {
        const Theme theme = loadTheme(writeFile("[{'metadata': {'name': 'Listed', 'revision': 1}, 'editor-colors': {'BackgroundColor': '#111111'}}]"));
        QCOMPARE(theme.name(), QStringLiteral("Listed"));
        QCOMPARE(theme.editorColor(Theme::BackgroundColor), QRgb(0));
        QCOMPARE(s_messages, QStringList());
    }

    void invalidDocument()
    {
        // The JSON is complete up to the last brace; only the word after it is wrong. The header
        // does not reach that far.
        const QString path = writeFile("{'metadata': {'name': 'Broken', 'revision': 1}, 'text-styles': {'Normal': {'text-color': '#ff0000'}}} trailing");
        const Theme theme = loadTheme(path);
        QVERIFY(theme.isValid());
        QCOMPARE(s_messages, QStringList());

        // The first query loads the file. The style itself is well formed, but nothing is taken
        // from a document that does not parse as a whole.
        QCOMPARE(theme.textColor(Theme::Normal), QRgb(0));
        QCOMPARE(theme.editorColor(Theme::BackgroundColor), QRgb(0));
        // Two queries, one warning: a failed load is not tried again.
        QCOMPARE(s_messages, QStringList{parseFailure(path, QStringLiteral("garbage at the end of the document"))});
        // The name and validity come from the header and outlast the failed load.
        QCOMPARE(theme.name(), QStringLiteral("Broken"));
        QVERIFY(theme.isValid());
    }

    // Rewrites the file between queries, so the colour that comes back tells which version was
    // read, and when.
    void completesOnceOnFirstQuery()
    {
        const QString path = writeFile("{'metadata': {'name': 'Lazy', 'revision': 1}, 'text-styles': {'Normal': {'text-color': '#111111'}}}");
        const Theme theme = loadTheme(path);
        // Name, path and read-only state come from the header alone.
        QCOMPARE(theme.name(), QStringLiteral("Lazy"));
        QVERIFY(!theme.isReadOnly());
        // Replaced after the header but before any query for a colour: #222222 shows that the
        // styles were not taken from the first read.
        overwrite(path, "{'metadata': {'name': 'Lazy', 'revision': 1}, 'text-styles': {'Normal': {'text-color': '#222222'}}}");
        QCOMPARE(theme.textColor(Theme::Normal), QRgb(0xFF222222));

        // Broken on purpose: a second load would change the colour or leave a warning, and neither
        // may happen.
        overwrite(path, "{'metadata': {'name': 'Lazy', 'revision': 1}, 'text-styles': {'Normal': {'text-color': '#333333'}}, trailing");
        QCOMPARE(theme.textColor(Theme::Normal), QRgb(0xFF222222));
        // A copy uses the data already loaded and does not read the file for itself.
        QCOMPARE(Theme(theme).textColor(Theme::Normal), QRgb(0xFF222222));
        QCOMPARE(s_messages, QStringList());
    }

    // A file gone before the full load gives unset styles and colours without a warning, unlike
    // the parse error in invalidDocument(). The theme stays valid, with the name and path from its
    // header.
    void fileDeletedAfterHeader()
    {
        const QString path = writeFile("{'metadata': {'name': 'Gone', 'revision': 2}, 'editor-colors': {'BackgroundColor': '#111111'}}");
        const Theme theme = loadTheme(path);
        QVERIFY(QFile::remove(path));
        QVERIFY(theme.isValid());
        QCOMPARE(theme.name(), QStringLiteral("Gone"));
        QCOMPARE(theme.filePath(), path);
        QCOMPARE(theme.editorColor(Theme::BackgroundColor), QRgb(0));
        QCOMPARE(theme.textColor(Theme::Normal), QRgb(0));
        QCOMPARE(s_messages, QStringList());
    }

    void customStyle_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QList<QRgb>>("record");

        const QList<QRgb> none = recordFields({});
        QTest::newRow("listed") << "Demo" << "Keyword" << recordFields({0xFF123456, 0, 0, 0, TextStyleRecord::Bold | TextStyleRecord::HasBold});
        // Both definitions have a Keyword format, so the record shows which definition was
        // searched. Italic set to false leaves HasItalic alone.
        QTest::newRow("second definition") << "Other Demo" << "Keyword" << recordFields({0, 0xFF654321, 0, 0, TextStyleRecord::HasItalic});
        // An empty style, a missing one and one of the wrong type give the same unset record, so a
        // caller cannot tell them apart.
        QTest::newRow("empty style") << "Demo" << "Empty" << none;
        QTest::newRow("format not listed") << "Demo" << "Comment" << none;
        QTest::newRow("definition not listed") << "Third" << "Keyword" << none;
        // Definition and format names have to match in upper and lower case.
        QTest::newRow("definition case differs") << "demo" << "Keyword" << none;
        QTest::newRow("format case differs") << "Demo" << "keyword" << none;
        QTest::newRow("definition not an object") << "Scalar" << "Keyword" << none;
        QTest::newRow("style not an object") << "Demo" << "Scalar" << none;
    }

    void customStyle()
    {
        QFETCH(QString, definition);
        QFETCH(QString, format);
        QFETCH(QList<QRgb>, record);

        const Theme theme = themeWith("'custom-styles': {"
                                      "'Demo': {'Keyword': {'text-color': '#123456', 'bold': true}, 'Empty': {}, 'Scalar': '#ffffff'}, "
                                      "'Other Demo': {'Keyword': {'background-color': '#654321', 'italic': false}}, "
                                      "'Scalar': 5}");
        QCOMPARE(recordFields(ThemeData::get(theme)->customStyle(definition, format)), record);
        // Custom styles never leak into the text styles.
        QCOMPARE(recordFields(ThemeData::get(theme)->textStyle(Theme::Keyword)), recordFields({}));
    }

    void handles()
    {
        const QString path = writeFile("{'metadata': {'name': 'Shared', 'revision': 6}}");
        const Theme theme = loadTheme(path);
        QVERIFY(theme.isValid());
        QCOMPARE(theme.filePath(), path);
        QCOMPARE(ThemeData::get(theme)->revision(), 6);
        QVERIFY(!theme.isReadOnly());

        // Starts as the default theme, so the assignment has to let go of that data and take a
        // reference to the other.
        Theme copy;
        copy = theme;
        QVERIFY(copy.isValid());
        // A copy shares the ThemeData and does not duplicate it.
        QCOMPARE(ThemeData::get(copy), ThemeData::get(theme));
        // Going through a reference makes a self-assignment that compilers do not warn about. The
        // count has to stay at 2, one for theme and one for copy; releasing the old data without
        // care for this case could free it while in use.
        const Theme &self = copy;
        copy = self;
        QCOMPARE(ThemeData::get(copy)->ref.loadRelaxed(), 2);
        // Assigning a default theme gives the reference back, leaving theme as the only holder
        // with a count of 1.
        copy = Theme();
        QVERIFY(!copy.isValid());
        QCOMPARE(ThemeData::get(theme)->ref.loadRelaxed(), 1);
    }

    void translatedName()
    {
        ThemeNameTranslator translator;
        // Installed for this test alone and removed again below, so that other tests see names
        // untranslated.
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const Theme coffee = loadTheme(writeFile(QStringLiteral("{'metadata': {'name': 'Café Noir'}}").toUtf8()));
        const Theme plain = loadTheme(writeFile("{'metadata': {'name': 'Plain'}}"));
        QCOMPARE(coffee.name(), QStringLiteral("Café Noir"));
        QCOMPARE(coffee.translatedName(), QStringLiteral("Black Coffee"));
        QCOMPARE(plain.translatedName(), QStringLiteral("Plain"));
        QCOMPARE(Theme().translatedName(), QString());
        QCoreApplication::removeTranslator(&translator);
        // The same theme now gives its plain name again: the translation is looked up at each call
        // and not stored.
        QCOMPARE(coffee.translatedName(), QStringLiteral("Café Noir"));
    }

    // The values mirror the built-in theme files; a new revision or background colour there has to
    // be entered here as well.
    void builtinHeaders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QRgb>("background");

        QTest::newRow("light") << ":/vellodata/themes/solvene-light.theme" << "Solvene Light" << 9 << QRgb(0xFFFFFFFF);
        QTest::newRow("dark") << ":/vellodata/themes/solvene-dark.theme" << "Solvene Dark" << 7 << QRgb(0xFF232629);
    }

    void builtinHeaders()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(int, revision);
        QFETCH(QRgb, background);

        const Theme theme = loadTheme(path);
        QVERIFY(theme.isValid());
        QCOMPARE(theme.name(), name);
        QCOMPARE(ThemeData::get(theme)->revision(), revision);
        QCOMPARE(theme.filePath(), path);
        // Themes in the resources cannot be written, in contrast to those in the temporary
        // directory.
        QVERIFY(theme.isReadOnly());
        QCOMPARE(theme.editorColor(Theme::BackgroundColor), background);
        // Normal states every flag, as false.
        QCOMPARE(int(flagsOf(theme, Theme::Normal)),
                 int(TextStyleRecord::HasBold | TextStyleRecord::HasItalic | TextStyleRecord::HasUnderline | TextStyleRecord::HasStrikeThrough));
        // Holds for both built-in themes: no style has a selected background, is italic or is
        // struck through, and all have a text colour. A theme that starts to use one of these
        // needs this loop changed.
        for (int i = 0; i <= Theme::Others; ++i) {
            const auto style = static_cast<Theme::TextStyle>(i);
            QCOMPARE(theme.selectedBackgroundColor(style), QRgb(0));
            QVERIFY(theme.textColor(style) != 0);
            QVERIFY(!theme.isItalic(style) && !theme.isStrikeThrough(style));
        }
        for (int i = 0; i <= Theme::TemplateReadOnlyPlaceholder; ++i)
            QVERIFY(theme.editorColor(static_cast<Theme::EditorColorRole>(i)) != 0);
        QCOMPARE(s_messages, QStringList());
    }

    void builtinStyles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Theme::TextStyle>("style");
        QTest::addColumn<QList<QRgb>>("record");

        // The built-in files state a flag that is on, so the value bit comes with its Has bit.
        constexpr quint8 bold = TextStyleRecord::Bold | TextStyleRecord::HasBold;
        constexpr quint8 underline = TextStyleRecord::Underline | TextStyleRecord::HasUnderline;
        const QString light = QStringLiteral(":/vellodata/themes/solvene-light.theme");
        const QString dark = QStringLiteral(":/vellodata/themes/solvene-dark.theme");
        // The list order is text, background, selected text, selected background, flags; 0 stands
        // for a member the theme leaves out.
        QTest::newRow("light Keyword") << light << Theme::Keyword << recordFields({0xFF1F1C1B, 0, 0xFFFFFFFF, 0, bold});
        QTest::newRow("light Function") << light << Theme::Function << recordFields({0xFF644A9B, 0, 0xFF452886, 0, 0});
        QTest::newRow("light BuiltIn") << light << Theme::BuiltIn << recordFields({0xFF644A9B, 0, 0xFF452886, 0, bold});
        QTest::newRow("light String") << light << Theme::String << recordFields({0xFFBF0303, 0, 0xFF9C0E0E, 0, 0});
        QTest::newRow("light RegionMarker") << light << Theme::RegionMarker << recordFields({0xFF0057AE, 0xFFE0E9F8, 0xFF00316E, 0, 0});
        QTest::newRow("light Alert") << light << Theme::Alert << recordFields({0xFFBF0303, 0xFFF7E6E6, 0xFF9C0E0E, 0, bold});
        QTest::newRow("light Error") << light << Theme::Error << recordFields({0xFFBF0303, 0, 0xFF9C0E0E, 0, underline});
        QTest::newRow("light Others") << light << Theme::Others << recordFields({0xFF006E28, 0, 0xFF006E28, 0, 0});
        // 0xF0 is the four Has bits together with no value bit set, the same flags
        // builtinHeaders() spells out by name for Normal.
        QTest::newRow("dark Normal") << dark << Theme::Normal << recordFields({0xFFCFCFC2, 0, 0xFFCFCFC2, 0, 0xF0});
        QTest::newRow("dark ControlFlow") << dark << Theme::ControlFlow << recordFields({0xFFFDBC4B, 0, 0xFFFDBC4B, 0, bold});
        // Not bold here, although the light theme's BuiltIn is: the two themes differ in more than
        // colours.
        QTest::newRow("dark BuiltIn") << dark << Theme::BuiltIn << recordFields({0xFF7F8C8D, 0, 0xFFBDC3C7, 0, 0});
        QTest::newRow("dark Constant") << dark << Theme::Constant << recordFields({0xFF27AEAE, 0, 0xFF27AEAE, 0, bold});
        QTest::newRow("dark Documentation") << dark << Theme::Documentation << recordFields({0xFFA43340, 0, 0xFFDA4453, 0, 0});
        QTest::newRow("dark RegionMarker") << dark << Theme::RegionMarker << recordFields({0xFF2980B9, 0xFF153042, 0xFF3DAEE9, 0, 0});
        QTest::newRow("dark Alert") << dark << Theme::Alert << recordFields({0xFF95DA4C, 0xFF4D1F24, 0xFF95DA4C, 0, bold});
        QTest::newRow("dark Error") << dark << Theme::Error << recordFields({0xFFDA4453, 0, 0xFFDA4453, 0, underline});
    }

    void builtinStyles()
    {
        QFETCH(QString, path);
        QFETCH(Theme::TextStyle, style);
        QFETCH(QList<QRgb>, record);

        // Loads the theme anew for each row, so no row depends on what another one has loaded.
        const Theme theme = loadTheme(path);
        QCOMPARE(recordFields(ThemeData::get(theme)->textStyle(style)), record);
    }

    // A sample of roles from both themes, to catch colours assigned to the wrong role;
    // builtinHeaders() only checks that no role is left at 0.
    void builtinEditorColors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Theme::EditorColorRole>("role");
        QTest::addColumn<QRgb>("color");

        const QString light = QStringLiteral(":/vellodata/themes/solvene-light.theme");
        const QString dark = QStringLiteral(":/vellodata/themes/solvene-dark.theme");
        QTest::newRow("light TextSelection") << light << Theme::TextSelection << QRgb(0xFF94CAEF);
        QTest::newRow("light CurrentLineNumber") << light << Theme::CurrentLineNumber << QRgb(0xFF1E1E1E);
        QTest::newRow("light MarkExecution") << light << Theme::MarkExecution << QRgb(0xFFA0A0A4);
        QTest::newRow("light TemplateReadOnlyPlaceholder") << light << Theme::TemplateReadOnlyPlaceholder << QRgb(0xFFF6E6E6);
        QTest::newRow("dark CurrentLine") << dark << Theme::CurrentLine << QRgb(0xFF2A2E32);
        QTest::newRow("dark SavedLines") << dark << Theme::SavedLines << QRgb(0xFF1C8042);
        QTest::newRow("dark MarkBreakpointDisabled") << dark << Theme::MarkBreakpointDisabled << QRgb(0xFF820683);
        QTest::newRow("dark TemplateFocusedPlaceholder") << dark << Theme::TemplateFocusedPlaceholder << QRgb(0xFF123723);
    }

    void builtinEditorColors()
    {
        QFETCH(QString, path);
        QFETCH(Theme::EditorColorRole, role);
        QFETCH(QRgb, color);

        // The Theme is a temporary that lasts until the end of this statement, long enough for the
        // colour to be loaded and compared.
        QCOMPARE(loadTheme(path).editorColor(role), color);
    }
};

// Runs with a QCoreApplication and no display. The application object is needed for
// installTranslator(), and colours here are plain QRgb numbers that need no GUI.
QTEST_GUILESS_MAIN(ThemeTest)

#include "tst_theme.moc"
