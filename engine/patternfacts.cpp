#include "patternfacts_p.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include <QChar>
#include <QtAlgorithms>

#include "simd_p.h"

namespace Velloram
{
namespace
{
// Rough chance that a line holds a needle; lists worth less are not kept.
constexpr double UnitChance = 0.05;
constexpr double FurtherUnitChance = 0.2;
constexpr double UsefulChance = 0.9;
// Each position that may start a needle is compared with every needle.
constexpr size_t MaxNeedles = 8;

using Kind = PatternNode::Kind;

double chanceOf(const Needle &needle)
{
    if (!needle.literal.isEmpty()) {
        double chance = UnitChance;
        for (qsizetype i = 1; i < needle.literal.size(); ++i)
            chance *= FurtherUnitChance;
        return chance;
    }
    return std::min(1.0, UnitChance * double(needle.units.ascii.count()) + (needle.units.nonAscii ? UnitChance : 0.0));
}

// Facts about one piece of a pattern.
struct Piece {
    bool nullable = true;
    UnitSet first;
    // Every match of the piece, with what follows it, contains one of them.
    bool needlesKnown = false;
    std::vector<Needle> needles;
    double chance = 1.0;
    // Matches exactly one character.
    bool singleUnit = false;

    void setNeedles(std::vector<Needle> list)
    {
        double total = 0;
        for (const Needle &needle : list)
            total += chanceOf(needle);
        needlesKnown = true;
        needles = std::move(list);
        chance = total;
    }
    void dropNeedles()
    {
        needlesKnown = false;
        needles.clear();
        chance = 1.0;
    }
};

Piece zeroWidth()
{
    return Piece();
}

Piece unitPiece(const PatternNode &unit, Qt::CaseSensitivity caseSensitivity)
{
    Piece piece;
    piece.nullable = false;
    piece.first = unit.units;
    piece.singleUnit = !unit.pair;
    Needle needle;
    if (!unit.literal.isEmpty() && !(caseSensitivity == Qt::CaseInsensitive && unit.pair)) {
        needle.literal = unit.literal;
        needle.caseSensitivity = caseSensitivity;
    } else {
        needle.units = unit.units;
    }
    piece.setNeedles({needle});
    return piece;
}

Piece factsOf(const PatternNode &node, Qt::CaseSensitivity caseSensitivity);

Piece sequenceFacts(const PatternNode &node, Qt::CaseSensitivity caseSensitivity)
{
    Piece result;
    bool prefixNullable = true;
    int items = 0;
    bool lastSingle = false;
    Piece best;
    QString run;
    auto consider = [&best](const Piece &piece) {
        if (piece.needlesKnown && piece.chance < best.chance)
            best = piece;
    };
    // Plain characters in a row must appear in a row.
    auto flushRun = [&]() {
        if (run.size() > 1) {
            Piece literal;
            Needle needle;
            needle.literal = run;
            needle.caseSensitivity = caseSensitivity;
            literal.setNeedles({needle});
            consider(literal);
        }
        run.clear();
    };
    for (const PatternNode &child : node.children) {
        const Piece item = factsOf(child, caseSensitivity);
        if (child.kind == Kind::Unit && !child.literal.isEmpty() && !child.pair)
            run += child.literal;
        else
            flushRun();
        consider(item);
        if (prefixNullable)
            result.first.add(item.first);
        prefixNullable = prefixNullable && item.nullable;
        if (!child.isZeroWidth()) {
            ++items;
            lastSingle = item.singleUnit;
        }
    }
    flushRun();
    result.nullable = prefixNullable;
    result.singleUnit = items == 1 && lastSingle;
    if (best.needlesKnown)
        result.setNeedles(best.needles);
    return result;
}

Piece alternationFacts(const PatternNode &node, Qt::CaseSensitivity caseSensitivity)
{
    Piece result;
    result.nullable = false;
    result.singleUnit = true;
    std::vector<Needle> needles;
    bool needlesKnown = true;
    for (const PatternNode &child : node.children) {
        const Piece branch = factsOf(child, caseSensitivity);
        result.nullable = result.nullable || branch.nullable;
        result.first.add(branch.first);
        result.singleUnit = result.singleUnit && branch.singleUnit;
        needlesKnown = needlesKnown && branch.needlesKnown;
        if (needlesKnown)
            needles.insert(needles.end(), branch.needles.begin(), branch.needles.end());
    }
    if (needlesKnown)
        result.setNeedles(std::move(needles));
    return result;
}

Piece factsOf(const PatternNode &node, Qt::CaseSensitivity caseSensitivity)
{
    switch (node.kind) {
    case Kind::Unit:
        return unitPiece(node, caseSensitivity);
    case Kind::Sequence:
        return sequenceFacts(node, caseSensitivity);
    case Kind::Alternation:
        return alternationFacts(node, caseSensitivity);
    case Kind::Group:
    case Kind::AtomicGroup:
        return factsOf(node.children.front(), caseSensitivity);
    case Kind::Repeat: {
        Piece piece = factsOf(node.children.front(), caseSensitivity);
        if (node.min == 0) {
            piece.nullable = true;
            piece.dropNeedles();
        }
        if (node.min != 1 || node.max != 1)
            piece.singleUnit = false;
        return piece;
    }
    case Kind::LookAhead: {
        // What a look-ahead sees lies at or after the match start.
        const Piece inner = factsOf(node.children.front(), caseSensitivity);
        Piece piece = zeroWidth();
        if (inner.needlesKnown)
            piece.setNeedles(inner.needles);
        return piece;
    }
    case Kind::BackReference: {
        // Whatever the group took, maybe nothing.
        Piece piece;
        piece.first.ascii.set();
        piece.first.nonAscii = true;
        return piece;
    }
    case Kind::LookBehind: {
        // One character back from a position at or after the offset.
        Piece inner = factsOf(node.children.front(), caseSensitivity);
        Piece piece = zeroWidth();
        if (inner.singleUnit && inner.needlesKnown) {
            for (Needle &needle : inner.needles)
                needle.reachesBack = true;
            piece.setNeedles(inner.needles);
        }
        return piece;
    }
    default:
        return zeroWidth();
    }
}

}

PatternFacts analysePattern(const PatternNode *tree, bool caseInsensitive)
{
    PatternFacts facts;
    if (!tree)
        return facts;
    const Piece top = factsOf(*tree, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    facts.firstKnown = !top.nullable && !top.first.isFull();
    if (facts.firstKnown)
        facts.start = top.first;
    // Anchored at the search start, a match may start later only because the
    // search does: passing over offsets would change where searches start.
    facts.startKnown = facts.firstKnown && !tree->contains(Kind::SearchStart);
    if (!top.needlesKnown || top.chance >= UsefulChance || top.needles.size() > MaxNeedles)
        return facts;
    facts.needles = top.needles;
    for (const Needle &needle : facts.needles) {
        facts.reachesBack = facts.reachesBack || needle.reachesBack;
        if (needle.literal.isEmpty()) {
            facts.heads.add(needle.units);
            continue;
        }
        UnitSet head;
        const char16_t unit = needle.literal.front().unicode();
        if (unit < 128)
            head.ascii.set(unit);
        else
            head.nonAscii = true;
        if (needle.caseSensitivity == Qt::CaseInsensitive)
            head.foldCase();
        facts.heads.add(head);
    }
    if (facts.heads.ascii.count() <= std::size(facts.headUnits)) {
        for (char16_t u = 0; u < 128; ++u) {
            if (facts.heads.ascii[u])
                facts.headUnits[facts.headCount++] = u;
        }
    }
    // Common first units (an underscore, a letter) stop a scan often; the
    // unit after them rarely matches too. A pair of one unit twice (**) is
    // common where that unit comes in runs, and a third unit (the last * of
    // ***) tells them apart; so it does for a lone needle. For several
    // needles of other pairs it costs a scan more than it saves.
    // The prefix scan starts at the offset: a needle that may begin before it is not one for it.
    const auto prefixable = [](const Needle &needle) {
        return needle.caseSensitivity == Qt::CaseSensitive && !needle.reachesBack && needle.literal.size() >= 2
            && needle.literal[0].unicode() < 128 && needle.literal[1].unicode() < 128;
    };
    if (facts.needles.size() <= std::size(facts.headPrefixes) && std::all_of(facts.needles.begin(), facts.needles.end(), prefixable)) {
        int length = PatternFacts::MaxPrefixLength;
        for (const Needle &needle : facts.needles) {
            length = std::min(length, int(needle.literal.size()));
            if (needle.literal[0] != needle.literal[1] && facts.needles.size() > 1)
                length = 2;
        }
        facts.prefixLength = length;
        facts.headCount = 0;
        for (const Needle &needle : facts.needles) {
            const auto samePrefix = [&needle, length](const char16_t(&other)[PatternFacts::MaxPrefixLength]) {
                return std::equal(other, other + length, needle.literal.utf16());
            };
            const auto known = std::find_if(facts.headPrefixes, facts.headPrefixes + facts.headCount, samePrefix);
            if (known == facts.headPrefixes + facts.headCount) {
                std::copy_n(needle.literal.utf16(), length, facts.headPrefixes[facts.headCount]);
                ++facts.headCount;
            }
        }
    }
    return facts;
}

namespace
{
// The first position from i on where hitsAt finds a hit, or size, scanning
// eight positions at a time; hitsAt(p) gives the hits at p to p + 7 and
// reads reach units past them. The last positions are taken as the last
// whole block, without the positions before i. Nothing when the line is
// shorter than a block.
template<typename BlockHits>
std::optional<qsizetype> scanBlocks(const char16_t *units, qsizetype i, qsizetype size, qsizetype reach, BlockHits hitsAt)
{
    if (size < 8 + reach)
        return std::nullopt;
    for (; size - i >= 8 + reach; i += 8) {
        if (const Simd::UnitMask hits = Simd::mask(hitsAt(units + i)); hits.any())
            return i + hits.first();
    }
    if (i + reach >= size)
        return size;
    const qsizetype base = size - 8 - reach;
    const Simd::UnitMask hits = Simd::mask(hitsAt(units + base)).from(int(i - base));
    return hits.any() ? base + hits.first() : size;
}
}

qsizetype nextUnitOf(const char16_t *units, qsizetype i, qsizetype size, const char16_t *list, int count)
{
    if constexpr (Simd::Blocks) {
        const auto hitsAt = [list, count](const char16_t *block) {
            return Simd::equalAny(Simd::load8(block), list, count);
        };
        if (const std::optional<qsizetype> found = scanBlocks(units, i, size, 0, hitsAt))
            return *found;
    }
    for (; i < size; ++i) {
        if (std::find(list, list + count, units[i]) != list + count)
            return i;
    }
    return size;
}

namespace
{
// The first position from i on where the first Length units of a needle
// begin, or size (where no needle's prefix fits either).
template<int Length>
qsizetype nextPrefix(const PatternFacts &facts, const char16_t *units, qsizetype i, qsizetype size)
{
    if constexpr (Simd::Blocks) {
        const auto hitsAt = [&facts](const char16_t *block) {
            // Block j holds the units j places on from each position.
            Simd::Units8 loaded[Length];
            for (int j = 0; j < Length; ++j)
                loaded[j] = Simd::load8(block + j);
            Simd::Hits8 hits = Simd::noHits();
            for (int k = 0; k < facts.headCount; ++k) {
                Simd::Hits8 prefix = Simd::equal(loaded[0], facts.headPrefixes[k][0]);
                for (int j = 1; j < Length; ++j)
                    prefix = prefix & Simd::equal(loaded[j], facts.headPrefixes[k][j]);
                hits = hits | prefix;
            }
            return hits;
        };
        if (const std::optional<qsizetype> found = scanBlocks(units, i, size, Length - 1, hitsAt))
            return *found;
    }
    for (; i + Length <= size; ++i) {
        for (int k = 0; k < facts.headCount; ++k) {
            if (std::equal(units + i, units + i + Length, facts.headPrefixes[k]))
                return i;
        }
    }
    return size;
}

// The first position from i on whose unit may start a needle, or size.
qsizetype nextHead(const PatternFacts &facts, const char16_t *units, qsizetype i, qsizetype size)
{
    if (facts.headCount > 0) {
        const bool nonAscii = facts.heads.nonAscii;
        const auto hitsAt = [&facts, nonAscii](const char16_t *block) {
            const Simd::Units8 loaded = Simd::load8(block);
            const Simd::Hits8 hits = Simd::equalAny(loaded, facts.headUnits, facts.headCount);
            return nonAscii ? hits | ~Simd::ascii(loaded) : hits;
        };
        if (Simd::skipToHit(units, i, size, hitsAt))
            return i;
    }
    while (i < size && !facts.heads.contains(units[i]))
        ++i;
    return i;
}

// Needles are short: a call of memcmp costs more than the comparison.
bool sameUnits(const char16_t *units, const QString &literal)
{
    const QChar *l = literal.constData();
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (units[i] != l[i].unicode())
            return false;
    }
    return true;
}

// Every needle is a case-sensitive literal starting with one of the prefixes.
template<int Length>
bool literalsPresent(const PatternFacts &facts, QStringView text, int offset)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = nextPrefix<Length>(facts, units, offset, size); i < size; i = nextPrefix<Length>(facts, units, i + 1, size)) {
        for (const Needle &needle : facts.needles) {
            const qsizetype length = needle.literal.size();
            if (i + length <= size && sameUnits(units + i, needle.literal))
                return true;
        }
    }
    return false;
}
}

bool needlesPresent(const PatternFacts &facts, QStringView text, int offset)
{
    if (facts.prefixLength == 3)
        return literalsPresent<3>(facts, text, offset);
    if (facts.prefixLength == 2)
        return literalsPresent<2>(facts, text, offset);
    // One pass for all needles, so that the cost is the distance to the
    // nearest one, not the line length per needle.
    const qsizetype from = facts.reachesBack && offset > 0 ? offset - 1 : offset;
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = nextHead(facts, units, from, size); i < size; i = nextHead(facts, units, i + 1, size)) {
        for (const Needle &needle : facts.needles) {
            if (i < offset && !needle.reachesBack)
                continue;
            if (needle.literal.isEmpty()) {
                if (needle.units.contains(units[i]))
                    return true;
                continue;
            }
            const qsizetype length = needle.literal.size();
            if (i + length > size)
                continue;
            const bool found = needle.caseSensitivity == Qt::CaseSensitive
                ? sameUnits(units + i, needle.literal)
                : text.sliced(i, length).compare(needle.literal, Qt::CaseInsensitive) == 0;
            if (found)
                return true;
        }
    }
    return false;
}
}
