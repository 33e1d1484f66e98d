/*
 * Scans in-memory text, measures and reads files, splits paths, hashes bytes and encodes UTF-8,
 * with no state kept between calls. Both file functions take the size from one shared check before
 * opening the file, so a directory or oversized file is refused before any handle or buffer
 * exists. The hash can be carried from call to call by passing the previous result back in.
 */
#include "common/Common.h"

#include "platform/CodePage.h"
#include "platform/Memory.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

bool IsLineChar(const char* p)
{
    return p != nullptr && *p != '\0' && *p != '\n' && *p != '\r';
}

bool IsBlank(const char* p)
{
    // Null counts as blank, so a loop that advances while this holds has to rule out null first.
    return p == nullptr || *p == ' ' || *p == '\t';
}

bool IsLineEnd(const char* p)
{
    return !IsLineChar(p);
}

bool IsNewline(const char* p)
{
    return p == nullptr || *p == '\n' || *p == '\r';
}

const char* SkipBlanks(const char* p)
{
    if (p == nullptr) return nullptr;
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

char* SkipBlanks(char* p)
{
    // The inner cast selects the const overload; without it this function would call itself
    // forever.
    return const_cast<char*>(SkipBlanks(static_cast<const char*>(p)));
}

namespace {

// Size of a regular file that fits a signed 32-bit count, or nothing. A directory, a
// device or a pipe "cannot be opened" here, as on the platform the format comes from.
std::optional<std::int32_t> RegularFileSize(const std::string& name)
{
    std::error_code ec;
    const std::filesystem::path path = PathFromName(name);
    if (!std::filesystem::is_regular_file(path, ec) || ec) return std::nullopt;
    const auto bytes = std::filesystem::file_size(path, ec);
    // The limit is one below the maximum so that the size plus a closing NUL still fits 32 bits.
    if (ec || bytes > static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max() - 1)) return std::nullopt;
    return static_cast<std::int32_t>(bytes);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

std::int32_t FileSizeOf(const std::string& name)
{
    if (name.empty()) return -2;
    const auto size = RegularFileSize(name);
    if (!size) return -1;
    // Opened just to prove the file is readable; the handle closes on return.
    FilePtr file(OpenFile(name, "rb"));
    if (!file) return -1;
    return *size;
}

std::string DirectoryOf(const std::string& path)
{
    const std::string head = path.substr(0, 260);
    const std::size_t driveLength = (head.size() >= 2 && head[1] == ':') ? 2 : 0;
    const std::size_t lastSeparator = head.find_last_of("\\/");
    std::string directory;
    // "C:\a\b.txt" has its last separator at 4, so three characters from 2 give "\a\". In "/:x"
    // the separator at 0 precedes the drive length, and the subtraction would wrap without this
    // test.
    if (lastSeparator != std::string::npos && lastSeparator >= driveLength)
        directory = head.substr(driveLength, lastSeparator + 1 - driveLength);
    if (directory.size() > 255) directory.resize(255);
    return head.substr(0, driveLength) + directory;
}

std::unique_ptr<char[]> ReadWholeFile(const std::string& name, std::int32_t& size)
{
    if (name.empty()) return nullptr;
    size = 0;
    const auto length = RegularFileSize(name);
    if (!length) return nullptr;
    FilePtr file(OpenFile(name, "rb"));
    if (!file) return nullptr;
    // An empty file still gets one byte, so it yields an empty string rather than null.
    auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(*length) + 1);
    const std::size_t wanted = static_cast<std::size_t>(*length);
    AdviseLargeBlock(buffer.get(), wanted + 1);
    if (std::fread(buffer.get(), 1, wanted, file.get()) != wanted) return nullptr;
    // A file that grew since its size was taken is read only as far as that size.
    buffer[wanted] = '\0';
    size = *length;
    return buffer;
}

std::uint64_t HashBytes(std::string_view bytes, std::uint64_t hash)
{
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        // The multiplier is odd, hence invertible modulo 2^64. Multiplying carries changes only
        // upward; the shift below brings them back to the low bits.
        hash = (hash ^ word) * 0x100000001B3u;
        hash ^= hash >> 32;
    }
    // The cast keeps bytes from 0x80 up from sign-extending over the upper hash bits.
    for (; at < bytes.size(); ++at) hash = (hash ^ static_cast<unsigned char>(bytes[at])) * 0x100000001B3u;
    return hash;
}

char* WriteUtf8(char* at, char32_t c)
{
    // U+20AC takes the three-byte branch: E2, 82, AC.
    if (c < 0x80) {
        *at++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *at++ = static_cast<char>(0xC0 | (c >> 6));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *at++ = static_cast<char>(0xE0 | (c >> 12));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *at++ = static_cast<char>(0xF0 | (c >> 18));
        *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return at;
}

void AppendUtf8(std::string& out, char32_t c)
{
    // No NUL is written; the returned end bounds the append.
    char bytes[4];
    out.append(bytes, WriteUtf8(bytes, c));
}
