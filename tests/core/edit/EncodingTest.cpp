// Edits as editors and scripts save them: a listing as UTF-8 with or without a byte order
// mark, a JSON document with one, and the named floats Python's json module writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "EditFixture.h"
#include "EditValues.h"
#include "Patch.h"
#include "RgdWriter.h"
#include "TextEdits.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdCommon.h"
#include "output/ByteSink.h"
#include "output/RgdJson.h"
#include "output/RgdTextListing.h"
#include "platform/CodePage.h"

namespace {

using gdtest::Loaded;
using rgdwriter::Table;

const std::string kMark = "\xEF\xBB\xBF";

// A name, 8-bit strings, a 16-bit string and a reference text beyond ASCII (one string
// holds 0x81, a byte Windows-1252 leaves undefined), so that every kind of line changes
// when the listing is saved as UTF-8.
const gdtest::Names kEncodingNames{{0x11, "health"}, {0x22, "vitesse_\xE9"}, {0x33, "name"},   {0x44, "title"},
                                   {0x55, "odd"},    {0x77, "weapon"},       {0x78, "damage"}, {0x88, "not_a_number"}};

std::string EncodingFile()
{
    Table weapon;
    weapon.String(RefKeyHash, "base/\xE9p\xE9\x65").Float(0x78, 80.0f);
    Table root;
    root.Float(0x11, 450.0f).Float(0x22, 2.5f).String(0x33, "Caf\xE9 cr\xE8me").WString(0x44, u"5 \u20AC each");
    root.String(0x55, "a\x81z").Nested(0x77, weapon).Value(0x88, rdtFloat, rgdwriter::U32(0xFFC00123u));
    return rgdwriter::File(root);
}

// UTF-16 bytes, little-endian, the other way round.
std::string BigEndian(std::string bytes)
{
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

using testtext::Replaced;
using testtext::Utf8;

class PatchEncoding : public TEditFixture {
protected:
    PatchEncoding() : TEditFixture(EncodingFile(), kEncodingNames) {}
};

// A listing saved as UTF-8 with a byte order mark is the listing it spells: the same edit
// in either form patches the same bytes.
TEST_F(PatchEncoding, Utf8WithMarkReadsAsTheListing)
{
    struct Case {
        const char* what;
        std::string from; // in the Windows-1252 listing
        std::string to;
        std::size_t changed;
    };
    const std::vector<Case> cases{
        {"left as it was", "", "", 0},
        {"an 8-bit string", "\"Caf\xE9 cr\xE8me\"", "\"Th\xE9 \x80\x81\"", 1},
        {"a 16-bit string", "5 \x80 each", "\x9C\x9F \xFF", 1},
        {"a reference text", "[[base/\xE9p\xE9\x65]]", "[[\xC0\xE9\x8D]]", 1},
        {"a float on a line named beyond ASCII", "vitesse_\xE9\"] = 2.500000", "vitesse_\xE9\"] = 1e-50", 1},
        {"the string holding an undefined byte", "\"a\x81z\"", "\"\x8F\x90\x9D\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string edited = c.from.empty() ? listing_ : Replaced(listing_, c.from, c.to);
        const rgdedit::TPatch plain = Plan(edited);
        const rgdedit::TPatch marked = Plan(kMark + Utf8(edited));
        ASSERT_TRUE(plain.ok) << plain.refusal;
        ASSERT_TRUE(marked.ok) << marked.refusal;
        EXPECT_EQ(marked.bytes, plain.bytes);
        EXPECT_EQ(marked.valuesChanged, c.changed);
    }
    // The JSON document's mark is skipped alike.
    const std::string json = Replaced(json_, "\"value\":450", "\"value\":1e-50");
    const rgdedit::TPatch plain = Plan(json);
    const rgdedit::TPatch marked = Plan(kMark + json);
    ASSERT_TRUE(plain.ok) << plain.refusal;
    ASSERT_TRUE(marked.ok) << marked.refusal;
    EXPECT_EQ(marked.bytes, plain.bytes);
    EXPECT_EQ(marked.bytes, Plan(kMark + Utf8(Replaced(listing_, "= 450.000000", "= 1e-50"))).bytes);
}

// What a UTF-8 listing cannot say in Windows-1252, or that is no UTF-8, is refused at its
// line, as the JSON reader refuses a character an 8-bit string cannot hold.
TEST_F(PatchEncoding, Utf8WithMarkRefusesWhatTheCodePageLacks)
{
    struct Case {
        const char* what;
        std::string to; // UTF-8, in place of the 8-bit string's text
        const char* said;
    };
    const std::vector<Case> cases{
        {"a character the code page lacks", "\xE4\xB8\x80",
         "line 19: the line holds U+4E00, which Windows-1252 cannot"},
        {"one beyond 16 bits", "\xF0\x9F\x98\x80", "line 19: the line holds U+1F600, which"},
        {"U+0080, whose byte is the euro sign's", "\xC2\x80", "line 19: the line holds U+0080, which"},
        {"a Windows-1252 byte", "\xE9", "line 19: the line is not UTF-8"},
        {"an overlong form", "\xC0\xAF", "line 19: the line is not UTF-8"},
        {"a surrogate", "\xED\xA0\x80", "line 19: the line is not UTF-8"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "line 19: the line is not UTF-8"},
        {"a sequence cut short", "x\xE2\x82", "line 19: the line is not UTF-8"},
    };
    const std::string utf8 = kMark + Utf8(listing_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rgdedit::TPatch patch = Plan(Replaced(utf8, "Caf\xC3\xA9 cr\xC3\xA8me", c.to));
        EXPECT_FALSE(patch.ok);
        EXPECT_EQ(patch.refusal.rfind(c.said, 0), 0u) << patch.refusal;
        EXPECT_NE(patch.refusal.find("byte order mark"), std::string::npos) << patch.refusal;
    }
}

// A listing saved as UTF-8 without a mark is refused with what to do, at the first line it
// shows on, touched or not; a line refused for its own sake keeps its own refusal. Saved
// as UTF-16, a listing or JSON document is refused at once, alike.
TEST_F(PatchEncoding, OtherEncodingsAreNamed)
{
    const std::string saveAs = "save it as Windows-1252 (ANSI), or as UTF-8 with a byte order mark (BOM)";
    const std::string said =
        ": the edit is UTF-8 text without a byte order mark, and a listing is Windows-1252 text: " + saveAs;
    const std::string utf16 = "line 1: the edit is UTF-16 text, and a listing is Windows-1252 text: " + saveAs;
    struct Case {
        const char* what;
        std::string edited;
        std::string refusal;
    };
    const std::string utf8 = Utf8(listing_);
    const std::vector<Case> cases{
        {"untouched", utf8, "line 18" + said},
        {"the first line it shows on changed too", Replaced(utf8, "= 2.500000", "= 3.5"), "line 18" + said},
        {"a name", Replaced(listing_, "vitesse_\xE9", "vitesse_\xC3\xA9"), "line 18" + said},
        {"an 8-bit string alone", Replaced(listing_, "Caf\xE9 cr\xE8me", "Caf\xC3\xA9 cr\xC3\xA8me"), "line 19" + said},
        {"a 16-bit string", Replaced(listing_, "5 \x80 each", "5 \xE2\x82\xAC each"), "line 20" + said},
        {"a reference line", Replaced(listing_, "[[base/\xE9p\xE9\x65]]", "[[base/\xC3\xA9p\xC3\xA9\x65]]"),
         "line 22" + said},
        {"a string longer even as UTF-8", Replaced(listing_, "Caf\xE9 cr\xE8me", "Caf\xC3\xA9 cr\xC3\xA8mes"),
         "line 19: GameData[\"name\"]: the new text has 13 characters, and the file holds room for 10 there (a "
         "string may become shorter or stay as long, never longer)"},
        {"UTF-16", "\xFF\xFE" + UnitBytes(FromCp1252(listing_)), utf16},
        {"UTF-16, big-endian", "\xFE\xFF" + BigEndian(UnitBytes(FromCp1252(listing_))), utf16},
        {"a JSON document as UTF-16", "\xFF\xFE" + UnitBytes(FromCp1252(json_)), utf16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rgdedit::TPatch patch = Plan(c.edited);
        EXPECT_FALSE(patch.ok);
        EXPECT_EQ(patch.refusal, c.refusal);
        EXPECT_TRUE(patch.changes.empty());
    }
}

// Infinity, -Infinity and NaN stand for a float's infinities and NaN, as "inf", "-inf" and
// "nan" do; a NaN where the file holds one keeps the file's bytes, as a listing's NAN line
// left as it was does.
TEST_F(PatchEncoding, NamedFloatsInJson)
{
    struct Case {
        const char* value;    // health's value in the document
        const char* nanValue; // not_a_number's
        std::uint32_t health;
        std::uint32_t nan;
    };
    const std::vector<Case> cases{
        {"Infinity", "NaN", 0x7F800000u, 0xFFC00123u},   {"-Infinity", "\"nan\"", 0xFF800000u, 0xFFC00123u},
        {"NaN", "Infinity", 0x7FC00000u, 0x7F800000u},   {"\"nan\"", "-Infinity", 0x7FC00000u, 0xFF800000u},
        {"\"inf\"", "-1e-50", 0x7F800000u, 0x80000000u}, {"-1e-50", "1e-45", 0x80000000u, 0x00000001u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.nanValue);
        std::string json = Replaced(json_, "\"value\":\"nan\"", std::string("\"value\":") + c.nanValue);
        json = Replaced(json, "\"value\":450", std::string("\"value\":") + c.value);
        const rgdedit::TPatch patch = Plan(json);
        ASSERT_TRUE(patch.ok) << patch.refusal;
        Loaded patched(patch.bytes, kEncodingNames);
        ASSERT_EQ(patched.status, rcOk);
        EXPECT_EQ(*patched.Root().Records()[0].WordValue(), c.health);
        EXPECT_EQ(*patched.Root().Records()[6].WordValue(), c.nan);
    }
    // The listing's NAN lines do as JSON's NaN: the original's NaN kept, a quiet NaN asked.
    const rgdedit::TPatch listing = Plan(Replaced(listing_, "= 450.000000", "= +NAN"));
    const rgdedit::TPatch json = Plan(Replaced(json_, "\"value\":450", "\"value\":NaN"));
    ASSERT_TRUE(listing.ok && json.ok);
    EXPECT_EQ(listing.bytes, json.bytes);

    struct Refused {
        const char* value;
        const char* said;
    };
    const std::vector<Refused> refused{
        {"1e39", "line 3: GameData[\"health\"]: 1e39 is beyond a float's range"},
        {"-1e400", "line 3: GameData[\"health\"]: -1e400 is beyond a float's range"},
        {"Inf", "line 3: not JSON as velkor-dump writes it: a value expected (of the named numbers only NaN"},
        {"-NaN", "line 3: not JSON as velkor-dump writes it: a value expected"},
        {"NaN.5", "line 3: not JSON as velkor-dump writes it: a value expected"},
        {"\"Infinity\"", "line 3: GameData[\"health\"]: a float is a number, \"inf\", \"-inf\", \"nan\", Infinity"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.value);
        const rgdedit::TPatch patch = Plan(Replaced(json_, "\"value\":450", std::string("\"value\":") + r.value));
        EXPECT_FALSE(patch.ok);
        EXPECT_EQ(patch.refusal.rfind(r.said, 0), 0u) << patch.refusal;
    }
}

} // namespace
