#include "resourceprefix_p.h"

#include <QResource>

#include <array>

namespace Velloram
{
namespace
{
constexpr int MaxCodeBits = 15;
constexpr int LiteralCodes = 288;
constexpr int DistanceCodes = 30;
constexpr int EndOfBlock = 256;

constexpr int TableBits = 8;

constexpr std::array<quint8, 256> reversedByte = [] {
    std::array<quint8, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit)
            table[byte] |= ((byte >> bit) & 1) << (7 - bit);
    }
    return table;
}();

// A canonical Huffman code as a table indexed by the next TableBits input
// bits (first bit lowest), for codes up to that length; longer codes are
// decoded bit by bit from the counts and the symbols in code order.
struct HuffmanCode {
    struct Entry {
        quint16 symbol = 0;
        quint8 length = 0; // 0: the code is longer than TableBits
    };
    std::array<Entry, 1 << TableBits> table{};
    std::array<quint16, MaxCodeBits + 1> countOfLength{};
    std::array<quint16, LiteralCodes> symbols{};

    // False for lengths that give more codes than the bits allow.
    bool build(const quint8 *lengths, int symbolCount)
    {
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
        std::array<quint16, MaxCodeBits + 1> nextIndex{};
        std::array<quint16, MaxCodeBits + 1> nextCode{};
        for (int length = 1; length < MaxCodeBits; ++length) {
            nextIndex[length + 1] = nextIndex[length] + countOfLength[length];
            nextCode[length + 1] = quint16((nextCode[length] + countOfLength[length]) << 1);
        }
        table.fill(Entry());
        for (int symbol = 0; symbol < symbolCount; ++symbol) {
            const int length = lengths[symbol];
            if (length == 0)
                continue;
            symbols[nextIndex[length]++] = quint16(symbol);
            const quint32 code = nextCode[length]++;
            if (length > TableBits)
                continue;
            // The input holds codes first bit first, so the table is indexed by the reversed code.
            const quint32 reversed = reversedByte[code & 0xff] >> (8 - length);
            for (quint32 index = reversed; index < table.size(); index += 1u << length)
                table[index] = Entry{quint16(symbol), quint8(length)};
        }
        return true;
    }
};

constexpr std::array<quint16, 29> lengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<quint8, 29> lengthExtraBits{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<quint16, DistanceCodes> distanceBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                                          193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<quint8, DistanceCodes> distanceExtraBits{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Inflates a deflate stream block by block and stops as soon as enough output
// is there. Every read is checked against the end of the input.
class Inflater
{
public:
    Inflater(const uchar *data, qsizetype size, qsizetype length)
        : m_data(data)
        , m_size(size)
        , m_output(length, Qt::Uninitialized)
    {
    }

    std::optional<QByteArray> run()
    {
        bool lastBlock = false;
        while (!lastBlock && !enough()) {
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
        m_output.truncate(m_written);
        return m_output;
    }

private:
    bool enough() const { return m_written == m_output.size(); }

    // At least 57 bits buffered, unless the input ends first.
    void refill()
    {
        while (m_bitCount <= 56 && m_position < m_size) {
            m_bitBuffer |= quint64(m_data[m_position++]) << m_bitCount;
            m_bitCount += 8;
        }
    }

    bool readBits(int count, quint32 &value)
    {
        if (m_bitCount < count) {
            refill();
            if (m_bitCount < count)
                return false;
        }
        value = quint32(m_bitBuffer & ((quint64(1) << count) - 1));
        m_bitBuffer >>= count;
        m_bitCount -= count;
        return true;
    }

    // The next symbol of `code`, or -1 at the end of the input or on a bit
    // sequence that is no code.
    int decode(const HuffmanCode &code)
    {
        if (m_bitCount < MaxCodeBits)
            refill();
        const HuffmanCode::Entry &entry = code.table[m_bitBuffer & ((1u << TableBits) - 1)];
        int length = entry.length;
        int symbol = entry.symbol;
        if (length == 0) {
            symbol = -1;
            int bits = 0;
            int first = 0; // the first code of the current length
            int index = 0; // where the current length's symbols begin
            for (length = 1; length <= MaxCodeBits; ++length) {
                bits |= int((m_bitBuffer >> (length - 1)) & 1);
                const int count = code.countOfLength[length];
                if (bits - first < count) {
                    symbol = code.symbols[index + bits - first];
                    break;
                }
                index += count;
                first = (first + count) << 1;
                bits <<= 1;
            }
        }
        if (symbol < 0 || length > m_bitCount)
            return -1;
        m_bitBuffer >>= length;
        m_bitCount -= length;
        return symbol;
    }

    void append(const char *bytes, qsizetype count)
    {
        count = std::min(count, m_output.size() - m_written);
        std::copy(bytes, bytes + count, m_output.data() + m_written);
        m_written += count;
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
        append(reinterpret_cast<const char *>(m_data + m_position), length);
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
        m_literals.build(lengths.data(), LiteralCodes);
        m_distances.build(lengths.data() + LiteralCodes, DistanceCodes);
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
        // The literal table serves the code lengths' code until the block's own codes are read.
        if (!m_literals.build(lengths.data(), 19))
            return false;

        const quint32 total = literalCount + distanceCount;
        lengths.fill(0);
        for (quint32 index = 0; index < total;) {
            const int symbol = decode(m_literals);
            if (symbol < 0)
                return false;
            if (symbol < 16) {
                lengths[index++] = quint8(symbol);
                continue;
            }
            quint8 repeated = 0;
            quint32 repeat;
            if (symbol == 16) {
                if (index == 0 || !readBits(2, repeat))
                    return false;
                repeated = lengths[index - 1];
                repeat += 3;
            } else if (symbol == 17) {
                if (!readBits(3, repeat))
                    return false;
                repeat += 3;
            } else {
                if (!readBits(7, repeat))
                    return false;
                repeat += 11;
            }
            if (index + repeat > total)
                return false;
            while (repeat--)
                lengths[index++] = repeated;
        }
        if (lengths[EndOfBlock] == 0)
            return false;
        return m_literals.build(lengths.data(), int(literalCount)) && m_distances.build(lengths.data() + literalCount, int(distanceCount))
            && codes();
    }

    // The literals and copies of one block, up to its end or to enough output.
    bool codes()
    {
        while (!enough()) {
            const int symbol = decode(m_literals);
            if (symbol < 0)
                return false;
            if (symbol < EndOfBlock) {
                m_output[m_written++] = char(symbol);
                continue;
            }
            if (symbol == EndOfBlock)
                return true;
            const int lengthSymbol = symbol - 257;
            if (lengthSymbol >= int(lengthBase.size()))
                return false;
            quint32 extra;
            if (!readBits(lengthExtraBits[lengthSymbol], extra))
                return false;
            const qsizetype length = std::min<qsizetype>(lengthBase[lengthSymbol] + extra, m_output.size() - m_written);
            const int distanceSymbol = decode(m_distances);
            if (distanceSymbol < 0 || distanceSymbol >= DistanceCodes || !readBits(distanceExtraBits[distanceSymbol], extra))
                return false;
            const qsizetype distance = distanceBase[distanceSymbol] + extra;
            if (distance > m_written)
                return false;
            // Byte by byte: the copy may overlap the bytes it appends.
            char *output = m_output.data();
            for (qsizetype i = 0; i < length; ++i, ++m_written)
                output[m_written] = output[m_written - distance];
        }
        return true;
    }

    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_position = 0;
    quint64 m_bitBuffer = 0;
    int m_bitCount = 0;
    QByteArray m_output;
    qsizetype m_written = 0;
    HuffmanCode m_literals;
    HuffmanCode m_distances;
};
}

std::optional<QByteArray> inflateStart(const uchar *data, qsizetype size, qsizetype length)
{
    return Inflater(data, size, length).run();
}

std::optional<QByteArray> readCompressedResourceStart(const QString &path, qsizetype length)
{
    if (!path.startsWith(u':'))
        return std::nullopt;
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::ZlibCompression)
        return std::nullopt;
    // The data is the inflated size (four bytes, big-endian), then a zlib
    // stream: a two-byte header without a preset dictionary, the deflate
    // stream and a checksum.
    const uchar *data = resource.data();
    const qsizetype size = resource.size();
    if (size < 6)
        return std::nullopt;
    const uchar method = data[4];
    const uchar flags = data[5];
    if ((method & 0x0f) != 8 || (method * 256 + flags) % 31 != 0 || (flags & 0x20))
        return std::nullopt;
    return inflateStart(data + 6, size - 6, length);
}
}
