// Writes the example game-data files and their key dictionary into a folder. The files in
// examples/ are this program's output and nothing else: change them here and regenerate
// (velkor-make-examples examples), and a test checks that the two stay the same.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "RgdWriter.h"

namespace {

using rgdwriter::Table;

constexpr std::uint32_t kRefKey = 0x49D60FAE; // the key whose string is a table's reference text

// The key hashes of the examples, made up for them, with the names the dictionary gives.
struct Key {
    std::uint32_t hash;
    const char* name;
};

constexpr std::uint32_t kDisplayName = 0x2F4A9C01;
constexpr std::uint32_t kHealth = 0x5B13E7A2;
constexpr std::uint32_t kSpeed = 0x8C0D3F14;
constexpr std::uint32_t kArmour = 0x13579BDF;
constexpr std::uint32_t kAirborne = 0xA4E2C9B0;
constexpr std::uint32_t kSightRange = 0x6D1F0E33;
constexpr std::uint32_t kCost = 0x0C3B7A55;
constexpr std::uint32_t kLoadout = 0x71E8D2C6;
constexpr std::uint32_t kPrimary = 0x3E9A4B17;
constexpr std::uint32_t kSecondary = 0xD27C6E08;
constexpr std::uint32_t kSpare = 0x2B3A4958;
constexpr std::uint32_t kDamage = 0x4F60A3D9;
constexpr std::uint32_t kRange = 0x9A1B5C2E;
constexpr std::uint32_t kReloadTime = 0xE5F70B4A;
constexpr std::uint32_t kUpgrades = 0xC1E3A58D;
constexpr std::uint32_t kRatio = 0x95D1B3F7;
constexpr std::uint32_t kNegative = 0x62E4A6C8;
constexpr std::uint32_t kNegativeZero = 0x62E4A6C9;
constexpr std::uint32_t kHuge = 0xF0A2C4E6;
constexpr std::uint32_t kLargest = 0xF0A2C4E7;
constexpr std::uint32_t kTiny = 0x1A3C5E70;
constexpr std::uint32_t kThird = 0x1A3C5E71;
constexpr std::uint32_t kInfinite = 0x3C5E7A9B;
constexpr std::uint32_t kMinusInfinite = 0x3C5E7A9C;
constexpr std::uint32_t kNotANumber = 0x3C5E7A9D;
constexpr std::uint32_t kEnabled = 0x84B6D8FA;
constexpr std::uint32_t kVisible = 0x4D7F9B1D;
constexpr std::uint32_t kOddWord = 0xEC0E2F31;
constexpr std::uint32_t kAllBits = 0xEC0E2F32;
constexpr std::uint32_t kQuote = 0x0F1E2D3C;
constexpr std::uint32_t kTabbed = 0x5A6B7C8D;
constexpr std::uint32_t kBackslash = 0x5A6B7C8E;
constexpr std::uint32_t kEmptyText = 0x7F2B6C91;
constexpr std::uint32_t kHighBytes = 0x7F2B6C92;
constexpr std::uint32_t kLatin = 0x8E9FA0B1;
constexpr std::uint32_t kEuro = 0x17263544;
constexpr std::uint32_t kPunctuation = 0x17263545;
constexpr std::uint32_t kOutside = 0xC2D3E4F5;
constexpr std::uint32_t kEmptyWide = 0xC2D3E4F6;
constexpr std::uint32_t kMystery = 0x9B8A7968;
constexpr std::uint32_t kUnnamed = 0x7E3D0042; // deliberately missing from the dictionary

const std::vector<Key> kKeys = {
    {kDisplayName, "display_name"},
    {kHealth, "health"},
    {kSpeed, "speed"},
    {kArmour, "armour"},
    {kAirborne, "is_airborne"},
    {kSightRange, "sight_range"},
    {kCost, "cost"},
    {kLoadout, "loadout"},
    {kPrimary, "primary"},
    {kSecondary, "secondary"},
    {kSpare, "spare"},
    {kDamage, "damage"},
    {kRange, "range"},
    {kReloadTime, "reload_time"},
    {kUpgrades, "upgrades"},
    {kRatio, "ratio"},
    {kNegative, "negative"},
    {kNegativeZero, "negative_zero"},
    {kHuge, "huge"},
    {kLargest, "largest"},
    {kTiny, "tiny"},
    {kThird, "third"},
    {kInfinite, "infinite"},
    {kMinusInfinite, "minus_infinite"},
    {kNotANumber, "not_a_number"},
    {kEnabled, "enabled"},
    {kVisible, "visible"},
    {kOddWord, "odd_word"},
    {kAllBits, "all_bits"},
    {kQuote, "quote"},
    {kTabbed, "tabbed"},
    {kBackslash, "backslash"},
    {kEmptyText, "empty_text"},
    {kHighBytes, "high_bytes"},
    {kLatin, "latin"},
    {kEuro, "euro"},
    {kPunctuation, "punctuation"},
    {kOutside, "outside"},
    {kEmptyWide, "empty_wide"},
    {kMystery, "mystery"},
};

// The dictionary: its header line, comments, one entry line per key; CR LF line ends.
std::string Dictionary()
{
    std::string text = "#RGD_DIC\r\n"
                       "# Key names for the example files beside this one. The hashes are made up.\r\n"
                       "# An entry line is 0x, the key hash in hexadecimal, '=', and the name;\r\n"
                       "# a '#' starts a comment. 0x7E3D0042 is left out on purpose: unnamed\r\n"
                       "# keys are listed by their hash.\r\n"
                       "\r\n";
    char line[64];
    for (const auto& key : kKeys) {
        std::snprintf(line, sizeof line, "0x%08X=%s\r\n", key.hash, key.name);
        text += line;
    }
    return text;
}

// A plain tree: one table of scalar values.
std::string Plain()
{
    Table root;
    root.String(kDisplayName, "Scout walker")
        .Float(kHealth, 450.0f)
        .Float(kSpeed, 6.5f)
        .Float(kArmour, 0.25f)
        .Bool(kAirborne, 0)
        .Float(kSightRange, 35.0f)
        .Float(kCost, 120.0f);
    return rgdwriter::File(root);
}

// Tables inside tables, three levels deep, with and without reference texts.
std::string Nested()
{
    Table primary;
    primary.String(kRefKey, "weapons/cannon").Float(kDamage, 80.0f).Float(kRange, 42.5f).Float(kReloadTime, 3.25f);
    Table secondary; // no reference text
    secondary.Float(kDamage, 12.0f).Float(kRange, 20.0f);
    Table spare; // a reference text and nothing else
    spare.String(kRefKey, "weapons/none");
    Table loadout;
    loadout.String(kRefKey, "loadouts/standard")
        .Nested(kPrimary, primary)
        .Nested(kSecondary, secondary)
        .Nested(kSpare, spare)
        .Float(kUnnamed, 1.0f);
    Table upgrades; // no entries at all
    Table root;
    root.String(kRefKey, "units/base_unit") // the root's reference text is listed nowhere
        .String(kDisplayName, "Heavy walker")
        .Nested(kLoadout, loadout)
        .Float(kHealth, 1200.0f)
        .Nested(kUpgrades, upgrades);
    // The header words after the chunk type are not interpreted, only listed.
    return rgdwriter::Header("DATAAEGD", {1, 0x74, 0, 0x0C, 0}) + root.Encode();
}

// Every kind of value: floats, booleans, 8-bit and 16-bit strings.
std::string Values()
{
    const float infinity = std::numeric_limits<float>::infinity();
    Table root;
    root.Float(kRatio, 2.5f)
        .Float(kNegative, -0.125f)
        .Float(kNegativeZero, -0.0f)
        .Float(kHuge, 1e10f)
        .Float(kLargest, std::numeric_limits<float>::max())
        .Float(kTiny, 1e-7f)
        .Float(kThird, 1.0f / 3.0f)
        .Float(kInfinite, infinity)
        .Float(kMinusInfinite, -infinity)
        .Float(kNotANumber, std::numeric_limits<float>::quiet_NaN())
        .Bool(kEnabled, 1)
        .Bool(kVisible, 0)
        .Bool(kOddWord, 0x00000100)
        .Bool(kAllBits, 0xFFFFFFFF)
        .String(kQuote, "He said \"hold the line\"")
        .String(kTabbed, "left\tright")
        .String(kBackslash, "C:\\units\\walker.rgd")
        .String(kEmptyText, "")
        .String(kHighBytes, "Caf\xE9 cr\xE8me")
        .WString(kLatin, u"Café crème")
        .WString(kEuro, u"5 € a piece")
        .WString(kPunctuation, u"\u201Cquoted\u201D \u2014 dashed")
        .WString(kOutside, u"Kanji \u6F22\u5B57 and \u0416")
        .WString(kEmptyWide, u"");
    return rgdwriter::File(root);
}

// One entry of a type code that the format does not know, between two ordinary ones.
std::string Unknown()
{
    Table root;
    root.Float(kRatio, 1.5f).Value(kMystery, 7, rgdwriter::U32(0x12345678)).Float(kHealth, 2.0f);
    return rgdwriter::File(root);
}

// A root table without entries.
std::string Empty()
{
    return rgdwriter::File(Table());
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "velkor-make-examples: cannot write %s\n", path.string().c_str());
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: velkor-make-examples OUTDIR\n"
                             "Writes the example .rgd files and their RGD_DIC.TXT into OUTDIR.\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"RGD_DIC.TXT", Dictionary()}, {"plain.rgd", Plain()},     {"nested.rgd", Nested()},
        {"values.rgd", Values()},      {"unknown.rgd", Unknown()}, {"empty.rgd", Empty()},
    };
    bool ok = true;
    for (const auto& file : files) ok = WriteFile(dir / file.name, file.bytes) && ok;
    return ok ? 0 : 1;
}
