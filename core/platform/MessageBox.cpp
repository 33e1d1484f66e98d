/*
 * Sends messages to one hook shared by all threads, or to stderr while it is empty; a thread
 * holding a TQuietMessages drops its own before the hook is consulted.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <utility>

namespace {

void WriteToStderr(const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

MessageBoxHook& CurrentHook()
{
    static MessageBoxHook hook;
    return hook;
}

// How many TQuietMessages the calling thread holds.
thread_local int tQuiet = 0;

} // namespace

TQuietMessages::TQuietMessages()
{
    // A count, not a flag, so nested objects keep the thread quiet until the last one goes.
    ++tQuiet;
}

TQuietMessages::~TQuietMessages()
{
    --tQuiet;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    return std::exchange(CurrentHook(), std::move(hook));
}

void ShowMessageBox(const std::string& text, const std::string& caption)
{
    if (tQuiet > 0) return;
    if (const auto& hook = CurrentHook())
        hook(text, caption);
    else
        WriteToStderr(text, caption);
}
