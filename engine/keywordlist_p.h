#pragma once

#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace Velloram
{
// a.compare(b, caseSensitivity) == 0 for views of one size, without a call
// while the units are ASCII; anything else compares as Qt folds it.
inline bool equalUnits(QStringView a, QStringView b, Qt::CaseSensitivity caseSensitivity)
{
    const char16_t *x = a.utf16();
    const char16_t *y = b.utf16();
    const qsizetype n = a.size();
    if (caseSensitivity == Qt::CaseSensitive)
        return std::equal(x, x + n, y);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t p = x[i];
        const char16_t q = y[i];
        if ((p | q) >= 128)
            return a.sliced(i).compare(b.sliced(i), Qt::CaseInsensitive) == 0;
        if (p != q && ((p | 0x20) != (q | 0x20) || (p | 0x20) < u'a' || (p | 0x20) > u'z'))
            return false;
    }
    return true;
}

class KeywordList;

// Keyword lists looked up at once: for a word, which of up to 64 rules hold
// it in their list under their case sensitivity. A context has one for its
// keyword rules (bits in their order there), a list one of its own (bit 0).
class KeywordIndex
{
public:
    static constexpr int MaxRules = 64;

    // Rule bit is the next index; its list's words are added under caseSensitivity.
    void add(const KeywordList &list, Qt::CaseSensitivity caseSensitivity, int bit);
    // Bit k set: rule k's list holds word.
    quint64 rulesHolding(QStringView word, Qt::CaseSensitivity caseSensitivity) const;
    // The same, with the word's hash taken from hash or computed into it.
    quint64 rulesHolding(QStringView word, Qt::CaseSensitivity caseSensitivity, std::optional<size_t> &hash) const;

private:
    // 24 bytes rather than a view and a full hash: the tables of all the
    // lists of a definition and its includes add up to megabytes.
    struct Slot {
        const char16_t *units = nullptr;
        quint32 size = 0;
        // The low half of the word's hash, which also picks its bucket.
        quint32 hash = 0;
        quint64 rules = 0;

        QStringView word() const { return QStringView(units, size); }
    };
    struct Table {
        std::vector<Slot> entries;
        size_t used = 0;
        quint64 lengths = 0;
    };
    static void insert(Table &table, const Slot &slot, Qt::CaseSensitivity caseSensitivity);
    static quint64 find(const Table &table, QStringView word, size_t hash, Qt::CaseSensitivity caseSensitivity);

    // By Qt::CaseSensitivity.
    Table m_tables[2];
};

// The list an include of a keyword list names, null when there is none;
// foreign when it belongs to another definition, whose words are then copied,
// as that definition may be cleared or reloaded first.
struct IncludedKeywordList {
    KeywordList *list = nullptr;
    bool foreign = false;
};
// Looks up (and reports a missing) list for the text of an include.
using KeywordListFinder = std::function<IncludedKeywordList(const QString &include)>;

// One <list> of a definition, with a lookup of its words per case sensitivity.
class KeywordList
{
public:
    // The list as read: its name, its own words (copied) and its includes.
    void setContents(const QString &name, const std::vector<QStringView> &words, const QStringList &includes);

    const QString &name() const { return m_name; }
    // The words may borrow the list's buffer: valid while the list or a copy is.
    const QStringList &keywords() const { return m_keywords; }
    // The words as strings of their own.
    QStringList ownedKeywords() const;
    bool isEmpty() const { return m_keywords.isEmpty(); }
    Qt::CaseSensitivity caseSensitivity() const { return m_caseSensitivity; }

    void applyCaseSensitivity(Qt::CaseSensitivity caseSensitivity);
    void buildLookup(Qt::CaseSensitivity caseSensitivity);
    bool contains(QStringView word) const { return contains(word, m_caseSensitivity); }
    bool contains(QStringView word, Qt::CaseSensitivity caseSensitivity) const
    {
        std::optional<size_t> hash;
        return contains(word, caseSensitivity, hash);
    }
    // With the word's hash under caseSensitivity taken from hash, or computed into it.
    bool contains(QStringView word, Qt::CaseSensitivity caseSensitivity, std::optional<size_t> &hash) const;

    void setKeywordList(const QStringList &keywords);
    // Appends the words of the included lists; includes are consumed as they are followed.
    void mergeKeywordIncludes(const KeywordListFinder &find);
    // Takes the words of the included lists again, as they are now.
    void mergeKeywordIncludesAgain(const KeywordListFinder &find);
    // The includes as read.
    const QStringList &includesRead() const { return m_includesRead; }

private:
    friend class KeywordIndex;

    void setOwnWords(const std::vector<QStringView> &items);
    void rebuildLookups();

    QString m_name;
    // Holds the text of the words read from the file.
    QString m_buffer;
    // Hold the text of the words copied from other definitions' lists.
    QStringList m_includedBuffers;
    QStringList m_keywords;
    QStringList m_includes;
    // The includes as read, and the number of words of the list's own ahead
    // of the included ones, for merging again when an included list changes.
    QStringList m_includesRead;
    qsizetype m_ownCount = 0;
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseSensitive;
    // The list's own words as an index of one rule, built per case sensitivity.
    KeywordIndex m_lookup;
    bool m_lookupBuilt[2] = {false, false};
};
}
