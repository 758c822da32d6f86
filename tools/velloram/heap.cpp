#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace
{
// Loading a definition and highlighting allocate many small pieces, so a run
// touches heap page after heap page, and on a fresh heap each 4 KB page is a
// page fault: for a short file they cost more than the highlighting. The
// heap is grown once by enough for a typical run, in 2 MB pages where the
// system offers them. Freed memory stays in the process rather than being
// handed back (each file's output under -j is allocated and freed once), and
// a -j worker's heap is made usable in one step at its first allocation:
// grown page by page instead, each step is an mprotect that holds the
// address-space lock every page fault of every thread waits for.
void prepareHeap()
{
#if defined(__GLIBC__) && defined(__linux__)
    constexpr std::uintptr_t LargePage = 2 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TOP_PAD, 32 * 1024 * 1024);
    // More than the top of the heap holds: the heap grows by the pad with it.
    void *volatile growth = std::malloc(LargePage);
    if (!growth)
        return;
    // A page once touched stays small: so do the block's and the next one's header.
    const std::uintptr_t touched = reinterpret_cast<std::uintptr_t>(growth) + LargePage + 64;
    std::free(growth);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t first = (touched + LargePage - 1) & ~(LargePage - 1);
    if (end == std::uintptr_t(-1) || end <= first + LargePage
        || madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE) != 0)
        return;
    // The top of the heap is handed out from its bottom up. What lies below
    // the first large page is set aside, never touched, so that what is
    // allocated from now on lies in large pages.
    [[maybe_unused]] static void *volatile belowLargePages = nullptr;
    const std::uintptr_t topStart = end - mallinfo2().keepcost;
    if (first > topStart + 64)
        belowLargePages = std::malloc(first - topStart - sizeof(std::size_t));
#endif
}

#if defined(__GLIBC__) && defined(__linux__)
// Before the libraries' own start-up code, which allocates too.
[[gnu::section(".preinit_array"), gnu::used]] void (*const heapPreparation)() = prepareHeap;
#endif
}
