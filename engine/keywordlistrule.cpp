/*
 * Matches a whole word, from an offset up to the next delimiter, against one keyword list, or
 * fills a WordAtOffset from a shared index so that several rules can reuse one scan and lookup.
 */
#include "keywordlistrule_p.h"

#include "keywordlist_p.h"
#include "logging_p.h"

namespace Velloram
{
KeywordListRule::KeywordListRule(const DelimiterSet &delimiters, const KeywordList *keywordList, Qt::CaseSensitivity caseSensitivity)
    : m_caseSensitivity(caseSensitivity)
    , m_delimiters(delimiters)
    , m_keywordList(keywordList)
{
    m_reportsSkipOffset = true;
    setStartChars([this](QChar c) { return !m_delimiters.contains(c); }, true);
}

RuleMatch KeywordListRule::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    // With a space as delimiter, an unlisted "foobar" at 0 yields match offset 0 and skip offset
    // 6, so offsets 1 to 5 need no try.
    const WordMatch word = matchWord(text, offset);
    if (word.listed)
        return word.end;
    // A word that failed at its start is not tried again from inside it.
    return word.end > offset ? RuleMatch(offset, word.end) : RuleMatch(offset);
}

KeywordListRule::WordMatch KeywordListRule::matchWord(QStringView text, int offset) const
{
    // On a delimiter end equals offset, and the list is not asked about an empty word.
    const int end = wordEnd(text, offset);
    return {end, end > offset && m_keywordList->contains(text.sliced(offset, end - offset), m_caseSensitivity)};
}

int KeywordListRule::wordEnd(QStringView text, int offset) const
{
    const int n = int(text.size());
    int end = offset;
    while (end < n && !m_delimiters.contains(text[end]))
        ++end;
    return end;
}

void KeywordListRule::scanWord(QStringView text, int offset, WordAtOffset &word, const KeywordIndex &index, int wordClass) const
{
    word.offset = offset;
    word.wordClass = wordClass;
    word.index = &index;
    word.end = wordEnd(text, offset);
    // The rules array keeps the previous word's results; clearing these bits is what invalidates
    // them.
    word.looked = 0;
}

void KeywordListRule::lookUp(QStringView text, int offset, WordAtOffset &word) const
{
    // Needs scanWord first, for the index and end.
    word.rules[m_caseSensitivity] = word.index->rulesHolding(text.sliced(offset, word.end - offset), m_caseSensitivity);
    word.looked |= 1 << m_caseSensitivity;
}
}
