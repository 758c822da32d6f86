#include "keywordlist_p.h"

#include <algorithm>
#include <cstring>

#include <QHashFunctions>

using namespace Qt::Literals::StringLiterals;

namespace Velloram
{
namespace
{
inline quint64 lengthBit(qsizetype length)
{
    return quint64(1) << std::min<qsizetype>(length, 63);
}

// Units that compare equal without case give the same hash: ASCII letters
// by their lower case, other units by their case folding (KELVIN SIGN folds
// to 'k'), surrogates all alike since pairs fold as a whole.
inline char32_t foldedUnit(char16_t u)
{
    if (u < 128)
        return char32_t(u) + (char16_t(u - u'A') < 26 ? 32 : 0);
    if (QChar::isSurrogate(u))
        return 0xFFFF;
    return QChar::toCaseFolded(char32_t(u));
}

// Per process, so that a list cannot be written to collide in every run.
const quint64 s_hashSeed = quint64(QHashSeed::globalSeed()) * 0x9e3779b97f4a7c15ULL + 0x632be59bd9b4e019ULL;

Q_ALWAYS_INLINE quint64 mixHash(quint64 hash, quint64 value)
{
    hash = (hash ^ value) * 0xff51afd7ed558ccdULL;
    return hash ^ (hash >> 29);
}

// Every unit of the word counts (folded where case does not), so that words
// differing only inside share no more than a bucket by chance.
Q_ALWAYS_INLINE size_t wordHash(QStringView word, Qt::CaseSensitivity caseSensitivity)
{
    const qsizetype n = word.size();
    const char16_t *units = word.utf16();
    quint64 hash = s_hashSeed ^ quint64(n);
    qsizetype i = 0;
    if (caseSensitivity == Qt::CaseSensitive) {
        for (; i + 4 <= n; i += 4) {
            quint64 four;
            std::memcpy(&four, units + i, sizeof four);
            hash = mixHash(hash, four);
        }
        quint64 rest = 0;
        for (; i < n; ++i)
            rest = rest << 16 | units[i];
        hash = mixHash(hash, rest);
    } else {
        // Folded units may lie beyond 16 bits: three to a step.
        quint64 three = 0;
        int held = 0;
        for (; i < n; ++i) {
            three = three << 21 | foldedUnit(units[i]);
            if (++held == 3) {
                hash = mixHash(hash, three);
                three = 0;
                held = 0;
            }
        }
        hash = mixHash(hash, three);
    }
    return size_t(hash ^ (hash >> 32));
}

inline bool sameWord(QStringView a, QStringView b, Qt::CaseSensitivity caseSensitivity)
{
    return a.size() == b.size() && equalUnits(a, b, caseSensitivity);
}
}

void KeywordList::setContents(const QString &name, const std::vector<QStringView> &words, const QStringList &includes)
{
    m_name = name;
    m_includes = includes;
    setOwnWords(words);
    m_ownCount = m_keywords.size();
    m_includesRead = m_includes;
}

void KeywordList::setOwnWords(const std::vector<QStringView> &items)
{
    // One buffer for all the words, which are strings over it: one
    // allocation per list rather than one per word. The buffer is never
    // changed afterwards, so the words stay valid as long as any copy of it.
    qsizetype total = 0;
    for (QStringView item : items)
        total += item.size();
    m_buffer = QString(total, Qt::Uninitialized);
    QChar *out = m_buffer.data();
    m_keywords.reserve(m_keywords.size() + qsizetype(items.size()));
    for (QStringView item : items) {
        if (item.isEmpty()) {
            m_keywords.append(item.toString());
            continue;
        }
        std::copy(item.begin(), item.end(), out);
        m_keywords.append(QString::fromRawData(out, item.size()));
        out += item.size();
    }
}

QStringList KeywordList::ownedKeywords() const
{
    // Copies that do not borrow the buffer, for callers outside the definition.
    QStringList words;
    words.reserve(m_keywords.size());
    for (const QString &word : m_keywords)
        words.append(word.isEmpty() ? word : QString(word.constData(), word.size()));
    return words;
}

void KeywordList::applyCaseSensitivity(Qt::CaseSensitivity caseSensitivity)
{
    m_caseSensitivity = caseSensitivity;
    buildLookup(caseSensitivity);
}

void KeywordList::buildLookup(Qt::CaseSensitivity caseSensitivity)
{
    if (m_lookupBuilt[caseSensitivity] || m_keywords.isEmpty())
        return;
    m_lookupBuilt[caseSensitivity] = true;
    m_lookup.add(*this, caseSensitivity, 0);
}

bool KeywordList::contains(QStringView word, Qt::CaseSensitivity caseSensitivity, std::optional<size_t> &hash) const
{
    return m_lookup.rulesHolding(word, caseSensitivity, hash) & 1;
}

void KeywordList::setKeywordList(const QStringList &keywords)
{
    m_keywords = keywords;
    // These are all the words now: none come from includes any more.
    m_ownCount = m_keywords.size();
    m_includesRead.clear();
    m_includedBuffers.clear();
    rebuildLookups();
}

void KeywordList::rebuildLookups()
{
    // Rules that override the list's case sensitivity use the other lookup:
    // every lookup built so far is built again.
    const bool built[2] = {m_lookupBuilt[0], m_lookupBuilt[1]};
    m_lookup = KeywordIndex();
    m_lookupBuilt[0] = m_lookupBuilt[1] = false;
    buildLookup(m_caseSensitivity);
    for (const Qt::CaseSensitivity caseSensitivity : {Qt::CaseInsensitive, Qt::CaseSensitive}) {
        if (built[caseSensitivity])
            buildLookup(caseSensitivity);
    }
}

void KeywordList::mergeKeywordIncludesAgain(const KeywordListFinder &find)
{
    m_keywords.resize(m_ownCount);
    m_includedBuffers.clear();
    m_includes = m_includesRead;
    mergeKeywordIncludes(find);
    rebuildLookups();
}

void KeywordList::mergeKeywordIncludes(const KeywordListFinder &find)
{
    // Each include is taken out before it is followed, so cycles end.
    while (!m_includes.isEmpty()) {
        const QString include = m_includes.takeLast();
        const IncludedKeywordList found = find(include);
        KeywordList *list = found.list;
        if (!list)
            continue;
        if (list != this)
            list->mergeKeywordIncludes(find);
        // A copy, so that a list including itself appends its words once.
        const QStringList words = list->m_keywords;
        if (!found.foreign) {
            m_keywords += words;
            continue;
        }
        // Words of another definition's list are copied out of its buffer,
        // as that definition may be cleared or reloaded before this one:
        // into one buffer of this list's, not a string per word.
        qsizetype total = 0;
        for (const QString &word : words)
            total += word.size();
        QString buffer(total, Qt::Uninitialized);
        QChar *out = buffer.data();
        m_keywords.reserve(m_keywords.size() + words.size());
        for (const QString &word : words) {
            if (word.isEmpty()) {
                m_keywords.append(word);
                continue;
            }
            std::copy(word.begin(), word.end(), out);
            m_keywords.append(QString::fromRawData(out, word.size()));
            out += word.size();
        }
        m_includedBuffers.append(std::move(buffer));
    }
}

void KeywordIndex::add(const KeywordList &list, Qt::CaseSensitivity caseSensitivity, int bit)
{
    Table &table = m_tables[caseSensitivity];
    // Grown once for all the list's words: growing word by word inserts
    // every word again at each doubling.
    size_t wanted = std::max<size_t>(16, table.entries.size());
    while ((table.used + size_t(list.m_keywords.size())) * 2 > wanted)
        wanted *= 2;
    for (const QString &keyword : list.m_keywords) {
        if (table.entries.size() < wanted || (table.used + 1) * 2 > table.entries.size()) {
            Table grown;
            grown.entries.resize(std::max(wanted, table.entries.size() * 2));
            grown.lengths = table.lengths;
            for (const Slot &slot : table.entries) {
                if (slot.rules)
                    insert(grown, slot, caseSensitivity);
            }
            table = std::move(grown);
        }
        const Slot slot{reinterpret_cast<const char16_t *>(keyword.constData()), quint32(keyword.size()),
                        quint32(wordHash(keyword, caseSensitivity)), quint64(1) << bit};
        insert(table, slot, caseSensitivity);
        table.lengths |= lengthBit(keyword.size());
    }
}

void KeywordIndex::insert(Table &table, const Slot &slot, Qt::CaseSensitivity caseSensitivity)
{
    const size_t mask = table.entries.size() - 1;
    for (size_t i = slot.hash & mask;; i = (i + 1) & mask) {
        Slot &existing = table.entries[i];
        if (!existing.rules) {
            existing = slot;
            ++table.used;
            return;
        }
        // Words equal under the comparison are one entry for all their rules.
        if (existing.hash == slot.hash && sameWord(existing.word(), slot.word(), caseSensitivity)) {
            existing.rules |= slot.rules;
            return;
        }
    }
}

inline quint64 KeywordIndex::find(const Table &table, QStringView word, size_t hash, Qt::CaseSensitivity caseSensitivity)
{
    const size_t mask = table.entries.size() - 1;
    const auto low = quint32(hash);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = table.entries[i];
        if (!slot.rules)
            return 0;
        if (slot.hash == low && sameWord(slot.word(), word, caseSensitivity))
            return slot.rules;
    }
}

quint64 KeywordIndex::rulesHolding(QStringView word, Qt::CaseSensitivity caseSensitivity) const
{
    const Table &table = m_tables[caseSensitivity];
    if (!(table.lengths & lengthBit(word.size())))
        return 0;
    return find(table, word, wordHash(word, caseSensitivity), caseSensitivity);
}

quint64 KeywordIndex::rulesHolding(QStringView word, Qt::CaseSensitivity caseSensitivity, std::optional<size_t> &wordHashed) const
{
    const Table &table = m_tables[caseSensitivity];
    if (!(table.lengths & lengthBit(word.size())))
        return 0;
    if (!wordHashed)
        wordHashed = wordHash(word, caseSensitivity);
    return find(table, word, *wordHashed, caseSensitivity);
}
}
