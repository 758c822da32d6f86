/*
 * Matches fixed strings, words and numbers at one offset of a line. A matchAt here returns the end
 * of its match, or the offset it was given when nothing matched. Constructors narrow the start
 * characters where they can, so that the loop need not call a rule bound to fail. The number rules
 * first check the character before the offset, then scan digits; what follows the number is not
 * checked.
 */
#include "stringrules_p.h"

#include "charclass_p.h"
#include "keywordlist_p.h"

namespace Velloram
{
namespace
{
using namespace CharClass;

// Numbers only start at a word boundary.
bool followsDelimiter(const DelimiterSet &delimiters, QStringView text, int offset)
{
    return offset == 0 || delimiters.contains(text[offset - 1]);
}

// Returns p itself when no digit stands there, which Int passes on as no match.
int skipDigits(QStringView text, int p, bool (*isDigitOfBase)(QChar))
{
    const int n = int(text.size());
    while (p < n && isDigitOfBase(text[p]))
        ++p;
    return p;
}

RuleMatch matchString(QStringView text, int offset, QStringView string, Qt::CaseSensitivity caseSensitivity)
{
    const qsizetype length = string.size();
    // The length check keeps sliced within the text.
    if (length == 0 || text.size() < offset + length)
        return offset;
    return equalUnits(text.sliced(offset, length), string, caseSensitivity) ? offset + int(length) : offset;
}
}

StringDetect::StringDetect(QStringView string, Qt::CaseSensitivity caseSensitivity)
    : m_caseSensitivity(caseSensitivity)
    , m_string(string.toString())
{
    // An empty string has no front(); the start set then stays full and matchAt fails instead.
    if (!string.isEmpty())
        setStartChar(string.front(), caseSensitivity);
}

RuleMatch StringDetect::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    return matchString(text, offset, m_string, m_caseSensitivity);
}

DynamicStringDetect::DynamicStringDetect(QStringView string, Qt::CaseSensitivity caseSensitivity)
    : m_caseSensitivity(caseSensitivity)
    , m_string(string.toString())
{
    // The start set stays full, because the first character may come from a capture known only
    // while matching.
    m_dynamic = true;
}

RuleMatch DynamicStringDetect::matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &) const
{
    // The captures go in unescaped, as the result is compared literally and not read as a pattern.
    return matchString(text, offset, substituteCaptures(m_string, captures, false), m_caseSensitivity);
}

WordDetect::WordDetect(const DelimiterSet &delimiters, QStringView word, Qt::CaseSensitivity caseSensitivity)
    : m_caseSensitivity(caseSensitivity)
    , m_delimiters(delimiters)
    , m_word(word.toString())
{
    if (!word.isEmpty())
        setStartChar(word.front(), caseSensitivity);
}

RuleMatch WordDetect::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    const int n = int(text.size());
    const int w = int(m_word.size());
    // Checked first, so that text[offset] and the slice below stay in range.
    if (w == 0 || n - offset < w)
        return offset;
    // The word's own first or last character may serve as its boundary.
    if (offset > 0 && !m_delimiters.contains(text[offset - 1]) && !m_delimiters.contains(text[offset]))
        return offset;
    if (!equalUnits(text.sliced(offset, w), m_word, m_caseSensitivity))
        return offset;
    const int end = offset + w;
    // With '#' a delimiter, the word "#if" matches in "a#if" at offset 1: its own '#' is the front
    // boundary, and the end, 4, is the end of the line.
    if (end == n || m_delimiters.contains(text[end]) || m_delimiters.contains(text[end - 1]))
        return end;
    return offset;
}

Int::Int(const DelimiterSet &delimiters)
    : m_delimiters(delimiters)
{
    setStartChars(isDigit, false);
}

RuleMatch Int::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    if (!followsDelimiter(m_delimiters, text, offset))
        return offset;
    // In "12ab" at offset 0 this gives 2; the letters after it do not prevent the match.
    return skipDigits(text, offset, isDigit);
}

Float::Float(const DelimiterSet &delimiters)
    : m_delimiters(delimiters)
{
    setStartChars([](QChar c) { return isDigit(c) || c == QLatin1Char('.'); }, false);
}

RuleMatch Float::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    if (!followsDelimiter(m_delimiters, text, offset))
        return offset;
    const int n = int(text.size());
    const int point = skipDigits(text, offset, isDigit);
    // Without a point it is no float, so "12" and "1e5" fail here.
    if (point == n || text[point] != QLatin1Char('.'))
        return offset;
    const int m = skipDigits(text, point + 1, isDigit);
    // Digits may be missing on one side of the point but not on both: "5." ends at 2 and ".5" at
    // 2, while a lone "." fails.
    if (point == offset && m == point + 1)
        return offset;
    // The exponent counts only when a digit follows the optional sign: "1.5e+3" ends at 6, but
    // "1.5e+" ends at 3, before the 'e'.
    if (m < n && (text[m] == QLatin1Char('e') || text[m] == QLatin1Char('E'))) {
        int k = m + 1;
        if (k < n && (text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-')))
            ++k;
        if (k < n && isDigit(text[k]))
            return skipDigits(text, k, isDigit);
    }
    return m;
}

HlCOct::HlCOct(const DelimiterSet &delimiters)
    : m_delimiters(delimiters)
{
    setStartChar(QLatin1Char('0'));
}

RuleMatch HlCOct::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    if (!followsDelimiter(m_delimiters, text, offset))
        return offset;
    // A lone "0" and "08" fail, as an octal digit must follow the zero; "0778" ends at 3, before
    // the 8.
    if (offset + 2 > text.size() || text[offset] != QLatin1Char('0') || !isOctalDigit(text[offset + 1]))
        return offset;
    return skipDigits(text, offset + 1, isOctalDigit);
}

HlCHex::HlCHex(const DelimiterSet &delimiters)
    : m_delimiters(delimiters)
{
    setStartChar(QLatin1Char('0'));
}

RuleMatch HlCHex::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    if (!followsDelimiter(m_delimiters, text, offset))
        return offset;
    // The size is tested first, so the three characters read after it exist; "0x" without a digit
    // fails.
    if (offset + 3 > text.size() || text[offset] != QLatin1Char('0')
        || (text[offset + 1] != QLatin1Char('x') && text[offset + 1] != QLatin1Char('X')) || !isHexDigit(text[offset + 2]))
        return offset;
    return skipDigits(text, offset + 2, isHexDigit);
}
}
