#include "EditValues.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/CodePage.h"

namespace patch {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

// The nearest float to a decimal text of the form IsDecimal accepts, with its sign.
std::optional<std::uint32_t> NearestFloat(std::string_view text, bool negative, std::string& why)
{
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        why = "out of a float's range";
        return std::nullopt;
    }
    if (error != std::errc{} || end != text.data() + text.size()) {
        why = "not a number";
        return std::nullopt;
    }
    auto bits = std::bit_cast<std::uint32_t>(value);
    if (negative) bits |= 0x80000000u;
    return bits;
}

} // namespace

TEditFormat DetectFormat(std::string_view edited)
{
    if (edited.starts_with(kByteOrderMark)) edited.remove_prefix(kByteOrderMark.size());
    for (const char c : edited) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        return c == '{' ? TEditFormat::Json : TEditFormat::Listing;
    }
    return TEditFormat::Listing;
}

TEditFormat DetectFormat(TTextStream& edited)
{
    std::size_t k = 0;
    if (edited.Have(3) && std::string_view(&edited.Ahead(0), 3) == kByteOrderMark) k = 3;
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
    return NearestFloat(text, negative, why);
}

std::optional<std::uint32_t> ParseJsonFloat(std::string_view number, std::string& why)
{
    const bool negative = number.starts_with('-');
    if (negative) number.remove_prefix(1);
    return NearestFloat(number, negative, why);
}

std::optional<std::string> ToCp1252(std::u16string_view text, std::string& why)
{
    std::string out;
    out.reserve(text.size());
    for (const char16_t unit : text) {
        const int byte = UnicodeToCp1252(unit);
        if (byte < 0) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(unit));
            why = std::string("holds ") + code + ", which Windows-1252 cannot write";
            return std::nullopt;
        }
        out.push_back(static_cast<char>(byte));
    }
    return out;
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
