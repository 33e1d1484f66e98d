#pragma once

#include <cstdint>

// Value type codes of a data table entry.
inline constexpr std::int32_t rdtFloat = 0;
inline constexpr std::int32_t rdtBool = 2;
inline constexpr std::int32_t rdtString = 3;
inline constexpr std::int32_t rdtWString = 4;
inline constexpr std::int32_t rdtTable = 100;

// The key whose string entry gives its table's reference text.
inline constexpr std::uint32_t RefKeyHash = 0x49D60FAE;

// Fixed texts shown to the user.
inline constexpr const char* kCaptionWarning = "Warning";
inline constexpr const char* kCaptionError = "Error";
inline constexpr const char* kMsgNoDictionary = "Could not load RGD dictionary, sorry.";
inline constexpr const char* kMsgUnknownId = "Encountered an unknown ID while reading tree!";
inline constexpr const char* kMsgUnsupported = "This type of file is not supported, sorry.";
inline constexpr const char* kMsgBadFormat = "Does not seem to be an RGD file, sorry.";

inline constexpr const char* kDictionaryFileName = "RGD_DIC.TXT";
inline constexpr const char* kRootTableName = "GameData";
inline constexpr const char* kSupportedChunkType = "DATAAEGD";
