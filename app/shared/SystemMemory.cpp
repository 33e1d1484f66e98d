#include "SystemMemory.h"

#ifdef _WIN32
#include "platform/Windows.h"

#include <algorithm>

std::optional<std::uint64_t> AvailableSystemMemory()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    // A 32-bit process runs out of addresses long before a large machine runs out of memory.
    return std::min<std::uint64_t>(status.ullAvailPhys, status.ullAvailVirtual);
}

#else
#include <fstream>
#include <string>

std::optional<std::uint64_t> AvailableSystemMemory()
{
    // The kernel's own estimate of what can be had without swapping, free and reclaimable.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit)
        if (key == "MemAvailable:") return kib * 1024;
    return std::nullopt;
}

#endif
