#pragma once

#include "patternsyntax_p.h"

#include <QStringView>

#include <bitset>
#include <memory>
#include <vector>

namespace Velloram
{
// Runs a regular expression the way the backtracking matcher does, without
// its per-call set-up, as long as the text it reads is printable ASCII (or
// tabs) and the search stays short; from where either fails it leaves the
// search to the regular-expression engine.
class AsciiMatcher
{
public:
    enum class Outcome { NoMatch, Match, Undecided };

    // Null when the tree holds what this matcher does not run: classes that
    // are not exact on ASCII, repeats of groups that can match nothing,
    // look-behinds that are not of fixed length, caseless back-references,
    // groups that capture inside atomic groups or look-arounds of an
    // expression with back-references, atomic groups holding lazy repeats,
    // or counted repeats of groups too large to write out.
    // start, when known, holds every unit a match can start with.
    static std::unique_ptr<AsciiMatcher> create(PatternNode tree, const UnitSet *start);

    // A search from offset to the line end: on Match, the leftmost match is
    // [start, end); when Undecided, the engine's search from start finds
    // what a search from offset would.
    Outcome search(QStringView text, int offset, int &start, int &end) const;

    ~AsciiMatcher();

    struct Instruction;
    struct Behind;

private:
    AsciiMatcher(PatternNode tree, const UnitSet *start);
    void findLeadingRun();

    // The program points into the tree for the sets of its units.
    PatternNode m_tree;
    std::vector<Instruction> m_program;
    std::vector<Behind> m_behinds;
    bool m_anchoredAtSearchStart;
    // Every match begins with \G or with ^: one start position only.
    bool m_onlyAtSearchStart;
    bool m_onlyAtSubjectStart;
    bool m_startKnown;
    UnitSet m_start;
    // m_start as a short list of ASCII units, when it is one, for a scan
    // that compares several units at a time.
    char16_t m_startUnits[4] = {};
    int m_startCount = 0;
    // What the first item of the pattern asks of the unit before a match:
    // a word boundary, or one unit of a set.
    enum class Before : quint8 { Anything, WordBoundary, Unit } m_before = Before::Anything;
    UnitSet m_unitBefore;
    // A pattern that starts with one unit and an unbounded repeat of a set
    // holding it: after a failed start at such a unit, every start inside
    // the run of the set's units that follows ends that run where it did,
    // and fails as well.
    // Back-references read what groups captured.
    bool m_savesCaptures = false;
    std::bitset<128> m_runStarts;
    std::bitset<128> m_runUnits;
    bool m_skipsRuns = false;
};
}
