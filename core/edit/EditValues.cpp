#include "EditValues.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <system_error>

#include "output/RgdTextParts.h"
#include "platform/CodePage.h"

namespace patch {

namespace {

using rgdtextlisting::kLineBreak;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// digits [. digits] [e [+-] digits], at least one digit before the exponent.
bool IsDecimal(std::string_view text)
{
    std::size_t at = 0;
    std::size_t digits = 0;
    while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t from = at;
        while (at < text.size() && IsDigit(text[at])) ++at;
        if (at == from) return false;
    }
    return at == text.size();
}

// Whether a decimal text of the form IsDecimal accepts is below 1: zero (its digits all
// zeros, whatever its exponent), or its first digit other than zero stands after the point
// once the exponent has moved it. The exponent is read saturated, so any number of digits
// in it is safe.
bool BelowOne(std::string_view text)
{
    const std::size_t whole = std::min(text.find_first_of(".eE"), text.size()); // digits before the point
    std::int64_t place = static_cast<std::int64_t>(whole) - 1;                  // the power of ten of the digit at hand
    std::int64_t power = 0; // that of the first digit other than zero, before the exponent
    bool found = false;
    std::size_t at = 0;
    for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
        if (text[at] == '.') continue;
        if (text[at] != '0' && !found) {
            found = true;
            power = place;
        }
        --place;
    }
    std::int64_t exponent = 0;
    if (at < text.size()) {
        ++at;
        const bool minus = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        constexpr std::int64_t kFar = std::int64_t{1} << 40; // beyond any count of digits
        for (; at < text.size(); ++at) exponent = std::min(kFar, exponent * 10 + (text[at] - '0'));
        if (minus) exponent = -exponent;
    }
    return !found || power + exponent < 0;
}

// The nearest float to a decimal text of the form IsDecimal accepts, with its sign. A text
// nearer zero than to the least float is that zero; one beyond the largest float is out of
// range (refused with tooLarge), as an infinity is no nearest float to a finite text.
std::optional<std::uint32_t> NearestFloat(std::string_view text, bool negative, std::string_view tooLarge,
                                          std::string& why)
{
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if ((error != std::errc{} && error != std::errc::result_out_of_range) || end != text.data() + text.size()) {
        why = "not a number";
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        if (!BelowOne(text)) {
            why = tooLarge;
            return std::nullopt;
        }
        value = 0;
    }
    auto bits = std::bit_cast<std::uint32_t>(value);
    if (negative) bits |= 0x80000000u;
    return bits;
}

// Why a character cannot stand in 8-bit text.
std::string Lacking(char32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return std::string("holds ") + text + ", which Windows-1252 cannot write";
}

} // namespace

std::string_view BeyondFloatRange(TEditFormat format)
{
    return format == TEditFormat::Listing
               ? "beyond a float's range (the largest is 3.4028235e38; an infinity is written +INF or -INF)"
               : "beyond a float's range (the largest is 3.4028235e38; an infinity is written \"inf\" or Infinity)";
}

TEditFormat DetectFormat(std::string_view edited)
{
    if (edited.starts_with(kUtf8ByteOrderMark)) edited.remove_prefix(kUtf8ByteOrderMark.size());
    for (const char c : edited) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        return c == '{' ? TEditFormat::Json : TEditFormat::Listing;
    }
    return TEditFormat::Listing;
}

TEditFormat DetectFormat(TTextStream& edited)
{
    std::size_t k = 0;
    if (edited.StartsWith(kUtf8ByteOrderMark)) k = kUtf8ByteOrderMark.size();
    for (; edited.Have(k + 1); ++k) {
        const char c = edited.Ahead(k);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        return c == '{' ? TEditFormat::Json : TEditFormat::Listing;
    }
    return TEditFormat::Listing;
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    if (text.ends_with(kLineBreak)) text.remove_suffix(kLineBreak.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(kLineBreak, start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + kLineBreak.size();
    }
}

std::uint32_t QuietNan(bool negative)
{
    return negative ? 0xFFC00000u : 0x7FC00000u;
}

std::optional<std::uint32_t> ParseListingFloat(std::string_view text, std::string& why)
{
    if (text == "+INF") return 0x7F800000u;
    if (text == "-INF") return 0xFF800000u;
    if (text == "+NAN") return QuietNan(false);
    if (text == "-NAN") return QuietNan(true);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!IsDecimal(text)) {
        why = "not a float (a decimal number such as 2.5, or +INF, -INF, +NAN, -NAN)";
        return std::nullopt;
    }
    return NearestFloat(text, negative, BeyondFloatRange(TEditFormat::Listing), why);
}

std::optional<std::uint32_t> ParseJsonFloat(std::string_view number, std::string& why)
{
    if (number == "Infinity") return 0x7F800000u;
    if (number == "-Infinity") return 0xFF800000u;
    if (number == "NaN") return QuietNan(false);
    const bool negative = number.starts_with('-');
    if (negative) number.remove_prefix(1);
    if (!IsDecimal(number)) {
        why = "not a number";
        return std::nullopt;
    }
    return NearestFloat(number, negative, BeyondFloatRange(TEditFormat::Json), why);
}

std::optional<std::uint32_t> JsonFloatString(std::string_view text)
{
    if (text == "inf") return 0x7F800000u;
    if (text == "-inf") return 0xFF800000u;
    if (text == "nan") return QuietNan(false);
    return std::nullopt;
}

std::string JsonFloatTyped(std::string_view text)
{
    return '"' + std::string(text) + '"';
}

std::optional<std::uint32_t> TypedWord(TEditFormat format, bool boolean, std::string_view typed)
{
    if (boolean) {
        if (typed == rgdtextlisting::kTrue) return 1;
        if (typed == rgdtextlisting::kFalse) return 0;
        return std::nullopt;
    }
    std::string why;
    if (format == TEditFormat::Listing) return ParseListingFloat(typed, why);
    if (typed.size() >= 2 && typed.front() == '"' && typed.back() == '"')
        return JsonFloatString(typed.substr(1, typed.size() - 2));
    return ParseJsonFloat(typed, why);
}

bool IsNan(std::uint32_t bits)
{
    return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0;
}

std::optional<std::string> ToCp1252(std::u16string_view text, std::string& why)
{
    std::string out;
    out.reserve(text.size());
    for (const char16_t unit : text) {
        const int byte = UnicodeToCp1252(unit);
        if (byte < 0) {
            why = Lacking(unit);
            return std::nullopt;
        }
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

std::size_t Utf8Sequence(std::string_view bytes, char32_t& code, bool& cut)
{
    cut = false;
    if (bytes.empty()) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned lead = b[0];
    code = lead;
    if (lead < 0x80) return 1;
    std::size_t extra = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        if (k == bytes.size()) {
            cut = true;
            return 0;
        }
        const unsigned next = b[k];
        if (next < (k == 1 ? low : 0x80u) || next > (k == 1 ? high : 0xBFu)) return 0;
        code = code << 6 | (next & 0x3F);
    }
    return extra + 1;
}

bool Utf8ToCp1252(std::string& text, std::string& why)
{
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size && b[at] < 0x80) ++at; // most text is ASCII, which stays as it is
    std::size_t out = at;
    while (at < size) {
        char32_t code = 0;
        bool cut = false;
        const std::size_t length = Utf8Sequence(std::string_view(text).substr(at), code, cut);
        if (length == 0) {
            why = "is not UTF-8";
            return false;
        }
        const int byte = code <= 0xFFFF ? UnicodeToCp1252(static_cast<char16_t>(code)) : -1;
        if (byte < 0) {
            why = Lacking(code);
            return false;
        }
        text[out++] = static_cast<char>(byte);
        at += length;
    }
    text.resize(out);
    return true;
}

std::u16string FromCp1252(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char c : text) out.push_back(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string UnitBytes(std::u16string_view units)
{
    std::string out;
    out.reserve(2 * units.size());
    for (const char16_t unit : units) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

std::u16string AsJsonShowsIt(std::u16string_view units)
{
    std::u16string out(units);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char16_t unit = out[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) {
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out[i] = 0xFFFD;
        }
    }
    return out;
}

} // namespace patch
