#pragma once

#include <QCache>
#include <QRegularExpression>
#include <QString>

namespace Velloram
{
// Compiled expressions of dynamic rules, keyed by substituted pattern and
// options; one per repository, least recently used entries go first.
class CompiledPatternCache
{
public:
    CompiledPatternCache();
    Q_DISABLE_COPY(CompiledPatternCache)

    // The reference stays valid until the next call. The expression is
    // compiled with the work limits of the tier (boundedPattern).
    const QRegularExpression &compilePattern(const QString &pattern, QRegularExpression::PatternOptions options, int limitTier = 0);

    // Whether the key is cached; does not count as a use.
    bool contains(const QString &pattern, QRegularExpression::PatternOptions options, int limitTier = 0) const;

private:
    QCache<QPair<QString, int>, QRegularExpression> m_cache;
};
}
