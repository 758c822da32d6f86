#include "contextdata_p.h"
#include "logging_p.h"
#include "xmlreader_p.h"

#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace Velloram
{
namespace DefinitionAttributes
{
bool toBool(QStringView value)
{
    return value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0;
}

int toInt(QStringView value, int fallback)
{
    bool ok = false;
    const int result = value.toInt(&ok, 10);
    return ok ? result : fallback;
}

int truncateToInt(double value)
{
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

Qt::CaseSensitivity toCaseSensitivity(QStringView insensitive)
{
    return DefinitionAttributes::toBool(insensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// Reads one rule element; a rejected element has already been reported.
class RuleReader
{
public:
    RuleReader(const QString &definitionName, XmlReader &reader)
        : m_definitionName(definitionName)
        , m_reader(reader)
        , m_attributes(reader.attributes())
    {
    }

    std::optional<RuleData> read()
    {
        RuleData rule;
        if (!readPayload(rule))
            return std::nullopt;
        if (rule.type != Type::IncludeRules)
            readCommon(rule);
        return rule;
    }

private:
    QStringView value(QLatin1StringView attribute) const { return m_attributes.value(attribute); }
    bool boolValue(QLatin1StringView attribute) const { return DefinitionAttributes::toBool(value(attribute)); }

    void warn(QLatin1StringView attribute, const char *problem) const
    {
        qCWarning(Log) << m_definitionName << "at line" << m_reader.lineNumber() << ": " << attribute.data() << problem;
    }

    bool readSingleChar(QLatin1StringView attribute, QChar &character) const
    {
        const QStringView text = value(attribute);
        if (text.size() != 1) {
            warn(attribute, "attribute must contain exactly 1 character");
            return false;
        }
        character = text.front();
        return true;
    }

    bool readNonEmpty(QLatin1StringView attribute, QString &text) const
    {
        text = value(attribute).toString();
        if (text.isEmpty()) {
            warn(attribute, "attribute is empty");
            return false;
        }
        return true;
    }

    void readDelimiters(RuleData &rule) const
    {
        rule.delimiters.additionalDeliminator = value("additionalDeliminator"_L1).toString();
        rule.delimiters.weakDeliminator = value("weakDeliminator"_L1).toString();
    }

    void readCommon(RuleData &rule) const
    {
        rule.context = value("context"_L1).toString();
        rule.beginRegion = value("beginRegion"_L1).toString();
        rule.endRegion = value("endRegion"_L1).toString();
        rule.firstNonSpace = boolValue("firstNonSpace"_L1);
        rule.lookAhead = boolValue("lookAhead"_L1);
        // A look-ahead consumes nothing, so it has nothing to format.
        if (!rule.lookAhead)
            rule.attribute = value("attribute"_L1).toString();
        rule.column = DefinitionAttributes::toInt(value("column"_L1), -1);
    }

    // The rewritten record must look exactly like one written that way.
    static void makeDetectChar(RuleData &rule, QChar c)
    {
        rule.type = Type::DetectChar;
        rule.character = c;
        rule.dynamic = false;
        rule.string.clear();
        rule.caseSensitivity = Qt::CaseSensitive;
    }

    bool readStringDetect(RuleData &rule) const
    {
        if (!readNonEmpty("String"_L1, rule.string))
            return false;
        rule.caseSensitivity = toCaseSensitivity(value("insensitive"_L1));
        rule.dynamic = boolValue("dynamic"_L1);
        rule.type = Type::StringDetect;
        if (rule.dynamic)
            return true;

        // Short texts are matched by the cheaper character rules.
        const QString text = rule.string;
        const bool sensitive = rule.caseSensitivity == Qt::CaseSensitive;
        if (text.size() == 1) {
            const QChar c = text.front();
            const QChar lower = c.toLower();
            const QChar upper = c.toUpper();
            if (sensitive || lower == upper) {
                makeDetectChar(rule, c);
            } else {
                rule.type = Type::AnyChar;
                rule.string = QString(lower) + upper;
                rule.caseSensitivity = Qt::CaseSensitive;
            }
        } else if (text.size() == 2 && sensitive) {
            rule.type = Type::Detect2Chars;
            rule.character = text.at(0);
            rule.character1 = text.at(1);
            rule.string.clear();
        }
        return true;
    }

    bool readPayload(RuleData &rule) const
    {
        const QStringView element = m_reader.name();

        if (element == u"DetectChar") {
            if (!readSingleChar("char"_L1, rule.character))
                return false;
            rule.dynamic = boolValue("dynamic"_L1);
            rule.type = Type::DetectChar;
        } else if (element == u"Detect2Chars" || element == u"RangeDetect") {
            if (!readSingleChar("char"_L1, rule.character) || !readSingleChar("char1"_L1, rule.character1))
                return false;
            rule.type = element == u"Detect2Chars" ? Type::Detect2Chars : Type::RangeDetect;
        } else if (element == u"AnyChar") {
            if (!readNonEmpty("String"_L1, rule.string))
                return false;
            if (rule.string.size() == 1) {
                makeDetectChar(rule, rule.string.front());
            } else {
                rule.type = Type::AnyChar;
            }
        } else if (element == u"StringDetect") {
            return readStringDetect(rule);
        } else if (element == u"keyword") {
            if (!readNonEmpty("String"_L1, rule.string))
                return false;
            rule.hasCaseSensitivityOverride = m_attributes.hasAttribute("insensitive"_L1);
            // Without an override the list's own sensitivity applies; the value stored here is unused.
            rule.caseSensitivity = rule.hasCaseSensitivityOverride ? toCaseSensitivity(value("insensitive"_L1)) : Qt::CaseInsensitive;
            readDelimiters(rule);
            rule.type = Type::Keyword;
        } else if (element == u"RegExpr") {
            if (!readNonEmpty("String"_L1, rule.string))
                return false;
            rule.caseSensitivity = toCaseSensitivity(value("insensitive"_L1));
            rule.minimal = boolValue("minimal"_L1);
            rule.dynamic = boolValue("dynamic"_L1);
            rule.type = Type::RegExpr;
        } else if (element == u"WordDetect") {
            if (!readNonEmpty("String"_L1, rule.string))
                return false;
            rule.caseSensitivity = toCaseSensitivity(value("insensitive"_L1));
            readDelimiters(rule);
            rule.type = Type::WordDetect;
        } else if (element == u"IncludeRules") {
            if (!readNonEmpty("context"_L1, rule.includedContext))
                return false;
            rule.includeAttrib = boolValue("includeAttrib"_L1);
            rule.type = Type::IncludeRules;
        } else if (element == u"LineContinue") {
            const QStringView c = value("char"_L1);
            rule.character = c.isEmpty() ? QChar(u'\\') : c.front();
            rule.type = Type::LineContinue;
        } else if (element == u"Int") {
            readDelimiters(rule);
            rule.type = Type::Int;
        } else if (element == u"Float") {
            readDelimiters(rule);
            rule.type = Type::Float;
        } else if (element == u"HlCOct") {
            readDelimiters(rule);
            rule.type = Type::HlCOct;
        } else if (element == u"HlCHex") {
            readDelimiters(rule);
            rule.type = Type::HlCHex;
        } else if (element == u"DetectIdentifier") {
            rule.type = Type::DetectIdentifier;
        } else if (element == u"DetectSpaces") {
            rule.type = Type::DetectSpaces;
        } else if (element == u"HlCChar") {
            rule.type = Type::HlCChar;
        } else if (element == u"HlCStringChar") {
            rule.type = Type::HlCStringChar;
        } else {
            qCWarning(Log) << "Unknown rule type:" << element.toString();
            return false;
        }
        return true;
    }

    const QString &m_definitionName;
    XmlReader &m_reader;
    const XmlReader::Attributes m_attributes;
};
}

void ContextData::load(const QString &definitionName, XmlReader &reader)
{
    const XmlReader::Attributes attributes = reader.attributes();
    name = attributes.value("name"_L1).toString();
    attribute = attributes.value("attribute"_L1).toString();
    lineEndContext = attributes.value("lineEndContext"_L1).toString();
    lineEmptyContext = attributes.value("lineEmptyContext"_L1).toString();
    fallthroughContext = attributes.value("fallthroughContext"_L1).toString();
    stopEmptyLineContextSwitchLoop = DefinitionAttributes::toBool(attributes.value("stopEmptyLineContextSwitchLoop"_L1));
    noIndentationBasedFolding = DefinitionAttributes::toBool(attributes.value("noIndentationBasedFolding"_L1));

    rules.reserve(8);
    reader.readNext();
    while (!reader.atEnd()) {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement:
            if (auto rule = RuleReader(definitionName, reader).read())
                rules.push_back(std::move(*rule));
            // Children of a rule carry nothing.
            reader.skipCurrentElement();
            break;
        case QXmlStreamReader::EndElement:
            return;
        default:
            break;
        }
        reader.readNext();
    }
}
}
