#pragma once

#include <QString>
#include <QStringView>

#include <bitset>
#include <memory>
#include <vector>

namespace Velloram
{
// A set of UTF-16 code units: exact for ASCII, all or nothing beyond it.
struct UnitSet {
    std::bitset<128> ascii;
    bool nonAscii = false;

    bool contains(char16_t u) const { return u < 128 ? ascii[u] : nonAscii; }
    bool isFull() const { return nonAscii && ascii.all(); }
    void add(const UnitSet &other)
    {
        ascii |= other.ascii;
        nonAscii = nonAscii || other.nonAscii;
    }
    // Adds what caseless matching joins to the set: the other case of ASCII
    // letters and, through signs such as KELVIN SIGN, units beyond ASCII.
    void foldCase();
};

// The tree of a regular expression, for the constructs the library looks
// into; anything else leaves no tree at all.
struct PatternNode {
    enum class Kind : quint8 {
        Unit, // one character of set
        Sequence,
        Alternation,
        Group, // capturing or not
        AtomicGroup,
        Repeat,
        BackReference, // \1 to \9: read for what it tells, never matched here
        LookAhead,
        NegativeLookAhead,
        LookBehind,
        NegativeLookBehind,
        WordBoundary,
        NotWordBoundary,
        SubjectStart, // ^ and \A
        SubjectEnd, // $, \Z and \z on text without line breaks
        SearchStart, // \G
    };
    enum class Greed : quint8 { Greedy, Lazy, Possessive };

    Kind kind = Kind::Sequence;
    // Unit: what it matches. Beyond ASCII the set only says whether it may match,
    // and inexact marks sets that are not exact even on ASCII text.
    UnitSet units;
    bool inexact = false;
    // Unit: made of ASCII characters and ranges only, case-sensitive, so that
    // units beyond ASCII (other than surrogates) match exactly when nonAscii.
    bool exactBeyondAscii = false;
    // Unit: the plain character written in the pattern, if it was one.
    QString literal;
    // Unit: a character beyond the basic plane, two units long.
    bool pair = false;
    // Repeat.
    int min = 1;
    int max = 1;
    Greed greed = Greed::Greedy;
    // Group: its number when it captures; BackReference: the group it
    // names (inexact when caseless). Zero when not known.
    int group = 0;
    std::vector<PatternNode> children;

    bool isZeroWidth() const { return kind >= Kind::LookAhead; }
    bool contains(Kind wanted) const;
    // Whether every match begins with the anchor.
    bool beginsWith(Kind anchor) const;
};

// Null when the pattern uses something not looked into (named or numbered
// references beyond \9, options, conditions, verbs, \K, most Unicode properties, ...). certainlyValid
// tells whether the pattern surely compiles, so that it need not be compiled
// to learn that.
std::unique_ptr<PatternNode> parsePattern(QStringView pattern, bool caseInsensitive, bool minimal, bool *certainlyValid = nullptr);

// Length in units of every match of node, -1 when it varies.
int fixedLength(const PatternNode &node);

// Whether each alternative of every look-behind in node has a fixed length.
bool lookBehindsFixed(const PatternNode &node);

// Whether node may match without taking a unit, every assertion and
// back-reference taken as able to hold: false is certain.
bool mayTakeNothing(const PatternNode &node);

// Whether the expression of node finds an empty match somewhere: Never when
// every match takes a unit, Sometimes when a subject is sure to give one (the
// end of a subject, where nothing can be taken), Unknown when the tree cannot
// tell: the empty match would depend on text around it, such as a
// look-ahead's, a back-reference's or a word boundary's inside a subject.
enum class EmptyMatch : quint8 { Never, Sometimes, Unknown };
EmptyMatch emptyMatch(const PatternNode &node);
}
