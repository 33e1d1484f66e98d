/*
 * Feeds the same three lines through the TStrings interface to a list and two joined texts, then
 * checks the stored lines, separators and counts.
 */
#include <gtest/gtest.h>

#include "platform/Strings.h"

namespace {

TEST(LineSinks, ListAndJoinedText)
{
    TStringList list;
    TJoinedText crlf;
    TJoinedText lf("\n");
    for (TStrings* sink : {static_cast<TStrings*>(&list), static_cast<TStrings*>(&crlf), static_cast<TStrings*>(&lf)}) {
        sink->Add("first");
        sink->Add("");
        sink->Add("with\ttab \"q\" \r inside");
    }
    ASSERT_EQ(list.lines.size(), 3u);
    EXPECT_EQ(list.lines[2], "with\ttab \"q\" \r inside");
    EXPECT_EQ(crlf.text, "first\r\n\r\nwith\ttab \"q\" \r inside"); // nothing after the last line
    EXPECT_EQ(lf.text, "first\n\nwith\ttab \"q\" \r inside");
    EXPECT_EQ(crlf.Count(), 3u);

    TJoinedText none;
    EXPECT_EQ(none.text, "");
    // An empty first line adds no separator, so only Count() tells one empty line from none.
    none.Add("");
    EXPECT_EQ(none.text, "");
    EXPECT_EQ(none.Count(), 1u);
}

} // namespace
