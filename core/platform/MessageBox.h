#pragma once

#include <functional>
#include <string>

// The one road by which the data classes show a modal message box. The core's default
// writes "Caption: text" to stderr; the window points the hook at a real box, the
// command-line tool at stderr with the file name, and tests at a recorder.
using MessageBoxHook = std::function<void(const std::string& text, const std::string& caption)>;

// Installs a hook (an empty one restores the default) and returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Shows a box with the text, the caption and a single OK button; returns when it is closed.
void ShowMessageBox(const std::string& text, const std::string& caption);

// Keeps the calling thread's messages from being shown while the object lives: for work
// that reads data a second time, whose warnings were given the first time already.
class TQuietMessages {
public:
    TQuietMessages();
    ~TQuietMessages();
    TQuietMessages(const TQuietMessages&) = delete;
    TQuietMessages& operator=(const TQuietMessages&) = delete;
};

// Installs a hook for the lifetime of the object and puts the previous one back after.
class ScopedMessageBoxHook {
public:
    explicit ScopedMessageBoxHook(MessageBoxHook hook) : previous_(SetMessageBoxHook(std::move(hook))) {}
    ~ScopedMessageBoxHook() { SetMessageBoxHook(std::move(previous_)); }
    ScopedMessageBoxHook(const ScopedMessageBoxHook&) = delete;
    ScopedMessageBoxHook& operator=(const ScopedMessageBoxHook&) = delete;

private:
    MessageBoxHook previous_;
};
