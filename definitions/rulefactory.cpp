/*
 * Builds a runtime rule from a parsed record in two steps: createMatcher picks the class and
 * passes it what it matches on, then commonParts collects the format, flags, folding regions and
 * context switch, which setCommon installs. Names are looked up in the DefinitionData passed in,
 * and its word delimiters are read while the rule is built, so they have to be final by then. A
 * null from the first step skips the second.
 */
#include "rulefactory_p.h"

#include "characterrules_p.h"
#include "contextdata_p.h"
#include "contextresolver_p.h"
#include "definitiondata_p.h"
#include "keywordlistrule_p.h"
#include "logging_p.h"
#include "regexprules_p.h"
#include "stringrules_p.h"

namespace Velloram
{
namespace
{
DelimiterSet ruleDelimiters(const DefinitionData &definition, const RuleData &rule)
{
    // Works on a copy, so one rule's additional and weak delimiters stay out of the definition's
    // set and of the rules built after it.
    DelimiterSet delimiters = definition.wordDelimiters;
    delimiters.applyChanges(rule.delimiters.additionalDeliminator, rule.delimiters.weakDeliminator);
    return delimiters;
}

// Null when the list is unknown (reported) or empty.
std::shared_ptr<Rule> createKeywordRule(DefinitionData &definition, const RuleData &rule, QStringView contextName)
{
    KeywordList *list = definition.keywordList(rule.string);
    if (!list) {
        qCWarning(Log) << "Rule: Unknown keyword list" << rule.string << "in context" << contextName.toString()
                       << "of definition" << definition.name;
        return nullptr;
    }
    if (list->isEmpty())
        return nullptr;
    // The override is the rule's, the list the definition's: the lookup for the rule's case
    // sensitivity is requested before a rule that searches with it exists.
    if (rule.hasCaseSensitivityOverride)
        list->buildLookup(rule.caseSensitivity);
    // Without an override the list's own setting decides: a case-insensitive list stays so, unless
    // the rule overrides it with Qt::CaseSensitive.
    const Qt::CaseSensitivity caseSensitivity = rule.hasCaseSensitivityOverride ? rule.caseSensitivity : list->caseSensitivity();
    return std::make_shared<KeywordListRule>(ruleDelimiters(definition, rule), list, caseSensitivity);
}

std::shared_ptr<Rule> createMatcher(DefinitionData &definition, const RuleData &rule, QStringView contextName)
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
    // Carries only the target context's name and the attribute flag; createRule gives it no common
    // parts.
    case T::IncludeRules:
        return std::make_shared<IncludeRules>(rule.includedContext.toString(), rule.includeAttrib);
    case T::Int:
        return std::make_shared<Int>(ruleDelimiters(definition, rule));
    case T::Keyword:
        return createKeywordRule(definition, rule, contextName);
    case T::LineContinue:
        return std::make_shared<LineContinue>(rule.character);
    case T::RangeDetect:
        return std::make_shared<RangeDetect>(rule.character, rule.character1);
    case T::RegExpr:
        // Dynamic patterns get a class of their own, as for StringDetect below, whereas DetectChar
        // takes the flag as an argument.
        if (rule.dynamic)
            return std::make_shared<DynamicRegExpr>(rule.string.toString(), rule.caseSensitivity, rule.minimal);
        return std::make_shared<RegExpr>(rule.string.toString(), rule.caseSensitivity, rule.minimal);
    case T::StringDetect:
        if (rule.dynamic)
            return std::make_shared<DynamicStringDetect>(rule.string, rule.caseSensitivity);
        return std::make_shared<StringDetect>(rule.string, rule.caseSensitivity);
    case T::WordDetect:
        return std::make_shared<WordDetect>(ruleDelimiters(definition, rule), rule.string, rule.caseSensitivity);
    // Leads to the null below. As there is no default label, a compiler can warn about an
    // enumerator without a case.
    case T::Unknown:
        break;
    }
    return nullptr;
}

// Called only once a matcher exists, so a record dropped before that causes no format warning and
// requests no region id.
Rule::Common commonParts(DefinitionData &definition, const RuleData &rule, QStringView contextName)
{
    Rule::Common common;
    // Other kinds keep the default type of Rule::Common.
    if (rule.type == RuleData::Type::LineContinue)
        common.type = Rule::Type::LineContinue;
    else if (rule.type == RuleData::Type::Keyword)
        common.type = Rule::Type::Keyword;

    // No attribute leaves the format default-constructed, without a warning. An unknown name is
    // reported, but the rule goes on with an invalid format.
    if (!rule.attribute.isEmpty()) {
        common.attributeFormat = definition.formatByName(rule.attribute);
        if (!common.attributeFormat.isValid()) {
            qCWarning(Log) << "Rule: Unknown format" << rule.attribute << "in context" << contextName.toString()
                           << "of definition" << definition.name;
        }
    }
    common.firstNonSpace = rule.firstNonSpace;
    common.lookAhead = rule.lookAhead;
    common.column = rule.column;
    // Begin and end names go through the same lookup, so rules naming the same region refer to it
    // by the same id. An empty name leaves the default region.
    if (!rule.beginRegion.isEmpty())
        common.beginRegion = FoldingRegion(FoldingRegion::Begin, definition.regionIdFor(rule.beginRegion.toString()));
    if (!rule.endRegion.isEmpty())
        common.endRegion = FoldingRegion(FoldingRegion::End, definition.regionIdFor(rule.endRegion.toString()));
    common.context = ContextResolver::readContextChange(definition, rule.context);
    return common;
}
}

// The context name serves only the wording of warnings.
std::shared_ptr<Rule> createRule(DefinitionData &definition, const RuleData &rule, QStringView contextName)
{
    // The order of the conditions below matters: a null matcher or an include stops before
    // commonParts runs, and a false from setCommon drops the rule.
    std::shared_ptr<Rule> result = createMatcher(definition, rule, contextName);
    // An include has nothing of its own: it is replaced when contexts are resolved.
    if (result && rule.type != RuleData::Type::IncludeRules && !result->setCommon(commonParts(definition, rule, contextName)))
        result.reset();
    return result;
}
}
