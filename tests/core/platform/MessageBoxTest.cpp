#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBox.h"

namespace {

using Box = std::pair<std::string, std::string>;

TEST(MessageBoxHook, RecorderThenDefaultAgain)
{
    std::vector<Box> boxes;
    {
        ScopedMessageBoxHook hook(
            [&](const std::string& text, const std::string& caption) { boxes.emplace_back(text, caption); });
        ShowMessageBox("one", "Warning");
        ShowMessageBox("two", "Error");
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], Box("one", "Warning"));
    EXPECT_EQ(boxes[1], Box("two", "Error"));

    testing::internal::CaptureStderr();
    ShowMessageBox("to stderr", "Warning");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: to stderr\n");
    EXPECT_EQ(boxes.size(), 2u);
}

} // namespace
