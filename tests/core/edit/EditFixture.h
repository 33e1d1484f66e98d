#pragma once

// A game-data file a test makes, loaded with its names, beside its own listing and JSON
// document as velkor-dump writes them: the edits a test makes start from these.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../gamedata/GameDataFixture.h"
#include "FinalCheck.h"
#include "JsonEditReader.h"
#include "ListingEditReader.h"
#include "Patch.h"
#include "SharedValues.h"
#include "common/Status.h"

// An edit of a table of cases: taken, changing as many values as changed says, or refused
// with a line that begins with said.
struct TEditCase {
    const char* what;
    std::string edit;
    std::size_t changed;
    const char* said; // nullptr: taken
};

class TEditFixture : public ::testing::Test {
protected:
    TEditFixture(const std::string& bytes, const gdtest::Names& names) : original_(bytes, names)
    {
        EXPECT_EQ(original_.status, rcOk);
        listing_ = gdtest::ListingText(original_.File());
        json_ = gdtest::JsonText(original_.File());
    }

    rgdedit::TPatch Plan(const std::string& edit) { return rgdedit::PlanPatch(original_.File(), edit); }

    // Each edit of a table of cases planned and held to what the case says (ExpectPlanned).
    void ExpectEdits(const std::vector<TEditCase>& cases);

    gdtest::Loaded original_;
    std::string listing_; // Windows-1252, as velkor-dump writes it
    std::string json_;
};

// A planned edit taken (and changing as many values as changed says, when it says), or
// refused with a line that begins with said (holds it, with anywhere) and no bytes.
inline void ExpectPlanned(const rgdedit::TPatch& patch, const char* said, std::optional<std::size_t> changed = {},
                          bool anywhere = false)
{
    if (said == nullptr) {
        EXPECT_TRUE(patch.ok) << patch.refusal;
        if (changed) {
            EXPECT_EQ(patch.valuesChanged, *changed);
        }
        return;
    }
    EXPECT_FALSE(patch.ok);
    EXPECT_TRUE(patch.bytes.empty());
    if (anywhere)
        EXPECT_NE(patch.refusal.find(said), std::string::npos) << patch.refusal;
    else
        EXPECT_EQ(patch.refusal.rfind(said, 0), 0u) << patch.refusal;
}

// The changes an edit asks, read by its form's reader.
inline rgdedit::TChanges ReadChanges(const TRGDFile& original, bool json, const std::string& edit)
{
    rgdedit::TTextStream stream(edit);
    rgdedit::TChanges changes;
    std::string refusal;
    std::uint64_t ownAtLeast = 0;
    bool apart = false;
    const bool read = json ? rgdedit::ReadJsonEdit(original, stream, changes, refusal, ownAtLeast)
                           : rgdedit::ReadListingEdit(original, stream, changes, refusal, ownAtLeast, apart);
    EXPECT_TRUE(read) << refusal;
    return changes;
}

// The changes written into a copy of the original and checked.
inline bool CheckChanges(const TRGDFile& original, bool json, const rgdedit::TChanges& changes, std::string& refusal)
{
    const auto size = static_cast<std::size_t>(original.Size());
    auto patched = std::make_unique<char[]>(size + 1);
    std::memcpy(patched.get(), original.Buffer(), size);
    for (const rgdedit::TChange& change : changes) {
        const std::string bytes = rgdedit::ChangeBytes(change);
        std::memcpy(patched.get() + change.range.offset, bytes.data(), bytes.size());
    }
    rgdedit::TChangeIndex index(changes);
    index.ReleaseGroups();
    return rgdedit::CheckPatched(original, json ? rgdedit::TEditFormat::Json : rgdedit::TEditFormat::Listing, changes,
                                 index, patched, original.Size(), refusal);
}

inline void TEditFixture::ExpectEdits(const std::vector<TEditCase>& cases)
{
    for (const TEditCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPlanned(Plan(c.edit), c.said, c.changed);
    }
}
