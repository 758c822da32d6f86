#pragma once

#include "delimiterset_p.h"
#include "rule_p.h"

namespace Velloram
{
class KeywordList;

// Matches the word at the offset when it is in a keyword list.
class KeywordListRule final : public Rule
{
public:
    KeywordListRule(const DelimiterSet &delimiters, const KeywordList *keywordList, Qt::CaseSensitivity caseSensitivity);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

    // Null when the list is unknown (reported) or empty.
    static std::shared_ptr<Rule> create(DefinitionData &definition, const RuleData &rule, QStringView contextName,
                                        const DelimiterSet &delimiters);

private:
    DelimiterSet m_delimiters;
    const KeywordList *m_keywordList;
    Qt::CaseSensitivity m_caseSensitivity;
};
}
