#pragma once

#include <QList>
#include <QString>

namespace Velloram
{
class XmlReader;

// Characters a rule adds to and removes from the definition's word delimiters.
struct DelimiterChanges {
    QStringView additionalDeliminator;
    QStringView weakDeliminator;
};

// One rule element as read from the file, nothing resolved yet. The views
// are into the reader's text, so they are valid as long as the reader: the
// records are resolved into rules before it goes. What a rule keeps is a QString.
struct RuleData {
    enum class Type : quint8 {
        Unknown = 0,
        AnyChar,
        Detect2Chars,
        DetectChar,
        HlCOct,
        IncludeRules,
        Int,
        Keyword,
        LineContinue,
        RangeDetect,
        RegExpr,
        StringDetect,
        WordDetect,
        Float,
        HlCStringChar,
        DetectIdentifier,
        DetectSpaces,
        HlCChar,
        HlCHex,
    };

    Type type = Type::Unknown;
    // Whether loading leaves the rule out; only kept when read for checking
    // (ContextData::Reading), as is line below.
    bool rejected = false;
    QStringView context;
    QStringView attribute;
    QStringView beginRegion;
    QStringView endRegion;
    int column = -1;
    bool firstNonSpace = false;
    bool lookAhead = false;

    // Payload; which fields mean something depends on type:
    //   string: AnyChar set, keyword-list name, RegExpr pattern, StringDetect text, WordDetect word
    //   character, character1: char and char1
    //   includedContext, includeAttrib: IncludeRules
    //   caseSensitivity: Keyword (only with hasCaseSensitivityOverride), RegExpr, StringDetect, WordDetect
    QStringView string;
    QChar character;
    QChar character1;
    // The line of the element. Here, and rejected after type, the record
    // had room to spare: neither makes it larger.
    int line = 0;
    QStringView includedContext;
    bool includeAttrib = false;
    bool dynamic = false;
    bool minimal = false;
    bool hasCaseSensitivityOverride = false;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
    DelimiterChanges delimiters;
};

// One <context> element as read from the file; its views are the reader's, as RuleData's.
struct ContextData {
    QString name;
    QStringView attribute;
    QStringView lineEndContext;
    QStringView lineEmptyContext;
    QStringView fallthroughContext;
    QList<RuleData> rules;
    bool stopEmptyLineContextSwitchLoop = false;
    bool noIndentationBasedFolding = false;
    // The line of the start tag, when read for checking.
    int line = 0;

    // Loading takes the rules it can build and warns about the others.
    // Checking keeps every rule element, the rejected ones marked, with all
    // the attributes a rule may have and its line, and warns about nothing:
    // a checker says in its own words what is wrong. Lines cost a count of
    // the text, which loading does not pay.
    enum class Reading : bool { ForLoading, ForChecking };

    // Reader on the <context> start tag; leaves it on the matching end tag.
    void load(const QString &definitionName, XmlReader &reader, Reading reading = Reading::ForLoading);
};

// Attribute value kinds shared by every reader of definition files.
namespace DefinitionAttributes
{
// "1" or "true" in any case.
bool toBool(QStringView value);
// Decimal 32-bit integer, otherwise fallback.
int toInt(QStringView value, int fallback);
// Toward zero; out-of-range values saturate, NaN gives 0.
int truncateToInt(double value);
}
}
