#pragma once

// Byte reading and text formatting shared by the file object, the tree and the listing.
// Internal to core/gamedata.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rgdtext {

// A little-endian 32-bit word at p, whatever the host's byte order and p's alignment.
inline std::uint32_t ReadU32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

inline std::int32_t ReadI32(const char* p)
{
    return static_cast<std::int32_t>(ReadU32(p));
}

// Eight upper-case hexadecimal digits ("%08X").
inline void AppendHex8(std::string& out, std::uint32_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char text[8];
    for (int i = 7; i >= 0; --i) {
        text[i] = kDigits[value & 0xF];
        value >>= 4;
    }
    out.append(text, 8);
}

inline void AppendInt(std::string& out, std::int64_t value)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

// A single-precision float, given by its bits, widened to double and written as "%f" does
// in the C locale: optional '-', every integer digit, '.', six digits, correctly rounded.
// Infinities and NaNs are written "+INF", "-INF", "+NAN", "-NAN" by their sign bit.
inline void AppendFloat(std::string& out, std::uint32_t bits)
{
    const bool negative = (bits >> 31) != 0;
    if ((bits & 0x7F800000u) == 0x7F800000u) {
        if ((bits & 0x007FFFFFu) == 0)
            out += negative ? "-INF" : "+INF";
        else
            out += negative ? "-NAN" : "+NAN";
        return;
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // The largest float has 39 integer digits; with sign, point and six decimals, 47 characters.
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
    out.append(text, result.ptr);
}

} // namespace rgdtext
