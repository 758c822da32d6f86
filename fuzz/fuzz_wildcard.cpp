// The wildcard matcher: candidate and pattern separated by the first NUL, as UTF-8.
#include "fuzzsupport.h"
#include "wildcardmatcher.h"

#include <cstring>

using namespace Velloram;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    // The search is bounded by size, as the input need not contain a NUL.
    const void *nul = memchr(bytes, 0, size);
    // For the five bytes a, b, NUL, *, b the split is 2: the candidate is "ab" and the pattern
    // starts at 3 with length 2. Without a NUL everything is candidate.
    const size_t split = nul ? size_t(static_cast<const char *>(nul) - bytes) : size;
    const QString candidate = QString::fromUtf8(bytes, qsizetype(split));
    const QString pattern = split < size ? QString::fromUtf8(bytes + split + 1, qsizetype(size - split - 1)) : QString();
    (void)WildcardMatcher::exactMatch(candidate, pattern);
    (void)WildcardMatcher::exactMatch(pattern, candidate);
    return 0;
}
