#include "wildcardmatcher.h"

namespace Velloram
{
bool WildcardMatcher::exactMatch(QStringView candidate, QStringView wildcard)
{
    // From the end backwards, where file names differ, so "*.ext" is decided
    // in one pass. A mismatch returns to the last star seen and lets it take
    // one more code unit: only that star can change the outcome, which keeps
    // the cost at candidate times pattern length however many stars there are.
    qsizetype c = candidate.size() - 1;
    qsizetype w = wildcard.size() - 1;
    qsizetype starW = -1;
    qsizetype starC = -1;
    bool haveStar = false;
    while (c >= 0) {
        if (w >= 0 && wildcard[w] == u'*') {
            haveStar = true;
            starW = w;
            starC = c;
            --w;
        } else if (w >= 0 && (wildcard[w] == u'?' || wildcard[w] == candidate[c])) {
            --w;
            --c;
        } else if (haveStar) {
            w = starW - 1;
            c = --starC;
        } else {
            return false;
        }
    }
    while (w >= 0 && wildcard[w] == u'*')
        --w;
    return w < 0;
}
}
