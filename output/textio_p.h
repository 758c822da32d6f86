#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QIODevice>
#include <QString>
#include <QStringConverter>
#include <QStringView>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "simd_p.h"

namespace Velloram
{
// A short ASCII sequence kept in a block of fixed size, so that writing it
// copies the whole block, which compiles to a few stores, rather than
// calling memcpy for a handful of bytes.
struct PaddedAscii {
    // Holds a colour for text and background with every attribute.
    static constexpr qsizetype Capacity = 48;
    std::array<char, Capacity> bytes{};
    qsizetype size = 0;

    // False, leaving it empty, when the sequence does not fit.
    bool assign(QByteArrayView sequence)
    {
        size = sequence.size() <= Capacity ? sequence.size() : 0;
        std::copy_n(sequence.data(), size, bytes.data());
        return size == sequence.size();
    }
};

// Output of the exporters: UTF-8 collected in one buffer and handed to the
// device in large blocks. The bytes are those a UTF-8 QTextStream writes for
// the same pieces: a surrogate without its partner becomes U+FFFD, and a pair
// split between two pieces of text is joined again.
class Utf8Writer
{
public:
    Utf8Writer() = default;
    Q_DISABLE_COPY(Utf8Writer)

    QIODevice *device() const { return m_device; }

    // Writes out what is pending for the previous device first.
    void setDevice(QIODevice *device)
    {
        flush();
        m_device = device;
        m_failed = false;
        m_pendingHigh = 0;
    }

    // For a terminal: control characters in text (C0 but the tab, DEL and
    // C1) are written in caret notation, "^[" for ESC, "^?" for DEL and
    // "M-^[" for U+009B, so that no text can send the terminal a command.
    // Escape sequences of the writer's own, written as ASCII, are not text.
    void setVisibleControls(bool visible) { m_visibleControls = visible; }
    // Text for a terminal whatever the setting, among sequences composed as text.
    void writeVisibleText(QStringView text) { commit(putText<Escaping::Controls>(reserve(4 * text.size()), text)); }
    // A name from a file, made fit to be composed into such text.
    static QString withVisibleControls(const QString &text)
    {
        if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isControl(c.unicode()); }))
            return text;
        QString visible;
        for (const QChar c : text) {
            if (!isControl(c.unicode())) {
                visible += c;
                continue;
            }
            char caret[4];
            visible += QLatin1String(caret, caretNotation(caret, c.unicode()) - caret);
        }
        return visible;
    }

    // A block could not be written; everything after it is dropped. Binding
    // a device clears it.
    bool writeFailed() const { return m_failed; }

    void flush()
    {
        const qsizetype size = m_used;
        m_used = 0;
        if (!m_device || m_failed || size == 0)
            return;
        const qint64 written = m_device->write(m_data.get(), size);
        if (written <= 0) {
            m_failed = true;
            return;
        }
        // Device buffers would hide a full disk until much later.
        auto *file = qobject_cast<QFileDevice *>(m_device);
        if ((file && !file->flush()) || written != size)
            m_failed = true;
    }

    // Plain ASCII: escape sequences and markup.
    void writeAscii(QByteArrayView bytes) { commit(putAscii(reserve(bytes.size()), bytes)); }
    void writePadded(const PaddedAscii &sequence) { commit(putPadded(reserve(PaddedAscii::Capacity), sequence)); }
    void writeText(QStringView text) { commit(putAnyText<false>(reserve(4 * text.size()), text)); }
    // Text as element content: "&" and "<" become entities.
    void writeHtmlEscaped(QStringView text) { commit(putText<Escaping::Html>(reserve(5 * text.size()), text)); }

    // One highlighted run: its text between two ASCII sequences.
    template<bool Html>
    void writeRun(QByteArrayView on, QStringView text, QByteArrayView off)
    {
        char *out = reserve(on.size() + (Html ? 5 : 4) * text.size() + off.size());
        out = putAscii(out, on);
        out = putAnyText<Html>(out, text);
        commit(putAscii(out, off));
    }

    template<bool Html>
    void writeRun(const PaddedAscii &on, QStringView text, const PaddedAscii &off)
    {
        char *out = reserve(2 * PaddedAscii::Capacity + (Html ? 5 : 4) * text.size());
        out = putPadded(out, on);
        out = putAnyText<Html>(out, text);
        commit(putPadded(out, off));
    }

    Utf8Writer &operator<<(QByteArrayView ascii)
    {
        writeAscii(ascii);
        return *this;
    }
    Utf8Writer &operator<<(const char *ascii) { return *this << QByteArrayView(ascii); }
    Utf8Writer &operator<<(const QByteArray &ascii) { return *this << QByteArrayView(ascii); }
    Utf8Writer &operator<<(char ascii) { return *this << QByteArrayView(&ascii, 1); }
    Utf8Writer &operator<<(QStringView text)
    {
        writeText(text);
        return *this;
    }
    Utf8Writer &operator<<(const QString &text) { return *this << QStringView(text); }

private:
    static constexpr qsizetype BlockSize = 64 * 1024;
    enum class Escaping { None, Html, Controls };

    template<bool Html>
    char *putAnyText(char *out, QStringView text)
    {
        if constexpr (Html)
            return putText<Escaping::Html>(out, text);
        return m_visibleControls ? putText<Escaping::Controls>(out, text) : putText<Escaping::None>(out, text);
    }

    static bool isControl(char16_t c) { return (c < 0x20 && c != u'\t') || (c >= 0x7f && c < 0xa0); }

    static char *caretNotation(char *out, char16_t c)
    {
        if (c >= 0x80) {
            *out++ = 'M';
            *out++ = '-';
            c -= 0x80;
        }
        *out++ = '^';
        *out++ = char(c == 0x7f ? '?' : c + 0x40);
        return out;
    }

    // Room for count more bytes plus a U+FFFD for a pending surrogate.
    char *reserve(qsizetype count)
    {
        count += 3;
        if (Q_UNLIKELY(m_used + count > m_capacity)) {
            flush();
            if (count > m_capacity) {
                m_capacity = std::max(count, 2 * BlockSize);
                m_data.reset(new char[size_t(m_capacity)]);
            }
        }
        return m_data.get() + m_used;
    }

    void commit(char *end)
    {
        m_used = end - m_data.get();
        if (Q_UNLIKELY(m_used >= BlockSize))
            flush();
    }

    static char *replacement(char *out)
    {
        *out++ = char(0xef);
        *out++ = char(0xbf);
        *out++ = char(0xbd);
        return out;
    }

    static char *fourBytes(char *out, char32_t ucs4)
    {
        *out++ = char(0xf0 | (ucs4 >> 18));
        *out++ = char(0x80 | ((ucs4 >> 12) & 0x3f));
        *out++ = char(0x80 | ((ucs4 >> 6) & 0x3f));
        *out++ = char(0x80 | (ucs4 & 0x3f));
        return out;
    }

    // Nothing written leaves a pending surrogate pending.
    char *putAscii(char *out, QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return out;
        if (Q_UNLIKELY(m_pendingHigh)) {
            out = replacement(out);
            m_pendingHigh = 0;
        }
        return std::copy_n(bytes.data(), bytes.size(), out);
    }

    // As putAscii; the whole block fits where the caller reserved room for it.
    char *putPadded(char *out, const PaddedAscii &sequence)
    {
        if (Q_UNLIKELY(m_pendingHigh) && sequence.size != 0) {
            out = replacement(out);
            m_pendingHigh = 0;
        }
        std::memcpy(out, sequence.bytes.data(), PaddedAscii::Capacity);
        return out + sequence.size;
    }

    // Units that stand for themselves in the output: ASCII, in HTML neither
    // "&" nor "<", for a terminal no control character.
    template<Escaping E>
    static bool allPlain(Simd::Units8 units)
    {
        if constexpr (E == Escaping::Controls)
            return Simd::mask(Simd::inRange(units, 0x20, 0x7e) | Simd::equal(units, u'\t')).all();
        if constexpr (E == Escaping::Html)
            return Simd::mask(Simd::except(Simd::ascii(units), Simd::equal(units, u'&') | Simd::equal(units, u'<'))).all();
        return Simd::mask(Simd::ascii(units)).all();
    }

    // Copies the plain units that start text and returns how many there
    // were. Runs are mostly short, so short texts are covered by two
    // overlapping loads rather than unit by unit; any special unit among
    // fewer than eight leaves them all to the caller, as a build without blocks does.
    template<Escaping E>
    Q_ALWAYS_INLINE static qsizetype putPlain(char *out, const char16_t *in, qsizetype count)
    {
        if constexpr (!Simd::Blocks)
            return 0;
        if (count >= 8) {
            qsizetype done = 0;
            for (; done + 8 <= count; done += 8) {
                const Simd::Units8 units = Simd::load8(in + done);
                if (!allPlain<E>(units))
                    return done;
                Simd::storeAscii8(out + done, units);
            }
            if (done < count) {
                const Simd::Units8 units = Simd::load8(in + count - 8);
                if (!allPlain<E>(units))
                    return done;
                Simd::storeAscii8(out + count - 8, units);
            }
            return count;
        }
        if (count >= 4) {
            const Simd::Units8 units = Simd::loadHalves(in, in + count - 4);
            if (!allPlain<E>(units))
                return 0;
            Simd::storeAsciiHalves(out, out + count - 4, units);
            return count;
        }
        if (count >= 2) {
            // The other four lanes are spaces, plain everywhere.
            const Simd::Units8 units = Simd::loadPairs(in, in + count - 2, u' ');
            if (!allPlain<E>(units))
                return 0;
            Simd::storeAsciiPairs(out, out + count - 2, units);
            return count;
        }
        return 0;
    }

    template<Escaping E>
    char *putText(char *out, QStringView text)
    {
        const char16_t *in = text.utf16();
        const char16_t *const end = in + text.size();
        if (Q_LIKELY(!m_pendingHigh)) {
            const qsizetype plain = putPlain<E>(out, in, text.size());
            in += plain;
            out += plain;
        } else if (in != end) {
            if (QChar::isLowSurrogate(*in))
                out = fourBytes(out, QChar::surrogateToUcs4(m_pendingHigh, *in++));
            else
                out = replacement(out);
            m_pendingHigh = 0;
        }

        while (in != end) {
            // Eight ASCII units at a time, the common case of source code.
            while (Simd::Blocks && end - in >= 8) {
                const Simd::Units8 units = Simd::load8(in);
                if (!allPlain<E>(units))
                    break;
                Simd::storeAscii8(out, units);
                in += 8;
                out += 8;
            }
            // The rest one by one: the tail, or up to eight units around a special one.
            const char16_t *const stop = std::min(end, in + 8);
            while (in < stop) {
                const char16_t c = *in++;
                if constexpr (E == Escaping::Controls) {
                    if (isControl(c)) {
                        out = caretNotation(out, c);
                        continue;
                    }
                }
                if (c < 0x80) {
                    if constexpr (E == Escaping::Html) {
                        if (c == u'&') {
                            out = std::copy_n("&amp;", 5, out);
                            continue;
                        }
                        if (c == u'<') {
                            out = std::copy_n("&lt;", 4, out);
                            continue;
                        }
                    }
                    *out++ = char(c);
                } else if (c < 0x800) {
                    *out++ = char(0xc0 | (c >> 6));
                    *out++ = char(0x80 | (c & 0x3f));
                } else if (!QChar::isSurrogate(c)) {
                    *out++ = char(0xe0 | (c >> 12));
                    *out++ = char(0x80 | ((c >> 6) & 0x3f));
                    *out++ = char(0x80 | (c & 0x3f));
                } else if (QChar::isHighSurrogate(c) && in == end) {
                    // Its partner may start the next piece.
                    m_pendingHigh = c;
                } else if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(*in)) {
                    out = fourBytes(out, QChar::surrogateToUcs4(c, *in++));
                } else {
                    out = replacement(out);
                }
            }
        }
        return out;
    }

    QIODevice *m_device = nullptr;
    std::unique_ptr<char[]> m_data;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
    char16_t m_pendingHigh = 0;
    bool m_failed = false;
    bool m_visibleControls = false;
};

// The lines of a device as QTextStream::readLineInto gives them (decoded
// with the stream's defaults, without "\n", "\r\n" or a final "\r"), read in
// large blocks and handed out as views into one buffer. A sequential device
// is read line by line, so that each line is seen as soon as it arrives.
class LineReader
{
public:
    explicit LineReader(QIODevice *device)
        : m_device(device)
    {
        if (device && device->isSequential())
            m_stream = std::make_unique<QTextStream>(device);
    }
    Q_DISABLE_COPY(LineReader)

    // The view stays valid until the next call.
    bool next(QStringView *line)
    {
        if (m_stream) {
            if (!m_stream->readLineInto(&m_line))
                return false;
            *line = m_line;
            return true;
        }
        for (;;) {
            const char16_t *const data = m_buffer.get();
            const char16_t *newline = m_scanned < m_size ? findNewline(data + m_scanned, data + m_size) : nullptr;
            if (newline) {
                qsizetype stop = newline - data;
                m_scanned = stop + 1;
                if (stop > m_position && data[stop - 1] == u'\r')
                    --stop;
                *line = QStringView(data + m_position, stop - m_position);
                m_position = m_scanned;
                return true;
            }
            m_scanned = m_size;
            if (m_atEnd) {
                if (m_position == m_size)
                    return false;
                qsizetype stop = m_size;
                if (data[stop - 1] == u'\r')
                    --stop;
                *line = QStringView(data + m_position, stop - m_position);
                m_position = m_size;
                return true;
            }
            refill();
        }
    }

private:
    // What QTextStream reads at a time: the decoder sees the very pieces it
    // would, so a sequence that is invalid or cut off turns out the same.
    static constexpr qint64 ChunkSize = 16 * 1024;
    static constexpr qsizetype BlockSize = 32 * 1024;

    static const char16_t *findNewline(const char16_t *from, const char16_t *end)
    {
        if (Simd::skipToHit(from, end, [](const char16_t *block) { return Simd::equal(Simd::load8(block), u'\n'); }))
            return from;
        for (; from != end; ++from) {
            if (*from == u'\n')
                return from;
        }
        return nullptr;
    }

    void reserve(qsizetype capacity)
    {
        if (capacity <= m_capacity)
            return;
        m_capacity = std::max({capacity, 2 * m_capacity, BlockSize + 2 * ChunkSize});
        auto grown = std::make_unique_for_overwrite<char16_t[]>(size_t(m_capacity));
        std::copy_n(m_buffer.get(), m_size, grown.get());
        m_buffer = std::move(grown);
    }

    // Keeps the unfinished line and decodes the next block behind it, as
    // QTextStream does: the encoding follows a byte order mark in the first
    // piece, and in text mode every "\r" goes.
    void refill()
    {
        const qsizetype kept = m_size - m_position;
        if (m_position > 0)
            std::copy_n(m_buffer.get() + m_position, kept, m_buffer.get());
        m_size = m_scanned = kept;
        m_position = 0;
        if (!m_device) {
            m_atEnd = true;
            return;
        }
        char chunk[ChunkSize];
        while (m_size < kept + BlockSize) {
            const bool textMode = m_device->isTextModeEnabled();
            if (textMode)
                m_device->setTextModeEnabled(false);
            const qint64 count = m_device->read(chunk, ChunkSize);
            if (textMode)
                m_device->setTextModeEnabled(true);
            if (count <= 0) {
                m_atEnd = true;
                return;
            }
            const QByteArrayView bytes(chunk, count);
            if (m_detectEncoding) {
                m_detectEncoding = false;
                if (const auto encoding = QStringConverter::encodingForData(bytes))
                    m_decoder = QStringDecoder(*encoding);
            }
            reserve(m_size + m_decoder.requiredSpace(count));
            char16_t *const start = m_buffer.get() + m_size;
            char16_t *stop = reinterpret_cast<char16_t *>(m_decoder.appendToBuffer(reinterpret_cast<QChar *>(start), bytes));
            if (textMode)
                stop = std::remove(start, stop, u'\r');
            m_size = stop - m_buffer.get();
        }
    }

    QIODevice *const m_device;
    std::unique_ptr<QTextStream> m_stream;
    QString m_line;
    QStringDecoder m_decoder{QStringConverter::Utf8};
    std::unique_ptr<char16_t[]> m_buffer;
    qsizetype m_capacity = 0;
    qsizetype m_size = 0;
    qsizetype m_position = 0;
    qsizetype m_scanned = 0;
    bool m_detectEncoding = true;
    bool m_atEnd = false;
};
}
