#include "resourceprefix_p.h"

#include <QResource>
#include <QtEndian>

#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The decoding loop is compiled a second time for x86 processors with BMI2
// and chosen at run time.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELLORAM_X86_DISPATCH 1
#else
#define VELLORAM_X86_DISPATCH 0
#endif

namespace Velloram
{
namespace
{
constexpr int MaxCodeBits = 15;
constexpr int LiteralCodes = 288;
constexpr int DistanceCodes = 30;
constexpr int EndOfBlock = 256;

constexpr std::array<quint8, 256> reversedByte = [] {
    std::array<quint8, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit)
            table[byte] |= ((byte >> bit) & 1) << (7 - bit);
    }
    return table;
}();

constexpr std::array<quint16, 29> lengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<quint8, 29> lengthExtraBits{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<quint16, DistanceCodes> distanceBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                                          193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<quint8, DistanceCodes> distanceExtraBits{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A decoded code in one word, so that one table read gives all a step needs:
// bits 0-5 the bits to consume (the code and its extra bits), 8-13 the
// code's own length, 16-31 the literal byte or the base of a length or
// distance, and flags around them: a length or distance has none. The bit
// counts sit in the low six bits of their bytes, where a shift by the byte
// needs no mask on x86.
namespace Entry
{
constexpr quint32 Literal = 1u << 6;
constexpr quint32 EndOfBlock = 1u << 7;
constexpr quint32 Long = 1u << 14; // longer than the table: decode bit by bit
constexpr quint32 Invalid = 1u << 15; // no code, or a symbol deflate does not allow
constexpr quint32 Exceptional = EndOfBlock | Long | Invalid;

constexpr quint32 make(quint32 value, int extraBits, quint32 flags)
{
    return value << 16 | flags | quint32(extraBits);
}

// The entry of a symbol coded in `length` bits.
constexpr quint32 withCodeLength(quint32 entry, int length)
{
    return entry + quint32(length) * 0x101;
}

constexpr int totalBits(quint32 entry)
{
    return int(entry & 63);
}

// The literal, or the base plus the extra bits that follow the code in `bits`.
constexpr quint32 value(quint32 entry, quint64 bits)
{
    return (entry >> 16) + quint32((bits & ((quint64(1) << totalBits(entry)) - 1)) >> ((entry >> 8) & 63));
}
}

constexpr std::array<quint32, LiteralCodes> literalEntries = [] {
    std::array<quint32, LiteralCodes> entries{};
    for (int symbol = 0; symbol < EndOfBlock; ++symbol)
        entries[symbol] = Entry::make(symbol, 0, Entry::Literal);
    entries[EndOfBlock] = Entry::make(0, 0, Entry::EndOfBlock);
    for (int symbol = 257; symbol < 286; ++symbol)
        entries[symbol] = Entry::make(lengthBase[symbol - 257], lengthExtraBits[symbol - 257], 0);
    // 286 and 287 have codes in fixed blocks, but no meaning.
    entries[286] = entries[287] = Entry::Invalid;
    return entries;
}();

constexpr std::array<quint32, DistanceCodes> distanceEntries = [] {
    std::array<quint32, DistanceCodes> entries{};
    for (int symbol = 0; symbol < DistanceCodes; ++symbol)
        entries[symbol] = Entry::make(distanceBase[symbol], distanceExtraBits[symbol], 0);
    return entries;
}();

// The code of code lengths: a length itself, or a number of repeats (its
// extra bits included) of the previous length or of zero.
constexpr quint32 SingleLength = Entry::Literal;
constexpr quint32 RepeatPrevious = Entry::EndOfBlock;
constexpr std::array<quint32, 19> lengthCodeEntries = [] {
    std::array<quint32, 19> entries{};
    for (int symbol = 0; symbol < 16; ++symbol)
        entries[symbol] = Entry::make(symbol, 0, SingleLength);
    entries[16] = Entry::make(3, 2, RepeatPrevious);
    entries[17] = Entry::make(3, 3, 0);
    entries[18] = Entry::make(11, 7, 0);
    return entries;
}();

// The most bits one entry takes: a distance code and its extra bits.
constexpr int MaxEntryBits = MaxCodeBits + 13;

// A canonical Huffman code as a table of entries indexed by the next
// TableBits input bits (first bit lowest), for codes up to that length;
// longer codes are decoded bit by bit from the counts and the symbols in code
// order.
template<int TableBits, int SymbolCount>
struct HuffmanCode {
    static constexpr quint64 Mask = (1u << TableBits) - 1;

    std::array<quint32, 1 << TableBits> table;
    std::array<quint16, MaxCodeBits + 1> countOfLength;
    std::array<quint16, SymbolCount> symbols;
    const quint32 *entries = nullptr; // of every symbol, without its code length

    // False for lengths that give more codes than the bits allow.
    bool build(const quint8 *lengths, int symbolCount, const quint32 *symbolEntries)
    {
        entries = symbolEntries;
        countOfLength.fill(0);
        for (int symbol = 0; symbol < symbolCount; ++symbol)
            ++countOfLength[lengths[symbol]];
        countOfLength[0] = 0;
        int unused = 1;
        for (int length = 1; length <= MaxCodeBits; ++length) {
            unused = unused * 2 - countOfLength[length];
            if (unused < 0)
                return false;
        }
        std::array<quint16, MaxCodeBits + 1> firstIndex{};
        std::array<quint16, MaxCodeBits + 1> firstCode{};
        for (int length = 1; length < MaxCodeBits; ++length) {
            firstIndex[length + 1] = firstIndex[length] + countOfLength[length];
            firstCode[length + 1] = quint16((firstCode[length] + countOfLength[length]) << 1);
        }
        // The symbols in code order: by length, then by symbol.
        std::array<quint16, MaxCodeBits + 1> nextIndex = firstIndex;
        for (int symbol = 0; symbol < symbolCount; ++symbol) {
            const int length = lengths[symbol];
            if (length)
                symbols[nextIndex[length]++] = quint16(symbol);
        }
        // The input holds codes first bit first, so the table is indexed by
        // the reversed code. Grown one bit at a time: doubling the table for
        // length L repeats every shorter code at all its indices, then the
        // codes of length L go in once each. Entries no short code reaches
        // are left to the bit-by-bit decoder.
        table[0] = Entry::Long;
        std::size_t size = 1;
        for (int length = 1; length <= TableBits; ++length) {
            std::copy(table.begin(), table.begin() + size, table.begin() + size);
            size *= 2;
            const int count = countOfLength[length];
            for (int k = 0; k < count; ++k) {
                const quint32 code = firstCode[length] + k;
                const quint32 reversed = ((quint32(reversedByte[code & 0xff]) << 8) | reversedByte[code >> 8]) >> (16 - length);
                table[reversed] = Entry::withCodeLength(entries[symbols[firstIndex[length] + k]], length);
            }
        }
        return true;
    }

    // The entry of the code at the low end of bits; Entry::Invalid when the
    // bits begin no code.
    quint32 decode(quint64 bits) const
    {
        const quint32 entry = table[bits & Mask];
        return entry & Entry::Long ? decodeLong(bits) : entry;
    }

    quint32 decodeLong(quint64 bits) const
    {
        int code = 0;
        int first = 0; // the first code of the current length
        int index = 0; // where the current length's symbols begin
        for (int length = 1; length <= MaxCodeBits; ++length) {
            code |= int((bits >> (length - 1)) & 1);
            const int count = countOfLength[length];
            if (code - first < count)
                return Entry::withCodeLength(entries[symbols[index + code - first]], length);
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return Entry::Invalid;
    }
};

// Nearly every literal and length code of text fits these tables.
using LiteralCode = HuffmanCode<10, LiteralCodes>;
using DistanceCode = HuffmanCode<8, DistanceCodes>;
// Code lengths are coded in at most seven bits.
using LengthCode = HuffmanCode<7, 19>;

// The most bits one copy takes: length code and extra bits, distance code and extra bits.
constexpr int MaxCopyBits = 15 + 5 + MaxEntryBits;
// The most literals one step of the fast loop writes.
constexpr qsizetype StepLiterals = 3;
// The most bytes a copy in the fast loop writes past its end: it copies at
// least 32 bytes, then sixteen at a time.
constexpr qsizetype CopySlack = 32;

// Inflates a deflate stream block by block and stops as soon as enough output
// is there. Every read is checked against the end of the input; away from
// both ends the input is read a word and the output written eight or sixteen
// bytes at a time.
class Inflater
{
public:
    enum class Output { Start, Exact };

    // With Output::Exact the stream must end after exactly length bytes.
    Inflater(const uchar *data, qsizetype size, qsizetype length, Output output = Output::Start)
        : m_data(data)
        , m_size(size)
        , m_output(length, Qt::Uninitialized)
        , m_out(m_output.data())
        , m_exact(output == Output::Exact)
    {
    }

    std::optional<QByteArray> run()
    {
        bool lastBlock = false;
        while (!lastBlock && (m_exact || !enough())) {
            quint32 header;
            if (!readBits(3, header))
                return std::nullopt;
            lastBlock = header & 1;
            bool blockRead = false;
            switch (header >> 1) {
            case 0:
                blockRead = storedBlock();
                break;
            case 1:
                blockRead = fixedBlock();
                break;
            case 2:
                blockRead = dynamicBlock();
                break;
            }
            if (!blockRead)
                return std::nullopt;
        }
        if (m_exact && !enough())
            return std::nullopt;
        m_output.truncate(m_written);
        m_ended = lastBlock;
        return m_output;
    }

    // Whether run() read the last block to its end.
    bool ended() const { return m_ended; }
    // Where the input goes on after the stream, once it ended.
    qsizetype endOfStream() const { return m_position - m_bitCount / 8; }

private:
    bool enough() const { return m_written == m_output.size(); }

    // At least 57 bits buffered, unless the input ends first.
    void refill()
    {
        if (m_size - m_position >= 8) {
            // Bits past m_bitCount are the input's next ones as well: or-ing
            // them in again later changes nothing.
            quint64 word;
            memcpy(&word, m_data + m_position, 8);
            m_bitBuffer |= qFromLittleEndian(word) << m_bitCount;
            const int bytes = (63 - m_bitCount) >> 3;
            m_position += bytes;
            m_bitCount += bytes * 8;
            return;
        }
        while (m_bitCount <= 56 && m_position < m_size) {
            m_bitBuffer |= quint64(m_data[m_position++]) << m_bitCount;
            m_bitCount += 8;
        }
    }

    void consume(int count)
    {
        m_bitBuffer >>= count;
        m_bitCount -= count;
    }

    bool readBits(int count, quint32 &value)
    {
        if (m_bitCount < count) {
            refill();
            if (m_bitCount < count)
                return false;
        }
        value = quint32(m_bitBuffer & ((quint64(1) << count) - 1));
        consume(count);
        return true;
    }

    // The entry of the next code of `code` with its value (extra bits
    // included); false at the end of the input or on bits that are no code.
    template<typename Code>
    bool decode(const Code &code, quint32 &entry, quint32 &value)
    {
        if (m_bitCount < MaxEntryBits)
            refill();
        entry = code.decode(m_bitBuffer);
        if ((entry & Entry::Invalid) || Entry::totalBits(entry) > m_bitCount)
            return false;
        value = Entry::value(entry, m_bitBuffer);
        consume(Entry::totalBits(entry));
        return true;
    }

    // False when the bytes go past an exact output.
    bool append(const char *bytes, qsizetype count)
    {
        const qsizetype room = m_output.size() - m_written;
        if (count > room) {
            if (m_exact)
                return false;
            count = room;
        }
        memcpy(m_out + m_written, bytes, size_t(count));
        m_written += count;
        return true;
    }

    bool storedBlock()
    {
        // The block starts at the next byte boundary: drop the bits up to it
        // and give back the whole bytes buffered.
        m_position -= m_bitCount / 8;
        m_bitBuffer = 0;
        m_bitCount = 0;
        if (m_size - m_position < 4)
            return false;
        const quint32 length = m_data[m_position] | (quint32(m_data[m_position + 1]) << 8);
        const quint32 complement = m_data[m_position + 2] | (quint32(m_data[m_position + 3]) << 8);
        m_position += 4;
        if (length != (~complement & 0xffff) || m_size - m_position < qsizetype(length))
            return false;
        if (!append(reinterpret_cast<const char *>(m_data + m_position), length))
            return false;
        m_position += length;
        return true;
    }

    bool fixedBlock()
    {
        std::array<quint8, LiteralCodes + DistanceCodes> lengths;
        std::fill(lengths.begin(), lengths.begin() + 144, 8);
        std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
        std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        std::fill(lengths.begin() + 280, lengths.begin() + LiteralCodes, 8);
        std::fill(lengths.begin() + LiteralCodes, lengths.end(), 5);
        m_literals.build(lengths.data(), LiteralCodes, literalEntries.data());
        m_distances.build(lengths.data() + LiteralCodes, DistanceCodes, distanceEntries.data());
        return codes();
    }

    bool dynamicBlock()
    {
        quint32 literalCount, distanceCount, lengthCodeCount;
        if (!readBits(5, literalCount) || !readBits(5, distanceCount) || !readBits(4, lengthCodeCount))
            return false;
        literalCount += 257;
        distanceCount += 1;
        lengthCodeCount += 4;
        if (literalCount > 286 || distanceCount > DistanceCodes)
            return false;

        static constexpr std::array<quint8, 19> lengthCodeOrder{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        std::array<quint8, LiteralCodes + DistanceCodes> lengths{};
        for (quint32 i = 0; i < lengthCodeCount; ++i) {
            quint32 length;
            if (!readBits(3, length))
                return false;
            lengths[lengthCodeOrder[i]] = quint8(length);
        }
        if (!m_lengthCode.build(lengths.data(), 19, lengthCodeEntries.data()))
            return false;

        const quint32 total = literalCount + distanceCount;
        lengths.fill(0);
        for (quint32 index = 0; index < total;) {
            quint32 entry, value;
            if (!decode(m_lengthCode, entry, value))
                return false;
            if (entry & SingleLength) {
                lengths[index++] = quint8(value);
                continue;
            }
            quint8 repeated = 0;
            if (entry & RepeatPrevious) {
                if (index == 0)
                    return false;
                repeated = lengths[index - 1];
            }
            if (index + value > total)
                return false;
            memset(lengths.data() + index, repeated, value);
            index += value;
        }
        if (lengths[EndOfBlock] == 0)
            return false;
        return m_literals.build(lengths.data(), int(literalCount), literalEntries.data())
            && m_distances.build(lengths.data() + literalCount, int(distanceCount), distanceEntries.data()) && codes();
    }

    // The bulk of a block, while a whole copy's bits and bytes are certain
    // to fit: no check of the input end per read, none of the output end per
    // byte. Returns 1 at the end of the block, 0 when the fast part is over,
    // -1 on an error.
    int fastCodes()
    {
#if VELLORAM_X86_DISPATCH
        // Most of the loop is shifts by counts from the tables: BMI2's take
        // the count from any register and need no copy of it.
        static const bool bmi2 = __builtin_cpu_supports("bmi2");
        if (bmi2)
            return fastCodesBmi2();
#endif
        return fastCodesLoop();
    }

#if VELLORAM_X86_DISPATCH
    __attribute__((target("bmi2"))) int fastCodesBmi2() { return fastCodesLoop(); }
#endif

    // The state lives in locals meanwhile: stores of output bytes would
    // otherwise make the compiler reload every member after each.
    [[gnu::always_inline]] inline int fastCodesLoop()
    {
        static_assert(MaxCopyBits <= 56);
        const uchar *const data = m_data;
        // Room for two word reads in one step.
        const qsizetype inputEnd = m_size - 16;
        const qsizetype outputSize = m_output.size();
        const bool exact = m_exact;
        const qsizetype outputEnd = outputSize - StepLiterals;
        char *const out = m_out;
        const quint32 *const literalTable = m_literals.table.data();
        const quint32 *const distanceTable = m_distances.table.data();
        qsizetype position = m_position;
        qsizetype written = m_written;
        quint64 bitBuffer = m_bitBuffer;
        qsizetype bitCount = m_bitCount; // as wide as position, for the refill
        auto consume = [&](quint32 entry) {
            bitBuffer >>= Entry::totalBits(entry);
            bitCount -= Entry::totalBits(entry);
        };
        // As refill(): the bits past bitCount are the input's next ones.
        auto refillWord = [&] {
            quint64 word;
            memcpy(&word, data + position, 8);
            bitBuffer |= qFromLittleEndian(word) << bitCount;
            position += (63 - bitCount) >> 3;
            bitCount |= 56; // whole bytes added up to 56 to 63 bits
        };
        int result = 0;
        while (position <= inputEnd && written <= outputEnd) {
            refillWord();
            quint32 entry = literalTable[bitBuffer & LiteralCode::Mask];
            if (entry & Entry::Literal) {
                // Literals come in runs, and three table codes take at most
                // 30 of the 56 bits there are.
                consume(entry);
                out[written++] = char(entry >> 16);
                entry = literalTable[bitBuffer & LiteralCode::Mask];
                if (entry & Entry::Literal) {
                    consume(entry);
                    out[written++] = char(entry >> 16);
                    entry = literalTable[bitBuffer & LiteralCode::Mask];
                    if (entry & Entry::Literal) {
                        consume(entry);
                        out[written++] = char(entry >> 16);
                        continue;
                    }
                }
                // A copy needs all its bits buffered.
                refillWord();
            }
            if (entry & Entry::Exceptional) {
                if (entry & Entry::Long)
                    entry = m_literals.decodeLong(bitBuffer);
                if (entry & Entry::Invalid) {
                    result = -1;
                    break;
                }
                if (entry & Entry::EndOfBlock) {
                    consume(entry);
                    result = 1;
                    break;
                }
                if (entry & Entry::Literal) {
                    consume(entry);
                    out[written++] = char(entry >> 16);
                    continue;
                }
            }
            const qsizetype copyLength = Entry::value(entry, bitBuffer);
            consume(entry);
            quint32 distanceEntry = distanceTable[bitBuffer & DistanceCode::Mask];
            if (distanceEntry & Entry::Exceptional) {
                distanceEntry = m_distances.decodeLong(bitBuffer);
                if (distanceEntry & Entry::Invalid) {
                    result = -1;
                    break;
                }
            }
            const qsizetype distance = Entry::value(distanceEntry, bitBuffer);
            consume(distanceEntry);
            if (distance > written) {
                result = -1;
                break;
            }
            char *to = out + written;
            const char *from = to - distance;
            if (copyLength + CopySlack > outputSize - written) {
                // The last copy, exactly: the stream must end with the
                // output, or at its start the output is cut there.
                const qsizetype room = outputSize - written;
                if (copyLength > room && exact) {
                    result = -1;
                    break;
                }
                const qsizetype length = std::min(copyLength, room);
                for (qsizetype i = 0; i < length; ++i)
                    to[i] = from[i];
                written += length;
                continue;
            }
            // Sixteen or eight at a time may run past the copy into the
            // slack, never over bytes not yet written.
            if (distance >= 16) {
                // Most copies are short: two steps without a loop.
                memcpy(to, from, 16);
                memcpy(to + 16, from + 16, 16);
                for (qsizetype done = 32; done < copyLength; done += 16)
                    memcpy(to + done, from + done, 16);
            } else if (distance >= 8) {
                for (qsizetype done = 0; done < copyLength; done += 8)
                    memcpy(to + done, from + done, 8);
            } else if (distance == 1) {
                const quint64 repeated = quint64(uchar(*from)) * 0x0101010101010101u;
                for (qsizetype done = 0; done < copyLength; done += 8)
                    memcpy(to + done, &repeated, 8);
            } else {
                // Byte by byte: the copy overlaps the bytes it appends.
                for (qsizetype i = 0; i < copyLength; ++i)
                    to[i] = from[i];
            }
            written += copyLength;
        }
        m_position = position;
        m_written = written;
        m_bitBuffer = bitBuffer;
        m_bitCount = int(bitCount);
        return result;
    }

    // The literals and copies of one block, up to its end or to enough output.
    bool codes()
    {
        // Once the fast loop is over, it stays over: both ends only come closer.
        if (const int fast = fastCodes())
            return fast > 0;
        while (m_exact || !enough()) {
            quint32 entry, value;
            if (!decode(m_literals, entry, value))
                return false;
            if (entry & Entry::Literal) {
                if (enough())
                    return false; // only an exact output gets here
                m_out[m_written++] = char(value);
                continue;
            }
            if (entry & Entry::EndOfBlock)
                return true;
            const qsizetype room = m_output.size() - m_written;
            if (m_exact && value > room)
                return false;
            const qsizetype length = std::min<qsizetype>(value, room);
            if (!decode(m_distances, entry, value))
                return false;
            const qsizetype distance = value;
            if (distance > m_written)
                return false;
            // Byte by byte: the copy may overlap the bytes it appends.
            for (qsizetype i = 0; i < length; ++i, ++m_written)
                m_out[m_written] = m_out[m_written - distance];
        }
        return true;
    }

    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_position = 0;
    quint64 m_bitBuffer = 0;
    int m_bitCount = 0;
    QByteArray m_output;
    char *m_out;
    qsizetype m_written = 0;
    const bool m_exact;
    bool m_ended = false;
    LiteralCode m_literals;
    DistanceCode m_distances;
    LengthCode m_lengthCode;
};

// zlib's checksum, 16 bytes a step where SSE2 is there.
quint32 adler32(const uchar *data, qsizetype size)
{
    constexpr quint32 Modulus = 65521;
    // The most bytes before the sums must be reduced to stay within 32 bits.
    constexpr qsizetype Chunk = 5552;
    quint64 a = 1;
    quint64 b = 0;
    while (size > 0) {
        qsizetype chunk = std::min(size, Chunk);
        size -= chunk;
#ifdef __SSE2__
        const qsizetype blocks = chunk / 16;
        if (blocks) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i lowWeights = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
            const __m128i highWeights = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
            __m128i sum = zero; // of the bytes so far
            __m128i sumBefore = zero; // of sum at the start of every block
            __m128i weighted = zero; // of every byte times its distance from its block's end
            for (qsizetype block = 0; block < blocks; ++block) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + block * 16));
                sumBefore = _mm_add_epi32(sumBefore, sum);
                sum = _mm_add_epi32(sum, _mm_sad_epu8(bytes, zero));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), lowWeights));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), highWeights));
            }
            alignas(16) quint32 lanes[3][4];
            _mm_store_si128(reinterpret_cast<__m128i *>(lanes[0]), sum);
            _mm_store_si128(reinterpret_cast<__m128i *>(lanes[1]), sumBefore);
            _mm_store_si128(reinterpret_cast<__m128i *>(lanes[2]), weighted);
            const quint64 bytesSum = quint64(lanes[0][0]) + lanes[0][2];
            const quint64 before = quint64(lanes[1][0]) + lanes[1][2];
            const quint64 weightedSum = quint64(lanes[2][0]) + lanes[2][1] + lanes[2][2] + lanes[2][3];
            b += quint64(blocks) * 16 * a + 16 * before + weightedSum;
            a += bytesSum;
            data += blocks * 16;
            chunk -= blocks * 16;
        }
#endif
        for (; chunk > 0; --chunk) {
            a += *data++;
            b += a;
        }
        a %= Modulus;
        b %= Modulus;
    }
    return quint32(b << 16 | a);
}
}

std::optional<QByteArray> inflateStart(const uchar *data, qsizetype size, qsizetype length)
{
    return Inflater(data, size, length).run();
}

namespace
{
// Whether data begins with the header of a zlib stream without a preset dictionary.
bool isZlibHeader(const uchar *data, qsizetype size)
{
    if (size < 2)
        return false;
    const uchar method = data[0];
    const uchar flags = data[1];
    return (method & 0x0f) == 8 && (method * 256 + flags) % 31 == 0 && !(flags & 0x20);
}

// The data of a zlib-compressed resource: the inflated size (four bytes,
// big-endian), then a zlib stream (header, deflate stream, checksum).
std::optional<QByteArrayView> compressedResourceData(const QResource &resource)
{
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::ZlibCompression)
        return std::nullopt;
    const QByteArrayView data(resource.data(), resource.size());
    if (data.size() < 6 || !isZlibHeader(reinterpret_cast<const uchar *>(data.data()) + 4, data.size() - 4))
        return std::nullopt;
    return data;
}
}

std::optional<QByteArray> inflateZlib(const uchar *data, qsizetype size, qsizetype length)
{
    if (!isZlibHeader(data, size))
        return std::nullopt;
    Inflater inflater(data + 2, size - 2, length, Inflater::Output::Exact);
    std::optional<QByteArray> result = inflater.run();
    if (!result || !inflater.ended())
        return std::nullopt;
    const qsizetype checksumAt = 2 + inflater.endOfStream();
    if (size - checksumAt < 4)
        return std::nullopt;
    if (qFromBigEndian<quint32>(data + checksumAt) != adler32(reinterpret_cast<const uchar *>(result->constData()), result->size()))
        return std::nullopt;
    return result;
}

std::optional<QByteArray> readCompressedResourceStart(const QString &path, qsizetype length)
{
    if (!path.startsWith(u':'))
        return std::nullopt;
    const QResource resource(path);
    const std::optional<QByteArrayView> data = compressedResourceData(resource);
    if (!data)
        return std::nullopt;
    return inflateStart(reinterpret_cast<const uchar *>(data->data()) + 6, data->size() - 6, length);
}

std::optional<QByteArray> readCompressedResource(const QString &path)
{
    if (!path.startsWith(u':'))
        return std::nullopt;
    const QResource resource(path);
    const std::optional<QByteArrayView> data = compressedResourceData(resource);
    if (!data)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(data->data());
    return inflateZlib(bytes + 4, data->size() - 4, qFromBigEndian<quint32>(bytes));
}
}
