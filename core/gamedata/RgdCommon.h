#pragma once

#include <cstdint>
#include <string>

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

// The size of a document's listing, known before any of it is written: the number of lines
// the listing has, and the bytes of the listing as a text file holds it (every line's
// bytes plus CR LF between lines, nothing after the last). Both counts stop at UINT64_MAX.
struct TListingSize {
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
};

// Why the last load of a document ended as it did, and where in the file.
enum class TLoadFault : std::uint8_t {
    None,             // loaded
    NoFileName,       // no file name was given
    ReadFailed,       // the file could not be read
    NotChunky,        // it does not begin with "Relic Chunky"
    UnsupportedChunk, // its chunk type is not the one read here
    TooShort,         // too short for the header and the root table's entry count
    BadCount,         // a table's entry count lies outside 0 to 134,217,727
    EntriesPastEnd,   // a table's entry array runs past the end of the file
    EntriesOverlap,   // tables hold more entries than the file has room for: their arrays overlap
    ValuePastEnd,     // an entry's value or nested table lies past the end of the file
    NoMemory,         // a table could not be made
};

struct TLoadResult {
    TLoadFault fault = TLoadFault::None;
    // Where the fault lies: a byte offset from the start of the file (the entry, table or
    // field at fault), or -1 where no place applies.
    std::int64_t offset = -1;
    // A short English reason without a full stop, e.g. "entry 3 of the table at offset
    // 1,234 points past the end of the file"; entries are counted from 0, as laid out.
    std::string reason;
};
