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
    const QList<StackEntry> &stack() const { return m_contextStack; }

    quint64 definitionId = 0;

private:
    friend class State;
    QList<StackEntry> m_contextStack;
};
}
