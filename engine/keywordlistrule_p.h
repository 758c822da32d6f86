#pragma once

#include "delimiterset_p.h"
#include "rule_p.h"

namespace Velloram
{
class KeywordIndex;
class KeywordList;

// The word at one offset of a line, scanned once for all the keyword rules
// of a context that share its delimiters, with the rules of the context's
// index holding it.
struct WordAtOffset {
    int offset = -1;
    int wordClass = -1;
    const KeywordIndex *index = nullptr;
    int end = 0;
    // Bit cs of looked set: rules[cs] holds the lookup under Qt::CaseSensitivity cs.
    int looked = 0;
    quint64 rules[2] = {0, 0};
};

// Matches the word at the offset when it is in a keyword list.
class KeywordListRule final : public Rule
{
public:
    KeywordListRule(const DelimiterSet &delimiters, const KeywordList *keywordList, Qt::CaseSensitivity caseSensitivity);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;
    // The end of the word at an offset (the offset itself when a delimiter is
    // there) and whether the list holds it.
    struct WordMatch {
        int end;
        bool listed;
    };
    WordMatch matchWord(QStringView text, int offset) const;
    // matchWord for the rule with bit in the context's index, whose delimiters
    // are those of every rule with the same wordClass there: what word holds
    // for that class at offset is reused.
    WordMatch matchInIndex(QStringView text, int offset, WordAtOffset &word, const KeywordIndex &index, int bit, int wordClass) const
    {
        const quint64 rules = rulesInIndex(text, offset, word, index, wordClass);
        return {word.end, bool((rules >> bit) & 1)};
    }
    // The same for all the rules of the index at once: bit k set when rule k
    // holds the word, under this rule's case sensitivity; the word ends at word.end.
    quint64 rulesInIndex(QStringView text, int offset, WordAtOffset &word, const KeywordIndex &index, int wordClass) const
    {
        if (word.offset != offset || word.wordClass != wordClass || word.index != &index)
            scanWord(text, offset, word, index, wordClass);
        if (word.end == offset)
            return 0;
        if (!(word.looked & (1 << m_caseSensitivity)))
            lookUp(text, offset, word);
        return word.rules[m_caseSensitivity];
    }

    const KeywordList &keywordList() const { return *m_keywordList; }
    const DelimiterSet &delimiters() const { return m_delimiters; }
    Qt::CaseSensitivity caseSensitivity() const { return m_caseSensitivity; }

private:
    int wordEnd(QStringView text, int offset) const;
    void scanWord(QStringView text, int offset, WordAtOffset &word, const KeywordIndex &index, int wordClass) const;
    void lookUp(QStringView text, int offset, WordAtOffset &word) const;

    Qt::CaseSensitivity m_caseSensitivity;
    DelimiterSet m_delimiters;
    const KeywordList *m_keywordList;
};
}
