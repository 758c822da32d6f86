/*
 * Declares the rules that compare characters directly, without regular expressions. A rule that
 * can tell from one unit what it will match also answers shortcutAt, which lets the line loop skip
 * the matchAt call. The two answers must agree, so a change to what matchAt accepts has to be made
 * in shortcutAt as well. Matching is const and works from what the constructor stored.
 */
#pragma once

#include "charclass_p.h"
#include "delimiterset_p.h"
#include "rule_p.h"

namespace Velloram
{
class AnyChar final : public Rule
{
public:
    explicit AnyChar(QStringView characters);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;
    RuleShortcut shortcutAt(char16_t u) const override { return m_characters.contains(QChar(u)) ? RuleShortcut::OneUnit : RuleShortcut::None; }

private:
    // Read by both matchAt and shortcutAt, which keeps their answers the same.
    DelimiterSet m_characters;
};

// Dynamic form: the character is the digit of a capture ("1" is the first),
// and the rule matches that capture's first character.
class DetectChar final : public Rule
{
public:
    DetectChar(QChar character, bool dynamic);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;
    // The dynamic form has no shortcut, because its character depends on the captures of the
    // moment.
    RuleShortcut shortcutAt(char16_t u) const override { return !m_dynamic && u == m_char.unicode() ? RuleShortcut::OneUnit : RuleShortcut::None; }

private:
    QChar m_char;
    // Digits name captures 1 to 9: a small index keeps the rule small.
    qint8 m_captureIndex = -1;
};

// Matches two given units in order. It offers no shortcut, since the first unit alone does not
// decide the match.
class Detect2Chars final : public Rule
{
public:
    Detect2Chars(QChar character, QChar character1);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

private:
    QChar m_char;
    QChar m_char1;
};

// Matches the whole run of spaces at the offset, whatever its length.
class DetectSpaces final : public Rule
{
public:
    DetectSpaces();
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;
    RuleShortcut shortcutAt(char16_t u) const override { return QChar(u).isSpace() ? RuleShortcut::Spaces : RuleShortcut::None; }
};

class DetectIdentifier final : public Rule
{
public:
    DetectIdentifier();
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;
    RuleShortcut shortcutAt(char16_t u) const override
    {
        // matchAt also accepts non-ASCII letters as a start; those get no shortcut here.
        return CharClass::isAsciiLetter(QChar(u)) || u == u'_' ? RuleShortcut::Identifier : RuleShortcut::None;
    }

    // Where the identifier whose first character is at p - 1 ends.
    static int identifierEnd(QStringView text, int p)
    {
        const int n = int(text.size());
        // The first character is not checked again, and p may equal the text size. In "a1-b" with
        // p = 1, the digit is taken and 2 is returned.
        while (p < n) {
            const QChar c = text[p];
            const char16_t u = c.unicode();
            if (u < 128) {
                if (!(CharClass::isAsciiLetter(c) || CharClass::isDigit(c) || u == u'_'))
                    break;
            } else if (!c.isLetterOrNumber()) {
                break;
            }
            ++p;
        }
        return p;
    }
};

// Matches its character only where it ends the line.
class LineContinue final : public Rule
{
public:
    explicit LineContinue(QChar character);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

private:
    QChar m_char;
};

// Matches from the begin character through the nearest end character after it on the same line.
class RangeDetect final : public Rule
{
public:
    RangeDetect(QChar begin, QChar end);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

private:
    QChar m_begin;
    QChar m_end;
};

// A C character literal: 'x', '\n', '\x41', '\012'.
class HlCChar final : public Rule
{
public:
    HlCChar();
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;
};

// A C escape sequence.
class HlCStringChar final : public Rule
{
public:
    HlCStringChar();
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;
};
}
