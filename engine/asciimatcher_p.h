#pragma once

#include "patternsyntax_p.h"

#include <QStringView>

#include <array>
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

    // Every match starts where the search does (\G) or at the line start:
    // a search tries one position only.
    bool triesOnePosition() const { return m_onlyAtSearchStart || m_onlyAtSubjectStart; }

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
    // What the first item of each path through the pattern asks of the unit
    // before a match: a word boundary, one unit of a set or none of it.
    // Empty when some path asks nothing.
    struct Lead {
        enum class Kind : quint8 { WordBoundary, UnitBefore, NoUnitBefore } kind;
        std::bitset<128> units;
    };
    static bool collectLeads(const PatternNode &node, std::vector<Lead> &leads);
    bool hopelessStart(const char16_t *units, int at, int size) const;
    std::vector<Lead> m_leads;
    // The common case, \b on every path, checked in line.
    bool m_leadsOnlyWordBoundaries = false;
    // Back-references read what groups captured.
    bool m_savesCaptures = false;
    // A pattern that starts with one unit and an unbounded repeat of a set
    // holding it, or with an unbounded repeat of one unit: after a failed
    // start at such a unit, every start inside the run of the set's units
    // that follows reaches only ends that start reached, and fails as well.
    std::bitset<128> m_runStarts;
    std::bitset<128> m_runUnits;
    bool m_skipsRuns = false;
    // The first items of every match, where the program starts with single
    // units and one-unit look-arounds: the unit at offset from the start
    // must be one of the set. Printable units that fail one rule out the
    // start without running the program.
    struct Probe {
        quint64 units[2];
        int offset;
    };
    void findProbes();
    enum class ProbeOutcome { Fail, Pass, Unsure };
    ProbeOutcome probe(const char16_t *units, int at, int size) const;
    Probe m_probes[4];
    int m_probeCount = 0;
    // The instructions before m_probedPc, taking m_probedLength units, are
    // exactly what the probes and the scan for starts check: where all of
    // them surely pass, the program goes on from there.
    int m_probedPc = 0;
    int m_probedLength = 0;
    // One flag per ASCII unit for each set the program tests units against.
    void buildTables();
    std::vector<std::array<quint8, 128>> m_tables;
};
}
