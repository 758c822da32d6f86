#include "keywordlistrule_p.h"

#include "contextdata_p.h"
#include "definitiondata_p.h"
#include "keywordlist_p.h"
#include "logging_p.h"

namespace Velloram
{
KeywordListRule::KeywordListRule(const DelimiterSet &delimiters, const KeywordList *keywordList, Qt::CaseSensitivity caseSensitivity)
    : m_delimiters(delimiters)
    , m_keywordList(keywordList)
    , m_caseSensitivity(caseSensitivity)
{
    m_reportsSkipOffset = true;
    setStartChars([this](QChar c) { return !m_delimiters.contains(c); }, true);
}

std::shared_ptr<Rule> KeywordListRule::create(DefinitionData &definition, const RuleData &rule, QStringView contextName,
                                              const DelimiterSet &delimiters)
{
    KeywordList *list = definition.keywordList(rule.string);
    if (!list) {
        qCWarning(Log) << "Rule: Unknown keyword list" << rule.string << "in context" << contextName.toString()
                       << "of definition" << definition.name;
        return nullptr;
    }
    if (list->isEmpty())
        return nullptr;
    if (rule.hasCaseSensitivityOverride)
        list->buildLookup(rule.caseSensitivity);
    const Qt::CaseSensitivity caseSensitivity = rule.hasCaseSensitivityOverride ? rule.caseSensitivity : list->caseSensitivity();
    return std::make_shared<KeywordListRule>(delimiters, list, caseSensitivity);
}

RuleMatch KeywordListRule::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    WordAtOffset word;
    return matchWord(text, offset, word);
}

RuleMatch KeywordListRule::lookUpWord(QStringView text, int offset, WordAtOffset &word, const KeywordIndex *index, int keywordBit) const
{
    if (word.offset != offset || (word.delimiters != &m_delimiters && !(*word.delimiters == m_delimiters))) {
        const int n = int(text.size());
        int end = offset;
        while (end < n && !m_delimiters.contains(text[end]))
            ++end;
        word.offset = offset;
        word.delimiters = &m_delimiters;
        word.end = end;
        word.hash[0].reset();
        word.hash[1].reset();
        word.index = nullptr;
    }
    if (word.end == offset)
        return offset;
    const QStringView found = text.sliced(offset, word.end - offset);
    bool listed;
    if (index && keywordBit >= 0) {
        if (word.index != index) {
            word.index = index;
            word.rules[0].reset();
            word.rules[1].reset();
        }
        std::optional<quint64> &rules = word.rules[m_caseSensitivity];
        if (!rules)
            rules = index->rulesHolding(found, m_caseSensitivity, word.hash[m_caseSensitivity]);
        listed = (*rules >> keywordBit) & 1;
    } else {
        listed = m_keywordList->contains(found, m_caseSensitivity, word.hash[m_caseSensitivity]);
    }
    return wordResult(offset, word.end, listed);
}
}
