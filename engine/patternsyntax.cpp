/*
 * Reads the text of a regular expression into a tree of PatternNode and answers questions about
 * that tree without running the expression. Parser goes over the pattern once by recursive
 * descent, moving one shared position, and gives up on the whole pattern as soon as it meets
 * syntax it does not model. parsePattern then hands back either a complete tree or a null pointer,
 * and through certainlyValid it can also tell whether the expression is sure to compile. The
 * remaining functions are recursive walks over a finished tree: they work out fixed lengths,
 * leading anchors and whether a match can be empty, and settle for a cautious answer where the
 * structure alone does not decide.
 */
#include "patternsyntax_p.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <limits>

namespace Velloram
{
namespace
{
using Kind = PatternNode::Kind;

// The matcher's own limits: larger repeat counts are errors, and parentheses
// nest far less deeply than it allows.
constexpr int MaxBound = 65535;
constexpr int MaxNesting = 100;
// Below these, an expression that reads as a tree certainly compiles.
constexpr int CertainBound = 100;

UnitSet fullSet()
{
    UnitSet set;
    set.ascii.set();
    set.nonAscii = true;
    return set;
}

// A UnitSet tells ASCII units apart one by one but has a single flag for all the rest: for é the
// result says only that some unit beyond ASCII is meant, not which one.
UnitSet unitSet(char16_t u)
{
    UnitSet set;
    if (u < 128)
        set.ascii.set(u);
    else
        set.nonAscii = true;
    return set;
}

bool isClassEscape(char16_t e)
{
    return QStringView(u"dDsSwWhHvVN").contains(QChar(e));
}

// Upper and lower case letters share a case here: the switch builds the positive class, and an
// upper case letter flips it afterwards. For \D the digits 0 to 9 are set first, then the flip
// leaves the other 118 ASCII units.
UnitSet computeEscapeClass(char16_t e)
{
    UnitSet set;
    switch (QChar(e).toLower().unicode()) {
    case u'd':
        for (char16_t a = u'0'; a <= u'9'; ++a)
            set.ascii.set(a);
        break;
    case u's':
        for (char16_t a = 9; a <= 13; ++a)
            set.ascii.set(a);
        set.ascii.set(u' ');
        break;
    case u'w':
        for (char16_t a = 0; a < 128; ++a) {
            if ((a >= u'0' && a <= u'9') || (a >= u'A' && a <= u'Z') || (a >= u'a' && a <= u'z') || a == u'_')
                set.ascii.set(a);
        }
        break;
    case u'h':
        set.ascii.set(u'\t');
        set.ascii.set(u' ');
        break;
    case u'v':
        for (char16_t a = 10; a <= 13; ++a)
            set.ascii.set(a);
        break;
    case u'n':
        // \N: anything but a line feed.
        set.ascii.set(u'\n');
        set.ascii.flip();
        break;
    }
    // N is upper case but no negation of another class, and its own case has already flipped the
    // set. A second flip would leave the line feed alone.
    if (e != u'N' && QChar(e).isUpper())
        set.ascii.flip();
    // Set after the flip and for both polarities: a digit of another script belongs to \d and an
    // accented letter to \D, so either class has members beyond ASCII.
    set.nonAscii = true;
    return set;
}

// With Unicode properties every class reaches beyond ASCII; on ASCII the
// classes are the plain ones (\s includes the vertical tab).
const UnitSet &escapeClass(char16_t e)
{
    // Built on the first call and kept until the program ends, which is what lets the function
    // return a reference.
    static const auto classes = [] {
        std::array<UnitSet, 128> all{};
        for (QChar c : QStringView(u"dDsSwWhHvVN"))
            all[c.unicode()] = computeEscapeClass(c.unicode());
        return all;
    }();
    // Units beyond ASCII share slot 0, which no class letter fills, so the index stays in range
    // and they get an empty set. Callers ask isClassEscape first.
    return classes[e < 128 ? e : 0];
}

// Escapes that stand for one fixed unit; 0 when e is none of them.
char16_t literalEscape(char16_t e)
{
    switch (e) {
    case u't':
        return u'\t';
    case u'n':
        return u'\n';
    case u'r':
        return u'\r';
    case u'f':
        return u'\f';
    case u'e':
        return 0x1b;
    case u'a':
        return 0x07;
    }
    // Escaped ASCII punctuation stands for itself, as in \. or \[. Letters and digits that reach
    // this point, and the underscore, give 0, which makes the callers fail: an unknown letter may
    // carry a meaning that the tree cannot express.
    if (e < 128 && e > 32 && !QChar(e).isLetterOrNumber() && e != u'_')
        return e;
    return 0;
}

PatternNode node(Kind kind)
{
    PatternNode n;
    n.kind = kind;
    return n;
}

// Serves for one pattern only, since position, counters and flags are never reset. It keeps a
// view, so the pattern's text must outlive it. For a|b* the result is an Alternation of two
// Sequences, the first holding the Unit a, the second a Repeat with min 0 around the Unit b.
class Parser
{
public:
    Parser(QStringView pattern, bool caseInsensitive, bool minimal)
        : m_p(pattern)
        , m_caseless(caseInsensitive)
        , m_minimal(minimal)
    {
    }

    bool failed() const { return m_failed; }
    bool uncertain() const { return m_uncertain; }
    // (?| numbers groups anew in each alternative: the numbers counted here do not hold.
    bool branchReset() const { return m_branchReset; }
    // Tests with >= because the position can step past the end, for example after a backslash that
    // closes the pattern inside a character class.
    bool atEnd() const { return m_i >= m_p.size(); }

    // Stops without an error at a closing parenthesis. Whether one belongs there is for the caller
    // to judge: group() requires it, while parsePattern takes it as text left over and refuses the
    // pattern.
    PatternNode alternation()
    {
        PatternNode result = node(Kind::Alternation);
        result.children.push_back(sequence());
        while (!m_failed && peek() == u'|') {
            ++m_i;
            result.children.push_back(sequence());
        }
        // A lone branch is returned without a wrapper, so an Alternation in the tree has two
        // children or more, and a group's child is an Alternation only when a | was really there.
        if (result.children.size() == 1) {
            PatternNode only = std::move(result.children.front());
            return only;
        }
        return result;
    }

private:
    // Gives 0 beyond the end, so that callers can look several units ahead without checking
    // bounds. A null character in the pattern looks the same, which is why the loops over the
    // pattern ask atEnd() and do not rely on a 0.
    char16_t peek(qsizetype ahead = 0) const { return m_i + ahead < m_p.size() ? m_p[m_i + ahead].unicode() : 0; }

    // After \x: {h...} or two hex digits, for a unit of the basic plane that
    // is no surrogate; 0 when the escape is anything else.
    char16_t hexEscape()
    {
        const bool braced = peek() == u'{';
        qsizetype k = m_i + (braced ? 1 : 0);
        const qsizetype digitsStart = k;
        char32_t value = 0;
        while (k < m_p.size() && k - digitsStart < (braced ? 4 : 2) && isHexDigit(m_p[k].unicode()))
            value = value * 16 + hexValue(m_p[k++].unicode());
        // Refuses an escape without digits, an unbraced one with a single digit, and a braced one
        // not closed after at most four digits. \x41 gives A and so does \x{41}, whereas \x4
        // followed by a letter such as z gives 0.
        if (k == digitsStart || (!braced && k - digitsStart != 2) || (braced && (k >= m_p.size() || m_p[k] != u'}')))
            return 0;
        if (value == 0 || QChar::isSurrogate(value))
            return 0;
        // The position moves only on success, past the closing brace when there is one.
        m_i = k + (braced ? 1 : 0);
        return char16_t(value);
    }
    static bool isHexDigit(char16_t h) { return (h >= u'0' && h <= u'9') || (h >= u'a' && h <= u'f') || (h >= u'A' && h <= u'F'); }
    static char32_t hexValue(char16_t h) { return h <= u'9' ? h - u'0' : (h | 0x20) - u'a' + 10; }

    // After \p or \P: the few Unicode properties whose ASCII members are
    // plain (letters, upper and lower case letters, numbers); false for others.
    bool propertyClass(bool negated, UnitSet &set)
    {
        // The name is the text between the braces, or the single unit after the p, so \pL and
        // \p{L} read alike. The position may have moved even when false is returned; both callers
        // then fail the whole parse.
        QStringView name;
        if (peek() == u'{') {
            const qsizetype end = m_p.indexOf(u'}', m_i);
            if (end < 0)
                return false;
            name = m_p.sliced(m_i + 1, end - m_i - 1);
            m_i = end + 1;
        } else {
            name = m_p.sliced(m_i, std::min<qsizetype>(1, m_p.size() - m_i));
            ++m_i;
        }
        set = UnitSet();
        auto addRange = [&](char16_t from, char16_t to) {
            for (char16_t a = from; a <= to; ++a)
                set.ascii.set(a);
        };
        if (name == u"L") {
            addRange(u'A', u'Z');
            addRange(u'a', u'z');
        } else if (name == u"Lu" && !m_caseless) {
            addRange(u'A', u'Z');
        } else if (name == u"Ll" && !m_caseless) {
            addRange(u'a', u'z');
        } else if (name == u"N" || name == u"Nd") {
            addRange(u'0', u'9');
        } else {
            return false;
        }
        if (negated)
            set.ascii.flip();
        // Comes after the negation because it holds for both polarities: there are letters and
        // numbers beyond ASCII, and also characters there that are neither.
        set.nonAscii = true;
        return true;
    }
    // The node returned is a mere placeholder. An empty Sequence is also what a valid empty branch
    // yields, so failure can be told only by m_failed, which stays set once raised and ends the
    // loops in sequence() and alternation().
    PatternNode fail()
    {
        m_failed = true;
        return node(Kind::Sequence);
    }

    PatternNode sequence()
    {
        PatternNode result = node(Kind::Sequence);
        // A | or a closing parenthesis ends the sequence but is left in place, for alternation()
        // or group() to consume.
        while (!m_failed && !atEnd() && peek() != u'|' && peek() != u')') {
            PatternNode item = atom();
            if (m_failed)
                break;
            result.children.push_back(quantified(std::move(item)));
        }
        return result;
    }

    // Wraps the atom in a repeat when {n}, {n,}, {n,m}, ?, * or + follows,
    // with its lazy or possessive mark.
    PatternNode quantified(PatternNode item)
    {
        // The defaults are never stored: without a quantifier the item goes back as it came. An
        // unbounded maximum is kept as the largest int, so for b+ the repeat gets min 1 and that
        // value.
        int min = 1;
        int max = 1;
        const char16_t c = peek();
        if (c == u'?' || c == u'*' || c == u'+') {
            min = c == u'+' ? 1 : 0;
            max = c == u'?' ? 1 : std::numeric_limits<int>::max();
            ++m_i;
        } else if (c == u'{') {
            qsizetype k = m_i + 1;
            // Takes at most six digits, which keeps value at 999999 or less and clear of overflow,
            // yet lets numbers above MaxBound be recognised and refused. A seventh digit is left
            // unread, so the test for the closing brace fails.
            auto number = [&](int &value) {
                const qsizetype start = k;
                value = 0;
                while (k < m_p.size() && m_p[k] >= u'0' && m_p[k] <= u'9' && k - start < 6)
                    value = value * 10 + (m_p[k++].unicode() - u'0');
                return k > start;
            };
            if (!number(min))
                return fail();
            max = min;
            if (k < m_p.size() && m_p[k] == u',') {
                ++k;
                if (!number(max))
                    max = std::numeric_limits<int>::max();
            }
            // Covers a missing brace, bounds in the wrong order and counts that are too large.
            // {2,5} passes with 2 and 5, {3} with 3 and 3, {3,} with 3 and no limit, while {5,2}
            // is refused.
            if (k >= m_p.size() || m_p[k] != u'}' || max < min || min > MaxBound || (max > MaxBound && max != std::numeric_limits<int>::max()))
                return fail();
            m_i = k + 1;
        } else {
            return item;
        }
        // Assertions other than look-arounds cannot be repeated: such an expression is invalid.
        if (item.kind >= Kind::WordBoundary)
            return fail();
        // An open upper bound counts as 0 here, so that it does not raise the flag by itself: {3,}
        // is compared as 3, {3,200} as 200. The tree is kept either way; only the promise that the
        // expression compiles is withdrawn.
        if (std::max(min, max == std::numeric_limits<int>::max() ? 0 : max) > CertainBound)
            m_uncertain = true;
        PatternNode repeat = node(Kind::Repeat);
        repeat.min = min;
        repeat.max = max;
        // In minimal mode plain quantifiers are lazy and the ? mark makes them greedy, the reverse
        // of the usual meaning. The possessive mark is the same in both modes.
        repeat.greed = m_minimal ? PatternNode::Greed::Lazy : PatternNode::Greed::Greedy;
        if (peek() == u'?') {
            repeat.greed = m_minimal ? PatternNode::Greed::Greedy : PatternNode::Greed::Lazy;
            ++m_i;
        } else if (peek() == u'+') {
            repeat.greed = PatternNode::Greed::Possessive;
            ++m_i;
        }
        // By now the one permitted mark has been consumed, so a further quantifier, as in a+?* or
        // a{2}{3}, would apply to the repeat itself. Such stacking is not modelled.
        if (peek() == u'?' || peek() == u'*' || peek() == u'+' || peek() == u'{')
            return fail();
        repeat.children.push_back(std::move(item));
        return repeat;
    }

    PatternNode unit(const UnitSet &set, bool inexact = false)
    {
        PatternNode n = node(Kind::Unit);
        n.units = set;
        n.inexact = inexact;
        return n;
    }

    // Makes the node for one fixed character. Case-sensitively it holds just that unit; caselessly
    // an ASCII letter gains its other case and the flag for units beyond ASCII, because the Kelvin
    // sign, for instance, pairs with k.
    PatternNode literalUnit(char16_t c)
    {
        UnitSet set = unitSet(c);
        if (m_caseless) {
            // Beyond ASCII, caseless partners may even be ASCII letters.
            if (c >= 128)
                return unit(fullSet(), true);
            set.foldCase();
        }
        PatternNode n = unit(set);
        n.literal = QString(QChar(c));
        // Set when the nonAscii flag is the whole truth about characters beyond ASCII. A
        // case-sensitive ASCII literal matches none of them, whereas é sets the flag although it
        // stands for a single one.
        n.exactBeyondAscii = !m_caseless && c < 128;
        return n;
    }

    PatternNode atom()
    {
        const char16_t c = peek();
        switch (c) {
        case u'(':
            return group();
        case u'[':
            return characterClass();
        case u'.':
            ++m_i;
            return unit(escapeClass(u'N'));
        case u'^':
            ++m_i;
            return node(Kind::SubjectStart);
        case u'$':
            ++m_i;
            return node(Kind::SubjectEnd);
        case u'\\':
            return escape();
        // A quantifier at this point has nothing before it to repeat, since quantified() consumes
        // those that follow an item.
        case u'*':
        case u'+':
        case u'?':
        case u'{':
            return fail();
        }
        // Two surrogates form one character and must become one item: read singly, a following
        // quantifier would repeat only the low half. An unpaired surrogate fails the parse, as the
        // engine works on valid UTF-16.
        if (QChar::isSurrogate(c)) {
            if (!QChar::isHighSurrogate(c) || !QChar::isLowSurrogate(peek(1)))
                return fail();
            m_i += 2;
            UnitSet set;
            set.nonAscii = true;
            PatternNode n = m_caseless ? unit(fullSet(), true) : unit(set);
            n.pair = true;
            if (!m_caseless)
                n.literal = m_p.sliced(m_i - 2, 2).toString();
            return n;
        }
        ++m_i;
        return literalUnit(c);
    }

    PatternNode escape()
    {
        // A 0 means that the backslash is the last unit, or that a null character follows it;
        // neither is read any further.
        const char16_t e = peek(1);
        if (e == 0)
            return fail();
        m_i += 2;
        if (isClassEscape(e)) {
            if (e == u'N' && peek() == u'{')
                return fail();
            return unit(escapeClass(e));
        }
        if (e == u'p' || e == u'P') {
            UnitSet set;
            if (!propertyClass(e == u'P', set))
                return fail();
            return unit(set);
        }
        if (e == u'x') {
            const char16_t u = hexEscape();
            return u ? literalUnit(u) : fail();
        }
        if (e >= u'1' && e <= u'9') {
            // \10 and beyond may be octal escapes; the group may not exist.
            if (peek() >= u'0' && peek() <= u'9')
                return fail();
            m_uncertain = true;
            PatternNode reference = node(Kind::BackReference);
            reference.group = e - u'0';
            // Caselessly the second occurrence may differ in case from the text the group took.
            reference.inexact = m_caseless;
            return reference;
        }
        switch (e) {
        case u'b':
            return node(Kind::WordBoundary);
        case u'B':
            return node(Kind::NotWordBoundary);
        case u'A':
            return node(Kind::SubjectStart);
        // $, \z and \Z share one kind. They differ only where the subject ends in a line break,
        // and lines reach the engine without theirs.
        case u'z':
        case u'Z':
            return node(Kind::SubjectEnd);
        case u'G':
            return node(Kind::SearchStart);
        }
        const char16_t u = literalEscape(e);
        if (u == 0)
            return fail();
        return literalUnit(u);
    }

    PatternNode group()
    {
        if (++m_depth > MaxNesting)
            return fail();
        ++m_i;
        Kind kind = Kind::Group;
        int number = 0;
        if (peek() == u'*')
            return fail();
        // Numbered before the contents are parsed, so numbers follow the opening parentheses: in
        // (a(b)) the outer group is 1 and the inner one 2. Groups that open with (? take no number
        // and keep 0.
        if (peek() != u'?')
            number = ++m_groups;
        if (peek() == u'?') {
            const char16_t k = peek(1);
            if (k == u':' || k == u'|') {
                m_branchReset = m_branchReset || k == u'|';
                m_i += 2;
            } else if (k == u'>') {
                kind = Kind::AtomicGroup;
                m_i += 2;
            } else if (k == u'=') {
                kind = Kind::LookAhead;
                m_i += 2;
            } else if (k == u'!') {
                kind = Kind::NegativeLookAhead;
                m_i += 2;
            } else if (k == u'<' && peek(2) == u'=') {
                kind = Kind::LookBehind;
                m_i += 3;
            } else if (k == u'<' && peek(2) == u'!') {
                kind = Kind::NegativeLookBehind;
                m_i += 3;
            } else {
                // Named groups (they capture even when nothing else does),
                // options, conditions, recursion, comments: not looked into.
                return fail();
            }
        }
        PatternNode inner = alternation();
        if (m_failed || peek() != u')')
            return fail();
        ++m_i;
        --m_depth;
        // The contents, however long, become exactly one child. The functions below depend on this
        // when they take children.front() of a group or look-around without a check.
        PatternNode result = node(kind);
        result.group = number;
        result.children.push_back(std::move(inner));
        return result;
    }

    PatternNode characterClass()
    {
        ++m_i;
        const bool negated = peek() == u'^';
        if (negated)
            ++m_i;
        UnitSet set;
        bool inexact = false;
        bool classEscape = false;
        // Caseless, a member beyond ASCII may stand for ASCII letters too.
        bool memberBeyondAscii = false;
        bool firstMember = true;
        bool closed = false;
        while (!atEnd()) {
            char16_t a = peek();
            // A closing bracket ends the class only after at least one member; directly after [ or
            // [^ it is a plain character, so []a] holds ] and a.
            if (a == u']' && !firstMember) {
                ++m_i;
                closed = true;
                break;
            }
            firstMember = false;
            if (a == u'[') {
                // A POSIX class: not looked into, it may hold anything.
                if (peek(1) != u':')
                    return fail();
                const qsizetype end = m_p.indexOf(u":]", m_i + 2);
                if (end < 0)
                    return fail();
                m_i = end + 2;
                set = fullSet();
                inexact = true;
                // The name may be one the matcher does not know.
                m_uncertain = true;
                continue;
            }
            if (a == u'\\') {
                const char16_t e = peek(1);
                m_i += 2;
                if (isClassEscape(e) && e != u'N') {
                    // A class cannot start a range.
                    if (peek() == u'-' && peek(1) != u']')
                        return fail();
                    set.add(escapeClass(e));
                    classEscape = true;
                    continue;
                }
                if (e == u'p' || e == u'P') {
                    UnitSet property;
                    if (!propertyClass(e == u'P', property) || (peek() == u'-' && peek(1) != u']'))
                        return fail();
                    set.add(property);
                    classEscape = true;
                    continue;
                }
                // Inside a class \b is the backspace, not a word boundary as it is in escape().
                // hexEscape() reads on from the current position, which is why the position has
                // already been moved past the letter.
                a = e == u'b' ? u'\b' : e == u'x' ? hexEscape() : literalEscape(e);
                if (a == 0)
                    return fail();
            } else {
                if (QChar::isSurrogate(a))
                    return fail();
                ++m_i;
            }
            // A range: a '-' with something other than the closing bracket after it.
            if (peek() == u'-' && peek(1) != u']' && peek(1) != 0) {
                // The minus and the unit after it are consumed together, so an escape such as \x
                // is continued from its letter. In [a-] no range is seen, and the minus becomes a
                // member on the next turn.
                char16_t b = peek(1);
                m_i += 2;
                if (b == u'\\') {
                    const char16_t e = peek();
                    ++m_i;
                    b = e == u'x' ? hexEscape() : literalEscape(e);
                    if (b == 0)
                        return fail();
                } else if (b == u'[' || QChar::isSurrogate(b)) {
                    return fail();
                }
                if (b < a)
                    return fail();
                // Only the ASCII part is entered unit by unit. A range from x to é sets units 120
                // to 127, and the flag below stands for everything from 128 on.
                for (char32_t x = a; x <= b && x < 128; ++x)
                    set.ascii.set(x);
                if (b >= 128)
                    set.nonAscii = memberBeyondAscii = true;
                continue;
            }
            if (a >= 128)
                memberBeyondAscii = true;
            set.add(unitSet(a));
        }
        if (!closed)
            return fail();
        if (negated) {
            set.ascii.flip();
            set.nonAscii = true;
        }
        if (m_caseless) {
            set.foldCase();
            if (memberBeyondAscii)
                return unit(fullSet(), true);
        }
        PatternNode n = unit(set, inexact);
        // True when all characters beyond ASCII are treated alike: [ab] takes none of them and
        // [^ab] takes every one. A member such as é or an escape such as \w would divide them, and
        // so would caseless matching.
        n.exactBeyondAscii = !m_caseless && !inexact && !classEscape && !memberBeyondAscii;
        return n;
    }

    QStringView m_p;
    bool m_caseless;
    bool m_minimal;
    qsizetype m_i = 0;
    int m_depth = 0;
    bool m_failed = false;
    bool m_uncertain = false;
    int m_groups = 0;
    bool m_branchReset = false;
};

// Clears the numbers of back-references along with those of the groups, so that no reference is
// left pointing at a wrongly counted group.
void forgetGroupNumbers(PatternNode &node)
{
    node.group = 0;
    for (PatternNode &child : node.children)
        forgetGroupNumbers(child);
}
}

void UnitSet::foldCase()
{
    // Relies on the ASCII layout: A to Z are bits 65 to 90, and each lower case letter lies 32
    // above its partner. With bit 75 (K) set, the shift adds bit 107 (k), and the other way round.
    static const std::bitset<128> upper = std::bitset<128>(0x7fffffeULL) << 64;
    static const std::bitset<128> lower = upper << 32;
    ascii |= ((ascii & upper) << 32) | ((ascii & lower) >> 32);
    nonAscii = true;
}

bool PatternNode::contains(Kind wanted) const
{
    return kind == wanted || std::any_of(children.begin(), children.end(), [wanted](const PatternNode &child) { return child.contains(wanted); });
}

// A yes means that every path through the node meets the anchor first; a no may be mere caution.
// ^a|^b begins with SubjectStart and ^a|b does not, while (?:^a)+ is not recognised because
// repeats are not entered.
bool PatternNode::beginsWith(Kind anchor) const
{
    switch (kind) {
    case Kind::Sequence:
        return !children.empty() && children.front().beginsWith(anchor);
    case Kind::Group:
    case Kind::AtomicGroup:
        return children.front().beginsWith(anchor);
    case Kind::Alternation:
        return std::all_of(children.begin(), children.end(), [anchor](const PatternNode &child) { return child.beginsWith(anchor); });
    default:
        return kind == anchor;
    }
}

// Alternatives directly inside a look-behind may differ in length as long as each is fixed:
// (?<=a|bc) passes. In (?<=(a|bc)) the alternation sits inside a group, has no single length, and
// fails the test.
bool lookBehindsFixed(const PatternNode &node)
{
    if (node.kind == Kind::LookBehind || node.kind == Kind::NegativeLookBehind) {
        const PatternNode &inner = node.children.front();
        const auto fixed = [](const PatternNode &alternative) { return fixedLength(alternative) >= 0; };
        if (inner.kind == Kind::Alternation ? !std::all_of(inner.children.begin(), inner.children.end(), fixed) : !fixed(inner))
            return false;
    }
    return std::all_of(node.children.begin(), node.children.end(), lookBehindsFixed);
}

std::unique_ptr<PatternNode> parsePattern(QStringView pattern, bool caseInsensitive, bool minimal, bool *certainlyValid)
{
    // Cleared before the first return, so a caller that gets a null pointer also reads false. The
    // argument itself may be null.
    if (certainlyValid)
        *certainlyValid = false;
    // Verbs such as (*COMMIT) and \K change what a match reports.
    if (pattern.contains(u"(*") || pattern.contains(u"\\K"))
        return nullptr;
    Parser parser(pattern, caseInsensitive, minimal);
    PatternNode top = parser.alternation();
    // Text left over here starts with a closing parenthesis that has no opening one, as in a)b.
    if (parser.failed() || !parser.atEnd())
        return nullptr;
    if (parser.branchReset())
        forgetGroupNumbers(top);
    if (certainlyValid)
        *certainlyValid = !parser.uncertain() && lookBehindsFixed(top);
    return std::make_unique<PatternNode>(std::move(top));
}

// The number of UTF-16 units that every match of the node takes, or -1 when it varies or is not
// followed. Surrogate pairs count as not followed, and plain assertions and look-aheads as 0.
int fixedLength(const PatternNode &node)
{
    switch (node.kind) {
    case Kind::Unit:
        return node.pair ? -1 : 1;
    case Kind::Sequence: {
        int total = 0;
        for (const PatternNode &child : node.children) {
            const int length = fixedLength(child);
            if (length < 0)
                return -1;
            total += length;
        }
        return total;
    }
    case Kind::Alternation: {
        // -2 stands for no branch seen yet, which keeps it apart from a real length of 0 and from
        // the -1 of a failed branch. ab|cd gives 2, a|bc gives -1.
        int length = -2;
        for (const PatternNode &child : node.children) {
            const int own = fixedLength(child);
            if (own < 0 || (length != -2 && own != length))
                return -1;
            length = own;
        }
        return length < 0 ? -1 : length;
    }
    case Kind::Group:
    case Kind::AtomicGroup:
        return fixedLength(node.children.front());
    case Kind::Repeat: {
        const int length = fixedLength(node.children.front());
        if (length < 0 || node.min != node.max || node.max > 1000)
            return -1;
        // a{3} gives 3, and (?:ab){2} gives 4.
        return length * node.min;
    }
    case Kind::BackReference:
        // As long as what its group took.
        return -1;
    case Kind::LookBehind:
    case Kind::NegativeLookBehind:
        // Looking further back from inside a look-behind is not followed.
        return -1;
    default:
        return 0;
    }
}

// False is a firm answer: each match takes at least one character. True says only that the
// structure does not rule out an empty match; an empty sequence, assertions and back-references
// all count as true.
bool mayTakeNothing(const PatternNode &node)
{
    switch (node.kind) {
    case Kind::Unit:
        return false;
    case Kind::Sequence:
        return std::all_of(node.children.cbegin(), node.children.cend(), mayTakeNothing);
    case Kind::Alternation:
        return std::any_of(node.children.cbegin(), node.children.cend(), mayTakeNothing);
    case Kind::Group:
    case Kind::AtomicGroup:
        return mayTakeNothing(node.children.front());
    case Kind::Repeat:
        return node.min == 0 || mayTakeNothing(node.children.front());
    default:
        return true;
    }
}

namespace
{
enum class Truth : quint8 { False, True, Unknown };

// The end of a subject that is empty, or ends in a word character, or in another one.
enum class Ending : quint8 { EmptySubject, AfterWordUnit, AfterOtherUnit };

// Unknown stays Unknown: not knowing whether the inside matches says nothing about its opposite
// either.
Truth negated(Truth truth)
{
    return truth == Truth::Unknown ? truth : truth == Truth::True ? Truth::False : Truth::True;
}

// Whether node matches at the end of a subject. Nothing can be taken
// there, so the position stays and every assertion is asked at the same
// place; only which groups took part is lost, and with it back-references.
Truth matchesAtEnd(const PatternNode &node, Ending end)
{
    switch (node.kind) {
    case Kind::Unit:
        return Truth::False;
    case Kind::Sequence: {
        // One child that surely fails decides the sequence, even after an Unknown, so the loop
        // goes on past an Unknown. Alternation mirrors this, with True as the deciding answer.
        Truth all = Truth::True;
        for (const PatternNode &child : node.children) {
            const Truth own = matchesAtEnd(child, end);
            if (own == Truth::False)
                return own;
            if (own == Truth::Unknown)
                all = own;
        }
        return all;
    }
    case Kind::Alternation: {
        Truth any = Truth::False;
        for (const PatternNode &child : node.children) {
            const Truth own = matchesAtEnd(child, end);
            if (own == Truth::True)
                return own;
            if (own == Truth::Unknown)
                any = own;
        }
        return any;
    }
    case Kind::Group:
    case Kind::AtomicGroup:
    case Kind::LookAhead:
        return matchesAtEnd(node.children.front(), end);
    case Kind::NegativeLookAhead:
        return negated(matchesAtEnd(node.children.front(), end));
    case Kind::LookBehind:
    case Kind::NegativeLookBehind: {
        // What lies before a non-empty subject's end is not followed.
        if (end != Ending::EmptySubject)
            return Truth::Unknown;
        const Truth inner = matchesAtEnd(node.children.front(), end);
        return node.kind == Kind::LookBehind ? inner : negated(inner);
    }
    case Kind::Repeat:
        // Zero rounds always succeed. Otherwise the rounds all happen at the same place, so one
        // answer for the child serves for any count.
        return node.min == 0 ? Truth::True : matchesAtEnd(node.children.front(), end);
    case Kind::BackReference:
        return Truth::Unknown;
    case Kind::WordBoundary:
        return end == Ending::AfterWordUnit ? Truth::True : Truth::False;
    case Kind::NotWordBoundary:
        return end == Ending::AfterWordUnit ? Truth::False : Truth::True;
    case Kind::SubjectStart:
        return end == Ending::EmptySubject ? Truth::True : Truth::False;
    case Kind::SubjectEnd:
    case Kind::SearchStart:
        return Truth::True;
    }
    return Truth::Unknown;
}
}

// Never rests on the structure alone, Sometimes on an ending where an empty match is certain. \b
// fails at the end of an empty subject but holds after a word character, so it gives Sometimes.
EmptyMatch emptyMatch(const PatternNode &node)
{
    if (!mayTakeNothing(node))
        return EmptyMatch::Never;
    for (const Ending end : {Ending::EmptySubject, Ending::AfterWordUnit, Ending::AfterOtherUnit}) {
        if (matchesAtEnd(node, end) == Truth::True)
            return EmptyMatch::Sometimes;
    }
    // Failing at the end of a subject proves nothing about other positions: (?=a) matches at none
    // of the three endings, yet matches empty before an a.
    return EmptyMatch::Unknown;
}
}
