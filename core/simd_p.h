#pragma once

// Eight UTF-16 units at a time. The scanners of the library (the XML reader,
// the needle search of regular expressions, the fast matcher's runs, the
// text writer and line reader) test blocks of eight units against a unit, a
// range or a small set, and go on at the first unit that hits. They are
// written against the few operations here, so that every scanner has one
// block path and one unit path, for its tail and for machines without
// vector registers (see Blocks below). The operations come as SSE2 where
// the compiler targets it, and as a portable version with the same results,
// which keeps the block paths compiling everywhere and lets a test hold the
// two against each other. A port to other vector registers adds a third.
//
// A block's hits are a UnitMask of two bits per unit, unit 0 lowest: the
// form SSE2 gives them in, which the portable version shares.

#include <QtGlobal>
#include <QtAlgorithms>

#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Velloram::Simd
{
// The hits of a block, two bits per unit.
struct UnitMask {
    unsigned bits = 0;

    bool any() const { return bits != 0; }
    bool all() const { return bits == 0xffff; }
    UnitMask operator~() const { return UnitMask{bits ^ 0xffff}; }
    // The index of the first unit that hits; any() must hold.
    int first() const { return int(qCountTrailingZeroBits(bits)) / 2; }
    // The same hits without those of the units before unit.
    UnitMask from(int unit) const { return UnitMask{bits & (~0u << (2 * unit))}; }
};

namespace Portable
{
struct Units8 {
    char16_t u[8];
};

// Which units of a block hold, as the two bits per unit of a UnitMask.
struct Hits8 {
    unsigned bits;
};

template<typename Test>
inline Hits8 lanes(Units8 units, Test test)
{
    unsigned bits = 0;
    for (int k = 0; k < 8; ++k)
        bits |= test(units.u[k]) ? 3u << (2 * k) : 0u;
    return Hits8{bits};
}

inline Units8 load8(const char16_t *from)
{
    Units8 units;
    std::memcpy(units.u, from, sizeof units.u);
    return units;
}

inline Units8 loadHalves(const char16_t *low, const char16_t *high)
{
    Units8 units;
    std::memcpy(units.u, low, 4 * sizeof(char16_t));
    std::memcpy(units.u + 4, high, 4 * sizeof(char16_t));
    return units;
}

inline Units8 loadPairs(const char16_t *first, const char16_t *second, char16_t fill)
{
    const Units8 units{{first[0], first[1], second[0], second[1], fill, fill, fill, fill}};
    return units;
}

inline Units8 withBits(Units8 units, char16_t bits)
{
    for (char16_t &u : units.u)
        u |= bits;
    return units;
}

inline Hits8 equal(Units8 units, char16_t c)
{
    return lanes(units, [c](char16_t u) { return u == c; });
}

inline Hits8 inRange(Units8 units, char16_t low, char16_t high)
{
    return lanes(units, [low, high](char16_t u) { return u >= low && u <= high; });
}

inline Hits8 ascii(Units8 units)
{
    return lanes(units, [](char16_t u) { return u < 0x80; });
}

inline Hits8 operator|(Hits8 a, Hits8 b) { return Hits8{a.bits | b.bits}; }
inline Hits8 operator&(Hits8 a, Hits8 b) { return Hits8{a.bits & b.bits}; }
inline Hits8 operator~(Hits8 a) { return Hits8{~a.bits & 0xffff}; }
inline Hits8 except(Hits8 a, Hits8 b) { return Hits8{a.bits & ~b.bits}; }
inline Hits8 noHits() { return Hits8{0}; }

inline UnitMask mask(Hits8 hits)
{
    return UnitMask{hits.bits};
}

// The units, all of them ASCII, as bytes.
inline void storeAscii8(char *to, Units8 units)
{
    for (int k = 0; k < 8; ++k)
        to[k] = char(units.u[k]);
}

inline void storeAsciiHalves(char *low, char *high, Units8 units)
{
    for (int k = 0; k < 4; ++k) {
        low[k] = char(units.u[k]);
        high[k] = char(units.u[k + 4]);
    }
}

inline void storeAsciiPairs(char *first, char *second, Units8 units)
{
    first[0] = char(units.u[0]);
    first[1] = char(units.u[1]);
    second[0] = char(units.u[2]);
    second[1] = char(units.u[3]);
}
}

#ifdef __SSE2__
namespace Sse2
{
struct Units8 {
    __m128i v;
};

struct Hits8 {
    __m128i v;
};

inline Units8 load8(const char16_t *from)
{
    return Units8{_mm_loadu_si128(reinterpret_cast<const __m128i *>(from))};
}

// Four units from low, then four from high.
inline Units8 loadHalves(const char16_t *low, const char16_t *high)
{
    return Units8{_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(low)),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i *>(high)))};
}

// Two units from first, two from second, and fill in the other four.
inline Units8 loadPairs(const char16_t *first, const char16_t *second, char16_t fill)
{
    quint32 head;
    quint32 tail;
    std::memcpy(&head, first, 4);
    std::memcpy(&tail, second, 4);
    const __m128i units = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(head)), _mm_cvtsi32_si128(int(tail)));
    return Units8{_mm_or_si128(units, _mm_set_epi16(short(fill), short(fill), short(fill), short(fill), 0, 0, 0, 0))};
}

// Every unit with bits set.
inline Units8 withBits(Units8 units, char16_t bits)
{
    return Units8{_mm_or_si128(units.v, _mm_set1_epi16(short(bits)))};
}

inline Hits8 equal(Units8 units, char16_t c)
{
    return Hits8{_mm_cmpeq_epi16(units.v, _mm_set1_epi16(short(c)))};
}

// Units from low to high, both included; the range leaves out one unit at
// least.
inline Hits8 inRange(Units8 units, char16_t low, char16_t high)
{
    // Signed compares only: the range is moved to start at the lowest value.
    const __m128i shifted = _mm_sub_epi16(units.v, _mm_set1_epi16(short(low - 0x8000)));
    return Hits8{_mm_cmplt_epi16(shifted, _mm_set1_epi16(short(high - low + 1 - 0x8000)))};
}

// Units below 0x80.
inline Hits8 ascii(Units8 units)
{
    return Hits8{_mm_cmpeq_epi16(_mm_and_si128(units.v, _mm_set1_epi16(short(0xff80))), _mm_setzero_si128())};
}

inline Hits8 operator|(Hits8 a, Hits8 b) { return Hits8{_mm_or_si128(a.v, b.v)}; }
inline Hits8 operator&(Hits8 a, Hits8 b) { return Hits8{_mm_and_si128(a.v, b.v)}; }
inline Hits8 operator~(Hits8 a) { return Hits8{_mm_xor_si128(a.v, _mm_set1_epi32(-1))}; }
// The hits of a that are none of b: one instruction, where a & ~b takes two.
inline Hits8 except(Hits8 a, Hits8 b) { return Hits8{_mm_andnot_si128(b.v, a.v)}; }
inline Hits8 noHits() { return Hits8{_mm_setzero_si128()}; }

inline UnitMask mask(Hits8 hits)
{
    return UnitMask{unsigned(_mm_movemask_epi8(hits.v))};
}

// The units, all of them ASCII, as eight bytes.
inline void storeAscii8(char *to, Units8 units)
{
    _mm_storel_epi64(reinterpret_cast<__m128i *>(to), _mm_packus_epi16(units.v, units.v));
}

// The first four units as bytes at low, the others at high.
inline void storeAsciiHalves(char *low, char *high, Units8 units)
{
    const __m128i packed = _mm_packus_epi16(units.v, units.v);
    const int lowBytes = _mm_cvtsi128_si32(packed);
    const int highBytes = _mm_cvtsi128_si32(_mm_srli_si128(packed, 4));
    std::memcpy(low, &lowBytes, 4);
    std::memcpy(high, &highBytes, 4);
}

// The first two units as bytes at first, the next two at second.
inline void storeAsciiPairs(char *first, char *second, Units8 units)
{
    const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(units.v, units.v));
    first[0] = char(packed);
    first[1] = char(packed >> 8);
    second[0] = char(packed >> 16);
    second[1] = char(packed >> 24);
}
}
#endif

// Blocks: whether the scanners take eight units at a time. Without vector
// registers that costs more than it saves (up to half as much again on the
// benchmark corpora), so there they take every unit one by one, as in their
// tails. VELLORAM_SIMD_PORTABLE runs the block paths on the portable
// operations all the same, to check them on any machine.
#if defined(__SSE2__) && !defined(VELLORAM_SIMD_PORTABLE)
using namespace Sse2;
inline constexpr bool Blocks = true;
#else
using namespace Portable;
#ifdef VELLORAM_SIMD_PORTABLE
inline constexpr bool Blocks = true;
#else
inline constexpr bool Blocks = false;
#endif
#endif

// Hits where the block has any of the count units of set; count is one or more.
inline Hits8 equalAny(Units8 units, const char16_t *set, int count)
{
    Hits8 hits = equal(units, set[0]);
    for (int k = 1; k < count; ++k)
        hits = hits | equal(units, set[k]);
    return hits;
}

// Moves i over the blocks of eight units from units + i on, up to end, in
// which hitsAt finds no hit: true with i at the first unit that hits, false
// with i where fewer than eight units are left (or at once, without Blocks),
// for the caller to finish unit by unit. hitsAt(p) gives the hits of the
// eight units at p.
template<typename Index, typename HitsAt>
inline bool skipToHit(const char16_t *units, Index &i, std::type_identity_t<Index> end, HitsAt hitsAt)
{
    if constexpr (!Blocks)
        return false;
    for (; end - i >= 8; i += 8) {
        if (const UnitMask hits = mask(hitsAt(units + i)); hits.any()) {
            i += Index(hits.first());
            return true;
        }
    }
    return false;
}

// As skipToHit, with a pointer: true with from at the first unit that hits.
template<typename HitsAt>
inline bool skipToHit(const char16_t *&from, const char16_t *end, HitsAt hitsAt)
{
    if constexpr (!Blocks)
        return false;
    for (; end - from >= 8; from += 8) {
        if (const UnitMask hits = mask(hitsAt(from)); hits.any()) {
            from += hits.first();
            return true;
        }
    }
    return false;
}

// As skipToHit, over the blocks in which every unit is taken: true with i at
// the first unit that is not.
template<typename Index, typename TakenAt>
inline bool skipTaken(const char16_t *units, Index &i, std::type_identity_t<Index> end, TakenAt takenAt)
{
    if constexpr (!Blocks)
        return false;
    for (; end - i >= 8; i += 8) {
        if (const UnitMask taken = mask(takenAt(units + i)); !taken.all()) {
            i += Index((~taken).first());
            return true;
        }
    }
    return false;
}
}
