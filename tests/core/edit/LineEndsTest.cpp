// Edits as editors save them: a line break after the last line or none, spaces after a
// number or a boolean; and messages that show what a line cannot (a tab, an LF alone).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditFixture.h"
#include "RgdWriter.h"
#include "TextEdits.h"
#include "gamedata/RgdCommon.h"

namespace {

using testtext::Replaced;

const gdtest::Names kLineNames{{0x11, "health"}, {0x22, "armed"}, {0x33, "label"}, {0x44, "last"}};

// health 450, armed true, label "x", and last u"end\n" (a 16-bit string whose value ends in
// LF, on the listing's last line).
std::string LineEndsFile()
{
    rgdwriter::Table root;
    root.Float(0x11, 450.0f).Bool(0x22, 1).String(0x33, "x").WString(0x44, u"end\n");
    return rgdwriter::File(root);
}

class LineEnds : public TEditFixture {
protected:
    LineEnds() : TEditFixture(LineEndsFile(), kLineNames) {}
};

TEST_F(LineEnds, AsEditorsSaveThem)
{
    ASSERT_TRUE(listing_.ends_with("GameData[\"last\"] = end\n")) << listing_;
    const std::string changed = Replaced(listing_, "= 450.000000", "= 1300");
    ExpectEdits({
        {"nothing after the last line", listing_, 0, nullptr},
        {"CR LF after the last line", listing_ + "\r\n", 0, nullptr},
        {"LF after the last line", listing_ + "\n", 0, nullptr},
        {"a change and LF after the last line", changed + "\n", 1, nullptr},
        {"the last line's own LF taken away", listing_.substr(0, listing_.size() - 1), 1, nullptr},
        {"two line breaks after the last line", listing_ + "\r\n\n", 0,
         "line 21: '' comes after the listing's last line: lines cannot be added"},
        {"spaces after a number", Replaced(listing_, "= 450.000000", "= 1300 "), 1, nullptr},
        {"a tab and spaces after a number as listed", Replaced(listing_, "= 450.000000", "= 450.000000\t "), 0,
         nullptr},
        {"spaces after a boolean", Replaced(listing_, "= true", "= false  "), 1, nullptr},
        {"a tab inside a number", Replaced(listing_, "= 450.000000", "= 4\t50"), 0,
         "line 17: GameData[\"health\"] = 4\\t50: not a float"},
        {"an LF alone inside the listing", Replaced(listing_, "450.000000\r\n", "1300\n"), 0,
         "line 17: 'GameData[\"health\"] = 1300\\nGameData[\"armed\"] = true': a line ends in LF alone"},
    });
}

} // namespace
