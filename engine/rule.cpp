#include "rule_p.h"

#include "characterrules_p.h"
#include "contextdata_p.h"
#include "contextresolver_p.h"
#include "definitiondata_p.h"
#include "keywordlistrule_p.h"
#include "logging_p.h"
#include "regexprules_p.h"
#include "stringrules_p.h"

#include <QRegularExpression>

namespace Velloram
{
Rule::~Rule() = default;

IncludeRules *Rule::asIncludeRules()
{
    return m_type == Type::IncludeRules ? static_cast<IncludeRules *>(this) : nullptr;
}

void Rule::setStartChar(QChar c, Qt::CaseSensitivity cs)
{
    // A surrogate folds together with its pair: nothing certain about the first unit.
    if (c.isSurrogate())
        return;
    m_startChars.reset();
    if (cs == Qt::CaseSensitive) {
        if (c.unicode() < 128)
            m_startChars.set(c.unicode());
        m_startsNonAscii = c.unicode() >= 128;
        return;
    }
    // Case folding can map non-ASCII characters onto ASCII ones (KELVIN SIGN), so
    // the non-ASCII side always stays open.
    const char32_t folded = QChar::toCaseFolded(char32_t(c.unicode()));
    for (char16_t a = 0; a < 128; ++a) {
        if (QChar::toCaseFolded(char32_t(a)) == folded)
            m_startChars.set(a);
    }
    m_startsNonAscii = true;
}

static DelimiterSet ruleDelimiters(const DefinitionData &definition, const RuleData &rule)
{
    DelimiterSet delimiters = definition.wordDelimiters;
    delimiters.applyChanges(rule.delimiters.additionalDeliminator, rule.delimiters.weakDeliminator);
    return delimiters;
}

static std::shared_ptr<Rule> createRule(DefinitionData &definition, const RuleData &rule, QStringView contextName)
{
    using T = RuleData::Type;
    switch (rule.type) {
    case T::AnyChar:
        return std::make_shared<AnyChar>(rule.string);
    case T::DetectChar:
        return std::make_shared<DetectChar>(rule.character, rule.dynamic);
    case T::Detect2Chars:
        return std::make_shared<Detect2Chars>(rule.character, rule.character1);
    case T::DetectIdentifier:
        return std::make_shared<DetectIdentifier>();
    case T::DetectSpaces:
        return std::make_shared<DetectSpaces>();
    case T::Float:
        return std::make_shared<Float>(ruleDelimiters(definition, rule));
    case T::HlCChar:
        return std::make_shared<HlCChar>();
    case T::HlCHex:
        return std::make_shared<HlCHex>(ruleDelimiters(definition, rule));
    case T::HlCOct:
        return std::make_shared<HlCOct>(ruleDelimiters(definition, rule));
    case T::HlCStringChar:
        return std::make_shared<HlCStringChar>();
    case T::IncludeRules:
        return std::make_shared<IncludeRules>(rule.includedContext.toString(), rule.includeAttrib);
    case T::Int:
        return std::make_shared<Int>(ruleDelimiters(definition, rule));
    case T::Keyword:
        return KeywordListRule::create(definition, rule, contextName, ruleDelimiters(definition, rule));
    case T::LineContinue:
        return std::make_shared<LineContinue>(rule.character);
    case T::RangeDetect:
        return std::make_shared<RangeDetect>(rule.character, rule.character1);
    case T::RegExpr:
        if (rule.dynamic)
            return std::make_shared<DynamicRegExpr>(rule.string.toString(), rule.caseSensitivity, rule.minimal);
        return std::make_shared<RegExpr>(rule.string.toString(), rule.caseSensitivity, rule.minimal);
    case T::StringDetect:
        if (rule.dynamic)
            return std::make_shared<DynamicStringDetect>(rule.string, rule.caseSensitivity);
        return std::make_shared<StringDetect>(rule.string, rule.caseSensitivity);
    case T::WordDetect:
        return std::make_shared<WordDetect>(ruleDelimiters(definition, rule), rule.string, rule.caseSensitivity);
    case T::Unknown:
        break;
    }
    return nullptr;
}

std::shared_ptr<Rule> Rule::create(DefinitionData &definition, const RuleData &rule, QStringView contextName)
{
    std::shared_ptr<Rule> result = createRule(definition, rule, contextName);
    if (result && !result->loadCommon(definition, rule, contextName))
        result.reset();
    return result;
}

bool Rule::loadCommon(DefinitionData &definition, const RuleData &rule, QStringView contextName)
{
    switch (rule.type) {
    case RuleData::Type::LineContinue:
        m_type = Type::LineContinue;
        break;
    case RuleData::Type::Keyword:
        m_type = Type::Keyword;
        break;
    case RuleData::Type::IncludeRules:
        // Replaced by the included rules when contexts are resolved; keeps the defaults.
        m_type = Type::IncludeRules;
        return true;
    default:
        m_type = Type::Other;
        break;
    }

    if (!rule.attribute.isEmpty()) {
        m_attributeFormat = definition.formatByName(rule.attribute);
        if (!m_attributeFormat.isValid()) {
            qCWarning(Log) << "Rule: Unknown format" << rule.attribute << "in context" << contextName.toString()
                           << "of definition" << definition.name;
        }
    }

    m_firstNonSpace = rule.firstNonSpace;
    m_lookAhead = rule.lookAhead;
    m_column = rule.column;

    if (!rule.beginRegion.isEmpty())
        m_beginRegion = FoldingRegion(FoldingRegion::Begin, definition.regionIdFor(rule.beginRegion.toString()));
    if (!rule.endRegion.isEmpty())
        m_endRegion = FoldingRegion(FoldingRegion::End, definition.regionIdFor(rule.endRegion.toString()));

    m_context = ContextResolver::readContextChange(definition, rule.context);
    m_plain = m_column < 0 && !m_firstNonSpace && !m_lookAhead && !m_beginRegion.isValid() && !m_endRegion.isValid()
        && m_type != Type::LineContinue;

    // A look-ahead rule that stays would match at the same offset forever.
    return !(m_lookAhead && m_context.isStay());
}

IncludeRules::IncludeRules(const QString &contextName, bool includeAttribute)
    : m_includeAttribute(includeAttribute)
    , m_contextName(contextName)
{
}

RuleMatch IncludeRules::matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const
{
    Q_UNUSED(text)
    Q_UNUSED(captures)
    Q_UNUSED(cache)
    // Tried at every offset that reaches it: once per rule says it all.
    if (!m_reported) {
        m_reported = true;
        qCWarning(Log) << "Unresolved include rule";
    }
    return RuleMatch(offset);
}

QString substituteCaptures(const QString &pattern, const QStringList &captures, bool escape)
{
    const qsizetype count = captures.size();
    if (count == 0 || !pattern.contains(QLatin1Char('%')))
        return pattern;

    // One pass over the pattern: at each '%' the highest capture number whose
    // digits start there wins, which is what counting down from the last
    // capture gives, without rescanning captured text that contains '%'.
    QString result;
    result.reserve(pattern.size());
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%')) {
            result.append(c);
            ++i;
            continue;
        }
        qsizetype best = 0;
        qsizetype bestEnd = i + 1;
        qsizetype value = 0;
        for (qsizetype j = i + 1; j < n; ++j) {
            const char16_t d = pattern[j].unicode();
            if (d < u'0' || d > u'9')
                break;
            value = value * 10 + (d - u'0');
            if (value == 0 || value > count)
                break;
            best = value;
            bestEnd = j + 1;
        }
        if (best == 0) {
            result.append(c);
            ++i;
            continue;
        }
        const QString &capture = captures.at(best - 1);
        result.append(escape ? QRegularExpression::escape(capture) : capture);
        i = bestEnd;
    }
    return result;
}
}
