#pragma once

#include "rule_p.h"

#include <QRegularExpression>


namespace Velloram
{
class AsciiMatcher;

// Expressions are prepared on their first attempt: capture groups stay
// enabled only if the target context needs them, which its first match
// that switches decides when the target is not resolved by then.
// Most expressions of a loaded definition are never tried: what analysis and
// matching need is allocated on the first analysis.
class RegExpr final : public SearchingRule
{
public:
    RegExpr(const QString &pattern, Qt::CaseSensitivity caseSensitivity, bool minimal);
    ~RegExpr() override;
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;
    void prepareDispatch() const override;
    RuleShortcut shortcutAt(char16_t u) const override;

private:
    struct Analysis;

    // Reads the pattern's tree and what it tells; compiles nothing.
    void analyse() const;
    void prepare() const;
    void noteUndecided(bool atOffset) const;
    void updateNeedleScan() const;
    // The first match that switches resolves the target; true when the
    // groups must capture from then on.
    bool decideCaptures() const;
    RuleMatch search(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const;

    // What a search reads comes first and whole; the rest is read only
    // when the rule is analysed or prepared.
    mutable bool m_prepared = false;
    // Prepared before the target context was resolved: captures still open.
    mutable bool m_undecided = false;
    // Whether a search starts with the scan for the needles.
    mutable bool m_scansNeedles = false;
    mutable bool m_matchesIndependentOfSearchStart = false;
    bool m_caseInsensitive : 1;
    bool m_minimal : 1;
    mutable bool m_certainlyValid : 1 = false;
    // A search tries the search start only, and fails where the unit there
    // cannot start a match.
    mutable bool m_failsWhereNoFirst : 1 = false;
    mutable int m_asciiSearches = 0;
    QString m_pattern;
    mutable std::unique_ptr<AsciiMatcher> m_asciiMatcher;
    mutable std::unique_ptr<Analysis> m_analysis;
};

// The pattern holds %1 ... %n placeholders, replaced by the escaped captures.
class DynamicRegExpr final : public Rule
{
public:
    DynamicRegExpr(const QString &pattern, Qt::CaseSensitivity caseSensitivity, bool minimal);
    ~DynamicRegExpr() override;
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

private:
    void prepare() const;
    void substitute(const QStringList &captures) const;

    mutable bool m_prepared = false;
    // Prepared before the target context was resolved: captures still open.
    mutable bool m_undecided = false;
    // The lines of a block repeat the captures that opened it: the pattern
    // they give, and its matcher, serve until the captures change.
    mutable bool m_substituted = false;
    mutable QRegularExpression::PatternOptions m_options;
    QString m_pattern;
    mutable QStringList m_lastCaptures;
    mutable QString m_lastPattern;
    mutable std::unique_ptr<AsciiMatcher> m_lastMatcher;
};

// The match at offset, or the skip offset from a search of the line from
// from on (from >= offset; no match starts between the two).
RuleMatch searchPattern(const QRegularExpression &regexp, QStringView text, int offset, int from);
}
