/*
 * Checks how rule and context elements of a highlighting definition are read from XML into
 * RuleData and ContextData records, and how context switch texts are split. The table tests come
 * in pairs: Qt Test calls the slot ending in _data to fill the rows, then runs the slot of the
 * same name once per row. Small helpers build the expected records, readContext wraps a rule
 * snippet in a context element and loads it, and payload turns actual and expected records into
 * text to compare. Tests that check messages create a LogCapture before the read, since the read
 * is what logs. Tests that depend on where the reader stops, or on how it takes in the document,
 * build their own XmlReader.
 */
#include "contextdata_p.h"
#include "contextresolver_p.h"
#include "definitiondata_p.h"
#include "readertesthelpers.h"

#include <QTest>

#include <memory>

using namespace Velloram;
using namespace Velloram::TestHelpers;
using Type = RuleData::Type;

namespace
{
// Names a rule type for failure output.
QString typeName(Type type)
{
    // Indexed by the numeric value of the type, so the names must stand in the order of the
    // enumerators, starting with Unknown at 0. A type added to the enum needs its name at the same
    // position here.
    static const char *const names[] = {"Unknown",     "AnyChar",     "Detect2Chars", "DetectChar",    "HlCOct",
                                        "IncludeRules", "Int",        "Keyword",      "LineContinue",  "RangeDetect",
                                        "RegExpr",     "StringDetect", "WordDetect",  "Float",         "HlCStringChar",
                                        "DetectIdentifier", "DetectSpaces", "HlCChar", "HlCHex"};
    return QString::fromLatin1(names[int(type)]);
}

// Type and payload in one comparable line, so a failure shows every field.
QString payload(const RuleData &r)
{
    // Unset characters print as nothing, so a rule that fills only string differs visibly from one
    // that fills only character. Switch target, attribute, regions, column, line and the rejected
    // flag are not part of this text; tests that care about them compare those fields directly.
    return QStringLiteral("%1 string='%2' char='%3' char1='%4' cs=%5 override=%6 dynamic=%7 minimal=%8 include='%9' includeAttrib=%10 add='%11' weak='%12'")
        .arg(typeName(r.type), r.string, r.character.isNull() ? QString() : QString(r.character), r.character1.isNull() ? QString() : QString(r.character1))
        .arg(int(r.caseSensitivity))
        .arg(r.hasCaseSensitivityOverride)
        .arg(r.dynamic)
        .arg(r.minimal)
        .arg(r.includedContext)
        .arg(r.includeAttrib)
        .arg(r.delimiters.additionalDeliminator, r.delimiters.weakDeliminator);
}

// Leaves the remaining fields at their defaults, so an expected record also states that reading
// touched nothing else of the payload.
RuleData rule(Type type)
{
    RuleData r;
    r.type = type;
    return r;
}

// The record may go on viewing the text after this call, so callers pass QStringLiteral: its
// characters are static and outlive the temporary QString.
RuleData withString(Type type, QStringView text, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    RuleData r = rule(type);
    r.string = text;
    r.caseSensitivity = cs;
    return r;
}

// Without a second character, character1 stays null, which payload prints as empty.
RuleData withChars(Type type, QChar c, QChar c1 = QChar())
{
    RuleData r = rule(type);
    r.character = c;
    r.character1 = c1;
    return r;
}

// Takes the record by value and returns the changed copy, so it can be wrapped around the other
// helpers inside a row.
RuleData dynamic(RuleData r)
{
    r.dynamic = true;
    return r;
}

// Records view their text: literals here, the reader's text when read.
RuleData withDelimiters(RuleData r, QStringView additional, QStringView weak)
{
    // The order is additional first, then weak. A row passes {} for the one its XML does not
    // write.
    r.delimiters = {additional, weak};
    return r;
}

// The rule element sits on line 2 of the context. The records view the
// reader's text, so it stays until the next read.
ContextData readContext(const QString &rules)
{
    static std::unique_ptr<XmlReader> reader;
    reader = std::make_unique<XmlReader>(QStringLiteral("<context name=\"c\">\n") + rules + QStringLiteral("\n</context>"));
    ContextData context;
    // If the element is not found, the context stays without rules and the callers' size checks
    // fail.
    if (advanceTo(*reader, u"context"))
        context.load(QStringLiteral("Demo"), *reader);
    return context;
}
}

// Lets RuleData be the type of a test data column. The macro has to stand outside any namespace
// and before the addColumn and QFETCH calls that use the type.
Q_DECLARE_METATYPE(Velloram::RuleData)

class RuleReadingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows that expect another type than the element's name show the simplifications done while
    // reading: a text of one character becomes a plain character test where that matches the same
    // input.
    void rulePayload_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<RuleData>("expected");

        // The character moves from string to character, so the expected string is empty.
        QTest::newRow("AnyChar of one char becomes DetectChar") << "<AnyChar String='x'/>" << withChars(Type::DetectChar, u'x');
        QTest::newRow("AnyChar set") << "<AnyChar String='+-*'/>" << withString(Type::AnyChar, QStringLiteral("+-*"));
        QTest::newRow("StringDetect one char") << "<StringDetect String='a'/>" << withChars(Type::DetectChar, u'a');
        // One letter without regard to case becomes a set of its two forms, lower case first: 'Q'
        // gives "qQ". As both forms are listed, the record itself stays case-sensitive.
        QTest::newRow("StringDetect one letter insensitive") << "<StringDetect String='Q' insensitive='1'/>" << withString(Type::AnyChar, QStringLiteral("qQ"));
        // The case pair comes from Unicode, not just from ASCII letters.
        QTest::newRow("StringDetect one non-ASCII letter insensitive") << QStringLiteral("<StringDetect String=\"\u00C9\" insensitive=\"true\"/>")
                                                                       << withString(Type::AnyChar, QStringLiteral("\u00E9\u00C9"));
        // A digit has no second case, so a single character is enough and insensitive has no
        // effect. The value TRUE also shows that the word is matched in any case.
        QTest::newRow("StringDetect one digit insensitive") << "<StringDetect String='7' insensitive='TRUE'/>" << withChars(Type::DetectChar, u'7');
        QTest::newRow("StringDetect two chars") << "<StringDetect String='//'/>" << withChars(Type::Detect2Chars, u'/', u'/');
        // The two-character form is used only when case matters; this text stays a StringDetect
        // that carries the flag.
        QTest::newRow("StringDetect two chars insensitive") << "<StringDetect String='ab' insensitive='1'/>"
                                                            << withString(Type::StringDetect, QStringLiteral("ab"), Qt::CaseInsensitive);
        // A dynamic text is not simplified, even at one character: it keeps its type and its
        // string.
        QTest::newRow("StringDetect dynamic one char") << "<StringDetect String='x' dynamic='true'/>" << dynamic(withString(Type::StringDetect, QStringLiteral("x")));
        QTest::newRow("StringDetect long") << "<StringDetect String='abc' insensitive='no'/>" << withString(Type::StringDetect, QStringLiteral("abc"));
        QTest::newRow("DetectChar dynamic") << "<DetectChar char='1' dynamic='1'/>" << dynamic(withChars(Type::DetectChar, u'1'));
        QTest::newRow("Detect2Chars") << "<Detect2Chars char='*' char1='/'/>" << withChars(Type::Detect2Chars, u'*', u'/');
        QTest::newRow("RangeDetect") << "<RangeDetect char='(' char1=')'/>" << withChars(Type::RangeDetect, u'(', u')');
        // A backslash is used when the attribute is left out.
        QTest::newRow("LineContinue default") << "<LineContinue/>" << withChars(Type::LineContinue, u'\\');
        // Longer text is cut to its first character here, while DetectChar rejects the same value
        // (see rejectedRules).
        QTest::newRow("LineContinue takes the first char") << "<LineContinue char='ab'/>" << withChars(Type::LineContinue, u'a');

        RuleData regex = withString(Type::RegExpr, QStringLiteral("a+b"), Qt::CaseInsensitive);
        regex.minimal = true;
        QTest::newRow("RegExpr") << "<RegExpr String='a+b' insensitive='True' minimal='1' dynamic='0'/>" << regex;
        QTest::newRow("RegExpr dynamic") << "<RegExpr String='%1' dynamic='true'/>" << dynamic(withString(Type::RegExpr, QStringLiteral("%1")));

        // A written insensitive attribute sets the override flag, even when its value is false.
        // The next row leaves the attribute out: the keyword then reads as case-insensitive with
        // the flag unset, so the flag tells an explicit choice from the default.
        RuleData keywordOverride = withDelimiters(withString(Type::Keyword, QStringLiteral("types")), u".", u"-");
        keywordOverride.hasCaseSensitivityOverride = true;
        QTest::newRow("keyword with insensitive false") << "<keyword String='types' insensitive='false' additionalDeliminator='.' weakDeliminator='-'/>"
                                                        << keywordOverride;
        QTest::newRow("keyword without insensitive") << "<keyword String='types'/>" << withString(Type::Keyword, QStringLiteral("types"), Qt::CaseInsensitive);
        // Unlike keyword, WordDetect is insensitive only because the attribute says so.
        QTest::newRow("WordDetect") << "<WordDetect String='end' insensitive='1' weakDeliminator=':'/>"
                                    << withDelimiters(withString(Type::WordDetect, QStringLiteral("end"), Qt::CaseInsensitive), {}, u":");

        // The context attribute of an include goes to includedContext, as it names what to include
        // and not a context to switch to.
        RuleData include = rule(Type::IncludeRules);
        include.includedContext = QStringLiteral("##C++");
        include.includeAttrib = true;
        QTest::newRow("IncludeRules") << "<IncludeRules context='##C++' includeAttrib='1'/>" << include;

        QTest::newRow("Int") << "<Int additionalDeliminator='_'/>" << withDelimiters(rule(Type::Int), u"_", {});
        QTest::newRow("Float") << "<Float weakDeliminator='.'/>" << withDelimiters(rule(Type::Float), {}, u".");
        QTest::newRow("HlCOct") << "<HlCOct/>" << rule(Type::HlCOct);
        // The entity is decoded by the XML reader, so the record holds a plain apostrophe.
        QTest::newRow("HlCHex") << "<HlCHex additionalDeliminator='&apos;' weakDeliminator='x'/>" << withDelimiters(rule(Type::HlCHex), u"'", u"x");
        QTest::newRow("HlCChar") << "<HlCChar/>" << rule(Type::HlCChar);
        QTest::newRow("HlCStringChar") << "<HlCStringChar/>" << rule(Type::HlCStringChar);
        QTest::newRow("DetectIdentifier") << "<DetectIdentifier/>" << rule(Type::DetectIdentifier);
        QTest::newRow("DetectSpaces") << "<DetectSpaces/>" << rule(Type::DetectSpaces);
    }

    void rulePayload()
    {
        QFETCH(QString, xml);
        QFETCH(RuleData, expected);

        LogCapture log;
        const ContextData context = readContext(xml);
        // Compared before the size, so a rule that was wrongly rejected fails with its message
        // rather than with a bare count.
        QCOMPARE(log.messages(), QStringList());
        QCOMPARE(context.rules.size(), 1);
        QCOMPARE(payload(context.rules.front()), payload(expected));
    }

    // These attributes are read the same way for the rule types, apart from IncludeRules, so a few
    // elements stand in for the rest.
    void commonAttributes_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("beginRegion");
        QTest::addColumn<QString>("endRegion");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("firstNonSpace");
        QTest::addColumn<bool>("lookAhead");

        QTest::newRow("all set") << "<DetectChar char='{' context='#pop!Block' attribute='Symbol' beginRegion='b' endRegion='e' column='0' firstNonSpace='1' lookAhead='0'/>"
                                 << "#pop!Block" << "Symbol" << "b" << "e" << 0 << true << false;
        // A column of -1 means that none was given.
        QTest::newRow("defaults") << "<DetectSpaces/>" << "" << "" << "" << "" << -1 << false << false;
        // The attribute is written in the XML but expected empty, because lookAhead is true.
        QTest::newRow("lookAhead drops attribute") << "<DetectSpaces attribute='Symbol' lookAhead='tRuE'/>" << "" << "" << "" << "" << -1 << false << true;
        // Negative numbers are kept as written and not folded into the default of -1.
        QTest::newRow("negative column") << "<DetectSpaces column='-3'/>" << "" << "" << "" << "" << -3 << false << false;
        // The whole value has to be a number; a leading digit is not enough.
        QTest::newRow("column not a number") << "<DetectSpaces column='2a'/>" << "" << "" << "" << "" << -1 << false << false;
        // The value is 2 to the power of 32. Cut down to 32 bits it would become 0, a valid
        // column, so it has to fall back to -1 instead.
        QTest::newRow("column beyond 32 bits") << "<DetectSpaces column='4294967296'/>" << "" << "" << "" << "" << -1 << false << false;
        // Only 1 and the word true count as true; other words read as false without a message.
        QTest::newRow("boolean words other than true") << "<DetectSpaces firstNonSpace='yes' lookAhead='on'/>" << "" << "" << "" << "" << -1 << false << false;
        // Values are not trimmed, so a space before or after makes them false.
        QTest::newRow("boolean with spaces") << "<DetectSpaces firstNonSpace=' 1' lookAhead='true '/>" << "" << "" << "" << "" << -1 << false << false;
        // The context column is empty although the XML has one, because loading puts it in
        // includedContext. Reading for checking fills both, as readingForChecking shows.
        QTest::newRow("IncludeRules reads no common attribute")
            << "<IncludeRules context='Other' attribute='Symbol' beginRegion='b' column='3' firstNonSpace='1' lookAhead='1'/>" << "" << "" << "" << "" << -1 << false
            << false;
    }

    void commonAttributes()
    {
        QFETCH(QString, xml);
        QFETCH(QString, context);
        QFETCH(QString, attribute);
        QFETCH(QString, beginRegion);
        QFETCH(QString, endRegion);

        const ContextData read = readContext(xml);
        QCOMPARE(read.rules.size(), 1);
        const RuleData &r = read.rules.front();
        // These comparisons treat null and empty text as equal, so the empty strings in the rows
        // also match attributes that were left out.
        QCOMPARE(r.context, context);
        QCOMPARE(r.attribute, attribute);
        QCOMPARE(r.beginRegion, beginRegion);
        QCOMPARE(r.endRegion, endRegion);
        // QTEST fetches the column with the type of its first argument, so the field type and the
        // column type must be the same.
        QTEST(r.column, "column");
        QTEST(r.firstNonSpace, "firstNonSpace");
        QTEST(r.lookAhead, "lookAhead");
    }

    void rejectedRules_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("message");

        // The two spaces after the colon are part of the logged text, and messages are compared as
        // a whole.
        const QString oneChar = QStringLiteral("\"Demo\" at line 2 :  %1 attribute must contain exactly 1 character");
        const QString empty = QStringLiteral("\"Demo\" at line 2 :  %1 attribute is empty");
        QTest::newRow("DetectChar with two chars") << "<DetectChar char='ab'/>" << oneChar.arg(u"char");
        QTest::newRow("DetectChar without char") << "<DetectChar/>" << oneChar.arg(u"char");
        QTest::newRow("Detect2Chars without char1") << "<Detect2Chars char='a' char1=''/>" << oneChar.arg(u"char1");
        // Both characters are missing, but reading stops at the first one, so there is a single
        // message.
        QTest::newRow("RangeDetect without both reports char only") << "<RangeDetect char='' char1=''/>" << oneChar.arg(u"char");
        QTest::newRow("AnyChar empty") << "<AnyChar String=''/>" << empty.arg(u"String");
        QTest::newRow("StringDetect empty") << "<StringDetect/>" << empty.arg(u"String");
        QTest::newRow("keyword empty") << "<keyword insensitive='1'/>" << empty.arg(u"String");
        QTest::newRow("RegExpr empty") << "<RegExpr String=''/>" << empty.arg(u"String");
        QTest::newRow("WordDetect empty") << "<WordDetect/>" << empty.arg(u"String");
        QTest::newRow("IncludeRules empty") << "<IncludeRules context=''/>" << empty.arg(u"context");
        // This message names neither the definition nor the line, unlike the two above.
        QTest::newRow("element names are case-sensitive") << "<Keyword String='list'/>" << QStringLiteral("Unknown rule type: \"Keyword\"");
        // The child is a valid rule, yet it must be skipped along with its unknown parent. Were it
        // read, the test would find two rules instead of one.
        QTest::newRow("unknown element") << "<Detect3Chars char='a'><DetectSpaces/></Detect3Chars>" << QStringLiteral("Unknown rule type: \"Detect3Chars\"");
    }

    void rejectedRules()
    {
        QFETCH(QString, xml);
        QFETCH(QString, message);

        LogCapture log;
        // The rule after the rejected one is still read.
        const ContextData context = readContext(xml + QStringLiteral("<DetectIdentifier/>"));
        // Comparing the full list also proves that a rejected rule logs exactly once.
        QCOMPARE(log.messages(), QStringList{message});
        QCOMPARE(context.rules.size(), 1);
        QCOMPARE(context.rules.front().type, Type::DetectIdentifier);
    }

    void contextsSection()
    {
        DefinitionData definition;
        definition.name = QStringLiteral("Demo");
        // The input mixes in what the reader has to step over: a comment, loose text, and elements
        // inside a rule. The inner DetectChar and Unknown must neither become rules nor be logged.
        XmlReader reader(QStringLiteral("<language><highlighting><contexts>\n"
            "  <context name='Normal' attribute='Normal Text' lineEndContext='#stay' lineEmptyContext='Empty' fallthrough='true' dynamic='true'\n"
            "           stopEmptyLineContextSwitchLoop='1' noIndentationBasedFolding='True'>\n"
            "    <!-- comment between rules -->\n"
            "    <DetectChar char='x' attribute='X'><DetectChar char='y'/><Unknown/></DetectChar>\n"
            "    text between rules\n"
            "    <Int/>\n"
            "  </context>\n"
            "  <group><context name='Nested' fallthroughContext='#pop'/></group>\n"
            "  <context name='Late'/>\n"
            "</contexts><after/></highlighting></language>"));
        QVERIFY(advanceTo(reader, u"contexts"));

        LogCapture log;
        // The reader must stand on the contexts start tag before this call.
        definition.readContextsSection(reader);
        QCOMPARE(log.messages(), QStringList());
        // Any end tag ends the section, also that of an element wrapping contexts.
        QVERIFY(reader.isEndElement());
        QCOMPARE(reader.name(), u"group");

        // The start tag of group does not stop the reading, so Nested is loaded, but its end tag
        // does, so Late is not. That leaves two contexts.
        QCOMPARE(definition.loadedContexts.size(), 2);
        const ContextData &normal = definition.loadedContexts.at(0);
        QCOMPARE(normal.name, u"Normal");
        QCOMPARE(normal.attribute, u"Normal Text");
        QCOMPARE(normal.lineEndContext, u"#stay");
        QCOMPARE(normal.lineEmptyContext, u"Empty");
        // The XML sets fallthrough but no fallthroughContext, and the first does not fill in the
        // second.
        QCOMPARE(normal.fallthroughContext, QString());
        QCOMPARE(normal.stopEmptyLineContextSwitchLoop, true);
        QCOMPARE(normal.noIndentationBasedFolding, true);
        // DetectChar and Int remain; the two elements inside DetectChar are not counted.
        QCOMPARE(normal.rules.size(), 2);
        QCOMPARE(payload(normal.rules.at(0)), payload(withChars(Type::DetectChar, u'x')));
        QCOMPARE(normal.rules.at(0).attribute, u"X");
        QCOMPARE(normal.rules.at(1).type, Type::Int);

        const ContextData &nested = definition.loadedContexts.at(1);
        QCOMPARE(nested.name, u"Nested");
        QCOMPARE(nested.fallthroughContext, u"#pop");
        QCOMPARE(nested.attribute, QString());
        QCOMPARE(nested.stopEmptyLineContextSwitchLoop, false);
        QCOMPARE(nested.rules.size(), 0);
    }

    // A document QXmlStreamReader reads (here for its byte order mark) hands out
    // views of its current token only: the records must hold on to their text.
    void streamedRecordsKeepTheirText()
    {
        // The second context has other values for the same attributes. If the first record still
        // viewed the reader's buffer, reading the second could overwrite its text, and the
        // comparisons below would show it.
        XmlReader reader(QByteArray("\xEF\xBB\xBF<contexts>"
                                    "<context name='a' attribute='Text A' lineEndContext='#pop'>"
                                    "<keyword String='list' context='Next' attribute='Key' beginRegion='b' endRegion='e' additionalDeliminator='#' weakDeliminator='-'/>"
                                    "</context>"
                                    "<context name='z' attribute='Other Z' lineEndContext='#stay'>"
                                    "<keyword String='more' context='Later' attribute='Zzz' beginRegion='x' endRegion='y' additionalDeliminator='@' weakDeliminator='+'/>"
                                    "</context></contexts>"));
        // Makes sure the document really takes the streaming path; otherwise the test would pass
        // without testing anything new.
        QVERIFY(!reader.isPreRead());
        QVERIFY(advanceTo(reader, u"contexts"));

        DefinitionData definition;
        // Both contexts are read before anything is compared, so the first record's text has to
        // survive the reading of the second.
        definition.readContextsSection(reader);
        QCOMPARE(definition.loadedContexts.size(), 2);
        const ContextData &first = definition.loadedContexts.front();
        QCOMPARE(first.attribute, u"Text A");
        QCOMPARE(first.lineEndContext, u"#pop");
        QCOMPARE(first.rules.size(), 1);
        const RuleData &r = first.rules.front();
        QCOMPARE(r.context, u"Next");
        QCOMPARE(r.attribute, u"Key");
        QCOMPARE(r.beginRegion, u"b");
        QCOMPARE(r.endRegion, u"e");
        QCOMPARE(r.delimiters.additionalDeliminator, u"#");
        QCOMPARE(r.delimiters.weakDeliminator, u"-");
    }

    void readingForChecking_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("read up front") << false;
        // A byte order mark sends the document through QXmlStreamReader.
        QTest::newRow("streamed") << true;
    }

    // A checker sees every rule element where it stands, also those loading
    // leaves out, and nothing is logged.
    void readingForChecking()
    {
        QFETCH(bool, streamed);
        // The byte order mark adds no line, so both rows expect the same line numbers: contexts on
        // 1, the context on 2, and its rules on 3 to 7.
        const QByteArray document = QByteArray(streamed ? "\xEF\xBB\xBF" : "")
            + "<contexts>\n"
              "<context name='a' attribute='A'>\n"
              "  <DetectChar char='' attribute='Missing' context='Next' beginRegion='b'/>\n"
              "  <Frobnicate context='#pop' attribute=''/>\n"
              "  <IncludeRules context='##Other' endRegion='e'/>\n"
              "  <RegExpr String='' insensitive='1' minimal='1' lookAhead='1' attribute='Ignored'/>\n"
              "  <keyword String='list' additionalDeliminator='#' weakDeliminator='-'/>\n"
              "</context>\n"
              "</contexts>";
        XmlReader reader(document);
        QCOMPARE(reader.isPreRead(), !streamed);
        QVERIFY(advanceTo(reader, u"context"));

        LogCapture log;
        ContextData context;
        // The reader has to stand on the context start tag, where advanceTo left it.
        context.load(QStringLiteral("Demo"), reader, ContextData::Reading::ForChecking);
        QCOMPARE(log.messages(), QStringList());
        QCOMPARE(context.line, 2);
        // The two rules with an empty required value and the unknown element are kept and marked
        // as rejected, so a checker can point at them. Plain loading would leave only the include
        // and the keyword.
        QCOMPARE(context.rules.size(), 5);

        const RuleData &detectChar = context.rules.at(0);
        QCOMPARE(detectChar.line, 3);
        QVERIFY(detectChar.rejected);
        QCOMPARE(detectChar.type, Type::DetectChar);
        // A rejected rule still has its common attributes read, so the names it refers to can be
        // checked too.
        QCOMPARE(detectChar.attribute, u"Missing");
        QCOMPARE(detectChar.context, u"Next");
        QCOMPARE(detectChar.beginRegion, u"b");

        const RuleData &unknown = context.rules.at(1);
        QCOMPARE(unknown.line, 4);
        QVERIFY(unknown.rejected);
        QCOMPARE(unknown.type, Type::Unknown);
        QCOMPARE(unknown.context, u"#pop");
        // Written empty, which names no format, rather than left out.
        QVERIFY(!unknown.attribute.isNull());
        QVERIFY(unknown.attribute.isEmpty());
        // Null means the attribute was not written at all. This differs from the empty but not
        // null attribute of the unknown element, and only isNull can tell the two apart.
        QVERIFY(detectChar.endRegion.isNull());

        const RuleData &include = context.rules.at(2);
        QVERIFY(!include.rejected);
        QCOMPARE(include.type, Type::IncludeRules);
        QCOMPARE(include.includedContext, u"##Other");
        // In this mode the include target is also stored as the context, and regions are read for
        // includes, which loading skips.
        QCOMPARE(include.context, u"##Other");
        QCOMPARE(include.endRegion, u"e");

        const RuleData &regex = context.rules.at(3);
        // Rejected for its empty String, while the type and the flags that follow are still filled
        // in.
        QVERIFY(regex.rejected);
        QCOMPARE(regex.type, Type::RegExpr);
        QCOMPARE(regex.string, u"");
        QCOMPARE(regex.caseSensitivity, Qt::CaseInsensitive);
        QVERIFY(regex.minimal);
        QVERIFY(regex.lookAhead);
        // A look-ahead formats nothing, so its attribute is never read.
        QVERIFY(regex.attribute.isNull());

        const RuleData &keyword = context.rules.at(4);
        QCOMPARE(keyword.line, 7);
        QVERIFY(!keyword.rejected);
        QCOMPARE(keyword.string, u"list");
        QCOMPARE(keyword.delimiters.additionalDeliminator, u"#");
        QCOMPARE(keyword.delimiters.weakDeliminator, u"-");
        // Loading one context leaves the reader on its own end tag, so the caller can go on to
        // what comes next.
        QVERIFY(reader.isEndElement());
        QCOMPARE(reader.name(), u"context");
    }

    // Loading counts no lines: that would be a second pass over the text.
    void loadingCountsNoLines()
    {
        const ContextData context = readContext(QStringLiteral("<DetectSpaces/>"));
        // Zero stands for a line that was not counted. The messages in rejectedRules still name a
        // line, so that number does not come from these fields.
        QCOMPARE(context.line, 0);
        QCOMPARE(context.rules.size(), 1);
        QCOMPARE(context.rules.front().line, 0);
    }

    // A switch text is a run of #pop, then an optional name, with ! between the two; ## starts the
    // name of another definition.
    void switchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pops");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("definition");

        QTest::newRow("empty") << QString() << 0 << false << QString() << QString();
        QTest::newRow("stay") << "#stay" << 0 << false << QString() << QString();
        QTest::newRow("context") << "Comment" << 0 << false << "Comment" << QString();
        QTest::newRow("pops") << "#pop#pop" << 2 << false << QString() << QString();
        // Two pops are counted, the ! is dropped, and the rest is the name.
        QTest::newRow("pop then push") << "#pop#pop!Next" << 2 << false << "Next" << QString();
        QTest::newRow("pop! with nothing after") << "#pop!" << 1 << false << QString() << QString();
        // Everything after the ! is a name, so the second #pop is not counted and comes back as
        // the context name.
        QTest::newRow("no pop after the push") << "#pop!#pop" << 1 << false << "#pop" << QString();
        // Nothing stands before the ##, so the context name is empty and the text means the
        // initial context of Doxygen.
        QTest::newRow("initial context of another definition") << "##Doxygen" << 0 << true << QString() << "Doxygen";
        QTest::newRow("context of another definition") << "#pop!Tag##HTML" << 1 << true << "Tag" << "HTML";
        // The ## alone makes the text foreign, even when no definition name follows.
        QTest::newRow("no definition name") << "Tag##" << 0 << true << "Tag" << QString();
        // Only an exact #stay is special; with more letters it is taken as a context name.
        QTest::newRow("stay is only the whole text") << "#stayed" << 0 << false << "#stayed" << QString();
    }

    void switchText()
    {
        QFETCH(QString, text);

        const SwitchText parsed = parseSwitchText(text);
        QTEST(parsed.popCount, "pops");
        QTEST(parsed.isForeign(), "foreign");
        // Converted to QString because QTEST looks up the column by the type it is given.
        QTEST(parsed.contextName().toString(), "context");
        QTEST(parsed.definitionName().toString(), "definition");
    }

    void malformedXmlKeepsWhatWasRead()
    {
        DefinitionData definition;
        // The tag of the third rule is not closed before the next one opens, which makes the XML
        // invalid at that point.
        XmlReader reader(QStringLiteral("<contexts><context name='a'><DetectSpaces/><Int/><DetectChar char='x' </context></contexts>"));
        QVERIFY(advanceTo(reader, u"contexts"));

        LogCapture log;
        definition.readContextsSection(reader);
        // The broken XML is not logged here; the caller learns of it from the reader's hasError.
        QCOMPARE(log.messages(), QStringList());
        QVERIFY(reader.hasError());
        // The context is kept although its end tag was not reached, with the two rules completed
        // before the error. The broken DetectChar is not added, not even in part.
        QCOMPARE(definition.loadedContexts.size(), 1);
        const QList<RuleData> &rules = definition.loadedContexts.front().rules;
        QCOMPARE(rules.size(), 2);
        QCOMPARE(rules.at(0).type, Type::DetectSpaces);
        QCOMPARE(rules.at(1).type, Type::Int);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// declared in a source file, which is why the moc output is included after it.
QTEST_GUILESS_MAIN(RuleReadingTest)

#include "tst_rulereading.moc"
