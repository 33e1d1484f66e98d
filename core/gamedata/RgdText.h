#pragma once

// Byte reading, text formatting and counting shared by the file object, the tree and the
// outputs. Internal to the core.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rgdtext {

// 16-bit units stored as little-endian byte pairs, into out (replacing what it held).
inline void DecodeUnits(std::string_view bytes, std::u16string& out)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = bytes.size() / 2;
    out.resize(units);
    for (std::size_t i = 0; i < units; ++i) out[i] = static_cast<char16_t>(b[2 * i] | b[2 * i + 1] << 8);
}

// The upper-case hexadecimal digits.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Eight upper-case hexadecimal digits ("%08X") at text.
inline void WriteHex8(char* text, std::uint32_t value)
{
    for (int i = 7; i >= 0; --i) {
        text[i] = kHexDigits[value & 0xF];
        value >>= 4;
    }
}

inline void AppendHex8(std::string& out, std::uint32_t value)
{
    char text[8];
    WriteHex8(text, value);
    out.append(text, 8);
}

// Counts that stop at UINT64_MAX instead of wrapping.
inline std::uint64_t SatAdd(std::uint64_t a, std::uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

inline std::uint64_t SatMul(std::uint64_t a, std::uint64_t b)
{
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

inline void AppendInt(std::string& out, std::int64_t value)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

// A number with its digits in groups of three, split by commas ("1,234"), whatever the
// locale.
inline void AppendGrouped(std::string& out, std::int64_t value)
{
    char text[24] = {};
    const auto result = std::to_chars(text, text + sizeof text, value);
    const char* digits = text;
    if (*digits == '-') out.push_back(*digits++);
    const auto count = static_cast<std::size_t>(result.ptr - digits);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
}

// "00" to "99", each pair of decimal digits at twice its value.
inline constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                      "8081828384858687888990919293949596979899";

// A float as AppendFloat writes it, worked out without writing it: its sign, its whole
// part and its six decimals.
struct TFixedFloat {
    bool negative = false;
    std::uint64_t whole = 0;
    std::uint32_t micros = 0;
};

// The float's sign, whole part and six decimals, correctly rounded (an exact tie to even),
// for every finite value below 2^63; false for the rest (infinities, NaNs, the largest).
//
// The float is m * 2^e exactly, with m below 2^24. Its six decimals are worked out in
// 64-bit integers: m * 10^6 is below 2^44, so shifting it right by -e and rounding gives
// the result exactly.
inline bool FixedFloat(std::uint32_t bits, TFixedFloat& fixed)
{
    const std::uint32_t field = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    const std::uint64_t mantissa = field == 0 ? fraction : (fraction | 0x800000u);
    const int exponent = field == 0 ? -149 : static_cast<int>(field) - 150;
    if (field == 0xFF || exponent > 39) return false;
    fixed.negative = (bits >> 31) != 0;
    if (exponent >= 0) {
        fixed.whole = mantissa << exponent;
        fixed.micros = 0;
        return true;
    }
    const int shift = -exponent;
    const std::uint64_t scaled = mantissa * 1000000u; // below 2^44
    std::uint64_t rounded = 0;                        // a shift of 64 or more leaves less than half
    if (shift < 64) {
        rounded = scaled >> shift;
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
    }
    fixed.whole = rounded / 1000000u;
    fixed.micros = static_cast<std::uint32_t>(rounded % 1000000u);
    return true;
}

// How many characters AppendFloat writes for it.
inline std::size_t FixedFloatSize(const TFixedFloat& fixed)
{
    std::size_t digits = 1;
    for (std::uint64_t whole = fixed.whole; whole >= 10; whole /= 10) ++digits;
    return (fixed.negative ? 1 : 0) + digits + 7;
}

// Whether text is exactly what AppendFloat writes for it: an edited value is compared with
// the listed one without writing the listed one out.
inline bool ListsAs(std::string_view text, const TFixedFloat& fixed)
{
    if (fixed.negative) {
        if (!text.starts_with('-')) return false;
        text.remove_prefix(1);
    }
    // Whole digits without a leading zero (below 2^63: at most 19), '.', six decimals.
    if (text.size() < 8 || text.size() > 19 + 7 || text[text.size() - 7] != '.') return false;
    const std::size_t point = text.size() - 7;
    if (point > 1 && text[0] == '0') return false;
    std::uint64_t whole = 0;
    for (std::size_t i = 0; i < point; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit > 9) return false;
        whole = whole * 10 + digit;
    }
    std::uint32_t micros = 0;
    for (std::size_t i = point + 1; i < text.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit > 9) return false;
        micros = micros * 10 + digit;
    }
    return whole == fixed.whole && micros == fixed.micros;
}

// A single-precision float, given by its bits, widened to double and written as "%f" does
// in the C locale: optional '-', every integer digit, '.', six digits, correctly rounded
// (an exact tie to even). Infinities and NaNs are written "+INF", "-INF", "+NAN", "-NAN"
// by their sign bit. Values from 2^63 up go to std::to_chars.
inline void AppendFloat(std::string& out, std::uint32_t bits)
{
    TFixedFloat fixed;
    if (!FixedFloat(bits, fixed)) {
        const bool negative = (bits >> 31) != 0;
        if ((bits & 0x7F800000u) == 0x7F800000u) {
            if ((bits & 0x7FFFFFu) == 0)
                out += negative ? "-INF" : "+INF";
            else
                out += negative ? "-NAN" : "+NAN";
            return;
        }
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
    std::uint64_t whole = fixed.whole;
    const std::uint64_t micros = fixed.micros;
    // Written backwards from the end of the buffer, two digits at a time.
    char text[32];
    char* const end = text + sizeof text;
    char* at = end;
    auto pair = [&at](std::uint32_t twoDigits) {
        at -= 2;
        std::memcpy(at, kDigitPairs + 2 * twoDigits, 2);
    };
    auto small = static_cast<std::uint32_t>(micros);
    pair(small % 100);
    small /= 100;
    pair(small % 100);
    pair(small / 100);
    *--at = '.';
    while (whole >= 100) {
        pair(static_cast<std::uint32_t>(whole % 100));
        whole /= 100;
    }
    if (whole >= 10)
        pair(static_cast<std::uint32_t>(whole));
    else
        *--at = static_cast<char>('0' + whole);
    if (fixed.negative) *--at = '-';
    out.append(at, end);
}

} // namespace rgdtext
