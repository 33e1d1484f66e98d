/*
 * Converts between Windows-1252 and UTF-16, and between 8-bit file names and paths. One 32-entry
 * table serves both directions: a byte indexes it, a UTF-16 unit is searched for in it, and both
 * text writers go through that search one unit at a time. On Windows the file-name functions build
 * on two-call system conversions, the first call measuring and the second filling; elsewhere names
 * pass through as plain bytes. Nothing here changes shared state, so the calls need no order.
 */
#include "platform/CodePage.h"

#include <array>
#include <optional>
#include <utility>

#ifdef _WIN32
#include "platform/Windows.h"
#endif

namespace {

// Bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t Cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

int UnicodeToCp1252(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
    // The position found gives the byte back: U+20AC is entry 0 and yields 0x80, U+0081 is entry 1
    // and yields 0x81. U+0080 stands in no entry, so it ends at -1.
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == unit) return static_cast<int>(0x80 + i);
    return -1;
}

std::string WideToCp1252(const char16_t* units, std::size_t count)
{
    std::string out;
    if (units == nullptr || count == 0) return out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int byte = UnicodeToCp1252(units[i]);
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return out;
}

// The caller provides room for half as many chars as unitBytes has bytes; no terminator is
// written.
char* WriteCp1252(char* at, std::string_view unitBytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(unitBytes.data());
    // Stepping by whole pairs leaves an odd last byte unread.
    for (std::size_t i = 0; i + 1 < unitBytes.size(); i += 2) {
        // The low byte comes first: 0xAC 0x20 joins to 0x20AC, written as 0x80.
        const int byte = UnicodeToCp1252(static_cast<char16_t>(b[i] | b[i + 1] << 8));
        *at++ = byte < 0 ? '?' : static_cast<char>(byte);
    }
    return at;
}

#ifdef _WIN32

namespace {

// The UTF-16 form of 8-bit text in a code page; none when flags reject the text.
std::optional<std::wstring> Widen(UINT codePage, DWORD flags, std::string_view text)
{
    // The system call fails on a zero length, so empty text is answered here as a success,
    // distinct from nullopt.
    if (text.empty()) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (units <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), units);
    return wide;
}

} // namespace

std::wstring Utf8ToWide(std::string_view text)
{
    return Widen(CP_UTF8, 0, text).value_or(std::wstring());
}

std::string WideToUtf8(std::wstring_view text)
{
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::filesystem::path PathFromName(const std::string& name)
{
    // The strict flag makes bad UTF-8 fail instead of turning into U+FFFD, and that failure is
    // what leads on to the ANSI reading.
    if (auto wide = Widen(CP_UTF8, MB_ERR_INVALID_CHARS, name)) return std::filesystem::path(std::move(*wide));
    if (auto wide = Widen(CP_ACP, 0, name)) return std::filesystem::path(std::move(*wide));
    return std::filesystem::path(name);
}

std::string NameFromPath(const std::filesystem::path& path)
{
    return WideToUtf8(path.native());
}

std::FILE* OpenFile(const std::string& name, const char* mode)
{
    // Both temporaries live until the whole expression ends, so the pointers hold throughout the
    // call.
    return _wfopen(PathFromName(name).c_str(), Utf8ToWide(mode).c_str());
}

#else

std::filesystem::path PathFromName(const std::string& name)
{
    return std::filesystem::path(name);
}

std::string NameFromPath(const std::filesystem::path& path)
{
    return path.native();
}

std::FILE* OpenFile(const std::string& name, const char* mode)
{
    return std::fopen(name.c_str(), mode);
}

#endif
