#pragma once

#include <Velloram/velloram_export.h>

#include <QExplicitlySharedDataPointer>

namespace Velloram
{
class StateData;
class State;

/// A hash of \a state with \a seed, consistent with State::operator==().
VELLORAM_EXPORT size_t qHash(const State &state, size_t seed = 0);

/// The highlighting state at a line end; a null state is the document start.
class VELLORAM_EXPORT State
{
public:
    /// Constructs a null state: the state before the first line of a document.
    State();
    /// Constructs a copy of \a other; both share the same data.
    State(const State &other);
    /// Takes over the data of \a other, which becomes a null state.
    State(State &&other) noexcept;
    /// Releases this handle's reference to the shared data.
    ~State();
    /// Makes this state share \a other's data.
    State &operator=(const State &other);
    /// Takes over the data of \a other.
    State &operator=(State &&other) noexcept;

    /// True when both states continue highlighting the same way: the same stack of contexts with the same captures, of the same definition. A null state equals only a null state.
    bool operator==(const State &other) const;
    /// The negation of operator==().
    bool operator!=(const State &other) const { return !(*this == other); }

    /// True when the context at the top of the state folds by indentation: its definition asks for it and the context does not opt out. False for a null state.
    bool indentationBasedFoldingEnabled() const;

private:
    friend class StateData;
    friend size_t qHash(const State &state, size_t seed);
    // Copying shares the data, and writing through it does not detach.
    QExplicitlySharedDataPointer<StateData> d;
};
}
