/*
 * Checks where a message goes: to the hook while one is in scope, to stderr as "caption: text"
 * once it is gone, and nowhere from a thread that holds a quiet object. The recorders capture
 * local vectors by reference, so each vector is declared before its hook and outlives it.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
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
    // Still two: the ended hook no longer records.
    EXPECT_EQ(boxes.size(), 2u);
}

// Quiet on one thread: nothing shown there while it lasts, nested or not; other threads
// go on showing theirs.
TEST(MessageBoxHook, QuietOnTheCallingThreadOnly)
{
    std::vector<Box> boxes;
    std::mutex mutex;
    ScopedMessageBoxHook hook([&](const std::string& text, const std::string& caption) {
        const std::lock_guard lock(mutex);
        boxes.emplace_back(text, caption);
    });
    {
        const TQuietMessages quiet;
        ShowMessageBox("hidden", "Warning");
        {
            const TQuietMessages again;
            ShowMessageBox("hidden too", "Warning");
        }
        // The inner object's end must not lift the outer one's quiet.
        ShowMessageBox("still hidden", "Warning");
        // Joined inside the quiet scope, so this message is recorded while the calling thread is
        // still silenced, and before "shown".
        std::thread([] { ShowMessageBox("other thread", "Warning"); }).join();
    }
    ShowMessageBox("shown", "Warning");
    EXPECT_EQ(boxes, (std::vector<Box>{{"other thread", "Warning"}, {"shown", "Warning"}}));
}

} // namespace
