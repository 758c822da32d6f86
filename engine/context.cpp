// How a context hands the line loop the rules to try at an offset.
//
// Most rules can only match where the text holds one of a few characters: a
// DetectChar its character, a keyword rule a word character, a string rule
// its first unit. Trying every rule of a context at every offset would spend
// most of the loop on rules that cannot match there, so once a context's rule
// list is final (on first use, after resolution and includes) its rules are
// sorted into buckets by the character at the offset: 128 slots for the ASCII
// codes and one for everything beyond. Each slot names a bucket, the rules
// that can start with its character in list order; slots with the same
// selection share one bucket, and the empty bucket is 0, so the loop learns
// with one look-up that nothing can match.
//
// Built with the buckets:
// - the keyword index: the lists of the context's first 64 keyword rules in
//   one lookup of the word; keyword rules with equal delimiters share a word
//   class (one scan of the word), and a run of such candidates in a bucket
//   with one case sensitivity forms a keyword group that one lookup answers;
// - placed rules, those that ask for a column or the first non-space: from
//   lateFrom() on they can no longer match, so each slot also has a late
//   bucket without them;
// - quick passes: a bucket whose first rule always matches, switches nothing
//   and is a shortcut (a run of spaces, say) needs no rule tried at all; the
//   loop only moves the offset on and colours the text.
// The buckets are then ranked (empty, quick, unplaced, placed) so that the
// loop tells them apart by comparing the bucket's number with two bounds.
#include "context_p.h"

#include "keywordlistrule_p.h"
#include "rule_p.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace Velloram
{
// What the rules of the context say once, before they are sorted: each
// rule's bit in the keyword index and its word class (-1: none), and whether
// any of them is placed.
struct Context::RuleKeys {
    std::vector<qint8> keywordBits;
    std::vector<qint8> wordClasses;
    bool hasPlacedRules = false;
};

namespace
{
using Candidate = Context::Candidate;
using Bucket = std::vector<Candidate>;

const KeywordListRule *asKeywordRule(const Rule *rule)
{
    return static_cast<const KeywordListRule *>(rule);
}

// Whether candidate may join the keyword group that first starts (or, with
// no first, start one): a keyword rule of the index that needs no column or
// first non-space check, of first's word class and case sensitivity.
bool joinsKeywordGroup(const Candidate &candidate, const Candidate *first)
{
    if (!candidate.isKeyword || candidate.keywordBit < 0 || candidate.rule->column() >= 0 || candidate.rule->firstNonSpace())
        return false;
    return !first
        || (candidate.wordClass == first->wordClass
            && asKeywordRule(candidate.rule)->caseSensitivity() == asKeywordRule(first->rule)->caseSensitivity());
}

// Runs of keyword candidates that share the scan of the word and its lookup
// become groups, named by their first candidate.
void markKeywordGroups(Bucket &selection, std::vector<Context::KeywordGroup> &groups)
{
    for (size_t start = 0; start < selection.size();) {
        if (!joinsKeywordGroup(selection[start], nullptr)) {
            ++start;
            continue;
        }
        size_t end = start + 1;
        while (end < selection.size() && joinsKeywordGroup(selection[end], &selection[start]))
            ++end;
        if (end - start > 1 && groups.size() < size_t(std::numeric_limits<qint16>::max())) {
            Context::KeywordGroup group;
            for (size_t i = start; i < end; ++i) {
                group.bits |= quint64(1) << selection[i].keywordBit;
                group.rules.push_back(selection[i].rule);
            }
            selection[start].keywordGroup = qint16(groups.size());
            groups.push_back(std::move(group));
        }
        start = end;
    }
}

// Two selections that try the same rules the same way share a bucket.
inline bool sameSelection(const Bucket &a, const Bucket &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Candidate &x, const Candidate &y) {
        return x.rule == y.rule && x.keywordBit == y.keywordBit && x.wordClass == y.wordClass && x.shortcut == y.shortcut;
    });
}

// The index of selection among buckets; a new selection is added, its
// keyword groups marked.
Q_ALWAYS_INLINE quint8 bucketIndex(std::vector<Bucket> &buckets, Bucket &&selection, std::vector<Context::KeywordGroup> &groups)
{
    auto it = std::find_if(buckets.begin(), buckets.end(), [&selection](const Bucket &bucket) { return sameSelection(bucket, selection); });
    if (it == buckets.end()) {
        markKeywordGroups(selection, groups);
        it = buckets.insert(buckets.end(), std::move(selection));
    }
    return quint8(it - buckets.begin());
}

// The unplaced candidates of a selection.
Bucket lateSelection(const Bucket &selection)
{
    Bucket late;
    for (const Candidate &candidate : selection) {
        if (!candidate.placed)
            late.push_back(candidate);
    }
    return late;
}

Context::QuickPass quickPassOf(const Bucket &bucket)
{
    if (bucket.empty())
        return Context::QuickPass();
    const Candidate &first = bucket.front();
    // A plain rule asks for no column or first non-space; Fails is the
    // one shortcut that does not match.
    if (!first.plain || first.shortcut == RuleShortcut::None || first.shortcut == RuleShortcut::Fails || !first.rule->context().isStay())
        return Context::QuickPass();
    const Format &format = first.rule->attributeFormat();
    return Context::QuickPass{format.isValid() ? &format : nullptr, first.shortcut};
}

// Where a bucket goes: the empty one stays at 0; then the quick ones, whose
// first rule decides the pass wherever they are used, and the others
// without placed rules: the loop takes those at any offset without a
// further look. The buckets with placed rules come last.
enum BucketRank { Empty, Quick, Unplaced, Placed };

BucketRank rankOf(const Bucket &bucket)
{
    if (bucket.empty())
        return Empty;
    if (quickPassOf(bucket).shortcut != RuleShortcut::None)
        return Quick;
    return std::any_of(bucket.begin(), bucket.end(), [](const Candidate &candidate) { return candidate.placed; }) ? Placed : Unplaced;
}
}

void Context::keywordListChanged(const KeywordList *list) const
{
    if (!m_dispatchBuilt)
        return;
    for (const auto &rule : m_rules) {
        if (rule->type() == Rule::Type::Keyword && &asKeywordRule(rule.get())->keywordList() == list) {
            buildDispatch();
            return;
        }
    }
}

void Context::buildDispatch() const
{
    const RuleKeys keys = indexRules();
    for (int slot = 0; slot <= 128; ++slot) {
        Bucket selection = candidatesAt(slot, keys);
        // The late bucket first: the keyword groups are numbered in this order.
        if (keys.hasPlacedRules)
            m_lateBucketOf[std::size_t(slot)] = bucketIndex(m_lateBuckets, lateSelection(selection), m_keywordGroups);
        m_bucketOf[std::size_t(slot)] = bucketIndex(m_buckets, std::move(selection), m_keywordGroups);
    }
    rankBuckets();
    m_lateQuickPasses.clear();
    std::transform(m_lateBuckets.begin(), m_lateBuckets.end(), std::back_inserter(m_lateQuickPasses), quickPassOf);
    m_dispatchBuilt = true;
}

// Starts the dispatch afresh with the empty bucket, prepares each rule, gives
// the first keyword rules their bits in the keyword index and their word
// classes, and finds how far the placed rules reach.
Context::RuleKeys Context::indexRules() const
{
    m_buckets.clear();
    m_buckets.emplace_back();
    m_lateBuckets.clear();
    m_lateBuckets.emplace_back();
    m_lateFrom = 0;
    m_hasFirstNonSpaceRules = false;
    m_placedBucketsFrom = 0;
    m_keywordGroups.clear();
    m_keywordIndex = std::make_unique<KeywordIndex>();

    RuleKeys keys;
    std::vector<const DelimiterSet *> classDelimiters;
    for (const auto &rule : m_rules) {
        rule->prepareDispatch();
        int bit = -1;
        int wordClass = -1;
        if (rule->type() == Rule::Type::Keyword && int(classDelimiters.size()) < KeywordIndex::MaxRules) {
            const KeywordListRule *keywordRule = asKeywordRule(rule.get());
            bit = int(classDelimiters.size());
            m_keywordIndex->add(keywordRule->keywordList(), keywordRule->caseSensitivity(), bit);
            // Compared once here instead of at every word.
            wordClass = bit;
            for (int earlier = 0; earlier < bit; ++earlier) {
                if (*classDelimiters[size_t(earlier)] == keywordRule->delimiters()) {
                    wordClass = earlier;
                    break;
                }
            }
            classDelimiters.push_back(&keywordRule->delimiters());
        }
        keys.keywordBits.push_back(qint8(bit));
        keys.wordClasses.push_back(qint8(wordClass));
        if (rule->column() >= 0) {
            keys.hasPlacedRules = true;
            m_lateFrom = std::max(m_lateFrom, rule->column() < std::numeric_limits<int>::max() ? rule->column() + 1 : rule->column());
        }
        if (rule->firstNonSpace()) {
            keys.hasPlacedRules = m_hasFirstNonSpaceRules = true;
            // Offset 0 is never past the first non-space.
            m_lateFrom = std::max(m_lateFrom, 1);
        }
    }
    return keys;
}

// The rules, in list order, that can match where the text holds the
// character of slot (128: any non-ASCII character).
std::vector<Context::Candidate> Context::candidatesAt(int slot, const RuleKeys &keys) const
{
    const QChar c = slot < 128 ? QChar(char16_t(slot)) : QChar(char16_t(0x100));
    Bucket selection;
    for (size_t i = 0; i < m_rules.size(); ++i) {
        const Rule *rule = m_rules[i].get();
        // An expression that searches past c is passed over there by the loop anyway.
        if (!rule->canStartWith(c) || (rule->reportsSkipOffset() && !rule->isDynamic() && rule->searchesPast(c)))
            continue;
        selection.push_back(Candidate{rule, keys.keywordBits[i], keys.wordClasses[i], rule->type() == Rule::Type::Keyword,
                                      slot < 128 ? rule->shortcutAt(char16_t(slot)) : RuleShortcut::None, -1,
                                      rule->column() >= 0 || rule->firstNonSpace(), rule->isPlain()});
    }
    return selection;
}

// Puts the buckets in rank order, keeping their order within a rank, moves
// the slots along, and takes the quick buckets' passes.
void Context::rankBuckets() const
{
    std::vector<BucketRank> ranks;
    std::transform(m_buckets.begin(), m_buckets.end(), std::back_inserter(ranks), rankOf);
    std::vector<Bucket> ordered;
    std::vector<quint8> orderedIndex(m_buckets.size());
    m_quickPasses.clear();
    for (const BucketRank wanted : {Empty, Quick, Unplaced, Placed}) {
        if (wanted == Placed)
            m_placedBucketsFrom = int(ordered.size());
        for (size_t i = 0; i < m_buckets.size(); ++i) {
            if (ranks[i] != wanted)
                continue;
            orderedIndex[i] = quint8(ordered.size());
            if (wanted == Quick)
                m_quickPasses.push_back(quickPassOf(m_buckets[i]));
            ordered.push_back(std::move(m_buckets[i]));
        }
    }
    m_buckets = std::move(ordered);
    for (quint8 &bucket : m_bucketOf)
        bucket = orderedIndex[bucket];
    m_quickBuckets = int(m_quickPasses.size());
}
}
