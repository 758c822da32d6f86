#pragma once

#include "context_p.h"
#include "state.h"

#include <algorithm>

#include <QSharedData>
#include <QStringList>
#include <QVarLengthArray>

namespace Velloram
{

struct StackEntry {
    StackEntry() = default;
    // For emplacing, which clang 14 cannot do with an aggregate.
    StackEntry(const Context *context, QStringList captures)
        : context(context)
        , captures(std::move(captures))
    {
    }

    const Context *context = nullptr;
    QStringList captures;

    bool operator==(const StackEntry &other) const { return context == other.context && captures == other.captures; }
};
}
Q_DECLARE_TYPEINFO(Velloram::StackEntry, Q_RELOCATABLE_TYPE);

namespace Velloram
{

class StateData : public QSharedData
{
public:
    // Deeper than any real nesting; pushes beyond it are dropped.
    static constexpr qsizetype MaxDepth = 4096;

    static StateData *get(const State &state) { return state.d.data(); }
    static StateData *reset(State &state);

    qsizetype size() const { return m_contextStack.size(); }
    void push(const Context *context, QStringList &&captures);
    // The stack becomes the first keep entries of base, then pushed.
    void assign(const StateData &base, qsizetype keep, QVarLengthArray<StackEntry, 8> &&pushed);
    const Context *topContext() const { return m_contextStack.last().context; }
    const QStringList &topCaptures() const { return m_contextStack.last().captures; }
    // Real nesting is shallow: a line's copy of the stack needs no allocation of its own.
    using Stack = QVarLengthArray<StackEntry, 8>;
    const Stack &stack() const { return m_contextStack; }

    quint64 definitionId = 0;
    // Set while the state is the one its definition keeps for its value.
    bool canonical = false;

private:
    friend class State;
    Stack m_contextStack;
};

// The state being built for the next line: the first entries of the
// incoming stack that the line left in place, then what it pushed. A line
// that ends where it began copies nothing.
class WorkingState
{
public:
    explicit WorkingState(State incoming)
        : m_incoming(std::move(incoming))
        , m_base(StateData::get(m_incoming))
        , m_kept(m_base->size())
        , m_top(&m_base->stack()[m_kept - 1])
    {
    }
    // The top entry may point into the entries held inline.
    Q_DISABLE_COPY_MOVE(WorkingState)

    // Asked for at every pass of the loop: kept at hand rather than found.
    const Context *topContext() const { return m_top->context; }
    const QStringList &topCaptures() const { return m_top->captures; }

    // Most rules stay, push one context or pop one this line pushed: those
    // cases are kept where the loop can inline them.
    Q_ALWAYS_INLINE bool applySwitch(const ContextChange &change, QStringList &&captures)
    {
        // The first time a switch is taken, its target is looked up and resolved.
        if (Q_UNLIKELY(change.isLazy()))
            change.resolve();
        const int popCount = change.popCount();
        if (popCount <= 0) {
            if (!change.target())
                return true;
            if (popCount == 0 && m_pushed.size() < m_pushed.capacity() && size() < StateData::MaxDepth) {
                m_top = &m_pushed.emplace_back(change.target(), std::move(captures));
                return true;
            }
        } else if (popCount == 1 && !change.target() && !m_pushed.isEmpty()) {
            // The bottom entry is never among the pushed ones.
            m_pushed.removeLast();
            updateTop();
            return true;
        }
        return switchContext(change, std::move(captures));
    }

    // What the line did to the stack: it kept the first kept() entries of
    // the incoming one, then pushed pushed().
    const State &incoming() const { return m_incoming; }
    qsizetype kept() const { return m_kept; }
    const StateData::Stack &pushed() const { return m_pushed; }
    bool isUnchanged() const { return m_pushed.isEmpty() && m_kept == m_base->size(); }

    // The state for the next line: the incoming one when the stack is as it came.
    State result(quint64 definitionId)
    {
        if (isUnchanged())
            return m_incoming;
        State state;
        StateData *data = StateData::reset(state);
        data->assign(*m_base, m_kept, std::move(m_pushed));
        data->definitionId = definitionId;
        return state;
    }

    qsizetype size() const { return m_kept + m_pushed.size(); }
    // Pushes dropped at the depth bound so far: a switch that only pushed
    // and was refused has changed nothing.
    int refusedPushes() const { return m_refusedPushes; }

    // Pops popCount entries, never the bottom one (the initial context);
    // false when that left fewer popped than asked.
    bool pop(int popCount)
    {
        if (popCount <= 0)
            return true;
        const qsizetype size = this->size();
        // The bottom entry is the initial context and stays.
        const qsizetype keep = std::max<qsizetype>(1, size - popCount);
        if (keep >= m_kept) {
            while (m_pushed.size() > keep - m_kept)
                m_pushed.removeLast();
        } else {
            m_pushed.clear();
            m_kept = keep;
        }
        updateTop();
        return popCount < size;
    }
    void push(const Context *context, QStringList &&captures)
    {
        if (size() >= StateData::MaxDepth) {
            ++m_refusedPushes;
            return;
        }
        m_top = &m_pushed.emplace_back(context, std::move(captures));
    }

private:
    Q_NEVER_INLINE bool switchContext(const ContextChange &change, QStringList &&captures)
    {
        bool popped = true;
        if (change.popCount() == 1 && !m_pushed.isEmpty()) {
            // The common single pop of an entry this line pushed; the bottom entry is never among those.
            m_pushed.removeLast();
            updateTop();
        } else {
            popped = pop(change.popCount());
        }
        if (change.target()) {
            push(change.target(), std::move(captures));
            return true;
        }
        return popped;
    }

    void updateTop() { m_top = m_pushed.isEmpty() ? &m_base->stack()[m_kept - 1] : &m_pushed.last(); }

    State m_incoming;
    const StateData *m_base;
    qsizetype m_kept;
    StateData::Stack m_pushed;
    // The entry on top of the stack, in m_pushed or in the incoming stack.
    const StackEntry *m_top;
    int m_refusedPushes = 0;
};
}
