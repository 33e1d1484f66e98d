#pragma once

// A command-line program's messages on standard error, and the progress bar of a folder
// run on a terminal, which a message first wipes so that the two never share a line.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace cli {

class TReporter {
public:
    // Messages and the bar begin with the program's name.
    explicit TReporter(std::string program) : program_(std::move(program)) {}

    // Shows the bar from now on, for a run of this many files and input bytes.
    void EnableProgress(std::size_t totalFiles, std::uint64_t totalBytes);

    // "PROGRAM: SUBJECT: TEXT" as one line ("PROGRAM: TEXT" without a subject).
    void Message(std::string_view subject, std::string_view text);

    // Redraws the bar when it is shown and was not drawn in the last fifth of a second
    // (always when force is set).
    void Progress(std::size_t doneFiles, std::uint64_t doneBytes, bool force = false);

    // Removes the bar from the screen.
    void WipeProgress();

    // The bar's text: "velkor-dump: 120/5000 files, 1.6/65.0 MB, 8.2 MB/s, 0:07 left".
    static std::string ProgressText(std::string_view program, std::size_t doneFiles, std::size_t totalFiles,
                                    std::uint64_t doneBytes, std::uint64_t totalBytes, double seconds);

private:
    using TClock = std::chrono::steady_clock;
    std::string program_;
    bool progress_ = false;
    std::size_t totalFiles_ = 0;
    std::uint64_t totalBytes_ = 0;
    TClock::time_point start_;
    TClock::time_point drawn_;
    std::size_t shown_ = 0; // length of the bar on screen, 0 when none is
};

bool StderrIsTerminal();

// Text as it goes into a message, which is always one line: CR, LF, tab and the other
// control characters (C0, DEL, and C1 as UTF-8) are shown escaped, as \r, \n, \t and
// \xNN for each byte; everything else, UTF-8 names included, is left as it is.
std::string OneLine(std::string_view text);

// A count and the noun that agrees with it: "1 value", "2 values", "0 values"; with
// grouped, the count as GroupedNumber writes it.
std::string CountText(std::uint64_t count, std::string_view one, std::string_view many, bool grouped = false);

// A number with its digits in threes ("12,345"), the same whatever the locale: for the
// counts of a folder run, which run to thousands.
std::string GroupedNumber(std::uint64_t number);

// Writes text to standard error and flushes it. On a Windows console the text, UTF-8 as
// every message of a run is, is handed to the console as such, so names outside the
// code page show as they are; files and pipes get the UTF-8 bytes.
void WriteStderr(std::string_view text);

} // namespace cli
