#include "platform/Memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#endif

void AdviseLargeBlock([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    if (data == nullptr || bytes < 2 * kHuge) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// glibc reads its tunables once, at start-up, from the environment only: hence the new start.
#if defined(__linux__) && defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35))
#define VELKOR_ALLOCATOR_TUNABLES 1
#endif
// Sanitizers bring allocators of their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#undef VELKOR_ALLOCATOR_TUNABLES
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#undef VELKOR_ALLOCATOR_TUNABLES
#endif
#endif

void UseLargePagesForBigData([[maybe_unused]] char** argv)
{
#if defined(VELKOR_ALLOCATOR_TUNABLES)
    constexpr const char* kVariable = "GLIBC_TUNABLES";
    // Set already, by the user or by the first start: nothing to do, and no loop.
    if (argv == nullptr || argv[0] == nullptr || std::getenv(kVariable) != nullptr) return;
    // Something preloaded (a memory checker, a profiler, another allocator) is left to run
    // the program as it started it; a new start would leave it behind.
    if (std::getenv("LD_PRELOAD") != nullptr) return;
    // Started by naming the dynamic loader as the program: the new start would run the
    // loader with the program's arguments.
    if (getauxval(AT_BASE) == 0) return;
    // Huge pages for the heap and for blocks mapped on their own; the heap grown 64 MiB at a
    // time, so that large blocks come from it and are used again once released.
    if (setenv(kVariable, "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864", 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Still here: the program goes on as it is, and leaves no trace in its environment.
    unsetenv(kVariable);
#endif
}
