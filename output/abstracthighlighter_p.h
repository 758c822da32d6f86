#pragma once

#include "definition.h"
#include "lineloop_p.h"
#include "statedata_p.h"
#include "theme.h"

#include <array>

namespace Velloram
{
class AbstractHighlighterPrivate
{
public:
    virtual ~AbstractHighlighterPrivate() = default;

    // Looks a definition up again after a repository reload and loads it fully.
    void prepareDefinition();
    void lookUpAndLoadDefinition();

    Definition m_definition;
    Theme m_theme;
    LineScratch m_lineScratch;

    // Lines that change the stack mostly repeat a change seen before, from the
    // same incoming state: the canonical state that change led to is kept, so
    // that such a line neither builds its state nor looks it up.
    struct Transition {
        // Holds the incoming data, so that no other state takes its address.
        State from;
        qsizetype kept = 0;
        int pushedCount = 0;
        std::array<const Context *, 4> pushed{};
        State to;
    };
    // The slot for what ws did, null when such a change is not kept (captures
    // pushed, or more pushed than a slot holds).
    Transition *transitionSlot(const WorkingState &ws);
    static bool isTransition(const Transition &slot, const WorkingState &ws);
    static constexpr int TransitionBits = 8;
    std::array<Transition, 1 << TransitionBits> m_transitions;
};
}
