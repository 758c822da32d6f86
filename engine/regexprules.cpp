#include "regexprules_p.h"

#include "compiledpatterncache_p.h"
#include "logging_p.h"

namespace Velloram
{
namespace
{
QRegularExpression::PatternOptions creationOptions(Qt::CaseSensitivity caseSensitivity, bool minimal)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::DontCaptureOption;
    if (caseSensitivity == Qt::CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (minimal)
        options |= QRegularExpression::InvertedGreedinessOption;
    return options;
}

bool targetNeedsCaptures(const Rule &rule)
{
    const Context *target = rule.context().target();
    return target && target->hasDynamicRule();
}
}

RuleMatch searchPattern(const QRegularExpression &regexp, QStringView text, int offset)
{
    // Matching an invalid expression would only print a warning per attempt.
    if (!regexp.isValid())
        return RuleMatch(offset, -1);

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const QRegularExpressionMatch match =
        regexp.matchView(text, offset, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
#else
    const QRegularExpressionMatch match =
        regexp.match(text, offset, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
#endif
    if (!match.hasMatch())
        return RuleMatch(offset, -1);

    const qsizetype start = match.capturedStart();
    if (start != offset)
        return RuleMatch(offset, int(start));

    const int end = offset + int(match.capturedLength());
    const int lastCaptured = match.lastCapturedIndex();
    if (lastCaptured <= 0)
        return RuleMatch(end);

    QStringList captures;
    captures.reserve(lastCaptured);
    for (int i = 1; i <= lastCaptured; ++i)
        captures.append(match.captured(i));
    return RuleMatch(end, std::move(captures));
}

RegExpr::RegExpr(const QString &pattern, Qt::CaseSensitivity caseSensitivity, bool minimal)
    : m_regexp(pattern, creationOptions(caseSensitivity, minimal))
{
    m_reportsSkipOffset = true;
}

void RegExpr::prepare() const
{
    m_prepared = true;
    if (targetNeedsCaptures(*this) || !m_regexp.isValid())
        m_regexp.setPatternOptions(m_regexp.patternOptions() & ~QRegularExpression::DontCaptureOption);
    if (!m_regexp.isValid())
        qCDebug(Log) << "Invalid regexp:" << m_regexp.pattern();
}

RuleMatch RegExpr::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    if (!m_prepared)
        prepare();
    return searchPattern(m_regexp, text, offset);
}

DynamicRegExpr::DynamicRegExpr(const QString &pattern, Qt::CaseSensitivity caseSensitivity, bool minimal)
    : m_pattern(pattern)
    , m_options(creationOptions(caseSensitivity, minimal))
{
    m_reportsSkipOffset = true;
    m_dynamic = true;
}

void DynamicRegExpr::prepare() const
{
    m_prepared = true;
    // Checked with the placeholders still in place; the options serve every substitution.
    QRegularExpression regexp(m_pattern, m_options);
    if (targetNeedsCaptures(*this) || !regexp.isValid()) {
        m_options &= ~QRegularExpression::DontCaptureOption;
        regexp.setPatternOptions(m_options);
    }
    if (!regexp.isValid())
        qCDebug(Log) << "Invalid regexp:" << m_pattern;
}

RuleMatch DynamicRegExpr::matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const
{
    if (!m_prepared)
        prepare();
    const QRegularExpression &regexp = cache.compilePattern(substituteCaptures(m_pattern, captures, true), m_options);
    return searchPattern(regexp, text, offset);
}
}
