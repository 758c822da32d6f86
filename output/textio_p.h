#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QIODevice>
#include <QString>
#include <QStringView>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Velloram
{
// A short ASCII sequence kept in a block of fixed size, so that writing it
// copies the whole block, which compiles to a few stores, rather than
// calling memcpy for a handful of bytes.
struct PaddedAscii {
    static constexpr qsizetype Capacity = 64;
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
    void writeText(QStringView text) { commit(putText<false>(reserve(3 * text.size()), text)); }
    // Text as element content: "&" and "<" become entities.
    void writeHtmlEscaped(QStringView text) { commit(putText<true>(reserve(5 * text.size()), text)); }

    // One highlighted run: its text between two ASCII sequences.
    template<bool Html>
    void writeRun(QByteArrayView on, QStringView text, QByteArrayView off)
    {
        char *out = reserve(on.size() + (Html ? 5 : 3) * text.size() + off.size());
        out = putAscii(out, on);
        out = putText<Html>(out, text);
        commit(putAscii(out, off));
    }

    template<bool Html>
    void writeRun(const PaddedAscii &on, QStringView text, const PaddedAscii &off)
    {
        char *out = reserve(2 * PaddedAscii::Capacity + (Html ? 5 : 3) * text.size());
        out = putPadded(out, on);
        out = putText<Html>(out, text);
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
        if (sequence.size == 0)
            return out;
        if (Q_UNLIKELY(m_pendingHigh)) {
            out = replacement(out);
            m_pendingHigh = 0;
        }
        std::memcpy(out, sequence.bytes.data(), PaddedAscii::Capacity);
        return out + sequence.size;
    }

    template<bool Html>
    char *putText(char *out, QStringView text)
    {
        const char16_t *in = text.utf16();
        const char16_t *const end = in + text.size();
        if (Q_UNLIKELY(m_pendingHigh) && in != end) {
            if (QChar::isLowSurrogate(*in))
                out = fourBytes(out, QChar::surrogateToUcs4(m_pendingHigh, *in++));
            else
                out = replacement(out);
            m_pendingHigh = 0;
        }

        while (in != end) {
#ifdef __SSE2__
            // Eight ASCII units at a time, the common case of source code.
            const __m128i nonAscii = _mm_set1_epi16(short(0xff80));
            const __m128i zero = _mm_setzero_si128();
            while (end - in >= 8) {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
                __m128i plain = _mm_cmpeq_epi16(_mm_and_si128(units, nonAscii), zero);
                if constexpr (Html) {
                    const __m128i special = _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('&')),
                                                         _mm_cmpeq_epi16(units, _mm_set1_epi16('<')));
                    plain = _mm_andnot_si128(special, plain);
                }
                if (_mm_movemask_epi8(plain) != 0xffff)
                    break;
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(units, units));
                in += 8;
                out += 8;
            }
#endif
            // The rest one by one: the tail, or up to eight units around a special one.
            const char16_t *const stop = std::min(end, in + 8);
            while (in < stop) {
                const char16_t c = *in++;
                if (c < 0x80) {
                    if constexpr (Html) {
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
};

// The lines of a device as QTextStream::readLineInto gives them (decoded
// with the stream's defaults, without "\n", "\r\n" or a final "\r"), read in
// large blocks and handed out as views into one buffer. A sequential device
// is read line by line, so that each line is seen as soon as it arrives.
class LineReader
{
public:
    explicit LineReader(QIODevice *device)
        : m_stream(device)
        , m_sequential(device && device->isSequential())
    {
    }

    // The view stays valid until the next call.
    bool next(QStringView *line)
    {
        if (m_sequential) {
            if (!m_stream.readLineInto(&m_buffer))
                return false;
            *line = m_buffer;
            return true;
        }
        for (;;) {
            const qsizetype newline = m_buffer.indexOf(u'\n', m_scanned);
            if (newline >= 0) {
                qsizetype stop = newline;
                if (stop > m_position && m_buffer.at(stop - 1) == u'\r')
                    --stop;
                *line = QStringView(m_buffer).sliced(m_position, stop - m_position);
                m_position = m_scanned = newline + 1;
                return true;
            }
            if (m_atEnd) {
                if (m_position == m_buffer.size())
                    return false;
                qsizetype stop = m_buffer.size();
                if (m_buffer.at(stop - 1) == u'\r')
                    --stop;
                *line = QStringView(m_buffer).sliced(m_position, stop - m_position);
                m_position = m_scanned = m_buffer.size();
                return true;
            }
            // Keep the unfinished line and add the next block behind it.
            m_buffer.remove(0, m_position);
            m_scanned = m_buffer.size();
            m_position = 0;
            const QString block = m_stream.read(BlockSize);
            if (block.isEmpty())
                m_atEnd = true;
            else
                m_buffer += block;
        }
    }

private:
    static constexpr qint64 BlockSize = 64 * 1024;

    QTextStream m_stream;
    QString m_buffer;
    qsizetype m_position = 0;
    qsizetype m_scanned = 0;
    bool m_sequential;
    bool m_atEnd = false;
};
}
