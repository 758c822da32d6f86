#pragma once

#include <QtGlobal>

#include <algorithm>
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

// The skip offsets of keyword rules for one line, kept mostly out of the
// table. A keyword rule only ever stores the end of the word it failed at,
// later than where it failed, and offsets never go back within a line: an
// entry at or before the offset is as good as none. So the failures at the
// latest offset are kept aside, and they reach the table only when the loop
// moves on to an offset still inside one of their words. Failures at the
// offset itself need no check: a keyword rule tried again there fails again.
class KeywordSkips
{
public:
    // Whether rule failed at an earlier offset on a word that reaches past offset.
    bool skips(const Rule *rule, int offset, SkipTable &table) { return skipsAny(offset, table) && table.entryFor(rule).offset > offset; }
    // False when skips is false for every rule at offset.
    bool skipsAny(int offset, SkipTable &table)
    {
        if (offset != m_offset)
            moveTo(offset, table);
        return offset < m_tableEnd;
    }

    // rules[0 .. count - 1] failed at the offset of the last call of skips or
    // skipsAny, on a word ending at end; rules stays valid for the line.
    void failed(const Rule *const *rules, int count, int end, SkipTable &table)
    {
        if (m_count == Capacity)
            flush(table);
        m_failures[m_count++] = Failure{rules, count, end};
        m_end = std::max(m_end, end);
    }

    // With SkipTable::clear.
    void clear()
    {
        m_count = 0;
        m_end = 0;
        m_tableEnd = 0;
    }

private:
    struct Failure {
        const Rule *const *rules;
        int count;
        int end;
    };
    static constexpr int Capacity = 16;

    void moveTo(int offset, SkipTable &table)
    {
        if (offset < m_end)
            flush(table);
        m_count = 0;
        m_end = 0;
        m_offset = offset;
    }
    void flush(SkipTable &table)
    {
        for (int i = 0; i < m_count; ++i) {
            const Failure &failure = m_failures[i];
            for (int k = 0; k < failure.count; ++k) {
                SkipTable::Entry &entry = table.entryFor(failure.rules[k]);
                entry = SkipTable::Entry{std::max(entry.offset, failure.end), 0};
            }
            m_tableEnd = std::max(m_tableEnd, failure.end);
        }
        m_count = 0;
    }

    Failure m_failures[Capacity];
    int m_count = 0;
    int m_offset = -1;
    // The latest end among the failures kept aside, and among those in the table.
    int m_end = 0;
    int m_tableEnd = 0;
};
}
