#pragma once

#include <QtGlobal>

#include <vector>

namespace Velloram
{
class Rule;

// Rule identity to skip offset (and, when known, the end of the match found
// there) for one line. Long definitions leave many entries per line, so a
// small open-addressing table instead of a list; it lives as long as its
// highlighter, and a new line only starts a new generation instead of
// wiping the slots.
class SkipTable
{
public:
    SkipTable() { m_slots.resize(InitialSlots); }

    struct Entry {
        int offset = 0;
        int matchEnd = 0;
    };

    // What is stored for rule, zeros when nothing is yet. The reference
    // stays valid until the next call of entryFor or clear.
    Entry &entryFor(const Rule *rule)
    {
        for (size_t i = slotOf(rule);; i = (i + 1) & mask()) {
            Slot &slot = m_slots[i];
            if (slot.generation == m_generation) {
                if (slot.rule == rule)
                    return slot.entry;
                continue;
            }
            if (++m_used * 2 > m_mask + 1) {
                grow();
                return entryFor(rule);
            }
            slot = Slot{rule, Entry{}, m_generation};
            return slot.entry;
        }
    }

    void clear()
    {
        if (!m_used)
            return;
        m_used = 0;
        if (++m_generation == 0) {
            // Slots of the very first generation would look current again.
            std::fill(m_slots.begin(), m_slots.end(), Slot{});
            m_generation = 1;
        }
    }

private:
    struct Slot {
        const Rule *rule = nullptr;
        Entry entry;
        quint32 generation = 0;
    };
    static constexpr size_t InitialSlots = 128;

    // Kept apart from the vector: its size costs a division by the slot size.
    size_t mask() const { return m_mask; }
    size_t slotOf(const Rule *rule) const { return size_t((quintptr(rule) >> 4) * quintptr(0x9e3779b97f4a7c15ULL) >> 40) & mask(); }
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        m_used = 0;
        for (const Slot &slot : old) {
            if (slot.generation != m_generation)
                continue;
            size_t i = slotOf(slot.rule);
            while (m_slots[i].generation == m_generation)
                i = (i + 1) & mask();
            m_slots[i] = slot;
            ++m_used;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = InitialSlots - 1;
    size_t m_used = 0;
    quint32 m_generation = 1;
};
}
