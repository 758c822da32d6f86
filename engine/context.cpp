// How a context sorts its rules for the line loop: into buckets by the
// characters they can start with, with the keyword index and groups of its
// keyword rules, once its rule list is final.
#include "context_p.h"

#include "keywordlistrule_p.h"
#include "rule_p.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace Velloram
{
void Context::keywordListChanged(const KeywordList *list) const
{
    if (!m_dispatchBuilt)
        return;
    for (const auto &rule : m_rules) {
        if (rule->type() == Rule::Type::Keyword && &static_cast<const KeywordListRule *>(rule.get())->keywordList() == list) {
            buildDispatch();
            return;
        }
    }
}

void Context::buildDispatch() const
{
    m_buckets.clear();
    m_buckets.emplace_back();
    m_lateBuckets.clear();
    m_lateBuckets.emplace_back();
    m_lateFrom = 0;
    m_hasFirstNonSpaceRules = false;
    m_placedBucketsFrom = 0;
    bool hasPlacedRules = false;
    m_keywordGroups.clear();
    m_keywordIndex = std::make_unique<KeywordIndex>();
    std::vector<qint8> keywordBits;
    std::vector<qint8> wordClasses;
    std::vector<const DelimiterSet *> classDelimiters;
    for (const auto &rule : m_rules) {
        rule->prepareDispatch();
        int bit = -1;
        int wordClass = -1;
        if (rule->type() == Rule::Type::Keyword && int(classDelimiters.size()) < KeywordIndex::MaxRules) {
            const auto *keywordRule = static_cast<const KeywordListRule *>(rule.get());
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
        keywordBits.push_back(qint8(bit));
        wordClasses.push_back(qint8(wordClass));
        if (rule->column() >= 0) {
            hasPlacedRules = true;
            m_lateFrom = std::max(m_lateFrom, rule->column() < std::numeric_limits<int>::max() ? rule->column() + 1 : rule->column());
        }
        if (rule->firstNonSpace()) {
            hasPlacedRules = m_hasFirstNonSpaceRules = true;
            // Offset 0 is never past the first non-space.
            m_lateFrom = std::max(m_lateFrom, 1);
        }
    }
    // Runs of keyword candidates that need no column or firstNonSpace check
    // and share the scan of the word and its lookup form groups.
    const auto markKeywordGroups = [this](std::vector<Candidate> &selection) {
        const auto joins = [](const Candidate &candidate, const Candidate *first) {
            if (!candidate.isKeyword || candidate.keywordBit < 0 || candidate.rule->column() >= 0 || candidate.rule->firstNonSpace())
                return false;
            return !first
                || (candidate.wordClass == first->wordClass
                    && static_cast<const KeywordListRule *>(candidate.rule)->caseSensitivity()
                        == static_cast<const KeywordListRule *>(first->rule)->caseSensitivity());
        };
        for (size_t start = 0; start < selection.size();) {
            if (!joins(selection[start], nullptr)) {
                ++start;
                continue;
            }
            size_t end = start + 1;
            while (end < selection.size() && joins(selection[end], &selection[start]))
                ++end;
            if (end - start > 1 && m_keywordGroups.size() < size_t(std::numeric_limits<qint16>::max())) {
                KeywordGroup group;
                for (size_t i = start; i < end; ++i) {
                    group.bits |= quint64(1) << selection[i].keywordBit;
                    group.rules.push_back(selection[i].rule);
                }
                selection[start].keywordGroup = qint16(m_keywordGroups.size());
                m_keywordGroups.push_back(std::move(group));
            }
            start = end;
        }
    };
    // The index of selection among buckets, added if new.
    const auto bucketIndex = [&markKeywordGroups](std::vector<std::vector<Candidate>> &buckets, std::vector<Candidate> &&selection) {
        auto it = std::find_if(buckets.begin(), buckets.end(), [&](const std::vector<Candidate> &bucket) {
            return std::equal(bucket.begin(), bucket.end(), selection.begin(), selection.end(), [](const Candidate &a, const Candidate &b) {
                return a.rule == b.rule && a.keywordBit == b.keywordBit && a.wordClass == b.wordClass && a.shortcut == b.shortcut;
            });
        });
        if (it == buckets.end()) {
            markKeywordGroups(selection);
            it = buckets.insert(buckets.end(), std::move(selection));
        }
        return quint8(it - buckets.begin());
    };
    for (int slot = 0; slot <= 128; ++slot) {
        // Slot 128 stands for every non-ASCII character.
        const QChar c = slot < 128 ? QChar(char16_t(slot)) : QChar(char16_t(0x100));
        std::vector<Candidate> selection;
        for (size_t i = 0; i < m_rules.size(); ++i) {
            const Rule *rule = m_rules[i].get();
            // An expression that searches past c is passed over there by the loop anyway.
            if (rule->canStartWith(c) && !(rule->reportsSkipOffset() && !rule->isDynamic() && rule->searchesPast(c)))
                selection.push_back(Candidate{rule, keywordBits[i], wordClasses[i], rule->type() == Rule::Type::Keyword,
                                              slot < 128 ? rule->shortcutAt(char16_t(slot)) : RuleShortcut::None, -1,
                                              rule->column() >= 0 || rule->firstNonSpace(), rule->isPlain()});
        }
        if (hasPlacedRules) {
            std::vector<Candidate> late;
            for (const Candidate &candidate : selection) {
                if (!candidate.placed)
                    late.push_back(candidate);
            }
            m_lateBucketOf[std::size_t(slot)] = bucketIndex(m_lateBuckets, std::move(late));
        }
        m_bucketOf[std::size_t(slot)] = bucketIndex(m_buckets, std::move(selection));
    }
    const auto quickPassOf = [](const std::vector<Candidate> &bucket) {
        if (bucket.empty())
            return QuickPass();
        const Candidate &first = bucket.front();
        // A plain rule asks for no column or first non-space; Fails is the
        // one shortcut that does not match.
        if (!first.plain || first.shortcut == RuleShortcut::None || first.shortcut == RuleShortcut::Fails || !first.rule->context().isStay())
            return QuickPass();
        const Format &format = first.rule->attributeFormat();
        return QuickPass{format.isValid() ? &format : nullptr, first.shortcut};
    };
    // The empty bucket stays at 0; then the quick ones, whose first rule
    // decides the pass wherever they are used, and the others without placed
    // rules: the loop takes those at any offset without a further look.
    // The buckets with placed rules come last.
    const auto rank = [&quickPassOf](const std::vector<Candidate> &bucket) {
        if (bucket.empty())
            return 0;
        if (quickPassOf(bucket).shortcut != RuleShortcut::None)
            return 1;
        return std::any_of(bucket.begin(), bucket.end(), [](const Candidate &candidate) { return candidate.placed; }) ? 3 : 2;
    };
    std::vector<int> ranks;
    std::transform(m_buckets.begin(), m_buckets.end(), std::back_inserter(ranks), rank);
    std::vector<std::vector<Candidate>> ordered;
    std::vector<quint8> orderedIndex(m_buckets.size());
    m_quickPasses.clear();
    for (int wanted = 0; wanted <= 3; ++wanted) {
        for (size_t i = 0; i < m_buckets.size(); ++i) {
            if (ranks[i] != wanted)
                continue;
            orderedIndex[i] = quint8(ordered.size());
            if (wanted == 1)
                m_quickPasses.push_back(quickPassOf(m_buckets[i]));
            ordered.push_back(std::move(m_buckets[i]));
        }
        if (wanted == 2)
            m_placedBucketsFrom = int(ordered.size());
    }
    m_buckets = std::move(ordered);
    for (quint8 &bucket : m_bucketOf)
        bucket = orderedIndex[bucket];
    m_quickBuckets = int(m_quickPasses.size());
    m_lateQuickPasses.clear();
    std::transform(m_lateBuckets.begin(), m_lateBuckets.end(), std::back_inserter(m_lateQuickPasses), quickPassOf);
    m_dispatchBuilt = true;
}
}
