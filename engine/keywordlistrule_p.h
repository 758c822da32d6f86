#pragma once

#include "delimiterset_p.h"
#include "rule_p.h"

#include <optional>

namespace Velloram
{
class KeywordList;

// The word at one offset of a line, scanned once for all the keyword rules
// with equal delimiters that the loop tries there, with its hashes.
struct WordAtOffset {
    int offset = -1;
    const DelimiterSet *delimiters = nullptr;
    int end = 0;
    // By Qt::CaseSensitivity, filled on first need.
    std::optional<size_t> hash[2];
};

// Matches the word at the offset when it is in a keyword list.
class KeywordListRule final : public Rule
{
public:
    KeywordListRule(const DelimiterSet &delimiters, const KeywordList *keywordList, Qt::CaseSensitivity caseSensitivity);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;
    // matchAt, reusing word when it was scanned at offset with equal delimiters.
    RuleMatch matchWord(QStringView text, int offset, WordAtOffset &word) const;

    // Null when the list is unknown (reported) or empty.
    static std::shared_ptr<Rule> create(DefinitionData &definition, const RuleData &rule, QStringView contextName,
                                        const DelimiterSet &delimiters);

private:
    DelimiterSet m_delimiters;
    const KeywordList *m_keywordList;
    Qt::CaseSensitivity m_caseSensitivity;
};
}
