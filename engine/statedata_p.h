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
    static StateData *get(const State &state) { return state.d.data(); }
    static StateData *reset(State &state);
    static StateData *detach(State &state);

    qsizetype size() const { return m_contextStack.size(); }
    void push(const Context *context, QStringList &&captures);
    bool pop(int popCount);
    const Context *topContext() const { return m_contextStack.last().context; }
    const QStringList &topCaptures() const { return m_contextStack.last().captures; }
    // Real nesting is shallow: a line's copy of the stack needs no allocation of its own.
    using Stack = QVarLengthArray<StackEntry, 8>;
    const Stack &stack() const { return m_contextStack; }

    quint64 definitionId = 0;

private:
    friend class State;
    Stack m_contextStack;
};
}
