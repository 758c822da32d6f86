#pragma once

#include "patternsyntax_p.h"

#include <vector>

namespace Velloram
{
// Text that every match contains: a literal, or one unit of a set. A needle
// taken from a look-behind may lie one unit before the match.
struct Needle {
    QString literal;
    UnitSet units;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
    bool reachesBack = false;
};

// What a regular expression's structure tells about its matches without
// running it. Unknown constructs make the facts say less, never more.
struct PatternFacts {
    // Every match starts with a unit of start (firstKnown). startKnown says
    // more: searches may also pass over offsets whose unit is not in it,
    // which expressions anchored at the search start do not allow.
    bool firstKnown = false;
    bool startKnown = false;
    UnitSet start;
    // Every match contains one of these; empty when nothing useful is known.
    std::vector<Needle> needles;
    // The units the needles can start with, and whether one reaches back.
    UnitSet heads;
    bool reachesBack = false;
    // heads as a short list of ASCII units, when it is one (headCount > 0),
    // so that a scan can compare several units at a time. When every needle
    // is a case-sensitive literal of two ASCII units or more, headPrefixes
    // holds the first prefixLength units of each (headCount prefixes, of two
    // or three units), so that the scan stops only where a prefix begins.
    char16_t headUnits[4] = {};
    int headCount = 0;
    static constexpr int MaxPrefixLength = 3;
    char16_t headPrefixes[4][MaxPrefixLength] = {};
    int prefixLength = 0;
};

// The first position from i on whose unit is one of the count ASCII units
// of list, or size.
qsizetype nextUnitOf(const char16_t *units, qsizetype i, qsizetype size, const char16_t *list, int count);

PatternFacts analysePattern(const PatternNode *tree, bool caseInsensitive);

// False when a search from offset cannot find a match: no needle lies in its reach.
bool needlesPresent(const PatternFacts &facts, QStringView text, int offset);
}
