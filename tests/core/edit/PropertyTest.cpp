// Edits written back, as a property: random valid files, sharing included, get random
// edits that keep their layout; the test writes the edit into a copy of the file itself,
// lists that copy (as text and as JSON) as the edit, and the patch must give exactly the
// copy's bytes: the edited values as asked and every other byte as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "../gamedata/GameDataFixture.h"
#include "ListingEditReader.h"
#include "Patch.h"
#include "RandomFiles.h"
#include "RgdShapes.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "output/ByteSink.h"
#include "output/RgdJson.h"
#include "output/RgdListing.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"

namespace {

using gdtest::Loaded;
using gdtest::Names;

// A value the edit can reach, found by the test's own walk of the decoded tree: where its
// bytes lie and whether a listing shows it (every RefKeyHash string but a nested table's
// last one is kept out of a listing).
struct Place {
    std::int64_t position;
    std::int64_t length;
    std::int32_t type;
    bool listed;
    bool whole = true; // the terminator lies in the file
};

std::int64_t ValuePosition(const TRGDRecord& record)
{
    const TRGDRefTable& table = *record.Parent();
    return table.Start() + 4 + 12 * std::int64_t{table.EntryCount()} + record.DataOffset();
}

void Collect(const TRGDRefTable& table, bool nested, std::int64_t size, std::vector<Place>& places,
             std::vector<Place>& structure)
{
    structure.push_back({table.Start(), 4 + 12 * std::int64_t{table.EntryCount()}, -1, false});
    const TRGDRecord* ref = nullptr;
    for (const TRGDRecord& record : table.Records())
        if (record.KeyHash() == RefKeyHash && record.TypeCode() == rdtString) ref = &record;
    for (const TRGDRecord& record : table.Records()) {
        if (const TRGDRefTable* child = record.Child()) {
            Collect(*child, true, size, places, structure);
            continue;
        }
        std::int64_t length = 0;
        switch (record.TypeCode()) {
        case rdtFloat:
        case rdtBool:
            length = 4;
            break;
        case rdtString:
            length = static_cast<std::int64_t>(record.StringValue()->size()) + 1;
            break;
        case rdtWString:
            length = static_cast<std::int64_t>(record.WStringBytes()->size()) + 2;
            break;
        default:
            continue;
        }
        const bool hidden =
            record.KeyHash() == RefKeyHash && record.TypeCode() == rdtString && (!nested || &record != ref);
        // A string that runs to the end of the file without its terminator has room up to it.
        const std::int64_t position = ValuePosition(record);
        places.push_back(
            {position, std::min(length, size - position), record.TypeCode(), !hidden, position + length <= size});
    }
}

std::string Listing(const TRGDFile& file)
{
    TJoinedText text;
    ListToStrings(file, &text);
    return text.text;
}

// A random valid file (randomfiles::RandomFile): reference strings both as values and as
// entries sharing one, values shared often enough, and often not, for the counts of
// ApartMeansNoByteIsHeldTwice.
std::string RandomFile(std::mt19937& random)
{
    static constexpr randomfiles::Odds kOdds{
        .sizes = {.tables = 5, .fewestEntries = 1, .entries = 8, .stringBytes = 8, .wstringUnits = 6},
        .kinds = {.of = 7, .bools0x100 = true, .oneUnknownType = true},
        .references = {.strings = 3, .stringsShared = true, .shared = 5}};
    return randomfiles::RandomFile(random, kOdds);
}

// Writes random new values into a copy of the file: each value the file holds once for
// several places changes for all of them alike, and only where every one of those places
// is shown (a listing hides some reference strings) and no other value or table shares
// part of its bytes. Values a listing shows in full are chosen for a listing: floats that
// six decimals give back, strings without line ends, 16-bit text in Windows-1252.
std::string RandomEdit(const std::string& original, const std::vector<Place>& places,
                       const std::vector<Place>& structure, bool listing, std::mt19937& random, int& edited)
{
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::map<std::tuple<std::int64_t, std::int64_t, std::int32_t>, bool> groups; // may change
    for (const Place& place : places) {
        const auto key = std::tuple{place.position, place.length, place.type};
        bool ok = (!listing || place.listed) && place.whole;
        for (const Place& other : places)
            if (std::tuple{other.position, other.length, other.type} != key &&
                other.position < place.position + place.length && place.position < other.position + other.length)
                ok = false;
        for (const Place& table : structure)
            if (table.position < place.position + place.length && place.position < table.position + table.length)
                ok = false;
        const auto [it, added] = groups.emplace(key, ok);
        if (!added) it->second = it->second && ok;
    }
    std::string bytes = original;
    edited = 0;
    for (const auto& [key, ok] : groups) {
        if (!ok || pick(2) == 0) continue;
        const auto [position, length, type] = key;
        char* at = bytes.data() + position;
        switch (type) {
        case rdtFloat: {
            std::uint32_t bits = 0;
            if (listing) {
                const float value = static_cast<float>(pick(8001) - 4000) * 0.25f;
                std::memcpy(&bits, &value, 4);
                if (pick(10) == 0) bits = pick(2) == 0 ? 0x7F800000u : 0xFF800000u;
            } else {
                do bits = static_cast<std::uint32_t>(random());
                while ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x7FFFFFu) != 0); // no NaN: JSON has one
            }
            for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(bits >> (8 * i));
            break;
        }
        case rdtBool: {
            const bool was = (at[0] | at[1] | at[2] | at[3]) != 0;
            for (int i = 0; i < 4; ++i) at[i] = 0;
            if (!was) at[0] = 1;
            break;
        }
        case rdtString: {
            const std::string_view old(at, static_cast<std::size_t>(length - 1));
            if (listing && old.find("\r\n") != std::string_view::npos) continue; // keep its line count
            std::string fresh;
            for (int i = pick(static_cast<int>(length)); i > 0; --i) {
                char c = static_cast<char>(1 + pick(255));
                if (listing && (c == '\r' || c == '\n')) c = '"';
                fresh.push_back(c);
            }
            std::memset(at, 0, static_cast<std::size_t>(length));
            std::memcpy(at, fresh.data(), fresh.size());
            break;
        }
        default: { // rdtWString
            std::u16string units(static_cast<std::size_t>(length / 2 - 1), u'\0');
            for (std::size_t i = 0; i < units.size(); ++i)
                units[i] = static_cast<char16_t>(static_cast<unsigned char>(at[2 * i]) |
                                                 static_cast<unsigned char>(at[2 * i + 1]) << 8);
            if (listing) {
                // Only text the listing shows in full has its line as it is.
                for (const char16_t unit : units)
                    if (UnicodeToCp1252(unit) < 0 || unit == u'\r' || unit == u'\n') goto next;
            }
            {
                std::u16string fresh;
                for (int i = pick(static_cast<int>(units.size()) + 1); i > 0; --i) {
                    char16_t unit = 0;
                    if (listing) {
                        do unit = Cp1252ToUnicode(static_cast<unsigned char>(1 + pick(255)));
                        while (unit == u'\r' || unit == u'\n');
                    } else {
                        do unit = static_cast<char16_t>(1 + pick(0xFFFF));
                        while (unit >= 0xD800 && unit <= 0xDFFF);
                    }
                    fresh.push_back(unit);
                }
                std::memset(at, 0, static_cast<std::size_t>(length));
                for (std::size_t i = 0; i < fresh.size(); ++i) {
                    at[2 * i] = static_cast<char>(fresh[i] & 0xFF);
                    at[2 * i + 1] = static_cast<char>(fresh[i] >> 8);
                }
            }
            break;
        }
        }
        ++edited;
    next:;
    }
    return bytes;
}

// The JSON document with a line break and a space after every ',' and ':' between tokens:
// the same document, none of whose objects is written as the writer writes it.
std::string Respaced(const std::string& json)
{
    std::string out;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        out.push_back(c);
        if (inString) {
            if (c == '\\')
                out.push_back(json[++i]);
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == ':') {
            out += "\n ";
        }
    }
    return out;
}

// Values the patches changed, so that a run that edits nothing shows.
std::size_t changedByListing = 0;
std::size_t changedByJson = 0;

// With respaced, each JSON edit is read a second time spaced otherwise (see Respaced).
void ExpectRoundTrips(const std::string& bytes, const std::optional<Names>& names, std::mt19937& random,
                      bool respaced = true)
{
    Loaded original(bytes, names);
    ASSERT_EQ(original.status, rcOk);
    std::vector<Place> places;
    std::vector<Place> structure;
    Collect(original.Root(), false, static_cast<std::int64_t>(bytes.size()), places, structure);
    for (const bool listing : {true, false}) {
        SCOPED_TRACE(listing ? "listing" : "JSON");
        int edited = 0;
        const std::string expected = RandomEdit(bytes, places, structure, listing, random, edited);
        Loaded asked(expected, names);
        ASSERT_EQ(asked.status, rcOk);
        const std::string edit = listing ? Listing(asked.File()) : gdtest::JsonText(asked.File());
        const rgdedit::TPatch patch = rgdedit::PlanPatch(original.File(), edit);
        ASSERT_TRUE(patch.ok) << patch.refusal;
        EXPECT_EQ(patch.format, listing ? rgdedit::TEditFormat::Listing : rgdedit::TEditFormat::Json);
        ASSERT_EQ(patch.bytes.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(patch.bytes[i], expected[i]) << "byte " << i << " of " << expected.size();
        if (expected == bytes) {
            EXPECT_TRUE(patch.changes.empty());
        }
        if (!listing && respaced) {
            // The reader takes an object written as the writer writes it at once, and any
            // other token by token: both ways read the same edit.
            const rgdedit::TPatch spaced = rgdedit::PlanPatch(original.File(), Respaced(edit));
            ASSERT_TRUE(spaced.ok) << spaced.refusal;
            EXPECT_TRUE(spaced.bytes == patch.bytes);
            EXPECT_EQ(spaced.valuesChanged, patch.valuesChanged);
        }
        (listing ? changedByListing : changedByJson) += patch.valuesChanged;
    }
}

const Names kSomeNames = [] {
    Names names;
    for (std::uint32_t k = 0; k < 12; k += 2) names.emplace_back(k * 0x01010101u, std::string(k + 1, 'a' + k));
    return names;
}();

TEST(PatchProperty, RandomFilesRandomEdits)
{
    std::mt19937 random(20261216);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const std::string bytes = RandomFile(random);
        ExpectRoundTrips(bytes, kSomeNames, random);
        ExpectRoundTrips(bytes, std::nullopt, random);
    }
    EXPECT_GT(changedByListing, 300u);
    EXPECT_GT(changedByJson, 300u);
}

// Whenever the listing reader says that the values and tables it walked lie apart (and the
// sharing check is left out), no two of the places and tables' entries the test's own walk
// finds, each once a path, share a byte, and none lies in the header. Random files share
// values and tables often, and often not.
TEST(PatchProperty, ApartMeansNoByteIsHeldTwice)
{
    std::mt19937 random(20261218);
    int apartFiles = 0;
    int otherFiles = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const std::string bytes = RandomFile(random);
        Loaded original(bytes, kSomeNames);
        ASSERT_EQ(original.status, rcOk);
        std::vector<Place> places;
        std::vector<Place> structure;
        Collect(original.Root(), false, static_cast<std::int64_t>(bytes.size()), places, structure);
        std::vector<std::pair<std::int64_t, std::int64_t>> stretches{{0, TRGDFile::RootTableOffset}};
        for (const auto* kind : {&places, &structure})
            for (const Place& place : *kind)
                if (place.length > 0) stretches.emplace_back(place.position, place.position + place.length);
        std::sort(stretches.begin(), stretches.end());
        bool disjoint = true;
        for (std::size_t i = 1; i < stretches.size(); ++i)
            disjoint = disjoint && stretches[i].first >= stretches[i - 1].second;

        const std::string listing = Listing(original.File());
        rgdedit::TTextStream stream(listing);
        rgdedit::TChanges changes;
        std::string refusal;
        std::uint64_t ownAtLeast = 0;
        bool apart = false;
        ASSERT_TRUE(rgdedit::ReadListingEdit(original.File(), stream, changes, refusal, ownAtLeast, apart)) << refusal;
        // An edit read to its end has met every line of the listing: its size is the listing's.
        EXPECT_EQ(ownAtLeast, listing.size());
        EXPECT_TRUE(!apart || disjoint);
        ++(apart ? apartFiles : otherFiles);
    }
    EXPECT_GT(apartFiles, 30);
    EXPECT_GT(otherFiles, 30);
}

// Tables and values that many paths share: the edit reaches every path alike.
TEST(PatchProperty, SharedShapes)
{
    std::mt19937 random(7);
    for (const std::string& bytes : {rgdshapes::SharedTable(), rgdshapes::SharedStrings(), rgdshapes::UnknownInShared(),
                                     rgdshapes::StringAtEnd()}) {
        for (int round = 0; round < 5; ++round) ExpectRoundTrips(bytes, std::nullopt, random, round == 0);
    }
}

} // namespace
