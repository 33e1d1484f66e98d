#pragma once

// Byte reading, text formatting and counting shared by the file object, the tree and the
// outputs. Internal to the core.

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rgdtext {

// Appends what write(at) writes at the string's end, given room for `room` bytes there:
// write returns the end of what it wrote, at most room bytes on.
template <class Write> void AppendWritten(std::string& out, std::uint64_t room, Write write)
{
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(room));
    out.resize(static_cast<std::size_t>(write(out.data() + start) - out.data()));
}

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

// "00" to "FF", each byte's two upper-case hexadecimal digits at twice its value.
inline constexpr auto kHexPairs = [] {
    std::array<char, 512> pairs{};
    for (std::size_t i = 0; i < 256; ++i) {
        pairs[2 * i] = kHexDigits[i >> 4];
        pairs[2 * i + 1] = kHexDigits[i & 0xF];
    }
    return pairs;
}();

// Eight upper-case hexadecimal digits ("%08X") at text, a byte at a time.
inline void WriteHex8(char* text, std::uint32_t value)
{
    for (int i = 6; i >= 0; i -= 2) {
        std::memcpy(text + i, kHexPairs.data() + 2 * (value & 0xFF), 2);
        value >>= 8;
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

// How many decimal digits a number has: a test for each, four digits a division, as the
// whole parts of most values are short.
inline std::size_t DecimalDigits(std::uint64_t value)
{
    for (std::size_t digits = 1;; digits += 4) {
        if (value < 10) return digits;
        if (value < 100) return digits + 1;
        if (value < 1000) return digits + 2;
        if (value < 10000) return digits + 3;
        value /= 10000;
    }
}

// How many characters AppendFloat writes for it.
inline std::size_t FixedFloatSize(const TFixedFloat& fixed)
{
    return (fixed.negative ? 1 : 0) + DecimalDigits(fixed.whole) + 7;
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

// The most characters WriteFloat writes: the largest float has 39 integer digits; with
// sign, point and six decimals, 47.
inline constexpr std::size_t kLongestFloatText = 47;

// A single-precision float, given by its bits, widened to double and written as "%f" does
// in the C locale: optional '-', every integer digit, '.', six digits, correctly rounded
// (an exact tie to even). Infinities and NaNs are written "+INF", "-INF", "+NAN", "-NAN"
// by their sign bit. Values from 2^63 up go to std::to_chars. Written at `at`, which has
// room for kLongestFloatText characters; returns the end of the text.
inline char* WriteFloat(char* at, std::uint32_t bits)
{
    TFixedFloat fixed;
    if (!FixedFloat(bits, fixed)) {
        const bool negative = (bits >> 31) != 0;
        if ((bits & 0x7F800000u) == 0x7F800000u) {
            const bool nan = (bits & 0x7FFFFFu) != 0;
            std::memcpy(at, nan ? (negative ? "-NAN" : "+NAN") : (negative ? "-INF" : "+INF"), 4);
            return at + 4;
        }
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return std::to_chars(at, at + kLongestFloatText, static_cast<double>(value), std::chars_format::fixed, 6).ptr;
    }
    if (fixed.negative) *at++ = '-';
    // Written backwards from the end of the text, two digits at a time.
    char* const end = at + DecimalDigits(fixed.whole) + 7;
    char* back = end;
    auto pair = [&back](std::uint32_t twoDigits) {
        back -= 2;
        std::memcpy(back, kDigitPairs + 2 * twoDigits, 2);
    };
    std::uint32_t small = fixed.micros;
    pair(small % 100);
    small /= 100;
    pair(small % 100);
    pair(small / 100);
    *--back = '.';
    std::uint64_t whole = fixed.whole;
    while (whole > UINT32_MAX) {
        pair(static_cast<std::uint32_t>(whole % 100));
        whole /= 100;
    }
    // The rest in 32 bits, whose divisions cost less.
    auto rest = static_cast<std::uint32_t>(whole);
    while (rest >= 100) {
        pair(rest % 100);
        rest /= 100;
    }
    if (rest >= 10)
        pair(rest);
    else
        *--back = static_cast<char>('0' + rest);
    return end;
}

inline void AppendFloat(std::string& out, std::uint32_t bits)
{
    char text[kLongestFloatText];
    out.append(text, WriteFloat(text, bits));
}

} // namespace rgdtext
