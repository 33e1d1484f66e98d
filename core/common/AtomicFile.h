#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Writes a file so that it appears whole or not at all. The bytes go to a temporary file
// in the target's folder, which is flushed to disk and renamed over the target only on
// Commit. Whatever fails, or when the object goes away uncommitted, the target stays as
// it was and the temporary file is removed. A target that is a link has the file it
// leads to replaced, and stays a link. A target that exists and is neither a file nor a
// folder (a device such as /dev/null, a pipe) cannot be replaced and is written directly.
//
// A program that writes many files may leave the flush to disk out of Commit for the
// files it makes (TAtomicSync::Deferred) and push them to disk once at the end with
// TDiskSync: each file still appears whole or not at all while the program runs, and the
// program reports success only after that one sync. A file that replaces one already there
// is flushed to disk before it takes the old one's place all the same: a crash meanwhile
// must not leave an empty file where the old one was.
enum class TAtomicSync { PerFile, Deferred };

class TAtomicFile {
public:
    explicit TAtomicFile(std::filesystem::path target, TAtomicSync sync = TAtomicSync::PerFile);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Creates the temporary file; false when it cannot be created (see Error).
    bool Open();

    // Appends bytes; false when the file is not open or this or an earlier write failed.
    bool Write(std::string_view bytes);

    // Pushes the bytes written so far out of the program and, unless the sync is deferred
    // for a new file, to disk, so that Commit finds little left to wait for; false when
    // the file is not open or this or an earlier write failed.
    bool Flush();

    // Flushes, closes and renames the temporary file over the target; false on any
    // failure, with the target untouched and the temporary file removed.
    bool Commit();

    // Closes and removes the temporary file, leaving the target alone.
    void Discard();

    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& TempPath() const { return temp_; }
    // Where the bytes go: the target with its links followed (set by Open).
    const std::filesystem::path& Destination() const { return destination_; }
    // Whether the bytes go straight into a device or a pipe, which has nothing to sync.
    bool IsDirect() const { return direct_; }
    // Whether the file is flushed to disk before it is put in place: with a sync per file,
    // or when it replaces a file (set by Open).
    bool SyncsBeforeCommit() const { return !direct_ && (sync_ == TAtomicSync::PerFile || replaces_); }
    // Called with the temporary file's path each time one is flushed to disk, on the
    // thread that flushes it: for tests, to see which files are and when. Null by default.
    using TSyncHook = void (*)(const std::filesystem::path& temp);
    static void SetSyncHook(TSyncHook hook);
    // Whether Open would write straight into the target (a device or a pipe, its links
    // followed) rather than replace it: told without opening it.
    static bool WritesDirectly(const std::filesystem::path& target);
    bool IsOpen() const { return file_ != nullptr; }

    // What went wrong, as one line without the file name; empty while nothing has.
    const std::string& Error() const { return error_; }

private:
    bool Fail(std::string what, int error);
    void ForgetTemp();

    std::filesystem::path target_;
    std::filesystem::path destination_; // the target with its links followed
    std::filesystem::path temp_;
    int tempSlot_ = -1; // where temp_ is held for RemoveTemporaryFiles, or -1
    TAtomicSync sync_;
    bool direct_ = false;   // writing straight into a device or a pipe
    bool replaces_ = false; // a file is there to be replaced
    std::FILE* file_ = nullptr;
    std::string error_;
};

// Removes every temporary file a TAtomicFile of this program holds open at this moment,
// and makes any later Open fail: for a handler of a signal that ends the program, so
// that no temporary file stays behind it. Safe to call from a signal handler (it only
// reads a fixed table and unlinks), on any thread. Does nothing on Windows.
void RemoveTemporaryFiles() noexcept;

// Writes the whole content at once; on failure returns false and, when error is given,
// sets it to what went wrong.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* error = nullptr);

// The files a run committed without syncing, pushed to disk together at the end. Add may
// be called from several threads. On Linux one syncfs per file system holding them; on
// Windows each file's buffers are flushed; elsewhere each file and its folder are synced.
class TDiskSync {
public:
    void Add(const std::filesystem::path& file);
    // Syncs everything added; false on the first failure, with error set to a line naming
    // the file or folder.
    bool SyncAll(std::string& error);

private:
    std::mutex mutex_;
    std::vector<std::filesystem::path> files_;
};
