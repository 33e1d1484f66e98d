// Work beside the final check: the plan hands back the patched bytes and leaves the check
// to the caller, and velkor-patch writes its target meanwhile for a run of one file. What
// is written that way is the same file, and nothing stays behind when nothing is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../../core/gamedata/GameDataFixture.h"
#include "Patch.h"
#include "PatchFile.h"
#include "PatchOutcome.h"
#include "RgdWriter.h"
#include "TempDir.h"
#include "TextEdits.h"

namespace {

using rgdwriter::Table;

// A float 450, a string "Rifle", a boolean true.
std::string BesideFile()
{
    Table root;
    root.Float(0x11, 450.0f).String(0x33, "Rifle").Bool(0x55, true);
    return rgdwriter::File(root);
}

using testtext::Replaced;

// Sorted, because a directory iterator gives its entries in no set order and the result is
// compared with a sorted list by position.
std::vector<std::string> Entries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PatchBeside : public ::testing::Test {
protected:
    // loaded_ comes first in the class, so it is already built when the body makes both texts from
    // it. An edit is one of these texts with a few characters replaced, which leaves the rest
    // matching the file.
    PatchBeside() : loaded_(BesideFile())
    {
        listing_ = gdtest::ListingText(loaded_.File());
        json_ = gdtest::JsonText(loaded_.File());
    }

    // A run of one file in the folder: the fixture and the edit written there, the target given.
    static patch::TPatchJob Job(const TempDir& dir, const std::string& edit, const std::filesystem::path& target,
                                bool beside)
    {
        patch::TPatchJob job;
        // The original is written from the same bytes that loaded_ was built from, so an edit made
        // of listing_ or json_ fits this file too.
        job.original = dir.Write("original.rgd", BesideFile());
        job.edited = dir.Write("edit.txt", edit);
        job.target = target;
        job.targetText = target.string();
        job.writeBesideCheck = beside;
        return job;
    }

    gdtest::Loaded loaded_;
    std::string listing_;
    std::string json_;
};

TEST_F(PatchBeside, TheBytesAreMadeBeforeTheCheckTheCallerRuns)
{
    struct Case {
        const char* what;
        std::string edit;
        bool ok;
        std::size_t changed;
    };
    // Room decides between the two string edits: "Gun" needs 3 of the 5 characters that "Rifle"
    // takes, while "Rifles" needs 6 and is refused.
    const std::vector<Case> cases{
        {"a float changed", Replaced(listing_, "= 450.000000", "= 2.5"), true, 1},
        {"two values changed, JSON", Replaced(Replaced(json_, "\"Rifle\"", "\"Gun\""), ":450", ":7"), true, 2},
        {"nothing changed", listing_, true, 0},
        {"a refused value", Replaced(listing_, "= 450.000000", "= four"), false, 0},
        {"a refused longer string", Replaced(listing_, "\"Rifle\"", "\"Rifles\""), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The form that plans and checks in one call gives the values to compare with; the
        // two-step form below must reach the same bytes, counts and refusal.
        const rgdedit::TPatch plain = rgdedit::PlanPatch(loaded_.File(), c.edit);
        rgdedit::TTextStream stream(c.edit);
        rgdedit::TPlannedPatch planned = rgdedit::PlanPatch(loaded_.File(), stream);
        EXPECT_EQ(plain.ok, c.ok);
        EXPECT_FALSE(planned.Result().ok); // not before the check
        if (!c.ok) {                       // refused before any bytes are made
            EXPECT_TRUE(planned.Bytes().empty());
            EXPECT_FALSE(planned.Check());
            EXPECT_EQ(planned.Result().refusal, plain.refusal);
            continue;
        }
        // A view into planned, kept to compare addresses after the check: equal data pointers show
        // that the bytes were neither moved nor made again. Take ends its use, so nothing reads it
        // after that.
        const std::string_view bytes = planned.Bytes();
        EXPECT_EQ(bytes, plain.bytes);
        EXPECT_EQ(planned.Result().valuesChanged, c.changed);
        EXPECT_TRUE(planned.Check());
        EXPECT_TRUE(planned.Check());                    // once only: the same answer again
        EXPECT_EQ(planned.Bytes().data(), bytes.data()); // where they were, as they were
        EXPECT_EQ(planned.Bytes(), plain.bytes);
        // Take hands the result over, with ok now set by the passed check, and leaves planned with
        // no bytes.
        const rgdedit::TPatch taken = planned.Take();
        EXPECT_TRUE(taken.ok);
        EXPECT_EQ(taken.bytes, plain.bytes);
        EXPECT_EQ(taken.valuesChanged, c.changed);
        EXPECT_EQ(taken.changes.size(), plain.changes.size());
        EXPECT_TRUE(planned.Bytes().empty());
    }
}

TEST_F(PatchBeside, ARunOfOneFileWritesTheSameFileAndLeavesNothingElse)
{
    struct Case {
        const char* what;
        std::string edit;
        bool writeUnchanged;
        bool ok;
        bool written;
        const char* said;
    };
    // writeUnchanged separates the two runs that change nothing: both are ok, and with false no
    // file is written. The words "0 values changed" occur in both messages, so the written flag
    // and the folder's contents tell them apart.
    const std::vector<Case> cases{
        {"a float changed", Replaced(listing_, "= 450.000000", "= 2.5"), true, true, true, "1 value changed"},
        {"nothing changed, written all the same", listing_, true, true, true, "0 values changed"},
        {"nothing changed, nothing written", listing_, false, true, false, "0 values changed: nothing written"},
        {"a refused value", Replaced(listing_, "= 450.000000", "= four"), true, false, false, "nothing written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> targets;
        // The run without work beside the check comes first, so targets[0] is the plain result and
        // targets[1] the one compared with it.
        for (const bool beside : {false, true}) {
            TempDir dir;
            patch::TPatchJob job = Job(dir, c.edit, dir.Path() / "out.rgd", beside);
            job.writeUnchanged = c.writeUnchanged;
            bool written = false;
            // No dictionary is given, as loaded_ had none when the edit's text was made: names
            // that differ between the two would be refused.
            const cli::TOutcome outcome = patch::PatchOneFile(job, nullptr, &written);
            EXPECT_EQ(outcome.ok, c.ok);
            EXPECT_EQ(written, c.written);
            ASSERT_FALSE(outcome.messages.empty());
            EXPECT_NE(outcome.messages.back().text.find(c.said), std::string::npos) << outcome.messages.back().text;
            std::vector<std::string> expected{"edit.txt", "original.rgd"};
            if (c.written) expected.push_back("out.rgd");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Entries(dir.Path()), expected); // no temporary file left
            targets.push_back(c.written ? TempDir::Read(dir.File("out.rgd")) : std::string());
        }
        EXPECT_EQ(targets[0], targets[1]);
    }
}

#ifndef _WIN32
// A device takes the bytes as they are written: it is written once the check has passed.
TEST_F(PatchBeside, ADeviceIsWrittenAfterTheCheck)
{
    TempDir dir;
    const patch::TPatchJob job = Job(dir, Replaced(listing_, "= 450.000000", "= 2.5"), "/dev/null", true);
    bool written = false;
    const cli::TOutcome outcome = patch::PatchOneFile(job, nullptr, &written);
    // /dev/null keeps nothing to read back, so the flag and the whole message are what can be
    // checked.
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(written);
    ASSERT_FALSE(outcome.messages.empty());
    EXPECT_EQ(outcome.messages.back().text, "1 value changed");
}
#endif

TEST_F(PatchBeside, AFolderThatCannotBeWrittenSaysSoAsBefore)
{
    std::vector<std::string> said;
    for (const bool beside : {false, true}) {
        TempDir dir;
        const patch::TPatchJob job =
            Job(dir, Replaced(listing_, "= 450.000000", "= 2.5"), dir.Path() / "missing" / "out.rgd", beside);
        // Starts as true, so the run has to clear it itself for RefusedOnce to pass.
        bool written = true;
        const cli::TOutcome outcome = patch::PatchOneFile(job, nullptr, &written);
        // RefusedOnce checks the path as the message's subject and returns the text alone, which
        // lets the two runs be compared word for word.
        said.push_back(RefusedOnce(outcome, written, job.targetText));
    }
    EXPECT_EQ(said[0], said[1]);
    EXPECT_NE(said[0].find("cannot"), std::string::npos) << said[0];
}

} // namespace
