#include "Heap.h"

#include <cstddef>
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
#include <unistd.h>

#include "platform/Memory.h"
#endif

namespace cli {

// A large document is hundreds of thousands of small blocks (the tree, its names) and a
// few large ones (the file, the dictionary, the window's text), some 90 MB for the
// benchmark's nested.rgd in velkor-dump and 500 MB in the window, all of it fresh memory.
// Where touching a fresh 4 KiB page is costly (virtual machines), faulting that memory in
// page by page took a third of velkor-dump's time. So, on 64-bit systems:
// - every block comes from the heap, none from a mapping of its own, which would be fresh
//   memory at every allocation and could not be advised beforehand;
// - the heap grows 1 GiB at a time and keeps as much when blocks are released, so that a
//   run (or the window's next Open RGD) uses the same memory again;
// - the first such step is taken here and advised for huge pages (AdviseLargeBlock), so a
//   large document takes its memory 2 MB at a time. Only address space is reserved: pages
//   are taken as they are touched;
// - every thread takes its blocks from that one heap: another thread's own arena would be
//   mapped memory of its own, fresh and faulted page by page again (the dictionary read on
//   a second thread while the file is built made velkor-dump 1.5 times slower that way).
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
    // A block larger than what the heap has left makes it grow by the block and the pad.
    char* const before = static_cast<char*>(sbrk(0));
    void* const block = std::malloc(std::size_t{1} << 20);
    char* const after = static_cast<char*>(sbrk(0));
    if (block != nullptr && before != reinterpret_cast<char*>(-1) && after > before)
        AdviseLargeBlock(before, static_cast<std::size_t>(after - before));
    std::free(block);
#endif
}

} // namespace cli
