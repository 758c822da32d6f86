/*
 * Looks an expression up by its pattern as given, options and tier; a miss compiles the bounded
 * pattern and stores it under that same key.
 */
#include "compiledpatterncache_p.h"
#include "regexprules_p.h"

namespace Velloram
{
CompiledPatternCache::CompiledPatternCache()
    : m_cache(100)
{
}

namespace
{
// The options take the low bits; the tier goes above them.
int keyOptions(QRegularExpression::PatternOptions options, int limitTier)
{
    // Options 1 with tier 2 give 0x2000001.
    return int(options) | limitTier << 24;
}
}

const QRegularExpression &CompiledPatternCache::compilePattern(const QString &pattern, QRegularExpression::PatternOptions options, int limitTier)
{
    const QPair<QString, int> key(pattern, keyOptions(options, limitTier));
    if (QRegularExpression *cached = m_cache.object(key))
        return *cached;
    auto *regexp = new QRegularExpression(boundedPattern(pattern, limitTier), options);
    // The cache owns regexp from here; cost 1 fits the limit of 100, so the insert evicts older
    // entries, not this one.
    m_cache.insert(key, regexp, 1);
    return *regexp;
}

bool CompiledPatternCache::contains(const QString &pattern, QRegularExpression::PatternOptions options, int limitTier) const
{
    return m_cache.contains(QPair<QString, int>(pattern, keyOptions(options, limitTier)));
}
}
