#pragma once

#include "state.h"

#include <QSharedData>
#include <QStringList>
#include <QVarLengthArray>

namespace Velloram
{
class Context;

struct StackEntry {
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
    bool pop(int popCount);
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
}
