#pragma once

#include <cstdint>

// Status codes returned by the data classes. rcOk is success, every failure is
// negative, zero is never a status.
using TStatus = std::int32_t;

inline constexpr TStatus rcOk = 1;
inline constexpr TStatus rcSyntax = -2;
inline constexpr TStatus rcBadArgument = -3;
inline constexpr TStatus rcNoSuchFile = -23;
inline constexpr TStatus rcReadFailed = -24;
inline constexpr TStatus rcNoFileName = -27;
inline constexpr TStatus rcNotReady = -28;
inline constexpr TStatus rcNoMemory = -30;
inline constexpr TStatus rcBadFormat = -34;
inline constexpr TStatus rcUnsupported = -35;
