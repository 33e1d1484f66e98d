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

constexpr std::size_t kBlock = std::size_t{1} << 16;

} // namespace

TTextStream::TTextStream(TRead read) : read_(std::move(read)) {}

TTextStream::TTextStream(std::string_view text)
    : read_([text](char* to, std::size_t size) mutable {
          const std::size_t n = std::min(size, text.size());
          std::memcpy(to, text.data(), n);
          text.remove_prefix(n);
          return n;
      })
{
}

bool TTextStream::Fill(std::size_t n)
{
    while (buffer_.size() - at_ < n && !ended_) {
        buffer_.erase(0, at_);
        at_ = 0;
        const std::size_t had = buffer_.size();
        buffer_.resize(had + kBlock);
        const std::size_t got = read_(buffer_.data() + had, kBlock);
        buffer_.resize(had + got);
        if (got == 0) ended_ = true;
    }
    return buffer_.size() - at_ >= n;
}

bool TTextStream::NextLine(std::string& line, std::size_t limit, bool& tooLong)
{
    line.clear();
    tooLong = false;
    if (linesDone_) return false;
    bool any = false;
    while (true) {
        if (!Have(1)) {
            linesDone_ = true;
            // One line break after the last line makes no line of its own.
            return any || tooLong || !lineBreakBefore_;
        }
        any = true;
        // Up to the next CR at once.
        const char* start = buffer_.data() + at_;
        const std::size_t ahead = buffer_.size() - at_;
        const auto* cr = static_cast<const char*>(std::memchr(start, '\r', ahead));
        const std::size_t plain = cr != nullptr ? static_cast<std::size_t>(cr - start) : ahead;
        const std::size_t room = limit - std::min(limit, line.size());
        line.append(start, std::min(plain, room));
        if (plain > room) tooLong = true;
        Skip(plain);
        if (cr == nullptr) continue;
        if (Have(2) && Ahead(1) == '\n') {
            Skip(2);
            lineBreakBefore_ = true;
            if (!Have(1)) linesDone_ = true; // nothing after it
            return true;
        }
        Skip(1);
        if (line.size() < limit)
            line.push_back('\r');
        else
            tooLong = true;
    }
}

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
