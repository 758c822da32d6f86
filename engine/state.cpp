/*
 * Fills, compares and hashes the context stack that one line hands to the next. A State is a
 * handle on a StateData: reset puts fresh data behind it, then push or assign fills the stack.
 * Copies of a State point at the same data, so a change made through one shows in all. Equality
 * and hash read the same things (contexts by address, captures, definition id), so equal states
 * hash alike.
 */
#include "context_p.h"
#include "statedata_p.h"

#include <algorithm>

namespace Velloram
{
StateData *StateData::reset(State &state)
{
    auto *data = new StateData;
    state.d.reset(data);
    return data;
}

void StateData::push(const Context *context, QStringList &&captures)
{
    // Every line's state is a copy of the stack; a definition that pushes
    // without popping must not make each copy grow with the document.
    if (m_contextStack.size() >= MaxDepth)
        return;
    m_contextStack.emplace_back(StackEntry{context, std::move(captures)});
}

void StateData::assign(const StateData &base, qsizetype keep, QVarLengthArray<StackEntry, 8> &&pushed)
{
    // The old stack goes first, so base must be another object; keep may not exceed its size.
    m_contextStack.clear();
    m_contextStack.reserve(keep + pushed.size());
    m_contextStack.append(base.m_contextStack.constData(), keep);
    for (StackEntry &entry : pushed)
        m_contextStack.emplace_back(std::move(entry));
}

// Defaulted here, where StateData is complete, since the pointer may have to delete it.
State::State() = default;
State::State(const State &other) = default;
State::State(State &&other) noexcept = default;
State::~State() = default;
State &State::operator=(const State &other) = default;
State &State::operator=(State &&other) noexcept = default;

bool State::operator==(const State &other) const
{
    const StateData *a = d.data();
    const StateData *b = other.d.data();
    if (a == b)
        return true;
    // Two nulls were equal above, so here just one is null.
    if (!a || !b)
        return false;
    const StateData::Stack &stackA = a->m_contextStack;
    const StateData::Stack &stackB = b->m_contextStack;
    if (stackA.size() != stackB.size())
        return false;
    for (qsizetype i = 0; i < stackA.size(); ++i) {
        if (stackA[i].context != stackB[i].context || stackA[i].captures != stackB[i].captures)
            return false;
    }
    return a->definitionId == b->definitionId;
}

bool State::indentationBasedFoldingEnabled() const
{
    // topContext reads the last entry, so an empty stack must be answered first.
    if (!d || d->m_contextStack.isEmpty())
        return false;
    return d->topContext()->indentationBasedFoldingEnabled();
}

namespace
{
inline quint64 combine(quint64 h, quint64 v)
{
    // The order of calls counts: the same entries stacked the other way round generally hash
    // differently.
    return h ^ (v + 0x9e3779b9ULL + (h << 6) + (h >> 2));
}

inline quint64 mix(quint64 x)
{
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93ULL;
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93ULL;
    x ^= x >> 32;
    return x;
}
}

size_t qHash(const State &state, size_t seed)
{
    const StateData *data = state.d.data();
    // A null state hashes to 0 whatever the seed.
    if (!data)
        return 0;
    quint64 stackHash = 0;
    for (const StackEntry &entry : data->stack()) {
        quint64 captureHash = 0;
        for (const QString &capture : entry.captures)
            captureHash = combine(captureHash, qHash(capture, size_t(0)));
        const quint64 entryHash = combine(combine(0, mix(quint64(quintptr(entry.context)))), captureHash);
        stackHash = combine(stackHash, entryHash);
    }
    const quint64 inner = combine(combine(0, mix(data->definitionId)), mix(stackHash));
    return size_t(combine(quint64(seed), inner));
}
}
