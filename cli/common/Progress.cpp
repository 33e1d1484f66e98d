/*
 * Puts a program's messages and its progress bar on standard error, both through WriteStderr.
 * Progress draws each bar over the last one from the start of the same row, and Message clears
 * that row before its own line goes out. They share shown_, the width now on screen: Progress sets
 * it, WipeProgress resets it, and zero means there is nothing to wipe. EnableProgress has to come
 * first, since Progress draws nothing until then. The reporter takes no lock, so calls on one
 * reporter must not overlap.
 */
#include "Progress.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>

#include "platform/Windows.h"

#include "platform/CodePage.h"
#else
#include <unistd.h>
#endif

#include "gamedata/RgdText.h"

namespace cli {

bool StderrIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

void WriteStderr(std::string_view text)
{
#ifdef _WIN32
    HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, which then gets the bytes unchanged below.
    if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode)) {
        // WriteConsoleW bypasses the stdio buffer, so text still held there has to go out first to
        // keep its place.
        std::fflush(stderr);
        const std::wstring wide = Utf8ToWide(text);
        DWORD written = 0;
        WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
#endif
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::string OneLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    auto escape = [&line](unsigned char byte) {
        line += "\\x";
        line += rgdtext::kHexDigits[byte >> 4];
        line += rgdtext::kHexDigits[byte & 0xF];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed a UTF-8 byte would be negative and pass the test
        // for control characters below.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r') {
            line += "\\r";
        } else if (byte == '\n') {
            line += "\\n";
        } else if (byte == '\t') {
            line += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            escape(byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: a terminal takes some of them for commands.
            escape(byte);
            // Takes the second byte as well, so that the loop does not copy it out raw: C2 85
            // becomes \xC2\x85.
            escape(static_cast<unsigned char>(text[++i]));
        } else {
            line += static_cast<char>(byte);
        }
    }
    return line;
}

std::string CountText(std::uint64_t count, std::string_view one, std::string_view many, bool grouped)
{
    std::string text = grouped ? GroupedNumber(count) : std::to_string(count);
    text += ' ';
    text += count == 1 ? one : many;
    return text;
}

std::string GroupedNumber(std::uint64_t number)
{
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where a multiple of three digits is left: 12345 gets one at i = 2, and i !=
        // 0 keeps 123456 from starting with one.
        if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

void TReporter::EnableProgress(std::size_t totalFiles, std::uint64_t totalBytes)
{
    progress_ = true;
    totalFiles_ = totalFiles;
    totalBytes_ = totalBytes;
    start_ = TClock::now();
}

void TReporter::Message(std::string_view subject, std::string_view text)
{
    WipeProgress();
    std::string line = program_;
    line += ": ";
    if (!subject.empty()) {
        line += OneLine(subject);
        line += ": ";
    }
    line += OneLine(text);
    line += '\n';
    WriteStderr(line);
}

std::string TReporter::ProgressText(std::string_view program, std::size_t doneFiles, std::size_t totalFiles,
                                    std::uint64_t doneBytes, std::uint64_t totalBytes, double seconds)
{
    constexpr double kMega = 1e6;
    // The numbers are at most a few dozen characters each: the buffer always holds them.
    char text[160];
    int length = std::snprintf(text, sizeof text, ": %zu/%zu files, %.1f/%.1f MB", doneFiles, totalFiles,
                               static_cast<double>(doneBytes) / kMega, static_cast<double>(totalBytes) / kMega);
    // Rate and time left once there is something to measure them by.
    if (seconds >= 0.5 && doneBytes > 0) {
        // With 10 of 40 MB done in 5 seconds the rate is 2 MB/s and the 30 MB left take 15
        // seconds, shown as 0:15. The condition above keeps the rate over zero for the division.
        const double rate = static_cast<double>(doneBytes) / seconds;
        const auto left = static_cast<long long>(
            static_cast<double>(totalBytes > doneBytes ? totalBytes - doneBytes : 0) / rate + 0.5);
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                                ", %.1f MB/s, %lld:%02lld left", rate / kMega, left / 60, left % 60);
    }
    return std::string(program) + std::string(text, static_cast<std::size_t>(length));
}

void TReporter::Progress(std::size_t doneFiles, std::uint64_t doneBytes, bool force)
{
    if (!progress_) return;
    const auto now = TClock::now();
    // After a wipe shown_ is zero, so the bar comes back at the next call without waiting out the
    // interval.
    if (!force && shown_ != 0 && now - drawn_ < std::chrono::milliseconds(200)) return;
    drawn_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const std::string text = ProgressText(program_, doneFiles, totalFiles_, doneBytes, totalBytes_, seconds);
    // The old bar is overwritten; a shorter one is padded over the rest of it.
    const std::size_t pad = shown_ > text.size() ? shown_ - text.size() : 0;
    std::string line(1, '\r');
    line.append(text).append(pad, ' ');
    WriteStderr(line);
    // The padding counts too: a text of 60 over a bar of 64 adds 4 spaces and leaves 64 columns to
    // wipe.
    shown_ = text.size() + pad;
}

void TReporter::WipeProgress()
{
    if (shown_ == 0) return;
    // Two more than the bar for the carriage returns at both ends; the last one leaves the cursor
    // at the start of the row for the next text.
    std::string wipe(shown_ + 2, ' '); // over the bar, from its start
    wipe.front() = '\r';
    wipe.back() = '\r';
    WriteStderr(wipe);
    shown_ = 0;
}

} // namespace cli
