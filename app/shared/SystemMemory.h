#pragma once

#include <cstdint>
#include <optional>

// Bytes of memory this process could still take without the system running short: the
// physical memory that is free or can be freed at once, and on Windows no more than is
// left of the process's address space. None when the system does not say.
std::optional<std::uint64_t> AvailableSystemMemory();
