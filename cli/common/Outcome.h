#pragma once

// What a command-line program says about one file of a run, kept rather than printed, so
// that a run on several threads prints each file's lines whole and in input order.

#include <string>
#include <vector>

#include "common/Status.h"

namespace cli {

// One line on standard error: "PROGRAM: SUBJECT: TEXT".
struct TNotice {
    std::string subject;
    std::string text;
};

// What working on one file said and whether it succeeded.
struct TOutcome {
    bool ok = false;
    std::vector<TNotice> messages;
    bool written = false; // an output file was written (in a dry run: would have been)
    bool refused = false; // not ok because the input asks for what cannot be done, not a failure
};

// The text for a game-data file that could not be loaded: the system's own words for a
// file of the wrong kind, and for one that cannot be read, why (looked up at path).
std::string LoadFailureText(TStatus status, const std::string& path);

// Points the message-box hook's output, on the calling thread, at an outcome's messages
// with the given subject for as long as the object lives. The program's hook hands each
// text to Capture first and prints it at once only when Capture declines it.
class TMessageCapture {
public:
    TMessageCapture(TOutcome& outcome, const std::string& subject);
    ~TMessageCapture();
    TMessageCapture(const TMessageCapture&) = delete;
    TMessageCapture& operator=(const TMessageCapture&) = delete;

    // Keeps a message for the capture of this thread; false when this thread has none.
    static bool Capture(const std::string& text);

private:
    TOutcome* previousOutcome_;
    const std::string* previousSubject_;
};

} // namespace cli
