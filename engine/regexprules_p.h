#pragma once

#include "rule_p.h"

#include <QRegularExpression>

#include <bitset>

namespace Velloram
{
// Expressions are prepared on their first attempt, when every context is
// resolved: capture groups stay enabled only if the target context needs them.
class RegExpr final : public Rule
{
public:
    RegExpr(const QString &pattern, Qt::CaseSensitivity caseSensitivity, bool minimal);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

private:
    void prepare() const;

    mutable QRegularExpression m_regexp;
    mutable bool m_prepared = false;
    // Characters a match can start with, when the pattern's first item tells.
    bool m_startKnown = false;
    bool m_startsNonAscii = true;
    std::bitset<128> m_startSet;
};

// The pattern holds %1 ... %n placeholders, replaced by the escaped captures.
class DynamicRegExpr final : public Rule
{
public:
    DynamicRegExpr(const QString &pattern, Qt::CaseSensitivity caseSensitivity, bool minimal);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

private:
    void prepare() const;

    QString m_pattern;
    mutable QRegularExpression::PatternOptions m_options;
    mutable bool m_prepared = false;
};

// Searches from offset to the line end; a match found later gives the skip offset.
RuleMatch searchPattern(const QRegularExpression &regexp, QStringView text, int offset);
}
