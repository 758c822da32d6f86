#include "xmlreader_p.h"

#include <QStringDecoder>
#include <QtAlgorithms>

#include <array>
#include <cstring>
#include <utility>

#include "simd_p.h"

namespace Velloram
{
namespace
{
using TokenType = QXmlStreamReader::TokenType;

// Character classes of ASCII, looked up once per character.
enum CharClass : quint8 {
    NameStart = 1,
    NameChar = 2,
    // Ends a run of attribute text taken as written (besides the quote).
    AttributeStop = 4,
    // Ends a run of character data taken as written.
    TextStop = 8,
};

constexpr std::array<quint8, 128> charClasses = [] {
    std::array<quint8, 128> table{};
    for (int c = 0; c < 128; ++c) {
        quint8 bits = 0;
        // Names are read here only when they are plain ASCII without a namespace
        // prefix; anything else is left to QXmlStreamReader.
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (start)
            bits |= NameStart | NameChar;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.')
            bits |= NameChar;
        if (c < 0x20 || c == '<' || c == '&')
            bits |= AttributeStop;
        if ((c < 0x20 && c != '\t' && c != '\n') || c == '<' || c == '&' || c == '>')
            bits |= TextStop;
        table[c] = bits;
    }
    return table;
}();

inline bool hasClass(char16_t c, quint8 bits)
{
    return c < 128 && (charClasses[c] & bits);
}

inline bool isSpace(char16_t c)
{
    // One compare and one bit test: the table costs more for the commonest check.
    constexpr quint64 spaces = (1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\r');
    return c <= u' ' && ((spaces >> c) & 1);
}

// text == literal, with the literal's length known when compiling.
template<std::size_t N>
inline bool isText(QStringView text, const char16_t (&literal)[N])
{
    return text.size() == qsizetype(N - 1) && std::equal(literal, literal + N - 1, text.utf16());
}

inline bool isNameStart(char16_t c)
{
    return hasClass(c, NameStart);
}

inline bool isNameChar(char16_t c)
{
    return hasClass(c, NameChar);
}

// The runs of names, attribute values and character data are scanned eight
// units at a time: most runs are longer than a few units. Each scanner moves i
// to the first unit of the run's stops, or to the last units that fill no
// block, which it then takes one by one.
template<typename StopsAt>
inline bool skipBlocks(const QChar *s, qsizetype n, qsizetype &i, StopsAt stopsAt)
{
    return Simd::skipToHit(reinterpret_cast<const char16_t *>(s), i, n, [stopsAt](const char16_t *block) { return stopsAt(Simd::load8(block)); });
}

// Whether the size units at a and b are the same, compared four at a time.
inline bool sameUnits(const QChar *a, const QChar *b, qsizetype size)
{
    qsizetype k = 0;
    for (; k + 4 <= size; k += 4) {
        quint64 x, y;
        std::memcpy(&x, a + k, sizeof x);
        std::memcpy(&y, b + k, sizeof y);
        if (x != y)
            return false;
    }
    for (; k < size; ++k) {
        if (a[k] != b[k])
            return false;
    }
    return true;
}

inline qsizetype nameEnd(const QChar *s, qsizetype n, qsizetype k)
{
    if (skipBlocks(s, n, k, [](Simd::Units8 units) {
        // Letters are the units that fall in a..z once 0x20 is set; '-', '.'
        // and the digits are 0x2D..0x39 but for '/'.
        const Simd::Hits8 letters = Simd::inRange(Simd::withBits(units, 0x20), u'a', u'z');
        const Simd::Hits8 dashToNine = Simd::except(Simd::inRange(units, u'-', u'9'), Simd::equal(units, u'/'));
        return ~(letters | dashToNine | Simd::equal(units, u'_'));
    }))
        return k;
    while (k < n && isNameChar(s[k].unicode()))
        ++k;
    return k;
}

inline qsizetype attributeRunEnd(const QChar *s, qsizetype n, qsizetype i, char16_t quote)
{
    if (skipBlocks(s, n, i, [quote](Simd::Units8 units) {
        const Simd::Hits8 outside = Simd::inRange(units, 0, 0x1F) | Simd::inRange(units, 0xD800, 0xFFFF);
        return outside | Simd::equal(units, quote) | Simd::equal(units, u'<') | Simd::equal(units, u'&');
    }))
        return i;
    while (i < n) {
        const char16_t c = s[i].unicode();
        if (c < 128 ? (charClasses[c] & AttributeStop) || c == quote : c >= 0xD800)
            break;
        ++i;
    }
    return i;
}

// Up to a dash or a unit that may be no XML character.
inline qsizetype commentRunEnd(const QChar *s, qsizetype n, qsizetype i)
{
    if (skipBlocks(s, n, i, [](Simd::Units8 units) {
        const Simd::Hits8 allowed = Simd::equal(units, u'\t') | Simd::equal(units, u'\n') | Simd::equal(units, u'\r');
        const Simd::Hits8 control = Simd::except(Simd::inRange(units, 0, 0x1F), allowed);
        return control | Simd::equal(units, u'-') | Simd::inRange(units, 0xD800, 0xFFFF);
    }))
        return i;
    while (i < n) {
        const char16_t c = s[i].unicode();
        if (c == u'-' || (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c >= 0xD800)
            break;
        ++i;
    }
    return i;
}

inline qsizetype textRunEnd(const QChar *s, qsizetype n, qsizetype i)
{
    if (skipBlocks(s, n, i, [](Simd::Units8 units) {
        const Simd::Hits8 control = Simd::except(Simd::inRange(units, 0, 0x1F), Simd::equal(units, u'\t') | Simd::equal(units, u'\n'));
        const Simd::Hits8 markup = Simd::equal(units, u'<') | Simd::equal(units, u'&') | Simd::equal(units, u'>');
        return control | markup | Simd::inRange(units, 0xD800, 0xFFFF);
    }))
        return i;
    while (i < n) {
        const char16_t c = s[i].unicode();
        if (c < 128 ? charClasses[c] & TextStop : c >= 0xD800)
            break;
        ++i;
    }
    return i;
}

// Up to the first unit that is no space, tab or line feed: the text between
// the tags of a definition is mostly such white space.
inline qsizetype spaceRunEnd(const QChar *s, qsizetype n, qsizetype i)
{
    if (skipBlocks(s, n, i, [](Simd::Units8 units) {
        return ~(Simd::equal(units, u' ') | Simd::equal(units, u'\n') | Simd::equal(units, u'\t'));
    }))
        return i;
    while (i < n && (s[i] == u' ' || s[i] == u'\n' || s[i] == u'\t'))
        ++i;
    return i;
}

inline bool isXmlChar(char32_t c)
{
    return c >= 0x20 ? (c < 0xD800 || (c >= 0xE000 && c < 0xFFFE) || (c >= 0x10000 && c <= 0x10FFFF)) : (c == 9 || c == 10 || c == 13);
}

// The units of one character at i, 0 when it is no character XML allows.
inline int charLength(const QChar *s, qsizetype n, qsizetype i)
{
    const char16_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c))
        return i + 1 < n && s[i + 1].isLowSurrogate() ? 2 : 0;
    return isXmlChar(c) ? 1 : 0;
}
}

XmlReader::XmlReader(const QByteArray &document)
{
    // A byte order mark, or bytes that are not UTF-8, may mean another
    // encoding: that is QXmlStreamReader's to find out.
    bool plain = !document.startsWith("\xEF\xBB\xBF");
    if (plain) {
        // Into the last reader's buffer when it is large enough: UTF-8 never
        // takes fewer bytes than UTF-16 units, and a fresh buffer of this
        // size per document is memory the system has to hand out anew.
        Spare *kept = spare();
        if (kept && kept->text.capacity() >= document.size())
            m_text = std::exchange(kept->text, QString());
        m_text.resize(document.size());
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QChar *end = decoder.appendToBuffer(m_text.data(), document);
        m_text.resize(end - m_text.constData());
        plain = !decoder.hasError();
    }
    if (!plain || !preRead()) {
        m_buffer.setData(document);
        m_buffer.open(QIODevice::ReadOnly);
        m_stream.emplace(&m_buffer);
    }
}

XmlReader::XmlReader(const QString &document)
    : m_text(document)
{
    if (!preRead())
        m_stream.emplace(m_text);
}

XmlReader::XmlReader(QIODevice *device)
{
    m_stream.emplace(device);
}

bool XmlReader::preRead()
{
    const QChar *s = m_text.constData();
    const qsizetype n = m_text.size();
    auto at = [&](qsizetype i, QStringView what) {
        return QStringView(m_text).sliced(i).startsWith(what);
    };
    auto fail = [this] {
        m_tokens.reset();
        m_tokenCount = m_tokenCapacity = 0;
        m_attributes.clear();
        m_storage.clear();
        m_free = m_freeEnd = nullptr;
        return false;
    };

    // Definition files hold a token every 13 characters or so (the densest one
    // every 10), an attribute every 45. Room the reader does not fill is never
    // touched, while growing copies the tokens into fresh memory.
    Spare *kept = spare();
    m_tokenCapacity = n / 8 + 8;
    if (kept && kept->tokenCapacity >= m_tokenCapacity) {
        m_tokens = std::move(kept->tokens);
        m_tokenCapacity = std::exchange(kept->tokenCapacity, 0);
    } else {
        m_tokens = std::make_unique_for_overwrite<Token[]>(std::size_t(m_tokenCapacity));
    }
    if (kept && kept->attributes.capacity() >= std::size_t(n / 32 + 8)) {
        m_attributes = std::move(kept->attributes);
        kept->attributes = {};
        m_attributes.clear();
    } else {
        m_attributes.reserve(std::size_t(n / 32 + 8));
    }

    qsizetype i = 0;
    addToken(QXmlStreamReader::StartDocument, {}, 0, 0, 0);
    if (n > 5 && at(0, u"<?xml") && isSpace(s[5].unicode()) && !parseDeclaration(i))
        return fail();

    bool doctype = false;
    while (true) {
        while (i < n && isSpace(s[i].unicode()))
            ++i;
        if (i + 1 >= n)
            return fail();
        if (at(i, u"<!--")) {
            if (!skipComment(i))
                return fail();
        } else if (at(i, u"<!DOCTYPE")) {
            if (doctype || !parseDoctype(i))
                return fail();
            doctype = true;
        } else if (s[i] == u'<' && isNameStart(s[i + 1].unicode())) {
            break;
        } else {
            return fail();
        }
    }

    std::vector<QStringView> open;
    if (!parseElement(i, open))
        return fail();

    while (i < n) {
        if (isSpace(s[i].unicode()))
            ++i;
        else if (!at(i, u"<!--") || !skipComment(i))
            return fail();
    }
    addToken(QXmlStreamReader::EndDocument, {}, 0, 0, n);
    return true;
}

XmlReader::~XmlReader()
{
    // The largest arrays are the ones worth keeping.
    Spare *kept = spare();
    if (!kept)
        return;
    if (m_tokens && m_tokenCapacity > kept->tokenCapacity) {
        kept->tokens = std::move(m_tokens);
        kept->tokenCapacity = m_tokenCapacity;
    }
    if (m_attributes.capacity() > kept->attributes.capacity())
        kept->attributes = std::move(m_attributes);
    // Only a buffer nobody else holds: a document handed in as a string is the caller's.
    if (m_text.isDetached() && m_text.capacity() > kept->text.capacity())
        kept->text = std::move(m_text);
}

XmlReader::Spare *XmlReader::spare()
{
    // A reader that outlives its thread's spare (a static one, destroyed at
    // exit) must not hand its arrays to it.
    thread_local bool gone = false;
    struct Kept {
        Spare spare;
        ~Kept() { gone = true; }
    };
    thread_local Kept kept;
    return gone ? nullptr : &kept.spare;
}

void XmlReader::growTokens()
{
    const qsizetype capacity = std::max<qsizetype>(16, m_tokenCapacity * 2);
    auto grown = std::make_unique_for_overwrite<Token[]>(std::size_t(capacity));
    std::copy(m_tokens.get(), m_tokens.get() + m_tokenCount, grown.get());
    m_tokens = std::move(grown);
    m_tokenCapacity = capacity;
}

bool XmlReader::parseDeclaration(qsizetype &i) const
{
    const qsizetype close = m_text.indexOf(u"?>", i);
    if (close < 0)
        return false;
    QStringView rest = QStringView(m_text).sliced(i + 5, close - i - 5);
    // Pseudo-attributes in their fixed order; the encoding may only be UTF-8.
    auto take = [&](QStringView name, QStringView &value) {
        qsizetype k = 0;
        while (k < rest.size() && isSpace(rest[k].unicode()))
            ++k;
        if (k == 0 || !rest.sliced(k).startsWith(name))
            return false;
        k += name.size();
        while (k < rest.size() && isSpace(rest[k].unicode()))
            ++k;
        if (k >= rest.size() || rest[k] != u'=')
            return false;
        ++k;
        while (k < rest.size() && isSpace(rest[k].unicode()))
            ++k;
        if (k >= rest.size() || (rest[k] != u'"' && rest[k] != u'\''))
            return false;
        const qsizetype end = rest.indexOf(rest[k], k + 1);
        if (end < 0)
            return false;
        value = rest.sliced(k + 1, end - k - 1);
        rest = rest.sliced(end + 1);
        return true;
    };
    QStringView value;
    if (!take(u"version", value) || value.size() < 3 || !value.startsWith(u"1.")
        || !std::all_of(value.begin() + 2, value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    if (take(u"encoding", value) && value.compare(u"utf-8", Qt::CaseInsensitive) != 0)
        return false;
    if (take(u"standalone", value) && value != u"yes" && value != u"no")
        return false;
    if (!rest.trimmed().isEmpty())
        return false;
    i = close + 2;
    return true;
}

bool XmlReader::parseDoctype(qsizetype &i) const
{
    const QChar *s = m_text.constData();
    const qsizetype n = m_text.size();
    qsizetype k = i + 9;
    auto spaces = [&] {
        const qsizetype start = k;
        while (k < n && isSpace(s[k].unicode()))
            ++k;
        return k > start;
    };
    auto literal = [&] {
        if (k >= n || (s[k] != u'"' && s[k] != u'\''))
            return false;
        const qsizetype end = m_text.indexOf(s[k], k + 1);
        if (end < 0)
            return false;
        if (!onlyXmlChars(k + 1, end))
            return false;
        k = end + 1;
        return true;
    };
    if (!spaces() || k >= n || !isNameStart(s[k].unicode()))
        return false;
    while (k < n && isNameChar(s[k].unicode()))
        ++k;
    const bool spaced = spaces();
    const QStringView rest = QStringView(m_text).sliced(k);
    if (spaced && rest.startsWith(u"SYSTEM")) {
        k += 6;
        if (!spaces() || !literal())
            return false;
        spaces();
    } else if (spaced && rest.startsWith(u"PUBLIC")) {
        k += 6;
        if (!spaces() || !literal() || !spaces() || !literal())
            return false;
        spaces();
    }
    // An internal subset may declare entities: not read here.
    if (k >= n || s[k] != u'>')
        return false;
    i = k + 1;
    return true;
}

bool XmlReader::onlyXmlChars(qsizetype from, qsizetype to) const
{
    const QChar *s = m_text.constData();
    for (qsizetype c = from; c < to;) {
        const int length = charLength(s, m_text.size(), c);
        if (!length)
            return false;
        c += length;
    }
    return true;
}

bool XmlReader::skipComment(qsizetype &i) const
{
    const QChar *s = m_text.constData();
    const qsizetype n = m_text.size();
    // One pass finds the first "--" and checks the characters before it.
    qsizetype k = i + 4;
    while (true) {
        k = commentRunEnd(s, n, k);
        if (k >= n)
            return false;
        if (s[k] == u'-') {
            if (k + 1 < n && s[k + 1] == u'-') {
                // "--" may only close the comment.
                if (k + 2 >= n || s[k + 2] != u'>')
                    return false;
                i = k + 3;
                return true;
            }
            ++k;
            continue;
        }
        const int length = charLength(s, n, k);
        if (!length)
            return false;
        k += length;
    }
}

bool XmlReader::parseElement(qsizetype &i, std::vector<QStringView> &open)
{
    const QChar *s = m_text.constData();
    const qsizetype n = m_text.size();
    auto name = [&](qsizetype &k) {
        const qsizetype start = k;
        k = nameEnd(s, n, k);
        return QStringView(s + start, k - start);
    };
    auto skipSpaces = [&](qsizetype &k) {
        while (k < n && isSpace(s[k].unicode()))
            ++k;
    };

    while (true) {
        // i is at a '<' inside the root element, or at the root's own start tag.
        if (i + 1 >= n)
            return false;
        const char16_t next = s[i + 1].unicode();
        if (next == u'/') {
            // Only the name of the open element may follow: compared as a
            // whole, with no scan for where the name ends.
            if (open.empty())
                return false;
            const QStringView opened = open.back();
            qsizetype k = i + 2;
            if (k + opened.size() > n || !sameUnits(s + k, opened.constData(), opened.size()))
                return false;
            const QStringView closing(s + k, opened.size());
            k += opened.size();
            skipSpaces(k);
            if (k >= n || s[k] != u'>')
                return false;
            i = k + 1;
            addToken(QXmlStreamReader::EndElement, closing, 0, 0, i);
            open.pop_back();
            if (open.empty())
                return true;
        } else if (isNameStart(next)) {
            qsizetype k = i + 1;
            const QStringView element = name(k);
            const auto firstAttribute = quint32(m_attributes.size());
            bool empty = false;
            while (true) {
                const qsizetype beforeSpaces = k;
                skipSpaces(k);
                if (k >= n)
                    return false;
                const char16_t c = s[k].unicode();
                if (c == u'>') {
                    ++k;
                    break;
                }
                if (c == u'/') {
                    if (k + 1 >= n || s[k + 1] != u'>')
                        return false;
                    k += 2;
                    empty = true;
                    break;
                }
                if (k == beforeSpaces || !isNameStart(c))
                    return false;
                const QStringView attribute = name(k);
                // Namespace declarations are no attributes to QXmlStreamReader.
                if (isText(attribute, u"xmlns"))
                    return false;
                skipSpaces(k);
                if (k >= n || s[k] != u'=')
                    return false;
                ++k;
                skipSpaces(k);
                if (k >= n || (s[k] != u'"' && s[k] != u'\''))
                    return false;
                // Most values are short and taken as written: the rest is out of line.
                const char16_t quote = s[k].unicode();
                const qsizetype valueStart = k + 1;
                k = attributeRunEnd(s, n, valueStart, quote);
                QStringView value;
                if (k < n && s[k] == quote) {
                    value = QStringView(s + valueStart, k - valueStart);
                    ++k;
                } else if (!parseAttributeValue(valueStart, k, quote, value)) {
                    return false;
                }
                for (auto a = m_attributes.begin() + firstAttribute; a != m_attributes.end(); ++a) {
                    if (sameText(a->name, attribute))
                        return false;
                }
                m_attributes.push_back({attribute, value});
            }
            i = k;
            addToken(QXmlStreamReader::StartElement, element, firstAttribute, quint32(m_attributes.size()) - firstAttribute, i);
            if (empty) {
                addToken(QXmlStreamReader::EndElement, element, 0, 0, i);
                if (open.empty())
                    return true;
            } else {
                open.push_back(element);
            }
        } else if (next == u'!') {
            const QStringView rest = QStringView(m_text).sliced(i);
            if (rest.startsWith(u"<!--")) {
                if (!skipComment(i))
                    return false;
            } else if (rest.startsWith(u"<![CDATA[")) {
                if (!parseCData(i))
                    return false;
            } else {
                return false;
            }
        } else {
            return false;
        }

        // Text up to the next '<': mostly the white space that indents the
        // next tag, else a run without references or line ends, as written.
        const qsizetype start = i;
        i = spaceRunEnd(s, n, i);
        if (i < n && s[i] != u'<')
            i = textRunEnd(s, n, i);
        if (i < n && s[i] != u'<') {
            if (!parseText(start, i))
                return false;
        } else if (i > start) {
            addToken(QXmlStreamReader::Characters, QStringView(s + start, i - start), 0, 0, i);
        }
        if (i >= n)
            return false;
    }
}

bool XmlReader::parseAttributeValue(qsizetype start, qsizetype &i, char16_t quote, QStringView &value)
{
    const QChar *s = m_text.constData();
    const qsizetype n = m_text.size();
    // [start, i) is taken as written; the value differs from the text from i on.
    if (i >= n || s[i] == u'<')
        return false;
    // References and line ends only shorten the value: room for all of it up front.
    const qsizetype close = m_text.indexOf(QChar(quote), i);
    if (close < 0)
        return false;
    QChar *const begin = storageFor(close - start);
    QChar *out = std::copy(s + start, s + i, begin);
    while (true) {
        const char16_t c = s[i].unicode();
        if (c == u'&') {
            if (!parseReference(i, out))
                return false;
        } else if (c == u'\t' || c == u'\n' || c == u'\r') {
            // Line ends, then tabs and line feeds, become spaces.
            *out++ = u' ';
            i += c == u'\r' && i + 1 < n && s[i + 1] == u'\n' ? 2 : 1;
        } else {
            const int length = charLength(s, n, i);
            if (!length)
                return false;
            out = std::copy(s + i, s + i + length, out);
            i += length;
        }
        // A run of characters taken as they are.
        const qsizetype run = i;
        i = attributeRunEnd(s, n, i, quote);
        out = std::copy(s + run, s + i, out);
        if (i >= n || s[i] == u'<')
            return false;
        if (s[i] == quote)
            break;
    }
    value = stored(begin, out);
    ++i;
    return true;
}

bool XmlReader::parseReference(qsizetype &i, QChar *&out) const
{
    // Names of references are short: a semicolon further on is none of theirs.
    const QChar *s = m_text.constData();
    const qsizetype limit = std::min(m_text.size(), i + 11);
    qsizetype semicolon = i + 1;
    while (semicolon < limit && s[semicolon] != u';')
        ++semicolon;
    if (semicolon >= limit)
        return false;
    const QStringView name(s + i + 1, semicolon - i - 1);
    i = semicolon + 1;
    if (isText(name, u"lt"))
        *out++ = u'<';
    else if (isText(name, u"gt"))
        *out++ = u'>';
    else if (isText(name, u"amp"))
        *out++ = u'&';
    else if (isText(name, u"quot"))
        *out++ = u'"';
    else if (isText(name, u"apos"))
        *out++ = u'\'';
    else if (name.size() >= 2 && name[0] == u'#') {
        const bool hex = name[1] == u'x';
        const QStringView digits = name.sliced(hex ? 2 : 1);
        if (digits.isEmpty())
            return false;
        char32_t value = 0;
        for (QChar d : digits) {
            const char16_t u = d.unicode();
            int digit = -1;
            if (u >= u'0' && u <= u'9')
                digit = u - u'0';
            else if (hex && u >= u'a' && u <= u'f')
                digit = u - u'a' + 10;
            else if (hex && u >= u'A' && u <= u'F')
                digit = u - u'A' + 10;
            if (digit < 0)
                return false;
            value = value * (hex ? 16 : 10) + char32_t(digit);
        }
        if (!isXmlChar(value))
            return false;
        const auto units = QChar::fromUcs4(value);
        out = std::copy(units.begin(), units.end(), out);
    } else {
        // Other entities would have to be declared.
        return false;
    }
    return true;
}

bool XmlReader::parseText(qsizetype start, qsizetype &i)
{
    const QChar *s = m_text.constData();
    const qsizetype n = m_text.size();
    // [start, i) is text as written, i a unit that ends it or may change it.
    auto endsCData = [&] { return i - start >= 2 && s[i - 1] == u']' && s[i - 2] == u']'; };
    // '>' is text as written too, unless it ends "]]>".
    while (i < n && s[i] == u'>') {
        if (endsCData())
            return false;
        i = textRunEnd(s, n, i + 1);
    }
    if (i >= n || s[i] == u'<') {
        addToken(QXmlStreamReader::Characters, QStringView(s + start, i - start), 0, 0, i);
        return true;
    }
    // References and line ends only shorten the text: room for all of it up front.
    const qsizetype next = m_text.indexOf(u'<', i);
    QChar *const begin = storageFor((next < 0 ? n : next) - start);
    QChar *out = std::copy(s + start, s + i, begin);
    while (i < n && s[i] != u'<') {
        const char16_t c = s[i].unicode();
        if (c == u'>') {
            if (endsCData())
                return false;
            *out++ = u'>';
            ++i;
        } else if (c == u'&') {
            if (!parseReference(i, out))
                return false;
        } else if (c == u'\r') {
            *out++ = u'\n';
            i += i + 1 < n && s[i + 1] == u'\n' ? 2 : 1;
        } else {
            const int length = charLength(s, n, i);
            if (!length)
                return false;
            out = std::copy(s + i, s + i + length, out);
            i += length;
        }
        const qsizetype run = i;
        i = textRunEnd(s, n, i);
        out = std::copy(s + run, s + i, out);
    }
    addToken(QXmlStreamReader::Characters, stored(begin, out), 0, 0, i);
    return true;
}

bool XmlReader::parseCData(qsizetype &i)
{
    const QChar *s = m_text.constData();
    const qsizetype n = m_text.size();
    const qsizetype start = i + 9;
    const qsizetype end = m_text.indexOf(u"]]>", start);
    if (end < 0)
        return false;
    QString text;
    bool plain = true;
    for (qsizetype c = start; c < end;) {
        if (s[c] == u'\r') {
            if (plain) {
                text = m_text.sliced(start, c - start);
                plain = false;
            }
            text += u'\n';
            c += c + 1 < end && s[c + 1] == u'\n' ? 2 : 1;
            continue;
        }
        const int length = charLength(s, n, c);
        if (!length)
            return false;
        if (!plain)
            text.append(s + c, length);
        c += length;
    }
    i = end + 3;
    addCharacters(start, end, plain ? nullptr : &text, i);
    return true;
}

void XmlReader::addCharacters(qsizetype start, qsizetype end, QString *changed, qsizetype tokenEnd)
{
    if (end == start)
        return;
    QStringView data = QStringView(m_text).sliced(start, end - start);
    if (changed) {
        m_storage.push_back(std::move(*changed));
        data = m_storage.back();
    }
    addToken(QXmlStreamReader::Characters, data, 0, 0, tokenEnd);
}

qint64 XmlReader::lineAt(qsizetype offset) const
{
    // Warnings ask for lines, rarely and mostly in order: count on from the last answer.
    if (offset < m_lineOffset) {
        m_lineOffset = 0;
        m_line = 1;
    }
    const QChar *s = m_text.constData();
    const qsizetype n = m_text.size();
    for (qsizetype p = m_lineOffset; p < offset && p < n; ++p) {
        if (s[p] == u'\n' || (s[p] == u'\r' && (p + 1 >= n || s[p + 1] != u'\n')))
            ++m_line;
    }
    m_lineOffset = offset;
    return m_line;
}

QStringView XmlReader::text() const
{
    if (m_stream)
        return m_stream->text();
    return tokenType() == QXmlStreamReader::Characters ? m_tokens[m_current].text : QStringView();
}

XmlReader::Attributes XmlReader::streamedAttributes() const
{
    Attributes result;
    result.m_streamed = m_stream->attributes();
    return result;
}

QString XmlReader::readElementText()
{
    if (m_stream)
        return m_stream->readElementText();
    if (!isStartElement())
        return QString();
    QString result;
    while (true) {
        switch (readNext()) {
        case QXmlStreamReader::Characters:
            result += m_tokens[m_current].text;
            break;
        case QXmlStreamReader::EndElement:
            return result;
        default:
            // A child element: QXmlStreamReader reports "Expected character data." and stops.
            m_type = QXmlStreamReader::Invalid;
            return result;
        }
    }
}

QStringView XmlReader::readElementTextView()
{
    if (m_stream)
        return store(m_stream->readElementText());
    if (!isStartElement())
        return {};
    if (m_current + 2 < m_tokenCount && m_tokens[m_current + 1].type == QXmlStreamReader::Characters
        && m_tokens[m_current + 2].type == QXmlStreamReader::EndElement) {
        m_current += 2;
        return m_tokens[m_current - 1].text;
    }
    return store(readElementText());
}

bool XmlReader::readNextStartElement()
{
    if (m_stream)
        return m_stream->readNextStartElement();
    while (true) {
        switch (readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
}

void XmlReader::skipCurrentElement()
{
    if (m_stream) {
        m_stream->skipCurrentElement();
        return;
    }
    int depth = 1;
    while (depth && readNext() != QXmlStreamReader::Invalid) {
        if (isEndElement())
            --depth;
        else if (isStartElement())
            ++depth;
        else if (tokenType() == QXmlStreamReader::EndDocument)
            return;
    }
}

QChar *XmlReader::storageFor(qsizetype size)
{
    if (m_freeEnd - m_free < size) {
        // Chunks that never grow, so that views into them stay valid.
        m_storage.emplace_back(std::max<qsizetype>(size, 1024), Qt::Uninitialized);
        m_free = m_storage.back().data();
        m_freeEnd = m_free + m_storage.back().size();
    }
    return m_free;
}

QStringView XmlReader::store(QString text)
{
    if (text.isEmpty())
        return text.isNull() ? QStringView() : QStringView(u"");
    m_storage.push_back(std::move(text));
    return m_storage.back();
}

qint64 XmlReader::lineNumber() const
{
    if (m_stream)
        return m_stream->lineNumber();
    return m_current < 0 ? 1 : lineAt(m_tokens[m_current].end);
}
}
