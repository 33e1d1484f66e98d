/*
 * Turns load failures into message text and collects messages in the outcome of the file a thread
 * is working on. A TMessageCapture sets two thread-local pointers, Capture appends through them,
 * and the destructor puts the earlier pair back. No lock is taken, so threads working at once each
 * need their own outcome.
 */
#include "Outcome.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "Walk.h"
#include "gamedata/RgdFile.h"

namespace cli {

namespace {

// Why a file that the loader reported as unreadable could not be read.
std::string ReadFailureText(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file = PathFromText(path);
    const auto status = fs::status(file, ec);
    if (!fs::exists(status)) return "no such file";
    if (fs::is_directory(status)) return "is a folder, not a file";
    if (fs::is_regular_file(status)) {
        const auto size = fs::file_size(file, ec);
        // The bound is 2,147,483,647 bytes: a file of exactly that size gets this text, one a byte
        // smaller falls through to the general one.
        if (!ec && size >= 0x7FFFFFFFu) return "file too large (under 2 GiB only)";
    } else {
        return "not a regular file";
    }
    return "cannot be read";
}

thread_local TOutcome* tOutcome = nullptr;
thread_local const std::string* tSubject = nullptr;

} // namespace

// Both arguments are kept by address, so the outcome and the subject string must outlive this
// object. Saving the previous pair lets captures nest.
TMessageCapture::TMessageCapture(TOutcome& outcome, const std::string& subject)
    : previousOutcome_(std::exchange(tOutcome, &outcome)), previousSubject_(std::exchange(tSubject, &subject))
{
}

TMessageCapture::~TMessageCapture()
{
    tOutcome = previousOutcome_;
    tSubject = previousSubject_;
}

bool TMessageCapture::Capture(const std::string& text)
{
    if (tOutcome == nullptr) return false;
    tOutcome->messages.push_back({*tSubject, text});
    return true;
}

std::string LoadFailureText(TStatus status, const std::string& path)
{
    switch (status) {
    case rcBadFormat:
        return kMsgBadFormat;
    case rcUnsupported:
        return kMsgUnsupported;
    case rcReadFailed:
        return ReadFailureText(path);
    case rcNoFileName:
        return "no file name";
    case rcNoMemory:
        return "out of memory while building the value tree";
    default:
        return "could not be loaded (status " + std::to_string(status) + ")";
    }
}

} // namespace cli
