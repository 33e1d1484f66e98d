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
// in the C locale: optional '-', every integer digit, '.', six digits, correctly rounded
// (an exact tie to even). Infinities and NaNs are written "+INF", "-INF", "+NAN", "-NAN"
// by their sign bit.
//
// The float is m * 2^e exactly, with m below 2^24. For every value below 2^63 its six
// decimals are worked out in 64-bit integers: m * 10^6 is below 2^44, so shifting it right
// by -e and rounding gives the result exactly. Larger values go to std::to_chars.
inline void AppendFloat(std::string& out, std::uint32_t bits)
{
    const bool negative = (bits >> 31) != 0;
    const std::uint32_t field = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    if (field == 0xFF) {
        if (fraction == 0)
            out += negative ? "-INF" : "+INF";
        else
            out += negative ? "-NAN" : "+NAN";
        return;
    }
    const std::uint64_t mantissa = field == 0 ? fraction : (fraction | 0x800000u);
    const int exponent = field == 0 ? -149 : static_cast<int>(field) - 150;
    if (exponent > 39) {
        // At least 2^63. The largest float has 39 integer digits; with sign, point and six
        // decimals, 47 characters.
        float value;
        std::memcpy(&value, &bits, sizeof value);
        char text[64];
        const auto result =
            std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
        out.append(text, result.ptr);
        return;
    }
    std::uint64_t whole = 0;
    std::uint64_t micros = 0;
    if (exponent >= 0) {
        whole = mantissa << exponent;
    } else {
        const int shift = -exponent;
        const std::uint64_t scaled = mantissa * 1000000u; // below 2^44
        std::uint64_t rounded = 0;                        // a shift of 64 or more leaves less than half
        if (shift < 64) {
            rounded = scaled >> shift;
            const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
            const std::uint64_t half = std::uint64_t{1} << (shift - 1);
            if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
        }
        whole = rounded / 1000000u;
        micros = rounded % 1000000u;
    }
    char text[32];
    char* end = text;
    if (negative) *end++ = '-';
    end = std::to_chars(end, text + sizeof text, whole).ptr;
    *end++ = '.';
    for (int i = 5; i >= 0; --i) {
        end[i] = static_cast<char>('0' + micros % 10);
        micros /= 10;
    }
    out.append(text, end + 6);
}

} // namespace rgdtext
