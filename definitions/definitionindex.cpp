#include "contextdata_p.h"
#include "definitiondata_p.h"

#include <QCborValue>
#include <QFloat16>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace Velloram
{
namespace
{
int integerValue(const QCborValue &value)
{
    if (value.isInteger())
        return static_cast<qint32>(value.toInteger()); // the low 32 bits
    if (value.isDouble())
        return DefinitionAttributes::truncateToInt(value.toDouble());
    return 0;
}

QStringList listValue(const QCborValue &value)
{
    return value.toString().split(u';', Qt::SkipEmptyParts);
}

// Whether QCborValue would accept these bytes as a text string, which it
// requires to be valid UTF-8.
bool isValidUtf8(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char byte) { return uchar(byte) < 0x80; }))
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// One value of an entry: the kinds of value an index holds, as QCborValue
// holds them. Byte strings, such as the names in UTF-8, count as no value.
struct IndexValue {
    enum Kind { None, Text, Integer, Double, True } kind = None;
    QByteArrayView text; // valid UTF-8
    qint64 integer = 0;
    double number = 0;

    int toInt() const
    {
        if (kind == Integer)
            return static_cast<qint32>(integer); // the low 32 bits
        return kind == Double ? DefinitionAttributes::truncateToInt(number) : 0;
    }
    QString toString() const { return kind == Text ? QString::fromUtf8(text) : QString(); }
    QStringList toList() const { return kind == Text && !text.isEmpty() ? toString().split(u';', Qt::SkipEmptyParts) : QStringList(); }
};

enum IndexField { Name, Section, Version, Priority, Style, Author, License, Indenter, Hidden, AlternativeNames, Extensions, Mimetype, FieldCount };
constexpr std::array<QLatin1StringView, FieldCount> indexFieldKeys{"name"_L1,    "section"_L1,  "version"_L1, "priority"_L1,
                                                                   "style"_L1,   "author"_L1,   "license"_L1, "indenter"_L1,
                                                                   "hidden"_L1,  "alternativeNames"_L1, "extensions"_L1, "mimetype"_L1};

// Reads the index in the form the validator writes it, straight from its
// bytes: a map of text keys to maps of text, byte string, integer,
// floating-point and boolean values, each of definite length. QCborValue
// reads the same entries several times slower. Anything else in the data
// (another kind of item, an indefinite length, an integer QCborValue would
// not hold as it is, damage) makes the reader give up, and the caller then
// decodes the index as a whole.
class PlainIndexReader
{
public:
    explicit PlainIndexReader(QByteArrayView index)
        : m_position(index.data())
        , m_end(index.data() + index.size())
    {
    }

    bool read(const QString &directory, std::vector<std::shared_ptr<DefinitionData>> &entries)
    {
        quint64 count;
        if (!readHead(MajorMap, count))
            return false;
        QByteArrayView key;
        for (; count > 0; --count) {
            if (!readText(key))
                return false;
            auto data = std::make_shared<DefinitionData>();
            if (!readEntry(directory + u'/' + QString::fromUtf8(key), *data))
                return false;
            entries.push_back(std::move(data));
        }
        return true;
    }

private:
    enum Major { MajorUnsigned, MajorNegative, MajorBytes, MajorText, MajorArray, MajorMap, MajorTag, MajorSimple };

    // The head of the next item: its major type and its argument (a length,
    // an integer or the bits of a floating-point number).
    bool readHead(int &major, int &info, quint64 &argument)
    {
        if (m_position == m_end)
            return false;
        const uchar initial = uchar(*m_position++);
        major = initial >> 5;
        info = initial & 0x1f;
        if (info < 24) {
            argument = quint64(info);
            return true;
        }
        if (info > 27)
            return false;
        const int size = 1 << (info - 24);
        if (m_end - m_position < size)
            return false;
        argument = 0;
        for (int i = 0; i < size; ++i)
            argument = (argument << 8) | uchar(*m_position++);
        return true;
    }

    bool readHead(Major expected, quint64 &argument)
    {
        int major, info;
        return readHead(major, info, argument) && major == expected;
    }

    bool readBytes(quint64 length, QByteArrayView &bytes)
    {
        if (length > quint64(m_end - m_position))
            return false;
        bytes = QByteArrayView(m_position, qsizetype(length));
        m_position += length;
        return true;
    }

    bool readText(QByteArrayView &text)
    {
        quint64 length;
        return readHead(MajorText, length) && readBytes(length, text) && isValidUtf8(text);
    }

    bool readValue(IndexValue &value)
    {
        int major, info;
        quint64 argument;
        if (!readHead(major, info, argument))
            return false;
        value = IndexValue();
        switch (major) {
        case MajorUnsigned:
            // QCborValue holds integers beyond qint64 as floating point.
            if (argument > quint64(std::numeric_limits<qint64>::max())) {
                value.kind = IndexValue::Double;
                value.number = double(argument);
            } else {
                value.kind = IndexValue::Integer;
                value.integer = qint64(argument);
            }
            return true;
        case MajorNegative:
            if (argument > quint64(std::numeric_limits<qint64>::max()))
                return false;
            value.kind = IndexValue::Integer;
            value.integer = -1 - qint64(argument);
            return true;
        case MajorBytes:
            return readBytes(argument, value.text);
        case MajorText:
            value.kind = IndexValue::Text;
            return readBytes(argument, value.text) && isValidUtf8(value.text);
        case MajorSimple:
            return readSimple(info, argument, value);
        }
        return false;
    }

    // A floating-point number from the bits of its encoding.
    template<typename Number, typename Bits>
    static double numberFromBits(quint64 bits)
    {
        static_assert(sizeof(Number) == sizeof(Bits));
        return double(std::bit_cast<Number>(Bits(bits)));
    }

    static bool readSimple(int info, quint64 bits, IndexValue &value)
    {
        switch (info) {
        case 20: // false
            return true;
        case 21:
            value.kind = IndexValue::True;
            return true;
        case 25:
            value.number = numberFromBits<qfloat16, quint16>(bits);
            break;
        case 26:
            value.number = numberFromBits<float, quint32>(bits);
            break;
        case 27:
            value.number = numberFromBits<double, quint64>(bits);
            break;
        default:
            return false;
        }
        value.kind = IndexValue::Double;
        return true;
    }

    // An entry as readDefinitionHeader reads its decoded map: the first of
    // repeated keys counts.
    bool readEntry(const QString &fileName, DefinitionData &data)
    {
        quint64 count;
        if (!readHead(MajorMap, count))
            return false;
        std::array<IndexValue, FieldCount> fields;
        std::array<bool, FieldCount> seen{};
        QByteArrayView key;
        IndexValue value;
        for (; count > 0; --count) {
            if (!readText(key) || !readValue(value))
                return false;
            const auto field = std::find(indexFieldKeys.begin(), indexFieldKeys.end(), QLatin1StringView(key)) - indexFieldKeys.begin();
            if (field < FieldCount && !seen[field]) {
                seen[field] = true;
                fields[field] = value;
            }
        }
        data.name = fields[Name].toString();
        data.section = fields[Section].toString();
        data.version = fields[Version].toInt();
        data.priority = fields[Priority].toInt();
        data.style = fields[Style].toString();
        data.author = fields[Author].toString();
        data.license = fields[License].toString();
        data.indenter = fields[Indenter].toString();
        data.hidden = fields[Hidden].kind == IndexValue::True;
        data.fileName = fileName;
        data.alternativeNames = fields[AlternativeNames].toList();
        data.extensions = fields[Extensions].toList();
        data.mimetypes = fields[Mimetype].toList();
        return true;
    }

    const char *m_position;
    const char *m_end;
};
}

std::vector<std::shared_ptr<DefinitionData>> DefinitionData::readIndex(const QByteArray &index, const QString &directory)
{
    std::vector<std::shared_ptr<DefinitionData>> entries;
    if (PlainIndexReader(index).read(directory, entries))
        return entries;
    entries.clear();

    // A damaged index contributes nothing rather than whatever decoded before the damage.
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(index, &error);
    const QCborMap map = error.error == QCborError::NoError ? value.toMap() : QCborMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QCborValue entry = it.value();
        if (!entry.isMap())
            continue;
        auto data = std::make_shared<DefinitionData>();
        if (data->readDefinitionHeader(directory + u'/' + it.key().toString(), entry.toMap()))
            entries.push_back(std::move(data));
    }
    return entries;
}

bool DefinitionData::readDefinitionHeader(const QString &fileName, const QCborMap &map)
{
    name = map.value("name"_L1).toString();
    section = map.value("section"_L1).toString();
    version = integerValue(map.value("version"_L1));
    priority = integerValue(map.value("priority"_L1));
    style = map.value("style"_L1).toString();
    author = map.value("author"_L1).toString();
    license = map.value("license"_L1).toString();
    indenter = map.value("indenter"_L1).toString();
    hidden = map.value("hidden"_L1).isTrue();
    this->fileName = fileName;
    alternativeNames = listValue(map.value("alternativeNames"_L1));
    extensions = listValue(map.value("extensions"_L1));
    mimetypes = listValue(map.value("mimetype"_L1));
    return true;
}
}
