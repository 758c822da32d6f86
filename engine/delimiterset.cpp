/*
 * Keeps the set of characters that end a word. Units below 128 are bits in two 64-bit words and
 * the rest sit in a string, so adding and removing split on the same test as the lookup.
 */
#include "delimiterset_p.h"

namespace Velloram
{
namespace
{
constexpr char16_t DefaultDelimiters[] = u"\t !%&()*+,-./:;<=>?[\\]^{|}~";

// Every definition and many rules start from the defaults: worked out once, at compile time.
constexpr quint64 defaultWord(int word)
{
    quint64 bits = 0;
    for (const char16_t u : DefaultDelimiters) {
        // Testing u skips the literal's terminating zero, which would make NUL a delimiter. '[' is
        // 91, so it sets bit 27 of word 1.
        if (u && u >> 6 == word)
            bits |= quint64(1) << (u & 63);
    }
    return bits;
}
}

DelimiterSet::DelimiterSet()
    : m_ascii{defaultWord(0), defaultWord(1)}
{
}

DelimiterSet::DelimiterSet(QStringView characters)
    : DelimiterSet(EmptyTag{})
{
    append(characters);
}

void DelimiterSet::append(QStringView characters)
{
    for (const QChar c : characters) {
        const char16_t u = c.unicode();
        if (u < 128)
            m_ascii[u >> 6] |= quint64(1) << (u & 63);
        else
            m_other.append(c);
    }
}

void DelimiterSet::remove(QStringView characters)
{
    for (const QChar c : characters) {
        const char16_t u = c.unicode();
        if (u < 128)
            m_ascii[u >> 6] &= ~(quint64(1) << (u & 63));
        else
            m_other.remove(c);
    }
}

void DelimiterSet::applyChanges(QStringView additional, QStringView weak)
{
    if (additional.isEmpty() && weak.isEmpty())
        return;
    append(additional);
    // Removal comes last, so a character in both lists ends up no delimiter.
    remove(weak);
}
}
