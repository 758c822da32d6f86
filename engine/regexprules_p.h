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
    RuleMatch searchEngine(QStringView text, int offset, int from) const;
    const QRegularExpression &expressionFor(qsizetype searchedLength) const;
    bool onlyMatchesAtOffset() const;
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
    mutable bool m_limitReported : 1 = false;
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
    mutable bool m_limitReported = false;
    mutable QRegularExpression::PatternOptions m_options;
    QString m_pattern;
    mutable QStringList m_lastCaptures;
    mutable QString m_lastPattern;
    mutable std::unique_ptr<AsciiMatcher> m_lastMatcher;
};

// The match at offset, or the skip offset from a search of the line from
// from on (from >= offset; no match starts between the two). A search that
// runs out of its work limit finds nothing and sets exceeded.
// An anchored search tries from alone, and reports nothing of later offsets.
RuleMatch searchPattern(const QRegularExpression &regexp, QStringView text, int offset, int from, bool &exceeded, bool anchored);

// The pattern as the engine compiles it: with the work limit per start
// position of the given tier, which keeps a backtracking expression from
// running away on hostile text. The limit grows with the text a search
// reads (limitTier), so that work linear in a long line stays within it.
QString boundedPattern(const QString &pattern, int tier = 0);
int limitTier(qsizetype searchedLength);

inline constexpr int LimitTiers = 4;
// Of the tiers below the last, the longest text each serves and its limit;
// the last tier leaves the engine's own limit of ten million.
inline constexpr int PatternTierLengths[LimitTiers - 1] = {2000, 20000, 200000};
inline constexpr int PatternMatchLimits[LimitTiers - 1] = {20000, 200000, 2000000};
}
