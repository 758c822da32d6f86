/*
 * Declares the rules that match literal text or numbers without a regular expression. Each is set
 * up once by its constructor and then only read, since matchAt is const and these classes add no
 * mutable members. Other than the dynamic one, they ignore the captures passed to matchAt.
 */
#pragma once

#include "delimiterset_p.h"
#include "rule_p.h"

namespace Velloram
{
// Compares the text at the offset with one fixed string and asks for no word boundary, so "in"
// also matches inside "print".
class StringDetect final : public Rule
{
public:
    StringDetect(QStringView string, Qt::CaseSensitivity caseSensitivity);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

private:
    Qt::CaseSensitivity m_caseSensitivity;
    QString m_string;
};

// The string holds %1 ... %n placeholders for the captures, inserted verbatim.
class DynamicStringDetect final : public Rule
{
public:
    DynamicStringDetect(QStringView string, Qt::CaseSensitivity caseSensitivity);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

private:
    Qt::CaseSensitivity m_caseSensitivity;
    QString m_string;
};

// Each end of the word must lie at an edge of the line, next to a delimiter, or be a delimiter
// itself.
class WordDetect final : public Rule
{
public:
    WordDetect(const DelimiterSet &delimiters, QStringView word, Qt::CaseSensitivity caseSensitivity);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

private:
    Qt::CaseSensitivity m_caseSensitivity;
    DelimiterSet m_delimiters;
    QString m_word;
};

// Takes the whole run of digits; a sign is not part of it.
class Int final : public Rule
{
public:
    explicit Int(const DelimiterSet &delimiters);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

private:
    DelimiterSet m_delimiters;
};

// Needs a point and at least one digit beside it; the exponent is optional.
class Float final : public Rule
{
public:
    explicit Float(const DelimiterSet &delimiters);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

private:
    DelimiterSet m_delimiters;
};

// Needs a zero and at least one octal digit after it.
class HlCOct final : public Rule
{
public:
    explicit HlCOct(const DelimiterSet &delimiters);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

private:
    DelimiterSet m_delimiters;
};

// Needs "0x" or "0X" and at least one hex digit.
class HlCHex final : public Rule
{
public:
    explicit HlCHex(const DelimiterSet &delimiters);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

private:
    DelimiterSet m_delimiters;
};
}
