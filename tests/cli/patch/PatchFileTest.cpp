// velkor-patch's own path from files to one line: the line names the edit (or the file it
// read) and, for an edit it refuses, the edited line.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../core/gamedata/GameDataFixture.h"
#include "PatchFile.h"
#include "PatchOutcome.h"
#include "RgdWriter.h"
#include "TempDir.h"
#include "TextEdits.h"
#include "dictionary/RgdDic.h"

namespace {

using testtext::Replaced;
using testtext::Utf8;

const gdtest::Names kFileNames{{0x11, "health"}, {0x33, "name"}};

// health 450, name "Café" (beyond ASCII, so that UTF-8 shows).
std::string PatchedFile()
{
    rgdwriter::Table root;
    root.Float(0x11, 450.0f).String(0x33, "Caf\xE9");
    return rgdwriter::File(root);
}

TEST(PatchFile, OneLineNamesTheEdit)
{
    TempDir dir;
    auto dictionary = std::make_shared<TRGDDic>();
    dictionary->LoadFromFile(dir.Write("RGD_DIC.TXT", gdtest::DictionaryText(kFileNames)));
    gdtest::Loaded loaded(PatchedFile(), kFileNames);
    const std::string listing = gdtest::ListingText(loaded.File());
    patch::TPatchJob job;
    job.original = dir.Write("game.rgd", PatchedFile());
    job.target = dir.Path() / "out.rgd";
    job.targetText = job.target->string();
    for (const auto& [edit, said] : std::vector<std::pair<std::string, std::string>>{
             {Utf8(listing), "line 18: the edit is UTF-8 text without a byte order mark"},
             {Replaced(listing, "= 450.000000", "= -1e39"), "line 17: GameData[\"health\"] = -1e39: beyond a float's"},
         }) {
        job.edited = dir.Write("edit.txt", edit);
        bool written = true;
        const cli::TOutcome outcome = patch::PatchOneFile(job, dictionary, &written);
        const std::string text = RefusedOnce(outcome, written, job.edited);
        EXPECT_EQ(text.rfind(said, 0), 0u) << text;
    }
    job.edited = dir.Write("edit.txt", "\xEF\xBB\xBF" + Utf8(Replaced(listing, "= 450.000000", "= 1e-50")));
    bool written = false;
    const cli::TOutcome outcome = patch::PatchOneFile(job, dictionary, &written);
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(written);
}

#ifndef _WIN32
// The edit named /dev/zero, refused after what its cap allows.
TEST(PatchFile, DevZeroIsRefused)
{
    TempDir dir;
    patch::TPatchJob job;
    job.original = dir.Write("original.rgd", PatchedFile());
    job.edited = "/dev/zero";
    bool written = true;
    const cli::TOutcome outcome = patch::PatchOneFile(job, nullptr, &written);
    RefusedOnce(outcome, written, "/dev/zero");
}
#endif

} // namespace
