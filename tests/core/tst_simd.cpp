#include "simd_p.h"

#include <QList>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <iterator>

using namespace Velloram;
using namespace Velloram::Simd;

namespace
{
// What each block operation gives on the units of block, as one list of
// masks and bytes, so that the SSE2 and the portable versions can be
// compared. Both versions name their operations alike, so the ones that
// take blocks are found by argument; Ops only loads.
template<typename Ops>
QList<unsigned> blockResults(const char16_t *block)
{
    const auto units = Ops::load8(block);
    QList<unsigned> results;
    for (const char16_t c : {u'\0', u'\t', u'-', u'~', char16_t(0x7f), char16_t(0xd800), char16_t(0xffff)})
        results.append(mask(equal(units, c)).bits);
    const char16_t ranges[][2] = {{0, 0x1f}, {0x20, 0x7e}, {u'-', u'9'}, {0xd800, 0xffff}, {0, 0xfffe}, {0x7f, 0x7f}};
    for (const auto &range : ranges)
        results.append(mask(inRange(units, range[0], range[1])).bits);
    results.append(mask(inRange(withBits(units, 0x20), u'a', u'z')).bits);
    results.append(mask(ascii(units)).bits);
    results.append(mask(~ascii(units)).bits);
    results.append(mask(except(ascii(units), equal(units, u'<') | equal(units, u'&'))).bits);
    // Bytes are only asked for where the units are ASCII.
    const auto bytesOf = [&results](const char *bytes, const char16_t *from) {
        for (int k = 0; k < 8; ++k)
            results.append(from[k] < 0x80 ? quint8(bytes[k]) : 0);
    };
    char bytes[8];
    storeAscii8(bytes, units);
    bytesOf(bytes, block);
    // The halves of the block swapped, and pairs from its two ends.
    const char16_t swapped[8] = {block[4], block[5], block[6], block[7], block[0], block[1], block[2], block[3]};
    storeAsciiHalves(bytes, bytes + 4, Ops::loadHalves(block + 4, block));
    bytesOf(bytes, swapped);
    const auto pairs = Ops::loadPairs(block, block + 6, u' ');
    results.append(mask(equal(pairs, u' ')).bits);
    std::fill_n(bytes, 8, '?');
    storeAsciiPairs(bytes, bytes + 6, pairs);
    const char16_t ends[8] = {block[0], block[1], u'?', u'?', u'?', u'?', block[6], block[7]};
    bytesOf(bytes, ends);
    return results;
}

struct Sse2Loads {
#ifdef __SSE2__
    static Simd::Sse2::Units8 load8(const char16_t *from) { return Simd::Sse2::load8(from); }
    static Simd::Sse2::Units8 loadHalves(const char16_t *low, const char16_t *high) { return Simd::Sse2::loadHalves(low, high); }
    static Simd::Sse2::Units8 loadPairs(const char16_t *a, const char16_t *b, char16_t fill) { return Simd::Sse2::loadPairs(a, b, fill); }
#endif
};

struct PortableLoads {
    static Simd::Portable::Units8 load8(const char16_t *from) { return Simd::Portable::load8(from); }
    static Simd::Portable::Units8 loadHalves(const char16_t *low, const char16_t *high) { return Simd::Portable::loadHalves(low, high); }
    static Simd::Portable::Units8 loadPairs(const char16_t *a, const char16_t *b, char16_t fill) { return Simd::Portable::loadPairs(a, b, fill); }
};

}

class SimdTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The block scans have one portable version of their operations for
    // machines without SSE2: it must give the same hits, unit for unit.
    void blockOperationsAgree()
    {
#ifdef __SSE2__
        const char16_t edges[] = {0, 0x09, 0x1f, 0x20, u'-', u'/', u'9', u'<', u'@', u'A', u'Z', u'[', u'_', u'`', u'a', u'z', u'{',
                                  u'~', 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0xd7ff, 0xd800, 0xdfff, 0xe000, 0xfffe, 0xffff};
        QRandomGenerator random(7);
        for (int n = 0; n < 2000; ++n) {
            char16_t block[8];
            for (char16_t &unit : block)
                unit = n % 2 ? edges[random.bounded(int(std::size(edges)))] : char16_t(random.bounded(0x10000));
            const QList<unsigned> sse2 = blockResults<Sse2Loads>(block);
            const QList<unsigned> portable = blockResults<PortableLoads>(block);
            QCOMPARE(sse2, portable);
        }
#else
        QSKIP("SSE2 only");
#endif
    }
};

QTEST_GUILESS_MAIN(SimdTest)
#include "tst_simd.moc"
