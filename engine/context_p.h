#pragma once

#include "keywordlist_p.h"

#include <Velloram/format.h>

#include <array>
#include <memory>
#include <vector>

#include <QString>

namespace Velloram
{
class Context;
class ContextChange;
class Rule;
struct PendingSwitch;

// What the line loop knows of a rule's match at an offset holding a given
// ASCII unit without calling the rule.
enum class RuleShortcut : quint8 {
    None, // the rule has to be called
    OneUnit, // it matches exactly that unit
    Spaces, // it matches the run of spaces starting there
    Identifier, // it matches the identifier starting there
    // It fails, and the search it would run, tried only there, ends its
    // tries on the line: as if it had been called.
    Fails,
};

// What the engine leaves to whoever made the contexts, until it is needed:
// a context's own switches and its included rules before it is first
// entered, a switch into another definition when it is first taken. The
// definition that owns the contexts answers; the engine knows no more of it.
class ContextLoader
{
public:
    // Makes the context ready to be entered.
    virtual void prepareContext(Context &context) = 0;
    // The target of a switch into another definition, loaded; null (after a
    // warning) when there is none.
    virtual Context *lookUpSwitchTarget(const PendingSwitch &pending) = 0;

protected:
    ~ContextLoader() = default;
};

// A switch into another definition, looked up when it is first taken.
struct PendingSwitch {
    ContextLoader *loader;
    QString contextName;
    QString definitionName;
};

// Whether a regular expression switching through a change must keep its
// capture groups; Undecided while its target is not resolved.
enum class CaptureNeed : quint8 { No, Yes, Undecided };

// A resolved context-switch attribute: pop, then push the target (if any).
class ContextChange
{
public:
    // What has to happen before the switch is applied.
    enum class Lazy : quint8 {
        None,
        // The target's definition is still to be looked up, or the target
        // context to be resolved.
        Pending,
        // A look-ahead rule whose target turned out missing: it is passed
        // over, as it would have been left out had the target been looked up
        // at load.
        Inert,
    };

    const Context *target() const { return m_target; }
    int popCount() const { return m_popCount; }
    bool isStay() const { return m_isStay; }
    bool isLazy() const { return m_lazy != Lazy::None; }
    // The definition name of a switch into another definition not looked up yet.
    const PendingSwitch *pending() const { return m_pending; }

    // Looks up a pending switch and prepares its target, the first time the
    // switch is taken.
    void resolve() const;
    // Looks up a pending switch only.
    void resolvePending() const;
    // Sets the target, and whether the change now stays.
    void setTarget(Context *target) const;
    CaptureNeed captureNeed() const;

    // A switch into another definition reads as not staying until it is
    // looked up: only then is it known whether the target exists.
    mutable Context *m_target = nullptr;
    mutable const PendingSwitch *m_pending = nullptr;
    int m_popCount = 0;
    mutable bool m_isStay = true;
    mutable Lazy m_lazy = Lazy::None;
};

// Runtime form of one <context>; owned by the definition that made it, addressed by pointer.
class Context
{
public:
    enum class ResolveState : quint8 { Unresolved = 0, Resolving = 1, Resolved = 2 };

    Context() = default;
    Context(Context &&) = default;
    Context &operator=(Context &&) = default;
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    const std::vector<std::shared_ptr<Rule>> &rules() const { return m_rules; }
    const QString &name() const { return m_name; }
    const ContextChange &lineEndContext() const { return m_lineEndContext; }
    const ContextChange &lineEmptyContext() const { return m_lineEmptyContext; }
    const ContextChange &fallthroughContext() const { return m_fallthroughContext; }
    const Format &attributeFormat() const { return m_attributeFormat; }
    bool hasDynamicRule() const { return m_hasDynamicRule; }
    bool stopEmptyLineContextSwitchLoop() const { return m_stopEmptyLineContextSwitchLoop; }
    bool indentationBasedFoldingEnabled() const { return m_indentationBasedFolding; }

    // A rule to try, with its bit in the context's keyword index (-1: none).
    // Keyword rules of the index with equal delimiters share a word class,
    // so they share the scan of a word. A run of keyword candidates of one
    // word class and case sensitivity, tried at any offset, is a group that
    // one lookup of the word answers for; its first candidate names it.
    struct Candidate {
        const Rule *rule;
        qint8 keywordBit;
        qint8 wordClass;
        bool isKeyword;
        RuleShortcut shortcut;
        qint16 keywordGroup = -1;
        // The rule asks for a column or the first non-space: checked before it is tried.
        bool placed = false;
        // Rule::isPlain, kept at hand.
        bool plain = false;
    };
    struct KeywordGroup {
        // The members' bits in the keyword index, and the members in order.
        quint64 bits = 0;
        std::vector<const Rule *> rules;
    };

    // The rules, in list order, that can match at an offset holding c; built on
    // first use, when the rule list is final.
    // After the words of list changed: the keyword index is built anew if it
    // holds the list's words.
    void keywordListChanged(const KeywordList *list) const;

    const std::vector<Candidate> &rulesFor(QChar c) const
    {
        if (!m_dispatchBuilt)
            buildDispatch();
        return bucket(bucketFor(c.unicode()));
    }

    // True when no rule can match at an offset holding u; valid once rulesFor
    // has been called.
    bool triesNothingAt(char16_t u) const { return bucketFor(u) == 0; }

    // The bucket of the rules for u, and whether none of them asks for a
    // column or the first non-space, or the first of them decides the pass
    // (a quick bucket): then they hold at every offset. No bucket is
    // unplaced before rulesFor has been called.
    int bucketFor(char16_t u) const { return m_bucketOf[u < 128 ? u : 128]; }
    bool isUnplaced(int bucket) const { return bucket < m_placedBucketsFrom; }
    const std::vector<Candidate> &bucket(int bucket) const { return m_buckets[size_t(bucket)]; }
    // From lateFrom() on, past every column the rules ask for, and, when some
    // rule asks for the first non-space, past that too, the placed rules are
    // never tried: these buckets leave them out. Valid once rulesFor has
    // been called, for a context with placed rules.
    const std::vector<Candidate> &lateRulesFor(char16_t u) const { return m_lateBuckets[m_lateBucketOf[u < 128 ? u : 128]]; }
    int lateFrom() const { return m_lateFrom; }
    bool hasFirstNonSpaceRules() const { return m_hasFirstNonSpaceRules; }

    // What a pass does whose first rule to try is a
    // shortcut that switches nothing and reports no folding: it always
    // matches, so the pass only moves the offset on and colours the text in
    // format (the context's own when null). None as the shortcut otherwise.
    // For the buckets and the late ones; valid once rulesFor has been called.
    struct QuickPass {
        const Format *format = nullptr;
        RuleShortcut shortcut = RuleShortcut::None;
    };
    // The quick buckets follow the empty one; the rest of the unplaced ones follow them.
    bool isQuick(int bucket) const { return unsigned(bucket - 1) < unsigned(m_quickBuckets); }
    const QuickPass &quickPass(int bucket) const { return m_quickPasses[size_t(bucket - 1)]; }
    const QuickPass &lateQuickPassAt(char16_t u) const { return m_lateQuickPasses[m_lateBucketOf[u < 128 ? u : 128]]; }

    // The keyword lists of the context's first keyword rules, in one lookup;
    // valid once rulesFor has been called.
    const KeywordIndex &keywordIndex() const { return *m_keywordIndex; }
    const KeywordGroup &keywordGroup(int group) const { return m_keywordGroups[size_t(group)]; }

    // Switches resolved and includes expanded: the context may be entered.
    bool isReady() const { return m_switchesReady && m_resolveState == ResolveState::Resolved; }
    // Has its loader make it ready.
    void prepare() { m_loader->prepareContext(*this); }

    // Filled by the loader of the definition that owns the context.
    std::vector<std::shared_ptr<Rule>> m_rules;
    ContextLoader *m_loader = nullptr;
    QString m_name;
    ContextChange m_lineEndContext;
    ContextChange m_lineEmptyContext;
    ContextChange m_fallthroughContext;
    Format m_attributeFormat;
    ResolveState m_resolveState = ResolveState::Unresolved;
    bool m_hasDynamicRule = false;
    bool m_stopEmptyLineContextSwitchLoop = true;
    bool m_indentationBasedFolding = false;
    // lineEndContext, lineEmptyContext and fallthroughContext looked up.
    bool m_switchesReady = false;

private:
    // Sorts the rules into buckets (context.cpp explains how and why).
    void buildDispatch() const;
    struct RuleKeys;
    RuleKeys indexRules() const;
    std::vector<Candidate> candidatesAt(int slot, const RuleKeys &keys) const;
    void rankBuckets() const;

    // One bucket per distinct rule selection, the empty one first; slots 0-127
    // are the ASCII codes, 128 the rest.
    mutable std::vector<std::vector<Candidate>> m_buckets;
    mutable std::vector<std::vector<Candidate>> m_lateBuckets;
    // One per quick bucket, and one per late bucket.
    mutable std::vector<QuickPass> m_quickPasses;
    mutable std::vector<QuickPass> m_lateQuickPasses;
    mutable std::unique_ptr<KeywordIndex> m_keywordIndex;
    mutable std::vector<KeywordGroup> m_keywordGroups;
    mutable std::array<quint8, 129> m_bucketOf{};
    mutable std::array<quint8, 129> m_lateBucketOf{};
    mutable int m_lateFrom = 0;
    mutable bool m_hasFirstNonSpaceRules = false;
    // Buckets from here on hold placed rules.
    mutable int m_placedBucketsFrom = 0;
    mutable int m_quickBuckets = 0;
    mutable bool m_dispatchBuilt = false;
};
}
