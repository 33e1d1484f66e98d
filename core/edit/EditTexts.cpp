/*
 * Turns records, words and edited text into the strings that the edit code compares and puts in
 * messages. The functions keep no state between calls, and Quoted builds on Shown as DecodedValue
 * builds on WordBytes. ListingValue gives a value as text for the listing, while DecodedValue
 * gives its raw bytes, so the two results are not interchangeable.
 */
#include "EditTexts.h"
#include "platform/Encodings.h"

#include "gamedata/RgdCommon.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdText.h"
#include "output/RgdTextListing.h"
#include "output/RgdTextParts.h"
#include "platform/CodePage.h"

namespace rgdedit {

std::string ListingValue(const TRGDRecord& record)
{
    std::string out;
    rgdtextlisting::AppendValue(out, record);
    // AppendValue writes three characters ahead of the value, which are dropped here; substr would
    // throw if it wrote fewer.
    return out.substr(3);
}

std::string ReferenceText(std::string_view ref)
{
    std::string out(rgdtextlisting::kReferenceOpen);
    out += ref;
    out += rgdtextlisting::kReferenceClose;
    return out;
}

std::string WordBytes(std::uint32_t word)
{
    std::string out(4, '\0');
    // The cast keeps the low byte of each shift, whatever the machine's byte order: 0x3F800000
    // gives 00 00 80 3F.
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(word >> (8 * i));
    return out;
}

std::string FloatText(std::uint32_t bits)
{
    std::string out;
    rgdtext::AppendFloat(out, bits);
    return out;
}

std::string Shown(std::string_view text)
{
    constexpr std::size_t kMost = 100;
    std::string out;
    // The cut counts bytes before escaping, so 100 line feeds come out as 200 characters, and a
    // longer text adds three dots.
    for (const char c : text.substr(0, kMost)) {
        // What cannot be seen in a line is shown escaped, so that the user can find it.
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
            break;
        }
    }
    if (text.size() > kMost) out += "...";
    return out;
}

std::string Quoted(std::string_view text)
{
    std::string out = "'";
    out += Shown(text);
    out += '\'';
    return out;
}

bool HasBareLineFeed(std::string_view text)
{
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r') return true;
    return false;
}

std::string LineWhere(std::size_t line)
{
    return "line " + std::to_string(line);
}

// A missing value and an empty string both give an empty result.
std::string DecodedValue(const TRGDRecord& record)
{
    switch (record.TypeCode()) {
    case rdtFloat:
    case rdtBool:
        return record.WordValue() ? WordBytes(*record.WordValue()) : std::string();
    case rdtString:
        return record.StringValue() ? std::string(*record.StringValue()) : std::string();
    case rdtWString:
        return record.WStringBytes() ? std::string(*record.WStringBytes()) : std::string();
    default:
        return {};
    }
}

} // namespace rgdedit
