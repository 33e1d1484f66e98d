#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// Writes a file so that it appears whole or not at all. The bytes go to a temporary file
// in the target's folder, which is flushed to disk and renamed over the target only on
// Commit. Whatever fails, or when the object goes away uncommitted, the target stays as
// it was and the temporary file is removed. A target that is a link has the file it
// leads to replaced, and stays a link. A target that exists and is neither a file nor a
// folder (a device such as /dev/null, a pipe) cannot be replaced and is written directly.
class TAtomicFile {
public:
    explicit TAtomicFile(std::filesystem::path target);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Creates the temporary file; false when it cannot be created (see Error).
    bool Open();

    // Appends bytes; false when the file is not open or this or an earlier write failed.
    bool Write(std::string_view bytes);

    // Flushes, closes and renames the temporary file over the target; false on any
    // failure, with the target untouched and the temporary file removed.
    bool Commit();

    // Closes and removes the temporary file, leaving the target alone.
    void Discard();

    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& TempPath() const { return temp_; }
    bool IsOpen() const { return file_ != nullptr; }

    // What went wrong, as one line without the file name; empty while nothing has.
    const std::string& Error() const { return error_; }

private:
    bool Fail(std::string what, int error);

    std::filesystem::path target_;
    std::filesystem::path destination_; // the target with its links followed
    std::filesystem::path temp_;
    bool direct_ = false; // writing straight into a device or a pipe
    std::FILE* file_ = nullptr;
    std::string error_;
};

// Writes the whole content at once; on failure returns false and, when error is given,
// sets it to what went wrong.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* error = nullptr);
