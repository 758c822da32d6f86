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

    // The reference stays valid until the next call.
    const QRegularExpression &compilePattern(const QString &pattern, QRegularExpression::PatternOptions options);

    // Whether the key is cached; does not count as a use.
    bool contains(const QString &pattern, QRegularExpression::PatternOptions options) const;

private:
    QCache<QPair<QString, int>, QRegularExpression> m_cache;
};
}
