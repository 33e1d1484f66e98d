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

namespace rgdedit {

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
    if (text == rgdjson::kInfinityString) return 0x7F800000u;
    if (text == rgdjson::kMinusInfinityString) return 0xFF800000u;
    if (text == rgdjson::kNanString) return QuietNan(false);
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

} // namespace rgdedit
