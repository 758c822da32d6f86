/*
 * Feeds XML fragments, whole files and binary index data to DefinitionData, then compares the
 * fields it ends up with and, in several tests, the log lines caught on the way. Header tests
 * write a file into a temporary directory that belongs to the test object. Section tests build a
 * reader over a string, move it to the wanted start tag and hand it over there. Slots ending in
 * _data fill the table against which Qt Test runs the slot of the same base name, once per row.
 * The index tests read the same bytes by two routes and demand equal results.
 */
#include "definitiondata_p.h"
#include "readertesthelpers.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <limits>

using namespace Velloram;
using namespace Velloram::TestHelpers;
using namespace Qt::Literals::StringLiterals;

namespace
{
// The members of probe that the set contains, in probe order.
QString membersOf(const DelimiterSet &set, const QString &probe)
{
    // Keeping the probe's order lets a set be compared as a plain string: probed with "#.@_-a ", a
    // set holding space, hyphen and dot gives ".- ". Members outside the probe go unnoticed.
    QString members;
    for (QChar c : probe) {
        if (set.contains(c))
            members += c;
    }
    return members;
}

// The section method takes over with the reader on the start tag. If the fragment has no general
// element, nothing is called and the definition keeps its defaults, so a misspelt tag shows up as
// unexpected default values.
void readGeneral(DefinitionData &definition, const QString &xml)
{
    XmlReader reader(xml);
    if (advanceTo(reader, u"general"))
        definition.readGeneralSection(reader);
}

// The search visits start tags at every depth, so fragments work with or without a surrounding
// language element. As in readGeneral, a fragment lacking the element leaves the definition as it
// was.
void readHighlighting(DefinitionData &definition, const QString &xml, DefinitionData::OnlyKeywords onlyKeywords)
{
    XmlReader reader(xml);
    if (advanceTo(reader, u"highlighting"))
        definition.readHighlightingSection(reader, onlyKeywords);
}

// Every metadata field an index entry sets, for comparing two readings.
QStringList headerFields(const DefinitionData &data)
{
    // Numbers and flags become text and lists are joined with a bar, so one list comparison covers
    // a whole entry. The joined form can't tell an empty list from a list of one empty string.
    // caseSensitive is absent because an index entry doesn't set it: indexEntry passes
    // casesensitive as false and still expects Qt::CaseSensitive.
    return {data.fileName, data.name, data.section, QString::number(data.version), QString::number(data.priority), data.style, data.author,
            data.license, data.indenter, QString::number(data.hidden), data.alternativeNames.join(u'|'), data.extensions.join(u'|'),
            data.mimetypes.join(u'|')};
}

// Follows the order of the entries, so comparing two results checks their sequence as well as
// their content. The pointers are dereferenced unchecked and must not be null.
QList<QStringList> indexFields(const std::vector<std::shared_ptr<DefinitionData>> &entries)
{
    QList<QStringList> fields;
    for (const auto &entry : entries)
        fields.append(headerFields(*entry));
    return fields;
}

// An index with one entry per file, each written by its function.
QByteArray indexWith(const QList<std::pair<QString, std::function<void(QCborStreamWriter &)>>> &entries)
{
    // The map is opened with a fixed length, so the number announced must match the pairs written.
    // Each round appends the key itself and relies on the function to append exactly one value;
    // one that wrote none or two would shift the roles of all later keys and values.
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writer.startMap(entries.size());
    for (const auto &[file, write] : entries) {
        writer.append(file);
        write(writer);
    }
    writer.endMap();
    return bytes;
}
}

// The directory lives as long as the test object, so files written by one slot stay until the end
// of the run. Rows reuse file names, and each write replaces what the row before left.
class DefinitionReaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the full path because the tests compare it with fileName. Truncate removes a longer
    // content left by an earlier row, and a short write counts as a failure. qFatal ends the whole
    // program, since a test run on a missing or partial file would only give a misleading result.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QFile::WriteOnly | QFile::Truncate) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        // The file is closed by its destructor on return, which flushes the buffered content
        // before a test opens the path.
        return path;
    }

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails, so writeFile is never
    // reached without a directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Covers the conversions along with the plain text fields. '2.9' is cut to version 2, 'True'
    // counts as true despite its capital, and casesensitive '0' gives CaseInsensitive. Empty parts
    // between semicolons are dropped, so 'Dm;;Demo Lang;' yields two names and 'text/x-demo;;' one
    // type.
    void languageElement()
    {
        const QString path = writeFile(QStringLiteral("full.xml"), "<?xml version='1.0' encoding='UTF-8'?>\n"
            "<!DOCTYPE language>\n"
            "<language name='Demo' alternativeNames='Dm;;Demo Lang;' section='Sources' version='2.9' priority='-9' marlversion='5.79'\n"
            "          hidden='True' style='demo-style' indenter='cstyle' author='Someone' license='MIT'\n"
            "          extensions='*.dm;;*.demo' mimetype='text/x-demo;;' casesensitive='0'>\n"
            "  <highlighting/>\n"
            "</language>\n"
            "");
        DefinitionData definition;
        // Has to exist before the call it watches, as it sees only messages sent while it lives.
        // The empty list afterwards shows that a complete header is read without a message.
        LogCapture log;
        QVERIFY(definition.readDefinitionHeader(path));
        QCOMPARE(log.messages(), QStringList());
        QCOMPARE(definition.fileName, path);
        QCOMPARE(definition.name, u"Demo");
        QCOMPARE(definition.alternativeNames, (QStringList{QStringLiteral("Dm"), QStringLiteral("Demo Lang")}));
        QCOMPARE(definition.section, u"Sources");
        QCOMPARE(definition.version, 2);
        QCOMPARE(definition.priority, -9);
        QCOMPARE(definition.hidden, true);
        QCOMPARE(definition.style, u"demo-style");
        QCOMPARE(definition.indenter, u"cstyle");
        QCOMPARE(definition.author, u"Someone");
        QCOMPARE(definition.license, u"MIT");
        QCOMPARE(definition.extensions, (QStringList{QStringLiteral("*.dm"), QStringLiteral("*.demo")}));
        QCOMPARE(definition.mimetypes, QStringList{QStringLiteral("text/x-demo")});
        QCOMPARE(definition.caseSensitive, Qt::CaseInsensitive);
    }

    // The two numbers follow different rules. A version may have a fraction, is cut toward zero
    // and stops at the int limit: '-2.9' gives -2 and '1e12' gives the largest int. A priority
    // must be a whole number that fits an int: '1.5' gives 0, and so does 2147483648, one above
    // the largest int.
    void numericAttributes_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("priority");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<Qt::CaseSensitivity>("caseSensitive");

        QTest::newRow("absent") << "" << 0 << 0 << false << Qt::CaseSensitive;
        QTest::newRow("integers") << "version='12' priority='5' hidden='1' casesensitive='TRUE'" << 12 << 5 << true << Qt::CaseSensitive;
        // An empty casesensitive isn't the same as an absent one. Without the attribute the result
        // is CaseSensitive, while '' is a value that isn't true and so gives CaseInsensitive. In
        // the same way 'yes' isn't taken as true for hidden.
        QTest::newRow("not numbers") << "version='two' priority='high' hidden='yes' casesensitive=''" << 0 << 0 << false << Qt::CaseInsensitive;
        QTest::newRow("fractional priority") << "version='-2.9' priority='1.5'" << -2 << 0 << false << Qt::CaseSensitive;
        QTest::newRow("priority beyond 32 bits") << "priority='2147483648'" << 0 << 0 << false << Qt::CaseSensitive;
        QTest::newRow("huge version saturates") << "version='1e12'" << std::numeric_limits<int>::max() << 0 << false << Qt::CaseSensitive;
    }

    void numericAttributes()
    {
        QFETCH(QString, attributes);

        // marlversion is fixed at an accepted value, so only the attributes of the row decide the
        // outcome. The reader is moved onto the tag first because readLanguageElement works on the
        // current element.
        XmlReader reader(QStringLiteral("<language name=\"N\" marlversion=\"6.3\" %1/>").arg(attributes));
        QVERIFY(advanceTo(reader, u"language"));
        DefinitionData definition;
        QVERIFY(definition.readLanguageElement(reader));
        QTEST(definition.version, "version");
        QTEST(definition.priority, "priority");
        QTEST(definition.hidden, "hidden");
        QTEST(definition.caseSensitive, "caseSensitive");
    }

    // The version is compared as two whole numbers, not as a decimal. 6.10 has the minor number 10
    // and is refused as newer than 6.3, though the decimal 6.1 would be smaller. Older versions
    // pass, down to 0.1. 6.9.1 passes as well because its minor part counts as 0, which makes it
    // 6.0.
    void engineVersion_data()
    {
        QTest::addColumn<QString>("attribute");
        // Decides the expected result too: engineVersion takes an empty message to mean that the
        // file is accepted.
        QTest::addColumn<QString>("message");

        // The path isn't known until a row runs, so the rows insert the text %1 in its place. The
        // arg call with two arguments replaces both markers in one pass and leaves the inserted %1
        // alone. Two chained calls would instead put the version where the path belongs.
        const QString tooNew = QStringLiteral("Skipping \"%1\" due to being too new, version: \"%2\"");
        const QString invalid = QStringLiteral("Skipping \"%1\" due to having no valid marlversion attribute: \"%2\"");
        QTest::newRow("6.3") << "marlversion='6.3'" << "";
        QTest::newRow("5.79") << "marlversion='5.79'" << "";
        QTest::newRow("2.2") << "marlversion='2.2'" << "";
        QTest::newRow("0.1") << "marlversion='0.1'" << "";
        QTest::newRow("second dot gives minor 0") << "marlversion='6.9.1'" << "";
        QTest::newRow("6.4") << "marlversion='6.4'" << tooNew.arg(u"%1", u"6.4");
        QTest::newRow("6.10") << "marlversion='6.10'" << tooNew.arg(u"%1", u"6.10");
        QTest::newRow("7.0") << "marlversion='7.0'" << tooNew.arg(u"%1", u"7.0");
        QTest::newRow("no dot") << "marlversion='6'" << invalid.arg(u"%1", u"6");
        QTest::newRow("leading dot") << "marlversion='.3'" << invalid.arg(u"%1", u".3");
        QTest::newRow("absent") << "" << invalid.arg(u"%1", u"");
    }

    void engineVersion()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, message);

        const QString path = writeFile(QStringLiteral("version.xml"), QStringLiteral("<language name=\"Demo\" %1/>").arg(attribute).toUtf8());
        DefinitionData definition;
        LogCapture log;
        const bool accepted = definition.readDefinitionHeader(path);
        QCOMPARE(accepted, message.isEmpty());
        // Filling the remaining %1 with the path completes the expected line. Comparing the whole
        // list also catches a second message for the same file.
        QCOMPARE(log.messages(), message.isEmpty() ? QStringList() : QStringList{message.arg(path)});
        // A rejected file leaves the metadata untouched.
        QCOMPARE(definition.name, accepted ? QStringLiteral("Demo") : QStringLiteral("None"));
        // The path is recorded whether or not the file is accepted, unlike the name checked above.
        QCOMPARE(definition.fileName, path);
    }

    // A file that is missing and a file without a language element both fail silently; a failure
    // text is expected just for malformed XML. An empty failure therefore says nothing about the
    // result column.
    void headerFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("failure");

        // A default QByteArray is null, which headerFile takes as the sign to write no file at
        // all. An array that is empty but not null would create an empty file instead.
        QTest::newRow("missing file") << QByteArray() << false << QString();
        QTest::newRow("no language element") << QByteArray("<syntax name=\"X\" marlversion=\"6.3\"/>") << false << QString();
        QTest::newRow("malformed before language") << QByteArray("<a><b></a><language name=\"X\" marlversion=\"6.3\"/>") << false
                                                   << QStringLiteral("at line 1 : Opening and ending tag mismatch.");
        QTest::newRow("language at any depth") << QByteArray("<a><b><language name=\"X\" marlversion=\"6.3\"/></b></a>") << true << QString();
    }

    void headerFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, failure);

        // No slot may ever write absent.xml, because files stay in the directory for the whole
        // run.
        const QString path = content.isNull() ? m_dir.filePath(QStringLiteral("absent.xml")) : writeFile(QStringLiteral("header.xml"), content);
        DefinitionData definition;
        LogCapture log;
        QTEST(definition.readDefinitionHeader(path), "result");
        QCOMPARE(log.messages(),
                 failure.isEmpty() ? QStringList() : QStringList{QStringLiteral("Failed to read definition file \"%1\" %2").arg(path, failure)});
        QCOMPARE(definition.fileName, path);
    }

    // The order of the elements decides what is taken. Lists count up to the contexts element, so
    // 'late' is ignored, and reading ends with the first itemDatas, so 'After' in the second one
    // produces no format.
    void highlightingSection()
    {
        DefinitionData definition;
        definition.name = QStringLiteral("Demo");
        LogCapture log;
        readHighlighting(definition, QStringLiteral("<language><highlighting>\n"
            "  <list name='types'><item>int</item><include>values</include></list>\n"
            "  <list name='values'><item>true</item></list>\n"
            "  <contexts><context name='Normal'><keyword String='types'/></context></contexts>\n"
            "  <list name='late'><item>x</item></list>\n"
            "  <itemDatas>\n"
            "    <itemData name='Normal Text' defStyleNum='dsNormal'/>\n"
            "    <itemData name='Type' defStyleNum='dsKeyword'/>\n"
            "    <itemData name='Type' defStyleNum='dsDataType'/>\n"
            "  </itemDatas>\n"
            "  <itemDatas><itemData name='After'/></itemDatas>\n"
            "</highlighting></language>"),
                         DefinitionData::OnlyKeywords::No);
        QCOMPARE(log.messages(), QStringList());

        QVERIFY(definition.keywordsReady);
        QCOMPARE(definition.keywordLists.keys().size(), 2);
        // types holds int itself and takes true from values, which is declared after it. Includes
        // can thus be merged only when all the lists before contexts have been read.
        QCOMPARE(definition.keywordLists.value(QStringLiteral("types")).keywords(), (QStringList{QStringLiteral("int"), QStringLiteral("true")}));
        QVERIFY(!definition.keywordLists.contains(QStringLiteral("late")));
        QCOMPARE(definition.loadedContexts.size(), 1);
        QCOMPARE(definition.loadedContexts.front().rules.size(), 1);

        // Formats are keyed by name, so three itemData elements leave two formats. The second Type
        // replaces the first, which is why the style below is DataType from dsDataType.
        QCOMPARE(definition.formats.size(), 2);
        const Format type = definition.formats.value(QStringLiteral("Type"));
        QCOMPARE(type.name(), u"Type");
        QCOMPARE(type.textStyle(), Theme::DataType);
        // Without a repository there are no format ids to hand out.
        QCOMPARE(type.id(), 0);
        QVERIFY(!definition.formats.contains(QStringLiteral("After")));
    }

    // Text inside an itemData ends the reading of formats. B itself is kept, since its attributes
    // are already there on the start tag, but C after it isn't reached.
    void itemDataWithTextEndsItemDatas()
    {
        DefinitionData definition;
        readHighlighting(definition, QStringLiteral("<highlighting><itemDatas>\n"
            "<itemData name='A'/><itemData name='B'>text</itemData><itemData name='C'/>\n"
            "</itemDatas></highlighting>"),
                         DefinitionData::OnlyKeywords::No);
        QStringList names = definition.formats.keys();
        // Sorted so that the comparison doesn't depend on the order in which the container returns
        // its keys.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    }

    // Includes have to be merged in both rows, although only the first has a contexts element to
    // mark the end of the lists. In the second the merge must come when the section ends.
    void keywordsOnlyPass_data()
    {
        QTest::addColumn<QString>("xml");

        QTest::newRow("lists before contexts") << "<highlighting><list name='a'><item>a</item><include>b</include></list>\n"
            "<list name='b'><item>b</item></list><contexts><context name='c'/></contexts></highlighting>";
        // A file that only holds lists for other definitions to include.
        QTest::newRow("lists only") << "<highlighting><list name='a'><item>a</item><include>b</include></list>\n"
            "<list name='b'><item>b</item></list></highlighting>";
    }

    void keywordsOnlyPass()
    {
        QFETCH(QString, xml);

        DefinitionData definition;
        readHighlighting(definition, xml, DefinitionData::OnlyKeywords::Yes);
        QVERIFY(definition.keywordsReady);
        QCOMPARE(definition.keywordLists.value(QStringLiteral("a")).keywords(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // The first row does have a context, so an empty result shows that a pass for keywords
        // alone stops before it.
        QVERIFY(definition.loadedContexts.isEmpty());
    }

    // Covers a definition that is first read for its keywords alone and later in full. The second
    // pass keeps the lists it finds, so the word stays first, but it still reads the contexts that
    // the earlier pass left out.
    void listsAreReadOnce()
    {
        DefinitionData definition;
        readHighlighting(definition, QStringLiteral("<highlighting><list name='a'><item>first</item></list></highlighting>"), DefinitionData::OnlyKeywords::Yes);
        readHighlighting(definition, QStringLiteral("<highlighting><list name='a'><item>second</item></list><contexts><context name='c'/></contexts></highlighting>"),
                         DefinitionData::OnlyKeywords::No);
        QCOMPARE(definition.keywordLists.value(QStringLiteral("a")).keywords(), QStringList{QStringLiteral("first")});
        QCOMPARE(definition.loadedContexts.size(), 1);
    }

    // The set is the default one plus the additional characters minus the weak ones. Of the probed
    // characters the default holds dot, hyphen and space, so adding '#@' and weakening '.' leaves
    // "#@- ". Without a wordWrapDeliminator the word wrap set is the same as the word set.
    void keywordsElement_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("delimiters");
        QTest::addColumn<QString>("wordWrapDelimiters");
        QTest::addColumn<Qt::CaseSensitivity>("caseSensitive");

        // Probed characters: # . @ _ - a space
        QTest::newRow("defaults") << "" << ".- " << ".- " << Qt::CaseInsensitive;
        QTest::newRow("add and weaken") << "additionalDeliminator='#@' weakDeliminator='.'" << "#@- " << "#@- " << Qt::CaseInsensitive;
        QTest::newRow("weak wins over additional") << "additionalDeliminator='@' weakDeliminator='@'" << ".- " << ".- " << Qt::CaseInsensitive;
        // With its own attribute, the word wrap set starts again from the default set rather than
        // from the changed word set. It keeps the weakened dot, lacks the added '#' and gains '_',
        // which gives "._- ".
        QTest::newRow("word wrap from the default set") << "additionalDeliminator='#' weakDeliminator='.' wordWrapDeliminator='_'" << "#- "
                                                        << "._- " << Qt::CaseInsensitive;
        QTest::newRow("casesensitive true") << "casesensitive='1'" << ".- " << ".- " << Qt::CaseSensitive;
        QTest::newRow("casesensitive other") << "casesensitive='no'" << ".- " << ".- " << Qt::CaseInsensitive;
    }

    void keywordsElement()
    {
        QFETCH(QString, attributes);

        DefinitionData definition;
        // Only a casesensitive attribute of keywords may change this.
        definition.caseSensitive = Qt::CaseInsensitive;
        readGeneral(definition, QStringLiteral("<general><keywords %1/></general>").arg(attributes));
        // The letter a belongs to no expected result; it shows that an ordinary letter isn't a
        // delimiter.
        const QString probe = QStringLiteral("#.@_-a ");
        QTEST(membersOf(definition.wordDelimiters, probe), "delimiters");
        QTEST(membersOf(definition.wordWrapDelimiters, probe), "wordWrapDelimiters");
        QTEST(definition.caseSensitive, "caseSensitive");
    }

    void generalSections()
    {
        DefinitionData definition;
        readGeneral(definition, QStringLiteral("<language><general>\n"
            "  <folding indentationsensitive='True'/>\n"
            "  <emptyLines><emptyLine regexpr='\\s*#.*'/><group><emptyLine/></group></emptyLines>\n"
            "  <comments>\n"
            "    <comment name='singleLine' start='--' position='afterwhitespace'/>\n"
            "    <comment start='{-' end='-}' region='Comment'/>\n"
            "    <comment name='singleLine' start='#' position='AfterWhitespace'/>\n"
            "  </comments>\n"
            "  <unknown><comment name='singleLine' start='ignored'/></unknown>\n"
            "  <spellchecking><encodings>\n"
            "    <encoding char='&#228;' string='\\&quot;a'/><encoding string='skipped'/><encoding char='ss' string='\\ss'/>\n"
            "  </encodings></spellchecking>\n"
            "</general></language>"));

        QCOMPARE(definition.indentationBasedFolding, true);
        // An emptyLine is found inside a group as well, and one without a regexpr adds an empty
        // string instead of being dropped, so there are two entries.
        QCOMPARE(definition.foldingIgnoreList, (QStringList{QStringLiteral("\\s*#.*"), QString()}));
        // The later singleLine comment replaces the earlier one, position included. Its
        // 'AfterWhitespace' doesn't match the exact spelling 'afterwhitespace', so the position
        // becomes StartOfLine and isn't carried over from the first comment. A marker of "ignored"
        // would mean that the unknown element had been searched.
        QCOMPARE(definition.singleLineCommentMarker, u"#");
        QCOMPARE(definition.singleLineCommentPosition, CommentPosition::StartOfLine);
        // A comment element without a name is taken as the multi-line one and doesn't disturb the
        // single-line marker.
        QCOMPARE(definition.multiLineCommentStartMarker, u"{-");
        QCOMPARE(definition.multiLineCommentEndMarker, u"-}");
        using Encoding = QPair<QChar, QString>;
        // Of the three encodings two remain. The one without a char is skipped, and char='ss'
        // counts with its first letter alone. XML entities are already decoded here: 228 is 0xE4,
        // and &quot; has become a quote.
        QCOMPARE(definition.characterEncodings,
                 (QList<Encoding>{Encoding(QChar(0xE4), QStringLiteral("\\\"a")), Encoding(QChar(u's'), QStringLiteral("\\ss"))}));
    }

    // The counterpart to the spelling case in generalSections: the lower-case value is recognised.
    // A single-line comment on its own leaves the multi-line marker empty.
    void commentPosition()
    {
        DefinitionData definition;
        readGeneral(definition, QStringLiteral("<general><comments><comment name='singleLine' start='//' position='afterwhitespace'/></comments></general>"));
        QCOMPARE(definition.singleLineCommentMarker, u"//");
        QCOMPARE(definition.singleLineCommentPosition, CommentPosition::AfterWhitespace);
        QCOMPARE(definition.multiLineCommentStartMarker, QString());
    }

    // What general contains decides whether reading goes on past its end tag. With keywords alone
    // the following spellchecking isn't read; after comments or an unknown element it is, and its
    // one encoding counts.
    void spellcheckingAfterGeneral_data()
    {
        QTest::addColumn<QString>("generalContent");
        QTest::addColumn<int>("encodings");

        QTest::newRow("general with keywords only") << "<keywords casesensitive='1'/>" << 0;
        QTest::newRow("general with comments") << "<comments><comment name='singleLine' start='%'/></comments>" << 1;
        QTest::newRow("general with unknown element") << "<other/>" << 1;
    }

    void spellcheckingAfterGeneral()
    {
        QFETCH(QString, generalContent);

        DefinitionData definition;
        readGeneral(definition, QStringLiteral("<language><highlighting/><general>%1</general>\n"
            "<spellchecking><encodings><encoding char='&#252;' string='\\&quot;u'/></encodings></spellchecking></language>")
                                    .arg(generalContent));
        // QTEST needs the value in the type of the column, which is int, while the list reports
        // its size as qsizetype.
        QTEST(int(definition.characterEncodings.size()), "encodings");
    }

    void indexEntry()
    {
        QCborMap map;
        map.insert(QStringLiteral("alternativeNames"), QStringLiteral("Dm;;X"));
        map.insert(QStringLiteral("author"), QStringLiteral("Someone"));
        map.insert(QStringLiteral("casesensitive"), false);
        map.insert(QStringLiteral("extensions"), QStringLiteral("*.dm;*.demo"));
        map.insert(QStringLiteral("hidden"), true);
        map.insert(QStringLiteral("indenter"), QStringLiteral("cstyle"));
        map.insert(QStringLiteral("license"), QStringLiteral("MIT"));
        map.insert(QStringLiteral("mimetype"), QStringLiteral("text/x-demo"));
        map.insert(QStringLiteral("name"), QStringLiteral("Demo"));
        // A key has to match in full: the value of nameUtf8 must not end up in name.
        map.insert(QStringLiteral("nameUtf8"), QByteArray("Other"));
        map.insert(QStringLiteral("priority"), -4);
        map.insert(QStringLiteral("section"), QStringLiteral("Sources"));
        map.insert(QStringLiteral("style"), QStringLiteral("demo-style"));
        map.insert(QStringLiteral("version"), 7);

        DefinitionData definition;
        // This overload takes its values from the map and the path as given, so no such file has
        // to exist.
        QVERIFY(definition.readDefinitionHeader(QStringLiteral("/defs/demo.xml"), map));
        QCOMPARE(definition.fileName, u"/defs/demo.xml");
        QCOMPARE(definition.name, u"Demo");
        QCOMPARE(definition.alternativeNames, (QStringList{QStringLiteral("Dm"), QStringLiteral("X")}));
        QCOMPARE(definition.section, u"Sources");
        QCOMPARE(definition.version, 7);
        QCOMPARE(definition.priority, -4);
        QCOMPARE(definition.hidden, true);
        QCOMPARE(definition.style, u"demo-style");
        QCOMPARE(definition.indenter, u"cstyle");
        QCOMPARE(definition.author, u"Someone");
        QCOMPARE(definition.license, u"MIT");
        QCOMPARE(definition.extensions, (QStringList{QStringLiteral("*.dm"), QStringLiteral("*.demo")}));
        QCOMPARE(definition.mimetypes, QStringList{QStringLiteral("text/x-demo")});
        // The entry says false, yet the field keeps its initial value. The language and keywords
        // elements are what change it.
        QCOMPARE(definition.caseSensitive, Qt::CaseSensitive);
    }

    // Values aren't converted from one kind to another: the text "3" gives version 0, the integer
    // 1 isn't true, and a byte string isn't taken as a list of extensions. Between numbers a
    // fraction is cut, so 2.5 gives 2.
    void indexEntryValueTypes_data()
    {
        QTest::addColumn<QCborValue>("version");
        QTest::addColumn<QCborValue>("hidden");
        QTest::addColumn<QCborValue>("extensions");
        QTest::addColumn<int>("expectedVersion");
        QTest::addColumn<bool>("expectedHidden");
        QTest::addColumn<QStringList>("expectedExtensions");

        // A default QCborValue is undefined, which indexEntryValueTypes takes as the sign to leave
        // the key out.
        QTest::newRow("missing") << QCborValue() << QCborValue() << QCborValue() << 0 << false << QStringList();
        QTest::newRow("float version") << QCborValue(2.5) << QCborValue(false) << QCborValue(QStringLiteral(";;")) << 2 << false << QStringList();
        QTest::newRow("text version, integer hidden") << QCborValue(QStringLiteral("3")) << QCborValue(1) << QCborValue(QStringLiteral("*.a;")) << 0 << false
                                                      << QStringList{QStringLiteral("*.a")};
        // 0x100000005 is 2 to the power of 32 plus 5. Just the low 32 bits are kept, so the
        // version is 5; it doesn't saturate as the version attribute in XML does.
        QTest::newRow("version beyond 32 bits") << QCborValue(qint64(0x100000005)) << QCborValue(true) << QCborValue(QByteArray("*.b")) << 5 << true << QStringList();
    }

    // The index is read straight from its bytes when it has the plain form the
    // validator writes, and decoded as a whole otherwise: both give the same entries.
    void indexReadingsAgree_data()
    {
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<int>("count");

        // Stays within the directly readable form but packs in the awkward cases: text beyond
        // ASCII, a byte string and a number where text is expected, a version above 32 bits, empty
        // list parts and a name given twice. The 13 announced must equal the number of pairs,
        // counting both names.
        const auto plainEntry = [](QCborStreamWriter &w) {
            w.startMap(13);
            w.append("name"_L1), w.append(QStringLiteral("Démo ✓"));
            w.append("nameUtf8"_L1), w.append(QByteArray("Demo"));
            w.append("style"_L1), w.append(QByteArray("bytes"));
            w.append("section"_L1), w.append("Sources"_L1);
            w.append("version"_L1), w.append(qint64(0x100000007));
            w.append("priority"_L1), w.append(-4);
            w.append("hidden"_L1), w.append(true);
            w.append("casesensitive"_L1), w.append(false);
            w.append("extensions"_L1), w.append(";*.dm;;*.demo;"_L1);
            w.append("alternativeNames"_L1), w.append(""_L1);
            w.append("mimetype"_L1), w.append("text/x-demo"_L1);
            w.append("name"_L1), w.append("Repeated"_L1);
            w.append("author"_L1), w.append(3);
            w.endMap();
        };
        // Together with the next entry this covers floating-point values of 16, 32 and 64 bits.
        // -1e12 lies far outside the int range, so both readings have to narrow it alike.
        const auto numbers = [](QCborStreamWriter &w) {
            w.startMap(2);
            w.append("version"_L1), w.append(qfloat16(2.75f));
            w.append("priority"_L1), w.append(-1e12);
            w.endMap();
        };
        const auto floatAndHugeValues = [](QCborStreamWriter &w) {
            w.startMap(2);
            w.append("version"_L1), w.append(float(-3.5f));
            // The largest unsigned 64-bit value, which has no signed 64-bit counterpart.
            w.append("priority"_L1), w.append(std::numeric_limits<quint64>::max());
            w.endMap();
        };
        const QByteArray plain = indexWith({{u"demo.xml"_s, plainEntry}, {u"numbers.xml"_s, numbers}, {u"floats.xml"_s, floatAndHugeValues}});
        QTest::newRow("plain") << plain << 3;
        // Bytes behind the complete map are ignored, even if they aren't valid data themselves.
        QTest::newRow("data after the index") << plain + QByteArray("\xff\x00", 2) << 3;
        // The cut falls inside the last value of the third entry. The two complete entries before
        // it are given up as well, so the result is all or nothing.
        QTest::newRow("truncated") << plain.chopped(3) << 0;
        QTest::newRow("empty") << QByteArray() << 0;

        // Varies the value of extensions in an otherwise fixed entry. The function must write one
        // complete item, because the map announces two pairs.
        const auto withValue = [](std::function<void(QCborStreamWriter &)> value) {
            return indexWith({{u"x.xml"_s, [value](QCborStreamWriter &w) {
                                 w.startMap(2);
                                 w.append("name"_L1), w.append("X"_L1);
                                 w.append("extensions"_L1), value(w);
                                 w.endMap();
                             }}});
        };
        // Forms only the whole decoding reads.
        QTest::newRow("array value") << withValue([](QCborStreamWriter &w) { w.startArray(0), w.endArray(); }) << 1;
        // A tag belongs to the item that follows it, so these two appends still make one value.
        QTest::newRow("tagged value") << withValue([](QCborStreamWriter &w) { w.append(QCborTag(32)), w.append("*.x"_L1); }) << 1;
        QTest::newRow("null value") << withValue([](QCborStreamWriter &w) { w.appendNull(); }) << 1;
        // {"x.xml": {"extensions": "*.x" in two chunks}}
        QTest::newRow("chunked text") << QByteArray::fromHex("a165782e786d6ca16a657874656e73696f6e737f622a2e6178ff") << 1;
        // Here 0 stands for minus 2 to the power of 64, which lies below the smallest signed
        // 64-bit number.
        QTest::newRow("negative beyond 64 bits") << withValue([](QCborStreamWriter &w) { w.append(QCborNegativeInteger(0)); }) << 1;
        // The byte 0xC3 opens a sequence of two bytes, but a bracket can't continue it. One such
        // text makes the whole index unreadable, not just its own entry.
        QTest::newRow("invalid UTF-8") << withValue([](QCborStreamWriter &w) { w.appendTextString("\xc3(", 2); }) << 0;
        // The number is skipped while the empty map beside it still counts as an entry.
        QTest::newRow("entry that is no map") << indexWith({{u"a.xml"_s, [](QCborStreamWriter &w) { w.append(7); }},
                                                          {u"b.xml"_s, [](QCborStreamWriter &w) { w.startMap(0), w.endMap(); }}})
                                              << 1;
        QTest::newRow("top level not a map") << QCborArray{QCborMap{{u"name"_s, u"X"_s}}}.toCborValue().toCbor() << 0;
        QByteArray indefinite = plain;
        // Three entries fit into the first byte of the map, so replacing that byte with the one
        // for an open-ended map moves nothing else. The 0xff added below is the end mark such a
        // map needs.
        indefinite[0] = char(0xbf);
        QTest::newRow("indefinite top level") << indefinite + char(0xff) << 3;
    }

    void indexReadingsAgree()
    {
        QFETCH(QByteArray, index);

        const auto entries = DefinitionData::readIndex(index, u"/defs"_s);
        QFETCH(int, count);
        QCOMPARE(int(entries.size()), count);

        // The second route decodes everything with Qt's own classes and passes each inner map to
        // readDefinitionHeader. It serves as the reference for readIndex.
        QCborParserError error;
        const QCborValue value = QCborValue::fromCbor(index, &error);
        std::vector<std::shared_ptr<DefinitionData>> decoded;
        // After an error the decoded part is thrown away, which matches readIndex returning no
        // entries for damaged data.
        const QCborMap map = error.error == QCborError::NoError ? value.toMap() : QCborMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // Has to skip the same entries as readIndex, or the two lists would differ in length.
            if (it.value().isMap()) {
                decoded.push_back(std::make_shared<DefinitionData>());
                decoded.back()->readDefinitionHeader(u"/defs/"_s + it.key().toString(), it.value().toMap());
            }
        }
        QCOMPARE(indexFields(entries), indexFields(decoded));
    }

    void indexEntryValueTypes()
    {
        QFETCH(QCborValue, version);
        QFETCH(QCborValue, hidden);
        QFETCH(QCborValue, extensions);

        QCborMap map;
        for (const auto &[key, value] : {std::pair{"version", version}, std::pair{"hidden", hidden}, std::pair{"extensions", extensions}}) {
            // Inserting the undefined value would test a key that is present, which is a different
            // input from a missing one.
            if (!value.isUndefined())
                map.insert(QString::fromLatin1(key), value);
        }
        DefinitionData definition;
        QVERIFY(definition.readDefinitionHeader(QStringLiteral("/defs/x.xml"), map));
        // A map without a name sets an empty one, whereas a header refused in engineVersion leaves
        // the initial "None" in place.
        QCOMPARE(definition.name, QString());
        QTEST(definition.version, "expectedVersion");
        QTEST(definition.hidden, "expectedHidden");
        QTEST(definition.extensions, "expectedExtensions");
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The generated file included
// below is required because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(DefinitionReaderTest)

#include "tst_definitionreader.moc"
