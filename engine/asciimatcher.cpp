#include "asciimatcher_p.h"

#include <algorithm>

namespace Velloram
{
namespace
{
using Kind = PatternNode::Kind;
using Greed = PatternNode::Greed;

// Beyond these the search is left to the regular-expression engine: its
// per-call cost pays off on searches longer than that.
constexpr int MaxSteps = 40;
constexpr int MaxDepth = 200;

bool canMatchEmpty(const PatternNode &node)
{
    switch (node.kind) {
    case Kind::Unit:
        return false;
    case Kind::Sequence:
        return std::all_of(node.children.begin(), node.children.end(), canMatchEmpty);
    case Kind::Alternation:
        return std::any_of(node.children.begin(), node.children.end(), canMatchEmpty);
    case Kind::Group:
    case Kind::AtomicGroup:
        return canMatchEmpty(node.children.front());
    case Kind::Repeat:
        return node.min == 0 || canMatchEmpty(node.children.front());
    default:
        return true;
    }
}

bool runnable(const PatternNode &node)
{
    if ((node.kind == Kind::Unit && node.inexact) || node.kind == Kind::BackReference)
        return false;
    if (node.kind == Kind::Repeat && node.max > 1 && canMatchEmpty(node.children.front()))
        return false;
    return std::all_of(node.children.begin(), node.children.end(), runnable);
}

// Whether every match of node begins with the anchor.
bool beginsWith(const PatternNode &node, Kind anchor)
{
    switch (node.kind) {
    case Kind::Sequence:
        return !node.children.empty() && beginsWith(node.children.front(), anchor);
    case Kind::Group:
    case Kind::AtomicGroup:
        return beginsWith(node.children.front(), anchor);
    case Kind::Alternation:
        return std::all_of(node.children.begin(), node.children.end(), [anchor](const PatternNode &child) { return beginsWith(child, anchor); });
    default:
        return node.kind == anchor;
    }
}

inline bool isPrintable(char16_t u)
{
    return (u >= 0x20 && u < 0x7f) || u == u'\t';
}

inline bool isWordUnit(char16_t u)
{
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}

// What to do once a node has matched: go on in a sequence, count another
// iteration of a repeat, or stop and report where the match ended.
struct Continuation {
    enum class Type : quint8 { Sequence, Repeat, Stop } type;
    const PatternNode *node = nullptr;
    int index = 0;
    const Continuation *parent = nullptr;
    int *end = nullptr;
    bool greedyOnly = false;
};

class Run
{
public:
    Run(QStringView text, int searchStart)
        : m_units(text.utf16())
        , m_size(int(text.size()))
        , m_searchStart(searchStart)
    {
    }

    bool aborted() const { return m_aborted; }

    // Whether node matches at pos with the rest, k, matching after it.
    bool match(const PatternNode &node, int pos, const Continuation *k)
    {
        if (!step())
            return false;
        Depth depth(*this);
        if (m_aborted)
            return false;
        switch (node.kind) {
        case Kind::Unit:
            return pos < m_size && unitMatches(node, pos) && proceed(pos + 1, k);
        case Kind::Sequence: {
            const Continuation next{Continuation::Type::Sequence, &node, 0, k};
            return proceed(pos, &next);
        }
        case Kind::Alternation:
            for (const PatternNode &child : node.children) {
                if (match(child, pos, k))
                    return true;
                if (m_aborted)
                    return false;
            }
            return false;
        case Kind::Group:
            return match(node.children.front(), pos, k);
        case Kind::AtomicGroup: {
            int end = 0;
            if (!first(node.children.front(), pos, end))
                return false;
            return proceed(end, k);
        }
        case Kind::Repeat:
            return repeat(node, pos, k);
        case Kind::LookAhead:
        case Kind::NegativeLookAhead: {
            int end = 0;
            const bool found = first(node.children.front(), pos, end);
            if (m_aborted || found != (node.kind == Kind::LookAhead))
                return false;
            return proceed(pos, k);
        }
        case Kind::LookBehind:
        case Kind::NegativeLookBehind: {
            const bool found = behind(node.children.front(), pos);
            if (m_aborted || found != (node.kind == Kind::LookBehind))
                return false;
            return proceed(pos, k);
        }
        case Kind::WordBoundary:
        case Kind::NotWordBoundary: {
            const bool before = pos > 0 && read(pos - 1) && isWordUnit(m_units[pos - 1]);
            const bool after = pos < m_size && read(pos) && isWordUnit(m_units[pos]);
            if (m_aborted || (before != after) != (node.kind == Kind::WordBoundary))
                return false;
            return proceed(pos, k);
        }
        case Kind::SubjectStart:
            return pos == 0 && proceed(pos, k);
        case Kind::SearchStart:
            return pos == m_searchStart && proceed(pos, k);
        case Kind::SubjectEnd:
            // Also true before a final line feed, which read() refuses.
            if (pos < m_size) {
                read(pos);
                return false;
            }
            return proceed(pos, k);
        }
        return false;
    }

    // The first way node matches at pos, without backtracking into it later.
    bool first(const PatternNode &node, int pos, int &end, bool greedyOnly = false)
    {
        const Continuation stop{Continuation::Type::Stop, nullptr, 0, nullptr, &end, greedyOnly};
        if (greedyOnly)
            return repeat(node, pos, &stop, true);
        return match(node, pos, &stop);
    }

private:
    struct Depth {
        explicit Depth(Run &run)
            : m_run(run)
        {
            if (++m_run.m_depth > MaxDepth)
                m_run.m_aborted = true;
        }
        ~Depth() { --m_run.m_depth; }
        Run &m_run;
    };

    bool step()
    {
        if (++m_steps > MaxSteps)
            m_aborted = true;
        return !m_aborted;
    }

    // Units outside printable ASCII and tab may classify differently: give up.
    bool read(int pos)
    {
        const char16_t u = m_units[pos];
        if ((u >= 0x20 && u < 0x7f) || u == u'\t')
            return true;
        m_aborted = true;
        return false;
    }

    // Beyond printable ASCII only sets made of ASCII characters are certain.
    bool unitMatches(const PatternNode &unit, int pos)
    {
        const char16_t u = m_units[pos];
        if ((u >= 0x20 && u < 0x7f) || u == u'\t')
            return unit.units.ascii[u];
        if (unit.exactBeyondAscii && !QChar::isSurrogate(u))
            return unit.units.contains(u);
        m_aborted = true;
        return false;
    }

    bool proceed(int pos, const Continuation *k)
    {
        if (!step())
            return false;
        switch (k->type) {
        case Continuation::Type::Stop:
            *k->end = pos;
            return true;
        case Continuation::Type::Sequence: {
            if (k->index == int(k->node->children.size()))
                return proceed(pos, k->parent);
            const Continuation next{Continuation::Type::Sequence, k->node, k->index + 1, k->parent};
            return match(k->node->children[k->index], pos, &next);
        }
        case Continuation::Type::Repeat:
            return iterate(*k->node, k->index, pos, k->parent, k->greedyOnly);
        }
        return false;
    }

    bool repeat(const PatternNode &node, int pos, const Continuation *k, bool greedyOnly = false)
    {
        if (node.greed == Greed::Possessive && !greedyOnly) {
            int end = 0;
            if (!first(node, pos, end, true))
                return false;
            return proceed(end, k);
        }
        const PatternNode &child = node.children.front();
        if (child.kind != Kind::Unit)
            return iterate(node, 0, pos, k, greedyOnly);
        // One unit per iteration, without a continuation per unit.
        auto unitAt = [&](int at) { return at < m_size && step() && unitMatches(child, at); };
        if (node.greed == Greed::Lazy && !greedyOnly) {
            int n = 0;
            for (; n < node.min; ++n) {
                if (!unitAt(pos + n))
                    return false;
            }
            for (;; ++n) {
                if (proceed(pos + n, k))
                    return true;
                if (m_aborted || n >= node.max || !unitAt(pos + n))
                    return false;
            }
        }
        int count = 0;
        while (count < node.max && unitAt(pos + count))
            ++count;
        if (m_aborted || count < node.min)
            return false;
        for (int n = count; n >= node.min; --n) {
            if (proceed(pos + n, k))
                return true;
            if (m_aborted)
                return false;
        }
        return false;
    }

    // count iterations of node are done and the text is at pos.
    bool iterate(const PatternNode &node, int count, int pos, const Continuation *k, bool greedyOnly)
    {
        const PatternNode &child = node.children.front();
        const Continuation again{Continuation::Type::Repeat, &node, count + 1, k, nullptr, greedyOnly};
        if (node.greed == Greed::Lazy && !greedyOnly) {
            if (count >= node.min && proceed(pos, k))
                return true;
            if (m_aborted || count >= node.max)
                return false;
            return match(child, pos, &again);
        }
        if (count < node.max && match(child, pos, &again))
            return true;
        if (m_aborted || count < node.min)
            return false;
        return proceed(pos, k);
    }

    bool behind(const PatternNode &inner, int pos)
    {
        auto tryAlternative = [&](const PatternNode &alternative) {
            const int start = pos - fixedLength(alternative);
            int end = 0;
            return start >= 0 && first(alternative, start, end);
        };
        if (inner.kind != Kind::Alternation)
            return tryAlternative(inner);
        for (const PatternNode &alternative : inner.children) {
            if (tryAlternative(alternative))
                return true;
            if (m_aborted)
                return false;
        }
        return false;
    }

    const char16_t *m_units;
    int m_size;
    int m_searchStart;
    int m_steps = 0;
    int m_depth = 0;
    bool m_aborted = false;
};
}

std::unique_ptr<AsciiMatcher> AsciiMatcher::create(PatternNode tree, const UnitSet *start)
{
    if (!runnable(tree) || !lookBehindsFixed(tree))
        return nullptr;
    return std::unique_ptr<AsciiMatcher>(new AsciiMatcher(std::move(tree), start));
}

AsciiMatcher::AsciiMatcher(PatternNode tree, const UnitSet *start)
    : m_tree(std::move(tree))
    , m_anchoredAtSearchStart(m_tree.contains(Kind::SearchStart))
    , m_onlyAtSearchStart(beginsWith(m_tree, Kind::SearchStart))
    , m_onlyAtSubjectStart(beginsWith(m_tree, Kind::SubjectStart))
    , m_startKnown(start != nullptr)
{
    if (start)
        m_start = *start;
    if (m_tree.kind == Kind::Sequence && !m_tree.children.empty()) {
        const PatternNode &first = m_tree.children.front();
        if (first.kind == Kind::WordBoundary) {
            m_before = Before::WordBoundary;
        } else if (first.kind == Kind::LookBehind) {
            const PatternNode *inner = &first.children.front();
            if (inner->kind == Kind::Sequence && inner->children.size() == 1)
                inner = &inner->children.front();
            if (inner->kind == Kind::Unit && !inner->pair) {
                m_before = Before::Unit;
                m_unitBefore = inner->units;
            }
        }
    }
}

AsciiMatcher::Outcome AsciiMatcher::search(QStringView text, int offset, int &start, int &end) const
{
    Run run(text, offset);
    const char16_t *units = text.utf16();
    const int size = int(text.size());
    if (m_onlyAtSubjectStart && offset > 0)
        return Outcome::NoMatch;
    // An anchored expression has one place to start.
    const int lastStart = m_onlyAtSearchStart || m_onlyAtSubjectStart ? offset : size;
    for (int at = offset; at <= lastStart; ++at) {
        // A match cannot start where no match starts, nor at the end when it is never empty.
        if (m_startKnown && (at == size || !m_start.contains(units[at])))
            continue;
        // Nor where the unit before already fails its first item: between two
        // word characters for \b, or after a printable unit outside the set
        // of (?<=[...]). Units the matcher cannot judge are left to it.
        if (m_before == Before::WordBoundary && at > 0 && at < size && isWordUnit(units[at - 1]) && isWordUnit(units[at]))
            continue;
        if (m_before == Before::Unit && (at == 0 || (isPrintable(units[at - 1]) && !m_unitBefore.ascii[units[at - 1]])))
            continue;
        if (run.first(m_tree, at, end)) {
            start = at;
            return Outcome::Match;
        }
        if (run.aborted()) {
            // \G holds only where the search starts: that cannot move.
            start = m_anchoredAtSearchStart ? offset : at;
            return Outcome::Undecided;
        }
    }
    return Outcome::NoMatch;
}
}
