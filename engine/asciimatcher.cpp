// The fast matcher: most regular expressions of definitions are short and
// run on short stretches of printable ASCII, where the regular-expression
// engine's per-call set-up costs more than the search.
//
// create() compiles the parsed pattern into a small program for a
// backtracking machine (units, repeats of one unit, splits, saves, atomic
// groups, look-arounds, anchors, back-references), refusing patterns whose
// meaning it could not reproduce exactly. Running it tries the program at
// each start position, after cheap probes: the units a match must have at
// fixed distances from its start, each a bit test against a set, rule out
// most positions before any backtracking. The search keeps count of steps
// and choices; when the text leaves printable ASCII or the count passes a
// small bound it answers Undecided, naming a position from which the
// regular-expression engine's search finds what the whole search would, and
// the caller hands the search over. So every answer is the engine's answer,
// only sooner.
#include "asciimatcher_p.h"

#include "patternfacts_p.h"

#include <QtAlgorithms>

#include <algorithm>
#include <bitset>
#include <limits>

#include "simd_p.h"

namespace Velloram
{
namespace
{
using Kind = PatternNode::Kind;
using Greed = PatternNode::Greed;

// Beyond these the search is left to the regular-expression engine: its
// per-call cost pays off on searches longer than that.
constexpr int MaxSteps = 80;
constexpr int MaxChoices = MaxSteps;
// Longer programs (large counted repeats of groups) are left to it as well.
constexpr size_t MaxProgramSize = 2048;

bool canMatchEmpty(const PatternNode &node)
{
    switch (node.kind) {
    case Kind::Unit:
        return false;
    case Kind::Sequence:
        return std::all_of(node.children.begin(), node.children.end(), canMatchEmpty);
    case Kind::Alternation:
        return std::any_of(node.children.begin(), node.children.end(), canMatchEmpty);
    case Kind::Group:
    case Kind::AtomicGroup:
        return canMatchEmpty(node.children.front());
    case Kind::Repeat:
        return node.min == 0 || canMatchEmpty(node.children.front());
    default:
        return true;
    }
}

bool holdsLazyRepeat(const PatternNode &node)
{
    return (node.kind == Kind::Repeat && node.greed == Greed::Lazy) || std::any_of(node.children.begin(), node.children.end(), holdsLazyRepeat);
}

// Captures are kept for back-references to groups 1 to 9 only.
constexpr int MaxGroup = 9;

bool runnable(const PatternNode &node)
{
    if (node.kind == Kind::Unit && node.inexact)
        return false;
    // Caseless back-references compare by case folding, which is not done here.
    if (node.kind == Kind::BackReference && (node.group <= 0 || node.group > MaxGroup || node.inexact))
        return false;
    // PCRE2's JIT passes over some matches of an atomic group that holds a
    // lazy repeat: it finds none for (?>a+?)b on "aab". The engine's answer
    // is the one that counts, so such groups are left to it.
    const bool atomic = node.kind == Kind::AtomicGroup || (node.kind == Kind::Repeat && node.greed == Greed::Possessive);
    if (atomic && holdsLazyRepeat(node.children.front()))
        return false;
    if (node.kind == Kind::Repeat && node.max > 1 && canMatchEmpty(node.children.front()))
        return false;
    return std::all_of(node.children.begin(), node.children.end(), runnable);
}

bool capturesAnywhere(const PatternNode &node)
{
    return (node.kind == Kind::Group && node.group > 0) || std::any_of(node.children.begin(), node.children.end(), capturesAnywhere);
}

// Whether a group captures inside a sub-program (an atomic group, a
// look-around): its choices are dropped when the sub-program succeeds, so
// its capture could not be undone on a later backtrack.
bool capturesInsideSub(const PatternNode &node)
{
    const bool sub = node.kind == Kind::AtomicGroup || (node.kind == Kind::Repeat && node.greed == Greed::Possessive) || node.isZeroWidth();
    if (sub && std::any_of(node.children.begin(), node.children.end(), capturesAnywhere))
        return true;
    return std::any_of(node.children.begin(), node.children.end(), capturesInsideSub);
}

// Whether a back-reference lies inside the group it names. The engine then
// reads the group's capture of the iteration before, while the start saved
// here is already the one of the group's running iteration.
bool referencesOpenGroup(const PatternNode &node, quint32 openGroups = 0)
{
    if (node.kind == Kind::BackReference)
        return node.group > 0 && node.group < 32 && (openGroups >> node.group) & 1;
    if (node.kind == Kind::Group && node.group > 0 && node.group < 32)
        openGroups |= 1u << node.group;
    return std::any_of(node.children.begin(), node.children.end(),
                       [openGroups](const PatternNode &child) { return referencesOpenGroup(child, openGroups); });
}

inline bool isPrintable(char16_t u)
{
    return (u >= 0x20 && u < 0x7f) || u == u'\t';
}

inline bool isWordUnit(char16_t u)
{
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}

// The end of the run of units from pos to last that runs takes. A run that
// takes every unit from space to tilde but the stopCount stops (-1: not of
// that form) passes eight such units at a time; tabs and the rest are
// looked up one by one.
inline int runEnd(const char16_t *units, int pos, int last, const quint8 *runs, const char16_t *stops, int stopCount)
{
    for (;;) {
        if (stopCount >= 0) {
            const auto takenAt = [stops, stopCount](const char16_t *block) {
                const Simd::Units8 loaded = Simd::load8(block);
                Simd::Hits8 taken = Simd::inRange(loaded, u' ', u'~');
                for (int k = 0; k < stopCount; ++k)
                    taken = Simd::except(taken, Simd::equal(loaded, stops[k]));
                return taken;
            };
            Simd::skipTaken(units, pos, last, takenAt);
        }
        if (pos < last && units[pos] < 128 && runs[units[pos]])
            ++pos;
        else
            return pos;
        if (stopCount < 0) {
            while (pos < last && units[pos] < 128 && runs[units[pos]])
                ++pos;
            return pos;
        }
    }
}
}

// One step of the program. Jumps name instruction indexes; a sub-program
// (what an atomic group or a look-around holds) ends with Succeed, and the
// instruction that runs it goes on at next.
struct AsciiMatcher::Instruction {
    enum class Op : quint8 {
        Jump,
        Save, // the position into capture slot min
        Unit,
        Units, // a single-unit repeat, min to max times, greed as given
        Split, // go on at target, and at other when that fails
        Atomic, // the first way the sub-program at target matches
        LookAhead,
        NegativeLookAhead,
        LookBehind, // behinds [target, target + max) hold the alternatives
        NegativeLookBehind,
        // A look-around of one unit, checked in place: unit ahead or behind.
        UnitAhead,
        NotUnitAhead,
        UnitBehind,
        NotUnitBehind,
        // (?=[...]|$) and (?![...]|$), checked in place.
        UnitOrEndAhead,
        NotUnitOrEndAhead,
        WordBoundary,
        NotWordBoundary,
        SubjectStart,
        SearchStart,
        SubjectEnd,
        BackReference, // what group min captured, again
        Succeed,
    };
    Op op;
    Greed greed = Greed::Greedy;
    const PatternNode *unit = nullptr;
    int target = 0;
    int other = 0;
    // Where to go on, past jumps, for all but Units, Split, Jump and Succeed.
    int next = 0;
    int min = 0;
    int max = 0;
    // Split: the units that the paths from target and from other can start
    // with, unless they can also match nothing.
    UnitSet targetStarts;
    UnitSet otherStarts;
    bool targetMayBeEmpty = true;
    bool otherMayBeEmpty = true;
    // Split heading a loop: the units that only its body's first one-unit
    // alternative can take, each a pass back here with no other path open.
    // Lazy Units: the units it takes that what follows cannot start with.
    std::bitset<128> run;
    bool hasRun = false;
    // The sets above as one flag per ASCII unit, for tests in fewer steps;
    // shared by the instructions of a program that use the same set.
    // takes: 1 or 0 where unit decides, 2 where unitMatches must look closer.
    const quint8 *takes = nullptr;
    const quint8 *runs = nullptr;
    // The printable units, tab aside, that run does not take, when they are few.
    char16_t runStops[4] = {};
    int runStopCount = -1;
    // Split: the paths worth taking at each ASCII unit, beyond ASCII and at
    // the line end; bit 0 for target, bit 1 for other.
    const quint8 *ways = nullptr;
    quint8 waysBeyondAscii = 0;
    quint8 waysAtEnd = 0;
};

// A look-behind alternative: its sub-program and its fixed length.
struct AsciiMatcher::Behind {
    int program;
    int length;
};

namespace
{
using Instruction = AsciiMatcher::Instruction;
using Op = Instruction::Op;

// Where to go on when what was tried fails: a plain resumption, or the next
// count of a single-unit repeat.
struct Choice {
    enum class Kind : quint8 { Resume, FewerUnits, MoreUnits, RestoreSlot } kind;
    int pc;
    int pos;
    // FewerUnits: the shortest end; MoreUnits: the units taken so far;
    // RestoreSlot: the capture slot that held pos before.
    int bound;
};

class Run
{
public:
    Run(const std::vector<Instruction> &program, const std::vector<AsciiMatcher::Behind> &behinds, QStringView text, int searchStart, bool saves)
        : m_program(program.data())
        , m_behinds(behinds.data())
        , m_units(text.utf16())
        , m_size(int(text.size()))
        , m_searchStart(searchStart)
    {
        if (saves)
            std::fill(std::begin(m_slots), std::end(m_slots), -1);
    }

    bool aborted() const { return m_aborted; }

    // Runs the (sub-)program from pc at pos: true with end set at the first
    // Succeed it reaches. The choices it leaves are dropped on return.
    bool execute(int pc, int pos, int &end)
    {
        const int base = m_top;
        for (;;) {
            const Instruction &in = m_program[pc];
            bool ok = true;
            switch (in.op) {
            // Jumps only join paths, saves only note a position, success
            // ends the run: they cost no step.
            case Op::Jump:
                pc = in.target;
                continue;
            case Op::Save:
                if (!push(Choice::Kind::RestoreSlot, 0, m_slots[in.min], in.min))
                    return false;
                m_slots[in.min] = pos;
                pc = in.next;
                continue;
            case Op::Succeed:
                end = pos;
                m_top = base;
                return true;
            case Op::Unit:
                ok = pos < m_size && unitMatches(in, pos);
                ++pos;
                pc = in.next;
                break;
            case Op::Units:
                ok = units(in, pc, pos);
                break;
            case Op::Split: {
                if (in.hasRun) {
                    // A step per unit, counted once the run is passed.
                    const int runStart = pos;
                    pos = runEnd(m_units, pos, m_size, in.runs, in.runStops, in.runStopCount);
                    m_steps += pos - runStart;
                    if (m_steps > MaxSteps)
                        return abort();
                }
                // A path that cannot start with the unit at pos is not taken.
                const unsigned ways = pos >= m_size ? in.waysAtEnd : m_units[pos] >= 128 ? in.waysBeyondAscii : in.ways[m_units[pos]];
                ok = ways != 0;
                if (ways == 3)
                    ok = push(Choice::Kind::Resume, in.other, pos, 0);
                pc = ways & 1 ? in.target : in.other;
                break;
            }
            case Op::Atomic: {
                int subEnd = 0;
                ok = execute(in.target, pos, subEnd);
                pos = subEnd;
                pc = in.next;
                break;
            }
            case Op::LookAhead:
            case Op::NegativeLookAhead: {
                int subEnd = 0;
                const bool found = execute(in.target, pos, subEnd);
                ok = found == (in.op == Op::LookAhead);
                pc = in.next;
                break;
            }
            case Op::LookBehind:
            case Op::NegativeLookBehind: {
                bool found = false;
                for (int i = in.target; i < in.target + in.max && !found && !m_aborted; ++i) {
                    const int start = pos - m_behinds[i].length;
                    int subEnd = 0;
                    found = start >= 0 && execute(m_behinds[i].program, start, subEnd);
                }
                ok = found == (in.op == Op::LookBehind);
                pc = in.next;
                break;
            }
            case Op::UnitAhead:
            case Op::NotUnitAhead:
                ok = (pos < m_size && unitMatches(in, pos)) == (in.op == Op::UnitAhead);
                pc = in.next;
                break;
            case Op::UnitBehind:
            case Op::NotUnitBehind:
                ok = (pos > 0 && unitMatches(in, pos - 1)) == (in.op == Op::UnitBehind);
                pc = in.next;
                break;
            case Op::UnitOrEndAhead:
            case Op::NotUnitOrEndAhead: {
                const bool found = pos >= m_size || unitMatches(in, pos);
                // As $ does, a unit outside printable ASCII that the set does not take ends the run.
                if (!found && !m_aborted)
                    read(pos);
                ok = !m_aborted && found == (in.op == Op::UnitOrEndAhead);
                pc = in.next;
                break;
            }
            case Op::WordBoundary:
            case Op::NotWordBoundary: {
                const bool before = pos > 0 && read(pos - 1) && isWordUnit(m_units[pos - 1]);
                const bool after = pos < m_size && read(pos) && isWordUnit(m_units[pos]);
                ok = (before != after) == (in.op == Op::WordBoundary);
                pc = in.next;
                break;
            }
            case Op::SubjectStart:
                ok = pos == 0;
                pc = in.next;
                break;
            case Op::SearchStart:
                ok = pos == m_searchStart;
                pc = in.next;
                break;
            case Op::SubjectEnd:
                // Also true before a final line feed, which read() refuses.
                if (pos < m_size) {
                    read(pos);
                    ok = false;
                }
                pc = in.next;
                break;
            case Op::BackReference: {
                // A group that took no part in the match matches nothing, not even nothing.
                const int from = m_slots[2 * in.min];
                const int to = m_slots[2 * in.min + 1];
                ok = from >= 0 && to >= from && pos + (to - from) <= m_size && std::equal(m_units + from, m_units + to, m_units + pos);
                pos += to - from;
                pc = in.next;
                break;
            }
            }
            // Counted once done: a step beyond the budget ends the run
            // before what it led to is tried, and whatever gave up left no steps.
            if (!step() || (!ok && !backtrack(base, pc, pos)))
                return false;
        }
    }

private:
    // Every other reason to give up is checked where it arises.
    bool step()
    {
        if (++m_steps <= MaxSteps)
            return true;
        return abort();
    }

    // Spends the whole budget, so that the next step fails wherever the run goes on.
    bool abort()
    {
        m_aborted = true;
        m_steps = MaxSteps + 1;
        return false;
    }

    bool push(Choice::Kind kind, int pc, int pos, int bound)
    {
        if (m_top == MaxChoices)
            return abort();
        m_choices[m_top++] = Choice{kind, pc, pos, bound};
        return true;
    }

    // Units outside printable ASCII and tab may classify differently: give up.
    bool read(int pos)
    {
        if (isPrintable(m_units[pos]))
            return true;
        return abort();
    }

    // Beyond printable ASCII only sets made of ASCII characters are certain.
    bool unitMatches(const Instruction &in, int pos)
    {
        const char16_t u = m_units[pos];
        if (u < 128 && in.takes[u] < 2)
            return in.takes[u];
        const PatternNode &unit = *in.unit;
        if (unit.exactBeyondAscii && !QChar::isSurrogate(u))
            return unit.units.contains(u);
        return abort();
    }

    bool unitAt(const Instruction &in, int pos) { return pos < m_size && step() && unitMatches(in, pos); }

    // A single-unit repeat at pc: takes its first count and leaves a choice
    // for the others.
    bool units(const Instruction &in, int &pc, int &pos)
    {
        int count = 0;
        if (in.greed == Greed::Lazy) {
            for (; count < in.min; ++count) {
                if (!unitAt(in, pos + count))
                    return false;
            }
            pos += count;
            ++pc;
            if (in.hasRun && !lazyRun(in, pos, count))
                return false;
            return count >= in.max || push(Choice::Kind::MoreUnits, pc, pos, count);
        }
        while (count < in.max && unitAt(in, pos + count))
            ++count;
        if (m_aborted || count < in.min)
            return false;
        const int shortest = pos + in.min;
        pos += count;
        ++pc;
        return in.greed == Greed::Possessive || pos == shortest || push(Choice::Kind::FewerUnits, pc, pos, shortest);
    }

    // Takes the units of a lazy repeat's run at pos, a step each: what
    // follows the repeat would fail at each of them.
    // Inlined into both of its callers: it is on the path of every run.
    Q_ALWAYS_INLINE bool lazyRun(const Instruction &in, int &pos, int &count)
    {
        const int runStart = pos;
        const int last = pos + std::min(in.max - count, m_size - pos);
        pos = runEnd(m_units, pos, last, in.runs, in.runStops, in.runStopCount);
        count += pos - runStart;
        m_steps += pos - runStart;
        if (m_steps <= MaxSteps)
            return true;
        return abort();
    }

    // Resumes at the latest choice above base: false when none is left.
    bool backtrack(int base, int &pc, int &pos)
    {
        while (m_top > base) {
            Choice &choice = m_choices[m_top - 1];
            if (choice.kind == Choice::Kind::RestoreSlot) {
                m_slots[choice.bound] = choice.pos;
                --m_top;
                continue;
            }
            if (!step())
                return false;
            switch (choice.kind) {
            case Choice::Kind::Resume:
                pc = choice.pc;
                pos = choice.pos;
                --m_top;
                return true;
            case Choice::Kind::FewerUnits:
                pc = choice.pc;
                pos = --choice.pos;
                if (pos == choice.bound)
                    --m_top;
                return true;
            case Choice::Kind::RestoreSlot: // undone before the switch
                break;
            case Choice::Kind::MoreUnits: {
                // The repeat is the instruction before the one the choice goes on at.
                const Instruction &repeat = m_program[choice.pc - 1];
                if (choice.bound < repeat.max && unitAt(repeat, choice.pos)) {
                    ++choice.bound;
                    ++choice.pos;
                    if (repeat.hasRun && !lazyRun(repeat, choice.pos, choice.bound))
                        return false;
                    pc = choice.pc;
                    pos = choice.pos;
                    if (choice.bound == repeat.max)
                        --m_top;
                    return true;
                }
                if (m_aborted)
                    return false;
                --m_top;
                break;
            }
            }
        }
        return false;
    }

    const Instruction *m_program;
    const AsciiMatcher::Behind *m_behinds;
    const char16_t *m_units;
    int m_size;
    int m_searchStart;
    int m_steps = 0;
    bool m_aborted = false;
    int m_top = 0;
    Choice m_choices[MaxChoices];
    // Start and end of each group's capture, -1 while it has none.
    int m_slots[2 * (MaxGroup + 1)];
};

// Turns a tree into instructions; fails on programs beyond MaxProgramSize.
class Compiler
{
public:
    Compiler(std::vector<Instruction> &program, std::vector<AsciiMatcher::Behind> &behinds, bool saveCaptures)
        : m_program(program)
        , m_behinds(behinds)
        , m_saveCaptures(saveCaptures)
    {
    }

    bool compile(const PatternNode &node)
    {
        emitNode(node);
        add(Op::Succeed);
        if (m_failed)
            return false;
        for (size_t pc = 0; pc < m_program.size(); ++pc) {
            Instruction &in = m_program[pc];
            switch (in.op) {
            case Op::Jump:
            case Op::Split:
                in.target = pastJumps(in.target);
                in.other = pastJumps(in.other);
                break;
            case Op::Atomic:
            case Op::LookAhead:
            case Op::NegativeLookAhead:
            case Op::LookBehind:
            case Op::NegativeLookBehind:
                in.next = pastJumps(in.next);
                break;
            // A choice of a repeat goes on right after it.
            case Op::Units:
            case Op::Succeed:
                break;
            default:
                in.next = pastJumps(int(pc) + 1);
            }
        }
        for (size_t pc = 0; pc < m_program.size(); ++pc) {
            Instruction &in = m_program[pc];
            if (in.op == Op::Split) {
                startsOf(in.target, in.targetStarts, in.targetMayBeEmpty);
                startsOf(in.other, in.otherStarts, in.otherMayBeEmpty);
            } else if (in.op == Op::Units && in.greed == Greed::Greedy && neverGivesBack(in, int(pc) + 1)) {
                in.greed = Greed::Possessive;
            } else if (in.op == Op::Units && in.greed == Greed::Lazy) {
                findLazyRun(in, int(pc) + 1);
            }
        }
        for (size_t pc = 0; pc < m_program.size(); ++pc) {
            if (m_program[pc].op == Op::Split)
                findRun(int(pc));
        }
        return true;
    }

private:
    int here() const { return int(m_program.size()); }

    // A loop whose body starts with a single unit, alone or as the first
    // alternative, then goes back to the loop's split: the units that unit
    // takes and that neither the way out nor the other alternatives start
    // with. Optional single-unit repeats before the unit (the _ of
    // (?:_?[0-9])*) leave no choice on a unit they do not take.
    void findRun(int loop)
    {
        Instruction &split = m_program[size_t(loop)];
        for (const bool bodyIsTarget : {true, false}) {
            const int body = bodyIsTarget ? split.target : split.other;
            const UnitSet &exitStarts = bodyIsTarget ? split.otherStarts : split.targetStarts;
            if (bodyIsTarget ? split.otherMayBeEmpty : split.targetMayBeEmpty)
                continue;
            std::bitset<128> run;
            run.set();
            int unit = body;
            if (m_program[size_t(body)].op == Op::Split) {
                const Instruction &alternation = m_program[size_t(body)];
                if (alternation.otherMayBeEmpty)
                    continue;
                run &= ~alternation.otherStarts.ascii;
                unit = alternation.target;
            }
            while (m_program[size_t(unit)].op == Op::Units && m_program[size_t(unit)].min == 0 && m_program[size_t(unit)].greed != Greed::Lazy
                   && !m_program[size_t(unit)].unit->pair) {
                run &= ~m_program[size_t(unit)].unit->units.ascii;
                ++unit;
            }
            const Instruction &first = m_program[size_t(unit)];
            if (first.op != Op::Unit || first.unit->pair || pastJumps(unit + 1) != loop)
                continue;
            run &= first.unit->units.ascii & ~exitStarts.ascii;
            for (char16_t u = 0; u < 128; ++u) {
                if (!isPrintable(u))
                    run.reset(u);
            }
            if (run.none())
                continue;
            split.run = run;
            split.hasRun = true;
            return;
        }
    }

    // A lazy single-unit repeat tries what follows before each further unit:
    // at a unit that follows cannot start with, that fails and the repeat
    // takes the unit, with no other path open.
    void findLazyRun(Instruction &in, int next) const
    {
        if (in.unit->pair)
            return;
        UnitSet follow;
        bool followMayBeEmpty = false;
        startsOf(next, follow, followMayBeEmpty);
        if (followMayBeEmpty)
            return;
        std::bitset<128> run = in.unit->units.ascii & ~follow.ascii;
        for (char16_t u = 0; u < 128; ++u) {
            if (!isPrintable(u))
                run.reset(u);
        }
        in.run = run;
        in.hasRun = run.any();
    }

    static Op anchor(Kind kind)
    {
        switch (kind) {
        case Kind::WordBoundary:
            return Op::WordBoundary;
        case Kind::NotWordBoundary:
            return Op::NotWordBoundary;
        case Kind::SubjectStart:
            return Op::SubjectStart;
        case Kind::SearchStart:
            return Op::SearchStart;
        default:
            return Op::SubjectEnd;
        }
    }

    // Where a chain of jumps from pc leads.
    int pastJumps(int pc) const
    {
        while (m_program[size_t(pc)].op == Op::Jump)
            pc = m_program[size_t(pc)].target;
        return pc;
    }

    // The units that the paths from pc can start with, and whether one of
    // them can match nothing (or is not looked into).
    void startsOf(int pc, UnitSet &starts, bool &mayBeEmpty) const
    {
        starts = UnitSet();
        mayBeEmpty = false;
        std::vector<bool> seen(m_program.size());
        collectStarts(pc, starts, mayBeEmpty, seen, -1, 0);
    }

    // What group can capture begins with a unit its body starts with: every
    // capture is a span that the body matched, from its first save to its
    // last. A body that may match nothing lets the reference match nothing.
    void collectGroupStarts(int group, UnitSet &starts, bool &mayBeEmpty, int depth) const
    {
        bool found = false;
        for (size_t pc = 0; pc < m_program.size(); ++pc) {
            const Instruction &in = m_program[pc];
            if (in.op != Op::Save || in.min != 2 * group)
                continue;
            found = true;
            std::vector<bool> seen(m_program.size());
            collectStarts(int(pc) + 1, starts, mayBeEmpty, seen, 2 * group + 1, depth + 1);
        }
        if (!found)
            mayBeEmpty = true;
    }

    // endSlot: the save that ends the group being looked into, where its
    // capture may end.
    void collectStarts(int pc, UnitSet &starts, bool &mayBeEmpty, std::vector<bool> &seen, int endSlot, int depth) const
    {
        while (!seen[size_t(pc)]) {
            seen[size_t(pc)] = true;
            const Instruction &in = m_program[size_t(pc)];
            switch (in.op) {
            case Op::Unit:
                starts.add(in.unit->units);
                return;
            case Op::Units:
                starts.add(in.unit->units);
                if (in.min > 0)
                    return;
                ++pc;
                break;
            case Op::Split:
                collectStarts(in.target, starts, mayBeEmpty, seen, endSlot, depth);
                pc = in.other;
                break;
            case Op::Jump:
                pc = in.target;
                break;
            case Op::Atomic: {
                bool subMayBeEmpty = false;
                collectStarts(in.target, starts, subMayBeEmpty, seen, endSlot, depth);
                if (!subMayBeEmpty)
                    return;
                pc = in.next;
                break;
            }
            case Op::LookAhead:
            case Op::NegativeLookAhead:
            case Op::LookBehind:
            case Op::NegativeLookBehind:
                pc = in.next;
                break;
            case Op::Save:
                if (in.min == endSlot) {
                    mayBeEmpty = true;
                    return;
                }
                ++pc;
                break;
            case Op::UnitAhead:
            case Op::NotUnitAhead:
            case Op::UnitBehind:
            case Op::NotUnitBehind:
            case Op::UnitOrEndAhead:
            case Op::NotUnitOrEndAhead:
            case Op::WordBoundary:
            case Op::NotWordBoundary:
            case Op::SubjectStart:
            case Op::SearchStart:
                ++pc;
                break;
            case Op::BackReference:
                // Nested references are not followed far.
                if (depth < 4)
                    collectGroupStarts(in.min, starts, mayBeEmpty, depth);
                else
                    mayBeEmpty = true;
                return;
            case Op::SubjectEnd:
            case Op::Succeed:
                mayBeEmpty = true;
                return;
            }
        }
    }

    // Whether giving back units of the greedy repeat in can never help: what
    // follows at next cannot start with a unit it took. Units outside
    // printable ASCII may classify differently, so the repeat must not take them.
    bool neverGivesBack(const Instruction &in, int next) const
    {
        UnitSet follow;
        bool followMayBeEmpty = false;
        startsOf(next, follow, followMayBeEmpty);
        const UnitSet &taken = in.unit->units;
        if (followMayBeEmpty || (follow.nonAscii && taken.nonAscii) || (follow.ascii & taken.ascii).any())
            return false;
        if (!in.unit->exactBeyondAscii)
            return true;
        for (char16_t u = 0; u < 128; ++u) {
            if (taken.ascii[u] && !isPrintable(u))
                return false;
        }
        return true;
    }

    int add(Op op)
    {
        Instruction instruction{};
        instruction.op = op;
        if (m_program.size() >= MaxProgramSize) {
            m_failed = true;
            // Keep writing into a scratch slot so that indexes stay valid.
            m_program.resize(MaxProgramSize);
            m_program.back() = instruction;
            return int(MaxProgramSize) - 1;
        }
        m_program.push_back(instruction);
        return here() - 1;
    }

    // The instruction at at runs a sub-program, written right after it.
    template<typename Body>
    void emitSub(int at, Body body)
    {
        if (m_failed)
            return;
        m_program[at].target = here();
        body();
        add(Op::Succeed);
        if (!m_failed)
            m_program[at].next = here();
    }

    void emitSub(int at, const PatternNode &node)
    {
        emitSub(at, [&] { emitNode(node); });
    }

    void emitNode(const PatternNode &node)
    {
        if (m_failed)
            return;
        switch (node.kind) {
        case Kind::Unit: {
            const int at = add(Op::Unit);
            m_program[at].unit = &node;
            return;
        }
        case Kind::Sequence:
            for (const PatternNode &child : node.children)
                emitNode(child);
            return;
        case Kind::Alternation:
            emitAlternation(node);
            return;
        case Kind::Group:
            if (m_saveCaptures && node.group > 0 && node.group <= MaxGroup) {
                m_program[add(Op::Save)].min = 2 * node.group;
                emitNode(node.children.front());
                m_program[add(Op::Save)].min = 2 * node.group + 1;
                return;
            }
            emitNode(node.children.front());
            return;
        case Kind::AtomicGroup:
            emitSub(add(Op::Atomic), node.children.front());
            return;
        case Kind::Repeat:
            emitRepeat(node);
            return;
        case Kind::LookAhead:
        case Kind::NegativeLookAhead:
        case Kind::LookBehind:
        case Kind::NegativeLookBehind:
            if (const PatternNode *unit = singleUnit(node.children.front())) {
                const Op op = node.kind == Kind::LookAhead ? Op::UnitAhead
                    : node.kind == Kind::NegativeLookAhead ? Op::NotUnitAhead
                    : node.kind == Kind::LookBehind        ? Op::UnitBehind
                                                           : Op::NotUnitBehind;
                m_program[add(op)].unit = unit;
            } else if (const PatternNode *unit = unitOrEnd(node)) {
                m_program[add(node.kind == Kind::LookAhead ? Op::UnitOrEndAhead : Op::NotUnitOrEndAhead)].unit = unit;
            } else if (node.kind == Kind::LookAhead || node.kind == Kind::NegativeLookAhead) {
                emitSub(add(node.kind == Kind::LookAhead ? Op::LookAhead : Op::NegativeLookAhead), node.children.front());
            } else {
                emitLookBehind(node);
            }
            return;
        case Kind::WordBoundary:
        case Kind::NotWordBoundary:
        case Kind::SubjectStart:
        case Kind::SearchStart:
        case Kind::SubjectEnd:
            add(anchor(node.kind));
            return;
        case Kind::BackReference:
            m_program[add(Op::BackReference)].min = node.group;
            return;
        }
    }

    // What node holds, through sequences of one item and groups that save nothing.
    const PatternNode &onlyItem(const PatternNode &node) const
    {
        const bool saves = node.kind == Kind::Group && m_saveCaptures && node.group > 0;
        if ((node.kind == Kind::Sequence || node.kind == Kind::Group) && node.children.size() == 1 && !saves)
            return onlyItem(node.children.front());
        return node;
    }

    // The one unit that node matches; null for anything else.
    const PatternNode *singleUnit(const PatternNode &node) const
    {
        const PatternNode &item = onlyItem(node);
        return item.kind == Kind::Unit && !item.pair ? &item : nullptr;
    }

    // The unit of a look-ahead of one unit or the subject end, in either order.
    const PatternNode *unitOrEnd(const PatternNode &lookAround) const
    {
        if (lookAround.kind != Kind::LookAhead && lookAround.kind != Kind::NegativeLookAhead)
            return nullptr;
        const PatternNode &inner = onlyItem(lookAround.children.front());
        if (inner.kind != Kind::Alternation || inner.children.size() != 2)
            return nullptr;
        if (onlyItem(inner.children[1]).kind == Kind::SubjectEnd)
            return singleUnit(inner.children[0]);
        if (onlyItem(inner.children[0]).kind == Kind::SubjectEnd)
            return singleUnit(inner.children[1]);
        return nullptr;
    }

    void emitAlternation(const PatternNode &node)
    {
        std::vector<int> exits;
        for (size_t i = 0; i + 1 < node.children.size() && !m_failed; ++i) {
            const int split = add(Op::Split);
            m_program[split].target = here();
            emitNode(node.children[i]);
            exits.push_back(add(Op::Jump));
            m_program[split].other = here();
        }
        emitNode(node.children.back());
        if (m_failed)
            return;
        for (const int exit : exits)
            m_program[exit].target = here();
    }

    void emitRepeat(const PatternNode &node)
    {
        const PatternNode &child = node.children.front();
        if (child.kind == Kind::Unit) {
            const int at = add(Op::Units);
            Instruction &in = m_program[at];
            in.unit = &child;
            in.min = node.min;
            in.max = node.max;
            in.greed = node.greed;
            return;
        }
        if (node.greed == Greed::Possessive) {
            // The first way the greedy repeat matches, never given back.
            emitSub(add(Op::Atomic), [&] { emitGroupRepeat(node, false); });
            return;
        }
        emitGroupRepeat(node, node.greed == Greed::Lazy);
    }

    void emitGroupRepeat(const PatternNode &node, bool lazy)
    {
        const PatternNode &child = node.children.front();
        for (int i = 0; i < node.min && !m_failed; ++i)
            emitNode(child);
        if (node.max == std::numeric_limits<int>::max()) {
            // loop: split to the body and out; the body jumps back.
            const int loop = add(Op::Split);
            const int body = here();
            emitNode(child);
            const int back = add(Op::Jump);
            if (m_failed)
                return;
            m_program[back].target = loop;
            m_program[loop].target = lazy ? here() : body;
            m_program[loop].other = lazy ? body : here();
            return;
        }
        std::vector<int> splits;
        for (int i = node.min; i < node.max && !m_failed; ++i) {
            const int split = add(Op::Split);
            splits.push_back(split);
            m_program[split].target = here();
            emitNode(child);
        }
        if (m_failed)
            return;
        for (const int split : splits) {
            Instruction &in = m_program[split];
            in.other = here();
            if (lazy)
                std::swap(in.target, in.other);
        }
    }

    void emitLookBehind(const PatternNode &node)
    {
        const int at = add(node.kind == Kind::LookBehind ? Op::LookBehind : Op::NegativeLookBehind);
        const PatternNode &inner = node.children.front();
        std::vector<const PatternNode *> alternatives;
        if (inner.kind == Kind::Alternation) {
            for (const PatternNode &alternative : inner.children)
                alternatives.push_back(&alternative);
        } else {
            alternatives.push_back(&inner);
        }
        m_program[at].target = int(m_behinds.size());
        m_program[at].max = int(alternatives.size());
        for (const PatternNode *alternative : alternatives) {
            m_behinds.push_back(AsciiMatcher::Behind{here(), fixedLength(*alternative)});
            emitNode(*alternative);
            add(Op::Succeed);
        }
        if (!m_failed)
            m_program[at].next = here();
    }

    std::vector<Instruction> &m_program;
    std::vector<AsciiMatcher::Behind> &m_behinds;
    // Only back-references read captures.
    bool m_saveCaptures;
    bool m_failed = false;
};
}

std::unique_ptr<AsciiMatcher> AsciiMatcher::create(PatternNode tree, const UnitSet *start)
{
    if (!runnable(tree) || !lookBehindsFixed(tree))
        return nullptr;
    const bool saveCaptures = tree.contains(Kind::BackReference);
    if (saveCaptures && (capturesInsideSub(tree) || referencesOpenGroup(tree)))
        return nullptr;
    std::unique_ptr<AsciiMatcher> matcher(new AsciiMatcher(std::move(tree), start));
    matcher->m_savesCaptures = saveCaptures;
    if (!Compiler(matcher->m_program, matcher->m_behinds, saveCaptures).compile(matcher->m_tree))
        return nullptr;
    matcher->findLeadingRun();
    matcher->findProbes();
    matcher->buildTables();
    return matcher;
}

void AsciiMatcher::buildTables()
{
    // Indexes first: the list grows while they are handed out.
    std::vector<std::bitset<128>> sets;
    const auto indexOf = [&sets](const std::bitset<128> &set) {
        const auto known = std::find(sets.begin(), sets.end(), set);
        if (known != sets.end())
            return int(known - sets.begin());
        sets.push_back(set);
        return int(sets.size()) - 1;
    };
    std::bitset<128> printable;
    for (char16_t u = 0; u < 128; ++u)
        printable[u] = isPrintable(u);
    struct Indexes {
        int takes = -1;
        int runs = -1;
        int ways = -1;
    };
    std::vector<Indexes> indexes(m_program.size());
    for (size_t pc = 0; pc < m_program.size(); ++pc) {
        const Instruction &in = m_program[pc];
        if (in.unit) {
            // Beyond printable units its takes table says 2: look closer.
            indexes[pc].takes = indexOf(in.unit->units.ascii & printable);
        }
        if (in.hasRun)
            indexes[pc].runs = indexOf(in.run);
    }
    m_tables.resize(sets.size() * 2);
    for (size_t i = 0; i < sets.size(); ++i) {
        for (char16_t u = 0; u < 128; ++u) {
            m_tables[i][u] = sets[i][u];
            // The takes form of the same set.
            m_tables[sets.size() + i][u] = isPrintable(u) ? quint8(sets[i][u]) : quint8(2);
        }
    }
    for (size_t pc = 0; pc < m_program.size(); ++pc) {
        Instruction &in = m_program[pc];
        if (in.op != Instruction::Op::Split)
            continue;
        // A path that may match nothing is always worth taking; one that
        // starts with a unit outside printable ASCII is left to look closer.
        const auto way = [&](const UnitSet &starts, bool mayBeEmpty, int bit) {
            in.waysBeyondAscii |= quint8((mayBeEmpty || starts.nonAscii) << bit);
            in.waysAtEnd |= quint8(mayBeEmpty << bit);
        };
        way(in.targetStarts, in.targetMayBeEmpty, 0);
        way(in.otherStarts, in.otherMayBeEmpty, 1);
        std::array<quint8, 128> ways;
        for (char16_t u = 0; u < 128; ++u) {
            const bool target = in.targetMayBeEmpty || in.targetStarts.ascii[u] || !isPrintable(u);
            const bool other = in.otherMayBeEmpty || in.otherStarts.ascii[u] || !isPrintable(u);
            ways[u] = quint8(target | other << 1);
        }
        const auto known = std::find(m_tables.begin() + std::ptrdiff_t(sets.size() * 2), m_tables.end(), ways);
        indexes[pc].ways = int(known - m_tables.begin());
        if (known == m_tables.end())
            m_tables.push_back(ways);
    }
    for (size_t pc = 0; pc < m_program.size(); ++pc) {
        Instruction &in = m_program[pc];
        const Indexes &at = indexes[pc];
        if (at.takes >= 0)
            in.takes = m_tables[sets.size() + size_t(at.takes)].data();
        if (at.runs >= 0) {
            in.runs = m_tables[size_t(at.runs)].data();
            int stops = 0;
            for (char16_t u = 0x20; u < 0x7f; ++u) {
                if (in.run[u])
                    continue;
                if (stops < int(std::size(in.runStops)))
                    in.runStops[stops] = u;
                ++stops;
            }
            in.runStopCount = stops <= int(std::size(in.runStops)) ? stops : -1;
        }
        if (at.ways >= 0)
            in.ways = m_tables[size_t(at.ways)].data();
    }
}

void AsciiMatcher::findProbes()
{
    using Op = Instruction::Op;
    int pc = 0;
    int offset = 0;
    // A save must not be passed over.
    bool probed = true;
    const auto covered = [&] {
        if (probed) {
            m_probedPc = pc;
            m_probedLength = offset;
        }
    };
    while (m_probeCount < int(std::size(m_probes))) {
        const Instruction &in = m_program[size_t(pc)];
        const auto probe = [&](int at, bool wanted) {
            const std::bitset<128> units = wanted ? in.unit->units.ascii : ~in.unit->units.ascii;
            Probe &added = m_probes[m_probeCount++];
            added.units[0] = (units & std::bitset<128>(~0ull)).to_ullong();
            added.units[1] = (units >> 64).to_ullong();
            added.offset = at;
        };
        switch (in.op) {
        case Op::Jump:
            pc = in.target;
            continue;
        case Op::Save:
            probed = false;
            pc = in.next;
            continue;
        case Op::Unit:
            if (in.unit->pair)
                return;
            // The scan for starts already checks the first unit.
            if (offset > 0 || !m_startKnown || (m_start.ascii & ~in.unit->units.ascii).any())
                probe(offset, true);
            ++offset;
            pc = in.next;
            covered();
            continue;
        case Op::Units:
            if (in.min > 0 && !in.unit->pair)
                probe(offset, true);
            return;
        case Op::SearchStart:
            // An anchored search tries the search start alone.
            if (!m_onlyAtSearchStart || offset > 0)
                return;
            pc = in.next;
            covered();
            continue;
        case Op::UnitAhead:
        case Op::NotUnitAhead:
            probe(offset, in.op == Op::UnitAhead);
            pc = in.next;
            covered();
            continue;
        case Op::UnitBehind:
        case Op::NotUnitBehind:
            probe(offset - 1, in.op == Op::UnitBehind);
            pc = in.next;
            covered();
            continue;
        default:
            return;
        }
    }
}

// The probes lie on the one path every match takes, so one that surely
// fails rules out the start, whatever the others would do. What lies outside
// the line or printable ASCII is left to the program. The start passed the
// scan for starts, so a printable first unit passes its instruction.
inline AsciiMatcher::ProbeOutcome AsciiMatcher::probe(const char16_t *units, int at, int size) const
{
    bool sure = at < size && isPrintable(units[at]);
    for (int i = 0; i < m_probeCount; ++i) {
        const Probe &probe = m_probes[i];
        const int pos = at + probe.offset;
        if (unsigned(pos) >= unsigned(size)) {
            sure = false;
            continue;
        }
        const char16_t u = units[pos];
        if (!isPrintable(u)) {
            sure = false;
            continue;
        }
        if (!((probe.units[u >> 6] >> (u & 63)) & 1))
            return ProbeOutcome::Fail;
    }
    return sure ? ProbeOutcome::Pass : ProbeOutcome::Unsure;
}

void AsciiMatcher::findLeadingRun()
{
    using Op = Instruction::Op;
    constexpr int Unbounded = std::numeric_limits<int>::max();
    std::bitset<128> first;
    std::bitset<128> repeated;
    if (m_program.size() >= 2 && m_program[0].op == Op::Unit && m_program[1].op == Op::Units && m_program[1].max == Unbounded
        && !m_program[0].unit->pair) {
        first = m_program[0].unit->units.ascii;
        repeated = m_program[1].unit->units.ascii;
    } else if (!m_program.empty() && m_program[0].op == Op::Units && m_program[0].min > 0 && m_program[0].max == Unbounded
               && !m_program[0].unit->pair) {
        // [ \t]+ alike: a start inside the run reaches fewer ends in it.
        first = repeated = m_program[0].unit->units.ascii;
    } else {
        return;
    }
    if ((first & ~repeated).any())
        return;
    m_runStarts = first;
    m_runUnits = repeated;
    for (char16_t u = 0; u < 128; ++u) {
        if (!isPrintable(u)) {
            m_runStarts.reset(u);
            m_runUnits.reset(u);
        }
    }
    m_skipsRuns = true;
}

AsciiMatcher::AsciiMatcher(PatternNode tree, const UnitSet *start)
    : m_tree(std::move(tree))
    , m_anchoredAtSearchStart(m_tree.contains(Kind::SearchStart))
    , m_onlyAtSearchStart(m_tree.beginsWith(Kind::SearchStart))
    , m_onlyAtSubjectStart(m_tree.beginsWith(Kind::SubjectStart))
    , m_startKnown(start != nullptr)
{
    if (start) {
        m_start = *start;
        if (!m_start.nonAscii && m_start.ascii.count() <= std::size(m_startUnits)) {
            for (char16_t u = 0; u < 128; ++u) {
                if (m_start.ascii[u])
                    m_startUnits[m_startCount++] = u;
            }
        }
    }
    if (!collectLeads(m_tree, m_leads))
        m_leads.clear();
    m_leadsOnlyWordBoundaries = !m_leads.empty()
        && std::all_of(m_leads.begin(), m_leads.end(), [](const Lead &lead) { return lead.kind == Lead::Kind::WordBoundary; });
}

// The first item of every path of node, when each is one that reads the unit
// before the start: false when a path starts with anything else.
bool AsciiMatcher::collectLeads(const PatternNode &node, std::vector<Lead> &leads)
{
    switch (node.kind) {
    case Kind::Sequence:
        return !node.children.empty() && collectLeads(node.children.front(), leads);
    case Kind::Group:
    case Kind::AtomicGroup:
        return collectLeads(node.children.front(), leads);
    case Kind::Repeat:
        return node.min > 0 && collectLeads(node.children.front(), leads);
    case Kind::Alternation:
        return std::all_of(node.children.begin(), node.children.end(), [&leads](const PatternNode &child) { return collectLeads(child, leads); });
    case Kind::WordBoundary:
        leads.push_back(Lead{Lead::Kind::WordBoundary, {}});
        return true;
    case Kind::LookBehind:
    case Kind::NegativeLookBehind: {
        const PatternNode *inner = &node.children.front();
        while ((inner->kind == Kind::Sequence || inner->kind == Kind::Group) && inner->children.size() == 1)
            inner = &inner->children.front();
        if (inner->kind != Kind::Unit || inner->pair)
            return false;
        leads.push_back(Lead{node.kind == Kind::LookBehind ? Lead::Kind::UnitBefore : Lead::Kind::NoUnitBefore, inner->units.ascii});
        return true;
    }
    default:
        return false;
    }
}

// Whether the unit before at fails the first item of every path: between
// two word characters for \b, after a printable unit outside the set of
// (?<=[...]) or inside that of (?<![...]). Units the matcher cannot judge
// are left to it.
bool AsciiMatcher::hopelessStart(const char16_t *units, int at, int size) const
{
    const bool printableBefore = at > 0 && isPrintable(units[at - 1]);
    for (const Lead &lead : m_leads) {
        switch (lead.kind) {
        case Lead::Kind::WordBoundary:
            if (!(at > 0 && at < size && isWordUnit(units[at - 1]) && isWordUnit(units[at])))
                return false;
            break;
        case Lead::Kind::UnitBefore:
            if (!(at == 0 || (printableBefore && !lead.units[units[at - 1]])))
                return false;
            break;
        case Lead::Kind::NoUnitBefore:
            if (!(printableBefore && lead.units[units[at - 1]]))
                return false;
            break;
        }
    }
    return true;
}

AsciiMatcher::~AsciiMatcher() = default;

AsciiMatcher::Outcome AsciiMatcher::search(QStringView text, int offset, int &start, int &end) const
{
    const int size = int(text.size());
    if (m_onlyAtSubjectStart && offset > 0)
        return Outcome::NoMatch;
    Run run(m_program, m_behinds, text, offset, m_savesCaptures);
    const char16_t *units = text.utf16();
    // An anchored expression has one place to start.
    const int lastStart = m_onlyAtSearchStart || m_onlyAtSubjectStart ? offset : size;
    const bool scanForStarts = m_startCount > 0 && lastStart == size;
    for (int at = offset; at <= lastStart; ++at) {
        // A match cannot start where no match starts, nor at the end when it is never empty.
        if (scanForStarts) {
            if (at == size)
                break;
            if (!m_start.contains(units[at])) {
                at = int(nextUnitOf(units, at + 1, size, m_startUnits, m_startCount));
                if (at == size)
                    break;
            }
        } else if (m_startKnown && (at == size || !m_start.contains(units[at]))) {
            continue;
        }
        // Nor where the unit before already fails its first item.
        if (m_leadsOnlyWordBoundaries) {
            if (at > 0 && at < size && isWordUnit(units[at - 1]) && isWordUnit(units[at]))
                continue;
        } else if (!m_leads.empty() && hopelessStart(units, at, size)) {
            continue;
        }
        ProbeOutcome probed = ProbeOutcome::Unsure;
        if (m_probeCount > 0)
            probed = probe(units, at, size);
        else if (m_probedPc > 0 && at < size && isPrintable(units[at]))
            probed = ProbeOutcome::Pass;
        if (probed != ProbeOutcome::Fail) {
            const bool sure = probed == ProbeOutcome::Pass;
            if (run.execute(sure ? m_probedPc : 0, sure ? at + m_probedLength : at, end)) {
                start = at;
                return Outcome::Match;
            }
            if (run.aborted()) {
                // \G holds only where the search starts: that cannot move.
                start = m_anchoredAtSearchStart ? offset : at;
                return Outcome::Undecided;
            }
        }
        if (m_skipsRuns && at < size && units[at] < 128 && m_runStarts[units[at]]) {
            while (at + 1 < size && units[at + 1] < 128 && m_runUnits[units[at + 1]])
                ++at;
        }
    }
    return Outcome::NoMatch;
}
}
