/*
 * Gives callers a copyable, comparable and hashable value for the highlighting state, keeping the
 * context stack behind a pointer to a type that is only declared here.
 */
#pragma once

#include <Velloram/velloram_export.h>

#include <QExplicitlySharedDataPointer>

namespace Velloram
{
class StateData;
class State;

VELLORAM_EXPORT size_t qHash(const State &state, size_t seed = 0);

// The highlighting state at a line end; a null state is the document start.
class VELLORAM_EXPORT State
{
public:
    State();
    State(const State &other);
    State(State &&other) noexcept;
    ~State();
    State &operator=(const State &other);
    State &operator=(State &&other) noexcept;

    bool operator==(const State &other) const;
    bool operator!=(const State &other) const { return !(*this == other); }

    bool indentationBasedFoldingEnabled() const;

private:
    friend class StateData;
    friend size_t qHash(const State &state, size_t seed);
    // Copying shares the data, and writing through it does not detach.
    QExplicitlySharedDataPointer<StateData> d;
};
}
