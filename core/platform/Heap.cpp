#include "platform/Heap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// glibc's own heap only: a sanitizer or another C library brings an allocator of its own.
#if defined(__GLIBC__) && defined(__linux__)
#define VELKOR_GLIBC_HEAP 1
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#undef VELKOR_GLIBC_HEAP
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#undef VELKOR_GLIBC_HEAP
#endif
#endif

#if defined(VELKOR_GLIBC_HEAP)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/Memory.h"

#if !defined(MADV_COLLAPSE)
#define MADV_COLLAPSE 25 // Linux 6.1; older C library headers lack it, older kernels refuse it
#endif
#endif

#if defined(VELKOR_GLIBC_HEAP)
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// Moves the end of the heap up to the next 2 MiB boundary, so that the step the heap takes
// next begins on a huge page. Otherwise the stretch from where the heap ends at start-up to
// the first boundary cannot be a huge page, and whatever large block is carved there first
// (the file read in, for one) is faulted in 4 KiB at a time. The C library's heap takes the
// moved end as memory it did not make, and gives the rest of its old top to small blocks.
void AlignBreakToHugePage()
{
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (end == static_cast<std::uintptr_t>(-1)) return;
    const std::uintptr_t gap = (kHugePage - end % kHugePage) % kHugePage;
    if (gap != 0) sbrk(static_cast<intptr_t>(gap));
}

// The heap writes the headers of its first block and of what is left as soon as it has
// grown, before the step can be advised: those writes take 4 KiB pages, and a huge page can
// no longer be had where a 4 KiB one already is, so the whole first 2 MiB of the step (the
// start of the file read in, typically) would be faulted in 4 KiB at a time, each fault
// costly on a virtual machine. Collapsing that stretch into one huge page once it is
// advised spares them. Figures: bench/README.md.
void CollapseFirstHugePage(char* start)
{
    if (reinterpret_cast<std::uintptr_t>(start) % kHugePage == 0) madvise(start, kHugePage, MADV_COLLAPSE);
}

} // namespace
#endif

// A large document is hundreds of thousands of small blocks (the tree, its names) and a
// few large ones (the file, the dictionary, the window's text), all of it fresh memory.
// Where touching a fresh 4 KiB page is costly (virtual machines), faulting that memory in
// page by page is much of velkor-dump's time. So, on 64-bit systems:
// - every block comes from the heap, none from a mapping of its own, which would be fresh
//   memory at every allocation and could not be advised beforehand;
// - the heap grows 1 GiB at a time and keeps as much when blocks are released, so that a
//   run (or the window's next Open RGD) uses the same memory again;
// - the first such step is taken here and advised for huge pages (AdviseLargeBlock), so a
//   large document takes its memory 2 MB at a time. Only address space is reserved: pages
//   are taken as they are touched;
// - every thread takes its blocks from that one heap: another thread's own arena would be
//   mapped memory of its own, fresh and faulted page by page again (the dictionary read on
//   a second thread while the file is built made velkor-dump slower that way).
//   The threads that share it take large blocks mostly, so they seldom wait for one another.
// Figures: bench/README.md.
void SetUpHeap()
{
#if defined(VELKOR_GLIBC_HEAP)
    if constexpr (sizeof(void*) < 8) return; // address space is scarce
    constexpr int kStep = 1 << 30;
    if (mallopt(M_MMAP_MAX, 0) == 0) return;
    mallopt(M_TOP_PAD, kStep);
    mallopt(M_TRIM_THRESHOLD, kStep);
    mallopt(M_ARENA_MAX, 1);
    AlignBreakToHugePage();
    // A block larger than what the heap has left makes it grow by the block and the pad.
    char* const before = static_cast<char*>(sbrk(0));
    void* const block = std::malloc(std::size_t{1} << 20);
    char* const after = static_cast<char*>(sbrk(0));
    if (block != nullptr && before != reinterpret_cast<char*>(-1) && after > before) {
        AdviseLargeBlock(before, static_cast<std::size_t>(after - before));
        if (static_cast<std::size_t>(after - before) >= 2 * kHugePage) CollapseFirstHugePage(before);
    }
    std::free(block);
#endif
}
