#include "wildcardmatcher.h"

namespace Velloram
{
namespace
{
// c and w are the last unconsumed positions of candidate and pattern; -1 means
// used up. Working from the end decides the common "*.ext" patterns in one pass.
bool matchBackwards(QStringView candidate, qsizetype c, QStringView wildcard, qsizetype w)
{
    for (; w >= 0; --w) {
        const QChar p = wildcard[w];
        if (p == u'*') {
            if (c < 0)
                continue;
            if (w == 0)
                return true;
            // The star takes everything left first, then less and less.
            for (qsizetype j = -1; j <= c; ++j) {
                if (matchBackwards(candidate, j, wildcard, w - 1))
                    return true;
            }
            return false;
        }
        if (c < 0)
            return false;
        if (p != u'?' && candidate[c] != p)
            return false;
        --c;
    }
    return c == -1;
}
}

bool WildcardMatcher::exactMatch(QStringView candidate, QStringView wildcard)
{
    return matchBackwards(candidate, candidate.size() - 1, wildcard, wildcard.size() - 1);
}
}
