/*
 * Turns a context element of a syntax definition into a ContextData with its list of RuleData.
 * ContextData::load reads the context's own attributes, then gives each child element to a
 * RuleReader, which sorts the attributes into slots, fills the fields particular to that kind of
 * rule and then those shared between kinds. Loading drops a malformed rule with a warning, while
 * checking keeps it, marked as rejected, and stays silent. Text in the records is mostly held as
 * views, so it has to go through the XmlReader's keep or store before it is assigned.
 */
#include "contextdata_p.h"
#include "logging_p.h"
#include "xmlreader_p.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace Velloram
{
namespace DefinitionAttributes
{
// Anything but "1" and "true" in whatever case counts as false, an absent value included: "TRUE"
// is true, "01" and "yes" are not.
bool toBool(QStringView value)
{
    // Most values are absent or "0"/"1": only four characters can spell "true".
    if (value.size() == 1)
        return value.front() == u'1';
    return value.size() == 4 && value.compare(u"true", Qt::CaseInsensitive) == 0;
}

// Returns fallback for text that is empty, no number or beyond the range of int. The base is fixed
// at ten, so "010" is 10 and not an octal 8.
int toInt(QStringView value, int fallback)
{
    bool ok = false;
    const int result = value.toInt(&ok, 10);
    return ok ? result : fallback;
}

// Drops the fraction and clamps to the range of int: 2.9 gives 2, -2.9 gives -2 and 1e12 gives
// 2147483647. Converting a double outside that range directly is undefined behaviour in C++.
int truncateToInt(double value)
{
    // NaN compares false with everything, so it would pass both range checks below and reach the
    // conversion.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}
}

namespace
{
using Type = RuleData::Type;

// The attribute states the opposite of what is returned; without it, matching is case sensitive.
Qt::CaseSensitivity toCaseSensitivity(QStringView insensitive)
{
    return DefinitionAttributes::toBool(insensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// The attributes rule elements may have.
enum class Attr : quint8 {
    // The values serve as indexes into attrNames and m_values and as bit numbers in m_present, so
    // this order must be that of attrNames, and there is room for 32 of them.
    Context,
    Attribute,
    String,
    BeginRegion,
    EndRegion,
    FirstNonSpace,
    LookAhead,
    Column,
    Char,
    Char1,
    Insensitive,
    Dynamic,
    Minimal,
    IncludeAttrib,
    AdditionalDeliminator,
    WeakDeliminator,
    // Not an attribute but their number, which sizes m_values; it has to stay last.
    Count
};

// In the order of Attr. The assertion below compares only the number of entries, so two swapped
// names would still compile. A new name also needs its case in attrIndex.
constexpr QLatin1StringView attrNames[] = {
    "context"_L1,    "attribute"_L1, "String"_L1,      "beginRegion"_L1, "endRegion"_L1,     "firstNonSpace"_L1,
    "lookAhead"_L1,  "column"_L1,    "char"_L1,        "char1"_L1,       "insensitive"_L1,   "dynamic"_L1,
    "minimal"_L1,    "includeAttrib"_L1, "additionalDeliminator"_L1, "weakDeliminator"_L1,
};
static_assert(std::size(attrNames) == size_t(Attr::Count));

// Reads one rule element; a rejected element has already been reported.
class RuleReader
{
public:
    // The reader must stand on the start of the rule element, since its attributes are taken here.
    // Definition name and reader are held by reference and must outlive this object.
    RuleReader(const QString &definitionName, XmlReader &reader, ContextData::Reading reading)
        : m_definitionName(definitionName)
        , m_reader(reader)
        , m_attributes(reader.attributes())
        , m_checking(reading == ContextData::Reading::ForChecking)
    {
        // One pass over the element's attributes rather than a search per
        // name asked for: a rule asks for a dozen and has two or three. The
        // first of equal names wins, as in a search.
        m_attributes.forEach([this](QStringView name, QStringView value) {
            const int k = attrIndex(name);
            if (k >= 0 && !(m_present & (1u << k))) {
                m_present |= 1u << k;
                m_values[k] = value;
            }
        });
    }

    // Nothing is returned only when loading; a checker gets a record for every element, the
    // malformed ones too.
    std::optional<RuleData> read()
    {
        if (m_checking)
            return readForChecking();
        RuleData rule;
        if (!readPayload(rule))
            return std::nullopt;
        // An IncludeRules element uses its context attribute for the context to include, which
        // readPayload has stored in includedContext. Reading the common fields would also enter it
        // as the context to switch to.
        if (rule.type != Type::IncludeRules)
            readCommon(rule);
        return rule;
    }

private:
    // Out of line, so that loading's path stays as short as it was.
    Q_NEVER_INLINE RuleData readForChecking() const
    {
        RuleData rule;
        rule.line = int(m_reader.lineNumber());
        if (!readPayload(rule)) {
            // What the element says, as far as its kind goes.
            rule.rejected = true;
            // readPayload sets the type only once an element is accepted, so a rejected one gets
            // its type from the element name here. An unrecognised name stays Unknown.
            rule.type = elementType(m_reader.name());
            rule.string = keptValue(Attr::String);
            rule.caseSensitivity = toCaseSensitivity(value(Attr::Insensitive));
            rule.minimal = boolValue(Attr::Minimal);
            rule.includedContext = keptValue(Attr::Context);
            readDelimiters(rule);
        }
        // Unlike loading, this also covers IncludeRules and rejected elements.
        readCommon(rule);
        // A checker tells attribute="" from none: the first names a format that cannot exist.
        if (rule.attribute.isNull() && !rule.lookAhead && hasAttribute(Attr::Attribute))
            rule.attribute = u"";
        return rule;
    }

    // The attribute called name, or -1: the length and the first unit tell
    // which it can be, one comparison whether it is.
    static int attrIndex(QStringView name)
    {
        // front() below needs at least one character.
        if (name.isEmpty())
            return -1;
        const char16_t first = name.front().unicode();
        Attr candidate;
        // The lengths in the cases are those of the names in attrNames. "lookAhead" has nine
        // characters and starts with neither a nor e, so it becomes the candidate; "fontStyle"
        // arrives at the same candidate and fails the comparison below.
        switch (name.size()) {
        case 4:
            candidate = Attr::Char;
            break;
        case 5:
            candidate = Attr::Char1;
            break;
        case 6:
            candidate = first == u'c' ? Attr::Column : Attr::String;
            break;
        case 7:
            candidate = first == u'c' ? Attr::Context : first == u'd' ? Attr::Dynamic : Attr::Minimal;
            break;
        case 9:
            candidate = first == u'a' ? Attr::Attribute : first == u'e' ? Attr::EndRegion : Attr::LookAhead;
            break;
        case 11:
            candidate = first == u'b' ? Attr::BeginRegion : Attr::Insensitive;
            break;
        case 13:
            candidate = first == u'f' ? Attr::FirstNonSpace : Attr::IncludeAttrib;
            break;
        case 15:
            candidate = Attr::WeakDeliminator;
            break;
        case 21:
            candidate = Attr::AdditionalDeliminator;
            break;
        default:
            return -1;
        }
        const QLatin1StringView expected = attrNames[size_t(candidate)];
        const char16_t *units = name.utf16();
        // The case taken has already fixed the length of name to that of expected, so units is not
        // read past its end.
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (units[i] != uchar(expected.data()[i]))
                return -1;
        }
        return int(candidate);
    }

    QStringView value(Attr attribute) const { return m_values[size_t(attribute)]; }
    bool hasAttribute(Attr attribute) const { return m_present & (1u << unsigned(attribute)); }
    // A value the record holds on to.
    QStringView keptValue(Attr attribute) const { return m_reader.keep(value(attribute)); }
    bool boolValue(Attr attribute) const { return DefinitionAttributes::toBool(value(attribute)); }

    void warn(Attr attribute, const char *problem) const
    {
        // The checker learns of the problem from the record's rejected flag instead.
        if (m_checking)
            return;
        qCWarning(Log) << m_definitionName << "at line" << m_reader.lineNumber() << ": " << attrNames[size_t(attribute)].data() << problem;
    }

    bool readSingleChar(Attr attribute, QChar &character) const
    {
        const QStringView text = value(attribute);
        // Counts UTF-16 units: an absent attribute has 0, and a character outside the Basic
        // Multilingual Plane has 2, so both are refused.
        if (text.size() != 1) {
            warn(attribute, "attribute must contain exactly 1 character");
            return false;
        }
        character = text.front();
        return true;
    }

    bool readNonEmpty(Attr attribute, QStringView &text) const
    {
        // An absent attribute and an empty one are treated alike. The text is assigned even when
        // the result is false.
        text = keptValue(attribute);
        if (text.isEmpty()) {
            warn(attribute, "attribute is empty");
            return false;
        }
        return true;
    }

    void readDelimiters(RuleData &rule) const
    {
        rule.delimiters.additionalDeliminator = keptValue(Attr::AdditionalDeliminator);
        rule.delimiters.weakDeliminator = keptValue(Attr::WeakDeliminator);
    }

    // Inlined into both readers: loading's was, before checking had one of its own.
    Q_ALWAYS_INLINE void readCommon(RuleData &rule) const
    {
        rule.context = keptValue(Attr::Context);
        rule.beginRegion = keptValue(Attr::BeginRegion);
        rule.endRegion = keptValue(Attr::EndRegion);
        rule.firstNonSpace = boolValue(Attr::FirstNonSpace);
        // Has to be read before the attribute, which depends on it.
        rule.lookAhead = boolValue(Attr::LookAhead);
        // A look-ahead consumes nothing, so it has nothing to format.
        if (!rule.lookAhead)
            rule.attribute = keptValue(Attr::Attribute);
        // -1 stands for no column given, and for one that is not a number.
        rule.column = DefinitionAttributes::toInt(value(Attr::Column), -1);
    }

    // The rewritten record must look exactly like one written that way.
    static void makeDetectChar(RuleData &rule, QChar c)
    {
        // c is passed by value, as a caller may take it from the very rule.string that is cleared
        // here.
        rule.type = Type::DetectChar;
        rule.character = c;
        rule.dynamic = false;
        rule.string = {};
        rule.caseSensitivity = Qt::CaseSensitive;
    }

    bool readStringDetect(RuleData &rule) const
    {
        // Picks the cheapest type that matches the same text. "a" becomes DetectChar, or AnyChar
        // with "aA" when insensitive; "if" becomes Detect2Chars when sensitive and stays
        // StringDetect when not; longer texts and dynamic ones stay StringDetect too.
        if (!readNonEmpty(Attr::String, rule.string))
            return false;
        rule.caseSensitivity = toCaseSensitivity(value(Attr::Insensitive));
        rule.dynamic = boolValue(Attr::Dynamic);
        rule.type = Type::StringDetect;
        if (rule.dynamic)
            return true;

        // Short texts are matched by the cheaper character rules.
        const QStringView text = rule.string;
        const bool sensitive = rule.caseSensitivity == Qt::CaseSensitive;
        if (text.size() == 1) {
            const QChar c = text.front();
            const QChar lower = c.toLower();
            const QChar upper = c.toUpper();
            // A character without case, such as a digit or a bracket, needs no second form even in
            // an insensitive rule.
            if (sensitive || lower == upper) {
                makeDetectChar(rule, c);
            } else {
                rule.type = Type::AnyChar;
                // rule.string is only a view and the two-character text a temporary, so the reader
                // has to take the text over. Both cases are now spelled out, and the rule becomes
                // case sensitive.
                rule.string = m_reader.store(QString(lower) + upper);
                rule.caseSensitivity = Qt::CaseSensitive;
            }
        } else if (text.size() == 2 && sensitive) {
            rule.type = Type::Detect2Chars;
            // text is a view of its own, so it still holds both characters after rule.string is
            // reset.
            rule.character = text.at(0);
            rule.character1 = text.at(1);
            rule.string = {};
        }
        return true;
    }

    // Element names, compared by length first: one compare of characters for most rules.
    static Type elementType(QStringView element)
    {
        static constexpr std::pair<QStringView, Type> types[] = {
            {u"DetectChar", Type::DetectChar},
            {u"Detect2Chars", Type::Detect2Chars},
            {u"RangeDetect", Type::RangeDetect},
            {u"AnyChar", Type::AnyChar},
            {u"StringDetect", Type::StringDetect},
            {u"keyword", Type::Keyword},
            {u"RegExpr", Type::RegExpr},
            {u"WordDetect", Type::WordDetect},
            {u"IncludeRules", Type::IncludeRules},
            {u"LineContinue", Type::LineContinue},
            {u"Int", Type::Int},
            {u"Float", Type::Float},
            {u"HlCOct", Type::HlCOct},
            {u"HlCHex", Type::HlCHex},
            {u"DetectIdentifier", Type::DetectIdentifier},
            {u"DetectSpaces", Type::DetectSpaces},
            {u"HlCChar", Type::HlCChar},
            {u"HlCStringChar", Type::HlCStringChar},
        };
        for (const auto &[name, type] : types) {
            if (sameText(name, element))
                return type;
        }
        // Makes readPayload reject the element.
        return Type::Unknown;
    }

    // Fills the fields particular to one kind of rule and returns false when a required attribute
    // is missing or malformed. The rule may then be partly filled, but its type has not been set.
    Q_ALWAYS_INLINE bool readPayload(RuleData &rule) const
    {
        const QStringView element = m_reader.name();

        const Type type = elementType(element);
        switch (type) {
        case Type::DetectChar:
            if (!readSingleChar(Attr::Char, rule.character))
                return false;
            rule.dynamic = boolValue(Attr::Dynamic);
            rule.type = Type::DetectChar;
            break;
        case Type::Detect2Chars:
        case Type::RangeDetect:
            // The second attribute is looked at only when the first is good, so an element with
            // both wrong gets one warning.
            if (!readSingleChar(Attr::Char, rule.character) || !readSingleChar(Attr::Char1, rule.character1))
                return false;
            rule.type = type;
            break;
        case Type::AnyChar:
            if (!readNonEmpty(Attr::String, rule.string))
                return false;
            // A set of one character is the same as a plain character match.
            if (rule.string.size() == 1) {
                makeDetectChar(rule, rule.string.front());
            } else {
                rule.type = Type::AnyChar;
            }
            break;
        case Type::StringDetect:
            return readStringDetect(rule);
        case Type::Keyword:
            if (!readNonEmpty(Attr::String, rule.string))
                return false;
            // Records that the attribute is present, whatever its value: insensitive="0" is an
            // override as well.
            rule.hasCaseSensitivityOverride = hasAttribute(Attr::Insensitive);
            // Without an override the list's own sensitivity applies; the value stored here is unused.
            rule.caseSensitivity = rule.hasCaseSensitivityOverride ? toCaseSensitivity(value(Attr::Insensitive)) : Qt::CaseInsensitive;
            readDelimiters(rule);
            rule.type = Type::Keyword;
            break;
        case Type::RegExpr:
            if (!readNonEmpty(Attr::String, rule.string))
                return false;
            rule.caseSensitivity = toCaseSensitivity(value(Attr::Insensitive));
            rule.minimal = boolValue(Attr::Minimal);
            rule.dynamic = boolValue(Attr::Dynamic);
            rule.type = Type::RegExpr;
            break;
        case Type::WordDetect:
            if (!readNonEmpty(Attr::String, rule.string))
                return false;
            rule.caseSensitivity = toCaseSensitivity(value(Attr::Insensitive));
            readDelimiters(rule);
            rule.type = Type::WordDetect;
            break;
        case Type::IncludeRules:
            if (!readNonEmpty(Attr::Context, rule.includedContext))
                return false;
            rule.includeAttrib = boolValue(Attr::IncludeAttrib);
            rule.type = Type::IncludeRules;
            break;
        case Type::LineContinue: {
            // Nothing is rejected here: without the attribute the character is a backslash, and of
            // a longer value the first character counts.
            const QStringView c = value(Attr::Char);
            rule.character = c.isEmpty() ? QChar(u'\\') : c.front();
            rule.type = Type::LineContinue;
            break;
        }
        case Type::Int:
        case Type::Float:
        case Type::HlCOct:
        case Type::HlCHex:
            readDelimiters(rule);
            rule.type = type;
            break;
        case Type::DetectIdentifier:
        case Type::DetectSpaces:
        case Type::HlCChar:
        case Type::HlCStringChar:
            rule.type = type;
            break;
        case Type::Unknown:
            if (!m_checking)
                qCWarning(Log) << "Unknown rule type:" << element.toString();
            return false;
        }
        return true;
    }

    const QString &m_definitionName;
    XmlReader &m_reader;
    // Holds what the values of a streamed element point into.
    const XmlReader::Attributes m_attributes;
    QStringView m_values[size_t(Attr::Count)];
    // Bit k is set when attribute k is present, even with an empty value, which the size of its
    // view alone would not tell.
    quint32 m_present = 0;
    const bool m_checking;
};
}

// The reader must stand on the context's start element; on return it stands on the matching end
// element, or at the end of the input if that came first.
void ContextData::load(const QString &definitionName, XmlReader &reader, Reading reading)
{
    if (reading == Reading::ForChecking)
        line = int(reader.lineNumber());
    // Taken before the reader moves on to the children, because the attributes belong to the
    // current element.
    const XmlReader::Attributes attributes = reader.attributes();
    // The name is a string of its own, whereas the four values after it are views that need keep.
    name = attributes.value("name"_L1).toString();
    attribute = reader.keep(attributes.value("attribute"_L1));
    lineEndContext = reader.keep(attributes.value("lineEndContext"_L1));
    lineEmptyContext = reader.keep(attributes.value("lineEmptyContext"_L1));
    fallthroughContext = reader.keep(attributes.value("fallthroughContext"_L1));
    stopEmptyLineContextSwitchLoop = DefinitionAttributes::toBool(attributes.value("stopEmptyLineContextSwitchLoop"_L1));
    noIndentationBasedFolding = DefinitionAttributes::toBool(attributes.value("noIndentationBasedFolding"_L1));

    // Rules are gathered in a buffer that stays for the next context, so that
    // the list holding them is allocated once at its final size: most contexts
    // have a few rules, some have dozens.
    thread_local std::vector<RuleData> read;
    // Removes what the previous context left behind while the capacity remains.
    read.clear();
    reader.readNext();
    while (!reader.atEnd()) {
        bool done = false;
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement:
            // The RuleReader and the attributes it holds are gone once this condition has been
            // evaluated; the record outlives them because its texts were kept or stored in the
            // reader.
            if (auto rule = RuleReader(definitionName, reader, reading).read())
                read.push_back(*rule);
            // Children of a rule carry nothing.
            reader.skipCurrentElement();
            break;
        case QXmlStreamReader::EndElement:
            // The ends of rule elements are passed over with the rules themselves, so an end that
            // shows up here closes the context.
            done = true;
            break;
        default:
            // Whitespace and comments between the rules are ignored.
            break;
        }
        if (done)
            break;
        reader.readNext();
    }
    // Copies the records and leaves the buffer as it is, to be used again by the next context
    // loaded on this thread.
    rules = QList<RuleData>(read.cbegin(), read.cend());
}
}
