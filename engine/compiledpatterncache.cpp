/*
 * Looks up a compiled expression by pattern and options, compiling and storing it on a miss.
 */
#include "compiledpatterncache_p.h"

namespace Velloram
{
CompiledPatternCache::CompiledPatternCache()
    : m_cache(100)
{
}

const QRegularExpression &CompiledPatternCache::compilePattern(const QString &pattern, QRegularExpression::PatternOptions options)
{
    const QPair<QString, int> key(pattern, int(options));
    if (QRegularExpression *cached = m_cache.object(key))
        return *cached;
    auto *regexp = new QRegularExpression(pattern, options);
    // The cache owns the expression from here; at cost 1 each, the limit of 100 counts entries.
    m_cache.insert(key, regexp, 1);
    return *regexp;
}

bool CompiledPatternCache::contains(const QString &pattern, QRegularExpression::PatternOptions options) const
{
    return m_cache.contains(QPair<QString, int>(pattern, int(options)));
}
}
