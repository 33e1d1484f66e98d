// Edits that cannot be written as asked: each is refused whole with one line naming the
// edited line and why, no output is left behind and the original stays as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../core/gamedata/GameDataFixture.h"
#include "Patch.h"
#include "PatchFile.h"
#include "RgdWriter.h"
#include "TempDir.h"
#include "TextEdits.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdCommon.h"
#include "output/ByteSink.h"
#include "output/RgdJson.h"
#include "output/RgdListing.h"
#include "platform/Strings.h"

namespace {

namespace fs = std::filesystem;
using rgdwriter::Table;

// RefKeyHash is left out of these names, so a message gives the entry that holds weapon's
// reference text by its number, as "0x49D60FAE" in the accepted edits below.
const gdtest::Names kNames{{0x11, "health"}, {0x22, "armed"},  {0x33, "name"},   {0x44, "title"}, {0x55, "left"},
                           {0x66, "right"},  {0x77, "weapon"}, {0x78, "damage"}, {0x88, "plain"}, {0x99, "odd"}};

// health 450, armed true, name "Rifle", title u"Gun", left and right sharing one float
// 2.5, weapon a table with the reference text "base" and damage 80, plain a table without
// a reference text, odd an entry of an unknown type.
std::string Fixture()
{
    Table weapon;
    weapon.String(RefKeyHash, "base").Float(0x78, 80.0f);
    Table plain;
    plain.Float(0x78, 1.0f);
    Table root;
    root.Float(0x11, 450.0f).Bool(0x22, 1).String(0x33, "Rifle").WString(0x44, u"Gun");
    // At takes the place of bytes already written instead of adding new ones. left's float lies at
    // 22: 4 bytes for health, 4 for armed, 6 for "Rifle" with its NUL and 8 for the 16-bit "Gun"
    // with its own. A value added, removed or resized before left changes this sum, and right
    // would then read other bytes.
    root.Float(0x55, 2.5f).At(0x66, rdtFloat, 4 + 4 + 6 + 8); // right shares left's float
    // odd has type 7 and no data; the listing marks it as unknown and JSON gives it a null value,
    // and the edits below use it as the last entry.
    root.Nested(0x77, weapon).Nested(0x88, plain).Value(0x99, 7, "");
    return rgdwriter::File(root);
}

using testtext::Replace;

class PatchRefusal : public ::testing::Test {
protected:
    // The dictionary is loaded before the file that uses it is read and listed, so that the texts
    // carry names such as health; Patch passes the same dictionary, without which the names in an
    // edit would not match.
    PatchRefusal()
    {
        dictionary_ = std::make_shared<TRGDDic>();
        dictionary_->LoadFromFile(dir_.Write("RGD_DIC.TXT", gdtest::DictionaryText(kNames)));
        original_ = dir_.Write("original.rgd", Fixture());
        TRGDFile file(std::shared_ptr<const TRGDDic>{dictionary_});
        file.fileName = original_;
        EXPECT_EQ(file.Load(), rcOk);
        TJoinedText text;
        ListToStrings(file, &text);
        listing_ = text.text;
        json_ = gdtest::JsonText(file);
    }

    // The edit goes under the same name each time, so a new one replaces the last and the folder
    // does not grow. With inPlace the target is the original itself, where a write before the
    // refusal would show as changed bytes.
    cli::TOutcome Patch(const std::string& edited, bool& written, bool inPlace = false)
    {
        patch::TPatchJob job;
        job.original = original_;
        job.edited = dir_.Write("edited", edited);
        job.target = inPlace ? fs::path(original_) : dir_.Path() / "out.rgd";
        job.targetText = job.target->string();
        return patch::PatchOneFile(job, dictionary_, &written);
    }

    TempDir dir_;
    std::shared_ptr<TRGDDic> dictionary_;
    std::string original_;
    std::string listing_;
    std::string json_;
};

struct Case {
    const char* what;
    bool json;
    std::function<void(std::string&)> edit;
    const char* said; // part of the one line
};

TEST_F(PatchRefusal, EachKindLeavesNothingBehind)
{
    const std::vector<Case> cases{
        {"longer string", false, [](std::string& t) { Replace(t, "\"Rifle\"", "\"Rifles\""); },
         "line 19: GameData[\"name\"]: the new text has 6 characters, and the file holds room for 5"},
        {"longer 16-bit string", false, [](std::string& t) { Replace(t, "= Gun", "= Guns"); }, "line 20:"},
        {"added line at the end", false, [](std::string& t) { t += "\r\nGameData[\"health\"] = 1.0"; },
         "lines cannot be added"},
        {"added line inside", false,
         [](std::string& t) { Replace(t, "GameData[\"armed\"]", "GameData[\"health\"] = 2.0\r\nGameData[\"armed\"]"); },
         "line 18: 'GameData[\"health\"] = 2.0' where the listing has 'GameData[\"armed\"] = true'"},
        {"ended after the header", false, [](std::string& t) { t.erase(t.find("GameData[\"health\"]")); },
         "line 17: the edit ends where the listing goes on with GameData[\"health\"] = 450.000000: lines cannot be "
         "removed"},
        {"removed line", false,
         [](std::string& t) { Replace(t, "\r\nGameData[\"odd\"] = 0x00000099 (type 7) !!!UNKNOWN!!!", ""); },
         "lines cannot be removed"},
        {"reordered lines", false,
         [](std::string& t) {
             Replace(t, "GameData[\"health\"] = 450.000000\r\nGameData[\"armed\"] = true",
                     "GameData[\"armed\"] = true\r\nGameData[\"health\"] = 450.000000");
         },
         "line 17:"},
        {"changed name", false, [](std::string& t) { Replace(t, "[\"health\"] = 450", "[\"hp\"] = 450"); },
         "dictionary must be the one the edit was made with"},
        {"changed header", false, [](std::string& t) { Replace(t, "HDR 0x696C6552", "HDR 0x696C6553"); }, "line 3:"},
        {"reference line's form", false, [](std::string& t) { Replace(t, "Reference([[base]])", "Reference(base)"); },
         "only the text between [[ and ]]"},
        {"reference text where the file has none", false,
         [](std::string& t) { Replace(t, "Reference([[]])", "Reference([[x]])"); }, "no reference string"},
        {"longer reference text", false, [](std::string& t) { Replace(t, "[[base]]", "[[bases]]"); }, "room for 4"},
        {"float that does not parse", false, [](std::string& t) { Replace(t, "450.000000", "4,5"); }, "not a float"},
        {"float out of range", false, [](std::string& t) { Replace(t, "450.000000", "1e39"); },
         "line 17: GameData[\"health\"] = 1e39: beyond a float's range"},
        {"boolean that does not parse", false, [](std::string& t) { Replace(t, "= true", "= yes"); },
         "a boolean is true or false"},
        {"string without its quotes", false, [](std::string& t) { Replace(t, "\"Rifle\"", "Rifle"); },
         "between double quotes"},
        {"string with a NUL", false, [](std::string& t) { Replace(t, "\"Rifle\"", std::string("\"Ri\0e\"", 6)); },
         "NUL"},
        {"one path of a shared value", false,
         [](std::string& t) { Replace(t, "[\"left\"] = 2.5", "[\"left\"] = 3.5"); },
         "line 21: GameData[\"left\"] = 3.500000: the file holds these bytes once, for GameData[\"right\"] too, "
         "which keeps its value"},
        {"shared value asked two ways", false,
         [](std::string& t) {
             Replace(t, "[\"left\"] = 2.5", "[\"left\"] = 3.5");
             Replace(t, "[\"right\"] = 2.5", "[\"right\"] = 4.5");
         },
         "line 22: GameData[\"right\"] = 4.500000: the file holds these bytes once, for GameData[\"left\"] too, "
         "which asks 3.500000 (line 21)"},
        {"unknown entry", false, [](std::string& t) { Replace(t, "(type 7)", "(type 0)"); }, "unknown type"},
        {"line ends in LF", false,
         [](std::string& t) {
             std::string lf;
             for (const char c : t)
                 if (c != '\r') lf += c;
             t = lf;
         },
         "line 1: the lines end in LF alone"},
        {"one line's end in LF alone", false, [](std::string& t) { Replace(t, "450.000000\r\n", "500\n"); },
         "line 17: 'GameData[\"health\"] = 500\\nGameData[\"armed\"] = true': a line ends in LF alone"},
        {"neither listing nor JSON", false, [](std::string& t) { t = "hello"; }, "line 1: not a listing"},
        {"empty edit", false, [](std::string& t) { t.clear(); }, "line 1: not a listing"},

        {"JSON: changed key", true, [](std::string& t) { Replace(t, "\"0x00000011\"", "\"0x00000012\""); },
         "line 3: GameData[\"health\"]: the key is 0x00000011"},
        {"JSON: changed type", true, [](std::string& t) { Replace(t, "\"type\":\"bool\"", "\"type\":\"float\""); },
         "the type is bool"},
        {"JSON: changed name", true, [](std::string& t) { Replace(t, "\"name\":\"health\"", "\"name\":\"hp\""); },
         "the name cannot change"},
        {"JSON: removed entry", true,
         [](std::string& t) {
             // The comma before the entry goes with it, so the text is still well-formed JSON and
             // the refusal is about the missing entry, not the syntax.
             Replace(t, ",\n{\"key\":\"0x00000099\",\"name\":\"odd\",\"type\":7,\"value\":null}", "");
         },
         "entries cannot be removed"},
        {"JSON: added entry", true,
         [](std::string& t) {
             Replace(t, "{\"key\":\"0x00000099\"",
                     "{\"key\":\"0x00000099\",\"name\":\"odd\",\"type\":7,\"value\":null},\n{\"key\":\"0x00000099\"");
         },
         "entries cannot be added"},
        {"JSON: header word", true, [](std::string& t) { Replace(t, "\"0x696C6552\"", "\"0x696C6553\""); },
         "the header cannot change"},
        {"JSON: string longer", true, [](std::string& t) { Replace(t, "\"Rifle\"", "\"Rifles\""); }, "room for 5"},
        {"JSON: 8-bit string with a character Windows-1252 lacks", true,
         [](std::string& t) { Replace(t, "\"Rifle\"", "\"Rif\\u4e00\""); }, "U+4E00"},
        {"JSON: reference text removed", true, [](std::string& t) { Replace(t, "{\"ref\":\"base\"", "{\"ref\":null"); },
         "cannot be removed"},
        {"JSON: ref and its entry ask different texts", true,
         [](std::string& t) { Replace(t, "{\"ref\":\"base\"", "{\"ref\":\"bass\""); }, "holds these bytes once"},
        {"JSON: float as text", true, [](std::string& t) { Replace(t, "\"value\":450", "\"value\":\"450\""); },
         "a float is a number"},
        {"JSON: missing value", true, [](std::string& t) { Replace(t, ",\"value\":450}", "}"); },
         "a member is missing"},
        {"JSON: member twice", true,
         [](std::string& t) { Replace(t, ",\"value\":450}", ",\"value\":450,\"value\":1}"); }, "a member comes twice"},
        {"JSON: unknown member", true, [](std::string& t) { Replace(t, ",\"value\":450}", ",\"value\":450,\"x\":1}"); },
         "a member \"x\""},
        {"JSON: cut short", true, [](std::string& t) { t.resize(t.size() - 3); },
         "not JSON as velkor-dump writes it: the document ends early"},
        {"JSON: text after the document", true, [](std::string& t) { t += "{}"; }, "text after the end"},
        {"JSON: not UTF-8", true, [](std::string& t) { Replace(t, "Rifle", "Rif\xE9"); },
         "line 5: not JSON as velkor-dump writes it: the text is not UTF-8"},
        {"JSON: deeply nested garbage", true,
         [](std::string& t) { Replace(t, "\"value\":450", "\"value\":" + std::string(1000000, '[')); },
         "a float is a number"},
    };
    // Read once, before the first run, so a change made by an earlier case would show in the later
    // ones too.
    const std::string before = TempDir::Read(original_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string edited = c.json ? json_ : listing_;
        c.edit(edited);
        // Refusals are tested with a new file and with the original as target: the first must not
        // create out.rgd, the second must not touch the original's bytes.
        for (const bool inPlace : {false, true}) {
            bool written = true;
            const cli::TOutcome outcome = Patch(edited, written, inPlace);
            EXPECT_FALSE(outcome.ok);
            EXPECT_FALSE(written);
            ASSERT_EQ(outcome.messages.size(), 1u);
            const std::string& text = outcome.messages[0].text;
            EXPECT_EQ(outcome.messages[0].subject, dir_.File("edited"));
            EXPECT_NE(text.find(c.said), std::string::npos) << text;
            EXPECT_EQ(text.find('\n'), std::string::npos);
            EXPECT_TRUE(text.ends_with("; nothing written")) << text;
            EXPECT_FALSE(fs::exists(dir_.Path() / "out.rgd"));
            EXPECT_EQ(TempDir::Read(original_), before);
        }
    }
    // Only the original, the dictionary and the edit: no temporary file left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 3);
}

// The same fixture's edits that can be written: every path of the shared value alike, the
// reference text and its entry alike, values in the forms a modder types.
TEST_F(PatchRefusal, AcceptedEditsOfTheSameFile)
{
    struct Accepted {
        const char* what;
        bool json;
        std::function<void(std::string&)> edit;
        std::vector<std::string> lines; // --verbose lines, in order
        // Counts values stored in the file, not lines said: the float shared by left and right
        // gives two lines and counts as 1.
        std::size_t values;
    };
    const std::vector<Accepted> cases{
        {"every path of a shared value",
         false,
         [](std::string& t) {
             // The two spellings differ but parse to the same float, 3.25; agreement is judged by
             // value and not by text.
             Replace(t, "[\"left\"] = 2.500000", "[\"left\"] = 3.25");
             Replace(t, "[\"right\"] = 2.500000", "[\"right\"] = 3.250000");
         },
         {"GameData[\"left\"]: 2.500000 -> 3.250000", "GameData[\"right\"]: 2.500000 -> 3.250000"},
         1},
        {"infinity, booleans, shorter strings",
         false,
         [](std::string& t) {
             Replace(t, "450.000000", "+INF");
             Replace(t, "= true", "= false");
             Replace(t, "\"Rifle\"", "\"Gun\"");
             Replace(t, "= Gun", "= G\xE9");
             Replace(t, "[[base]]", "[[b]]");
         },
         {"GameData[\"health\"]: 450.000000 -> +INF", "GameData[\"armed\"]: true -> false",
          "GameData[\"name\"]: \"Rifle\" -> \"Gun\"", "GameData[\"title\"]: Gun -> G\xE9",
          "GameData[\"weapon\"]: Reference([[base]]) -> Reference([[b]])"},
         5},
        {"unchanged values in other forms", false, [](std::string& t) { Replace(t, "450.000000", "4.5e2"); }, {}, 0},
        {"JSON: the reference text and its entry alike",
         true,
         [](std::string& t) {
             // JSON shows the reference text twice, as the table's ref and as the value of its
             // entry, while the file holds it once. Both places must ask for bass; the messages
             // then have a line for each, and the count is 1.
             Replace(t, "{\"ref\":\"base\"", "{\"ref\":\"bass\"");
             Replace(t, "\"value\":\"base\"", "\"value\":\"bass\"");
         },
         {"GameData[\"weapon\"] (its ref): Reference([[base]]) -> Reference([[bass]])",
          "GameData[\"weapon\"][\"0x49D60FAE\"]: \"base\" -> \"bass\""},
         1},
        {"JSON: 16-bit text beyond Windows-1252",
         true,
         [](std::string& t) { Replace(t, "\"Gun\"", "\"\\u4e00\""); },
         {"GameData[\"title\"]: Gun -> ?"},
         1},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.what);
        std::string edited = c.json ? json_ : listing_;
        c.edit(edited);
        patch::TPatchJob job;
        job.original = original_;
        job.edited = dir_.Write("edited", edited);
        job.target = dir_.Path() / "out.rgd";
        // Not the real path, so the check on each notice's subject shows that messages use
        // targetText.
        job.targetText = "out.rgd";
        job.verbose = true;
        const cli::TOutcome outcome = patch::PatchOneFile(job, dictionary_);
        ASSERT_TRUE(outcome.ok) << (outcome.messages.empty() ? "" : outcome.messages.back().text);
        // Verbose lines come first in the order of the entries, then the summary, which says value
        // for 1 and values otherwise, 0 included.
        std::vector<std::string> expected = c.lines;
        expected.push_back(c.values == 1 ? "1 value changed" : std::to_string(c.values) + " values changed");
        std::vector<std::string> said;
        for (const cli::TNotice& notice : outcome.messages) {
            EXPECT_EQ(notice.subject, "out.rgd");
            said.push_back(notice.text);
        }
        EXPECT_EQ(said, expected);
        // The output lists as edited, floats in the listing's own form.
        TRGDFile out(std::shared_ptr<const TRGDDic>{dictionary_});
        // The cases share one out.rgd. The edit that changes no value has to write it as well, or
        // the output of the case before it, with +INF for health, would be loaded here and fail
        // the comparison.
        out.fileName = (dir_.Path() / "out.rgd").string();
        ASSERT_EQ(out.Load(), rcOk);
        if (!c.json) {
            TJoinedText text;
            ListToStrings(out, &text);
            std::string canonical = edited;
            // The edit says 4.5e2, which is the 450 already there, so the output must list exactly
            // as the original did.
            if (c.values == 0) canonical = listing_;
            // The listing writes floats with six decimals: left was typed as 3.25 and comes back
            // as 3.250000, while right was typed in that form already. The edits with infinity and
            // shorter strings are in the listing's form as they stand.
            if (std::string(c.what) == "every path of a shared value") {
                Replace(canonical, "= 3.25\r\n", "= 3.250000\r\n");
            }
            EXPECT_EQ(text.text, canonical);
        }
    }
}

} // namespace

namespace {

// A string that runs to the end of the file without its terminator has room up to the end:
// a shorter text ends with a NUL there, a longer one is refused, and nothing is ever
// written past the end.
TEST(PatchAtTheEnd, StringWithoutTerminator)
{
    Table root;
    root.Float(0x11, 1.0f).Value(0x33, rdtString, "abc"); // no NUL: the file ends with "abc"
    const std::string bytes = rgdwriter::File(root);
    gdtest::Loaded loaded(bytes, gdtest::Names{{0x11, "health"}, {0x33, "name"}});
    ASSERT_EQ(loaded.status, rcOk);
    const std::string listing = [&] {
        TJoinedText text;
        ListToStrings(loaded.File(), &text);
        return text.text;
    }();
    // The listing has no line end after its last line. Should the string be listed in another way,
    // the Replace below would have nothing to work on, so the test stops here.
    ASSERT_TRUE(listing.ends_with("GameData[\"name\"] = \"abc\""));
    struct Case {
        const char* text;
        bool ok;
        std::string tail; // the file's last bytes after the patch
    };
    // "ab" takes 2 of the 3 bytes and a NUL fills the third; "abc" and "xyz" fill the space with
    // no NUL after them; "abcd" needs 4 and is refused. The explicit length 3 keeps the NUL in the
    // expected tail, which a plain literal would lose.
    for (const Case& c : {Case{"\"ab\"", true, std::string("ab\0", 3)}, Case{"\"abc\"", true, "abc"},
                          Case{"\"xyz\"", true, "xyz"}, Case{"\"abcd\"", false, ""}}) {
        SCOPED_TRACE(c.text);
        std::string edited = listing;
        Replace(edited, "\"abc\"", c.text);
        const rgdedit::TPatch result = rgdedit::PlanPatch(loaded.File(), edited);
        ASSERT_EQ(result.ok, c.ok) << result.refusal;
        if (!c.ok) {
            EXPECT_NE(result.refusal.find("the file holds room for 3"), std::string::npos) << result.refusal;
            continue;
        }
        // Equal size shows that nothing was appended; then the split at the last 3 bytes shows
        // that the change stayed within the string's own space.
        ASSERT_EQ(result.bytes.size(), bytes.size());
        EXPECT_EQ(result.bytes.substr(0, bytes.size() - 3), bytes.substr(0, bytes.size() - 3));
        EXPECT_EQ(result.bytes.substr(bytes.size() - 3), c.tail);
    }
}

} // namespace
