#pragma once

#include "delimiterset_p.h"
#include "rule_p.h"

#include <optional>

namespace Velloram
{
class KeywordIndex;
class KeywordList;

// The word at one offset of a line, scanned once for all the keyword rules
// with equal delimiters that the loop tries there, with its hashes.
struct WordAtOffset {
    int offset = -1;
    const DelimiterSet *delimiters = nullptr;
    int end = 0;
    // By Qt::CaseSensitivity, filled on first need.
    std::optional<size_t> hash[2];
    // The rules of index that hold the word, by Qt::CaseSensitivity.
    const KeywordIndex *index = nullptr;
    std::optional<quint64> rules[2];
};

// Matches the word at the offset when it is in a keyword list.
class KeywordListRule final : public Rule
{
public:
    KeywordListRule(const DelimiterSet &delimiters, const KeywordList *keywordList, Qt::CaseSensitivity caseSensitivity);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;
    // matchAt, reusing word when it was scanned at offset with equal delimiters;
    // with keywordBit >= 0 the word is looked up in the context's index.
    RuleMatch matchWord(QStringView text, int offset, WordAtOffset &word, const KeywordIndex *index = nullptr, int keywordBit = -1) const;

    const KeywordList &keywordList() const { return *m_keywordList; }
    Qt::CaseSensitivity caseSensitivity() const { return m_caseSensitivity; }

    // Null when the list is unknown (reported) or empty.
    static std::shared_ptr<Rule> create(DefinitionData &definition, const RuleData &rule, QStringView contextName,
                                        const DelimiterSet &delimiters);

private:
    DelimiterSet m_delimiters;
    const KeywordList *m_keywordList;
    Qt::CaseSensitivity m_caseSensitivity;
};
}
