#pragma once

// A game-data file a test makes, loaded with its names, beside its own listing and JSON
// document as velkor-dump writes them: the edits a test makes start from these.

#include <gtest/gtest.h>

#include <string>

#include "../gamedata/GameDataFixture.h"
#include "Patch.h"
#include "common/Status.h"

class TEditFixture : public ::testing::Test {
protected:
    TEditFixture(const std::string& bytes, const gdtest::Names& names) : original_(bytes, names)
    {
        EXPECT_EQ(original_.status, rcOk);
        listing_ = gdtest::ListingText(original_.File());
        json_ = gdtest::JsonText(original_.File());
    }

    rgdedit::TPatch Plan(const std::string& edit) { return rgdedit::PlanPatch(original_.File(), edit); }

    gdtest::Loaded original_;
    std::string listing_; // Windows-1252, as velkor-dump writes it
    std::string json_;
};
