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
    RuleMatch matchWord(QStringView text, int offset, WordAtOffset &word, const KeywordIndex *index = nullptr, int keywordBit = -1) const
    {
        // The rules after the first at an offset find everything in word.
        if (keywordBit >= 0 && word.offset == offset && word.index == index && word.end > offset && word.rules[m_caseSensitivity]
            && (word.delimiters == &m_delimiters || *word.delimiters == m_delimiters))
            return wordResult(offset, word.end, (*word.rules[m_caseSensitivity] >> keywordBit) & 1);
        return lookUpWord(text, offset, word, index, keywordBit);
    }

    const KeywordList &keywordList() const { return *m_keywordList; }
    Qt::CaseSensitivity caseSensitivity() const { return m_caseSensitivity; }

    // Null when the list is unknown (reported) or empty.
    static std::shared_ptr<Rule> create(DefinitionData &definition, const RuleData &rule, QStringView contextName,
                                        const DelimiterSet &delimiters);

private:
    RuleMatch lookUpWord(QStringView text, int offset, WordAtOffset &word, const KeywordIndex *index, int keywordBit) const;
    // A word that failed at its start is not tried again from inside it.
    static RuleMatch wordResult(int offset, int end, bool listed) { return listed ? RuleMatch(end) : RuleMatch(offset, end); }

    DelimiterSet m_delimiters;
    const KeywordList *m_keywordList;
    Qt::CaseSensitivity m_caseSensitivity;
};
}
