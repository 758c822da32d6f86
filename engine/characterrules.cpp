/*
 * Matches short runs of characters at a given offset of a line. Each matchAt returns the offset
 * after its match, or the offset it was given when there is none. Constructors note which units a
 * match can start with, so that a context can leave a rule out without calling it; that note may
 * admit too much but must not miss a unit, since matchAt still checks. Several methods read
 * text[offset] without a bounds check, so offset must lie before the end of the text.
 */
#include "characterrules_p.h"

#include "charclass_p.h"

namespace Velloram
{
namespace
{
using namespace CharClass;

// End of the C escape sequence starting at p, or p when there is none.
int scanEscape(QStringView text, int p)
{
    const int n = int(text.size());
    if (p + 2 > n || text[p] != QLatin1Char('\\'))
        return p;
    const QChar e = text[p + 1];
    switch (e.unicode()) {
    case u'a':
    case u'b':
    case u'e':
    case u'f':
    case u'n':
    case u'r':
    case u't':
    case u'v':
    case u'"':
    case u'\'':
    case u'?':
    case u'\\':
        return p + 2;
    case u'x':
        // At least one hex digit is needed and at most two are taken: \x4g ends after the 4, and
        // \xg is no escape.
        if (p + 2 < n && isHexDigit(text[p + 2]))
            return (p + 3 < n && isHexDigit(text[p + 3])) ? p + 4 : p + 3;
        return p;
    default:
        break;
    }
    if (isOctalDigit(e)) {
        // One to three octal digits are taken, so \0123 ends before the 3. The value is not
        // checked against a limit.
        if (p + 2 < n && isOctalDigit(text[p + 2]))
            return (p + 3 < n && isOctalDigit(text[p + 3])) ? p + 4 : p + 3;
        return p + 2;
    }
    return p;
}
}

// Start sets that are the same for every rule of a kind: worked out once,
// not per rule.
template<typename Predicate>
static std::bitset<128> asciiSet(Predicate predicate)
{
    std::bitset<128> set;
    for (char16_t a = 0; a < 128; ++a) {
        if (predicate(QChar(a)))
            set.set(a);
    }
    return set;
}

AnyChar::AnyChar(QStringView characters)
    : m_characters(characters)
{
    // The set's ASCII units, without testing all 128.
    m_startChars.reset();
    for (QChar c : characters) {
        if (c.unicode() < 128)
            m_startChars.set(c.unicode());
    }
    // The bitset has no room for units from 128 on, so all of them are let through and matchAt
    // decides.
    m_startsNonAscii = true;
}

RuleMatch AnyChar::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    return m_characters.contains(text[offset]) ? offset + 1 : offset;
}

DetectChar::DetectChar(QChar character, bool dynamic)
    : m_char(character)
{
    m_dynamic = dynamic;
    // The digit 1 gives index 0. The digit 0 and non-digits give a negative index, which matchAt
    // rejects. No start character is set, because it depends on the captures.
    if (dynamic)
        m_captureIndex = qint8(character.digitValue() - 1);
    else
        setStartChar(character);
}

RuleMatch DetectChar::matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &) const
{
    if (!m_dynamic)
        return text[offset] == m_char ? offset + 1 : offset;
    if (m_captureIndex < 0 || m_captureIndex >= captures.size())
        return offset;
    const QString &capture = captures.at(m_captureIndex);
    // An empty capture matches nothing, and the test has to come before front().
    return !capture.isEmpty() && text[offset] == capture.front() ? offset + 1 : offset;
}

Detect2Chars::Detect2Chars(QChar character, QChar character1)
    : m_char(character)
    , m_char1(character1)
{
    setStartChar(character);
}

RuleMatch Detect2Chars::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    if (text.size() - offset >= 2 && text[offset] == m_char && text[offset + 1] == m_char1)
        return offset + 2;
    return offset;
}

DetectSpaces::DetectSpaces()
{
    static const std::bitset<128> spaces = asciiSet([](QChar c) { return c.isSpace(); });
    m_startChars = spaces;
    m_startsNonAscii = true;
}

RuleMatch DetectSpaces::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    const int n = int(text.size());
    int p = offset;
    while (p < n && text[p].isSpace())
        ++p;
    return p;
}

DetectIdentifier::DetectIdentifier()
{
    static const std::bitset<128> starts = asciiSet([](QChar c) { return isAsciiLetter(c) || c == QLatin1Char('_'); });
    m_startChars = starts;
    m_startsNonAscii = true;
}

RuleMatch DetectIdentifier::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    const QChar first = text[offset];
    // A digit may continue an identifier but not start one.
    if (!(isAsciiLetter(first) || first == QLatin1Char('_') || (first.unicode() >= 128 && first.isLetter())))
        return offset;
    return identifierEnd(text, offset + 1);
}

LineContinue::LineContinue(QChar character)
    : m_char(character)
{
    setStartChar(character);
}

RuleMatch LineContinue::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    const int n = int(text.size());
    // Matches only as the last unit of the line.
    return offset == n - 1 && text[offset] == m_char ? n : offset;
}

RangeDetect::RangeDetect(QChar begin, QChar end)
    : m_begin(begin)
    , m_end(end)
{
    setStartChar(begin);
}

RuleMatch RangeDetect::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    if (text.size() - offset < 2 || text[offset] != m_begin)
        return offset;
    // Searching from the next unit lets begin and end be the same character: for "ab" in double
    // quotes at offset 0 the end is found at 3 and 4 is returned. Without an end on this line
    // there is no match.
    const qsizetype end = text.indexOf(m_end, offset + 1);
    return end < 0 ? offset : int(end) + 1;
}

HlCChar::HlCChar()
{
    setStartChar(QLatin1Char('\''));
}

RuleMatch HlCChar::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    const int n = int(text.size());
    if (offset + 3 > n || text[offset] != QLatin1Char('\'') || text[offset + 1] == QLatin1Char('\''))
        return offset;
    int next = scanEscape(text, offset + 1);
    if (next == offset + 1) {
        // A backslash that starts no valid escape is refused; any other single unit is taken as it
        // is.
        if (text[offset + 1] == QLatin1Char('\\'))
            return offset;
        next = offset + 2;
    }
    // The escape may have used up the line, so next is checked before the closing quote is read.
    return next < n && text[next] == QLatin1Char('\'') ? next + 1 : offset;
}

HlCStringChar::HlCStringChar()
{
    setStartChar(QLatin1Char('\\'));
}

RuleMatch HlCStringChar::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    return scanEscape(text, offset);
}
}
