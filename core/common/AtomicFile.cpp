#include "common/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <random>
#include <set>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/CodePage.h"
#include "platform/FileSync.h"

namespace {

// What can be written into but not replaced: anything there that is no file and no folder.
bool IsDevice(const std::filesystem::file_status& status)
{
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
           !std::filesystem::is_directory(status);
}

// ".velkor-0123456789abcdef.tmp" beside the target: hidden where a leading dot hides,
// plainly a leftover should a crash ever leave one, and of one short length whatever the
// target's name is, so that a target of the longest name the system allows has room.
std::filesystem::path TempPathFor(const std::filesystem::path& target, std::uint64_t nonce)
{
    char name[32];
    std::snprintf(name, sizeof name, ".velkor-%016" PRIx64 ".tmp", nonce);
    return target.parent_path() / name;
}

// One generator per thread: files may be written from several threads at once.
std::uint64_t RandomNonce()
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return generator();
}

#ifndef _WIN32
// The temporary files open at this moment, for RemoveTemporaryFiles: a fixed table that
// a signal handler reads without a lock or an allocation. A slot is free, being filled,
// held (its path may be removed), or being removed by the handler, which takes it for
// good: the program is ending.
enum : int { kSlotFree, kSlotFilling, kSlotHeld, kSlotRemoving };
struct TTempSlot {
    std::atomic<int> state{kSlotFree};
    char* path = nullptr;
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
// One slot for each file a run may write at once, with room to spare (a run has at most
// 1024 threads); a file without a slot is written all the same, unwatched.
constexpr int kTempSlots = 4096;
TTempSlot gTempSlots[kTempSlots];
std::atomic<bool> gStopping{false};

// The slot that now holds the path, or -1 when none is free.
int HoldTemp(const std::filesystem::path& path)
{
    for (int i = 0; i < kTempSlots; ++i) {
        TTempSlot& slot = gTempSlots[i];
        int expected = kSlotFree;
        if (!slot.state.compare_exchange_strong(expected, kSlotFilling)) continue;
        const std::string& text = path.native();
        slot.path = new char[text.size() + 1];
        std::memcpy(slot.path, text.c_str(), text.size() + 1);
        slot.state.store(kSlotHeld);
        return i;
    }
    return -1;
}

void ReleaseTemp(int index)
{
    if (index < 0) return;
    TTempSlot& slot = gTempSlots[index];
    int expected = kSlotHeld;
    if (!slot.state.compare_exchange_strong(expected, kSlotFilling)) {
        // A signal handler is removing the file and the program ends with it: its path
        // must stay as it is until then.
        for (;;) pause();
    }
    delete[] std::exchange(slot.path, nullptr);
    slot.state.store(kSlotFree);
}
#endif

// Creates the file only when no file of that name exists (errno EEXIST when one does).
std::FILE* CreateNew(const std::filesystem::path& path)
{
#ifdef _WIN32
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) _close(fd);
    return file;
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

std::atomic<TAtomicFile::TSyncHook> gSyncHook{nullptr};

// Pushes the written bytes to the disk, so a crash after the rename cannot leave an
// empty file in the target's place. A file system without the notion is no failure.
bool SyncToDisk(std::FILE* file, const std::filesystem::path& temp)
{
#ifdef _WIN32
    const bool synced = _commit(_fileno(file)) == 0;
#else
    const bool synced = fsync(fileno(file)) == 0 || errno == EINVAL || errno == ENOTSUP;
#endif
    const int error = errno;
    if (const auto hook = gSyncHook.load()) hook(temp);
    errno = error;
    return synced;
}

std::FILE* OpenExisting(const std::filesystem::path& path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

} // namespace

TAtomicFile::TAtomicFile(std::filesystem::path target, TAtomicSync sync) : target_(std::move(target)), sync_(sync) {}

TAtomicFile::~TAtomicFile()
{
    Discard();
}

bool TAtomicFile::Fail(std::string what, int error)
{
    error_ = std::move(what);
    if (error != 0) error_ += ": " + std::generic_category().message(error);
    Discard();
    return false;
}

bool TAtomicFile::WritesDirectly(const std::filesystem::path& target)
{
    std::error_code ec;
    return IsDevice(std::filesystem::status(target, ec));
}

bool TAtomicFile::Open()
{
    Discard();
    error_.clear();
    direct_ = false;
    replaces_ = false;
    if (target_.empty() || !target_.has_filename()) return Fail("no file name given", 0);
    std::error_code ec;
    // A link is followed: the file it leads to is replaced and the link stays a link.
    destination_ = target_;
    auto status = std::filesystem::symlink_status(destination_, ec);
    for (int hops = 0; std::filesystem::is_symlink(status); ++hops) {
        if (hops == 40) return Fail("too many levels of links", 0);
        const auto next = std::filesystem::read_symlink(destination_, ec);
        if (ec) return Fail("cannot follow the link: " + ec.message(), 0);
        destination_ = next.is_absolute() ? next : destination_.parent_path() / next;
        status = std::filesystem::symlink_status(destination_, ec);
    }
    // status is now that of the destination itself, which is no link.
    if (std::filesystem::is_directory(status)) return Fail("is a folder", 0);
    replaces_ = std::filesystem::exists(status);
    if (IsDevice(status)) {
        // A device or a pipe cannot be replaced, only written to (and must never be
        // replaced by a file: think of /dev/null).
        errno = 0;
        file_ = OpenExisting(destination_);
        if (file_ == nullptr) return Fail("cannot open", errno);
        direct_ = true;
        return true;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = TempPathFor(destination_, RandomNonce());
#ifndef _WIN32
        // Held before it is made, so that no moment passes with the file there unwatched.
        if (gStopping.load()) return Fail("the program is stopping", 0);
        tempSlot_ = HoldTemp(candidate);
#endif
        errno = 0;
        file_ = CreateNew(candidate);
        if (file_ == nullptr) {
            const int error = errno;
            ForgetTemp();
            errno = error;
        }
        if (file_ != nullptr) {
            temp_ = std::move(candidate);
#ifndef _WIN32
            // Keep the owner, group and permissions of a file that is being replaced, as far
            // as the program may: giving a file away takes root, and so does a group the
            // user is not in (then the group alone is tried). The owner first: a change of
            // owner clears the set-id bits.
            if (std::filesystem::is_regular_file(status)) {
                struct stat info {};
                if (stat(destination_.c_str(), &info) == 0 && fchown(fileno(file_), info.st_uid, info.st_gid) != 0)
                    (void)!fchown(fileno(file_), static_cast<uid_t>(-1), info.st_gid);
                std::filesystem::permissions(temp_, status.permissions(), ec);
            }
#endif
            return true;
        }
        if (errno != EEXIST) return Fail("cannot create a file there", errno);
    }
    return Fail("cannot create a temporary file there", EEXIST);
}

bool TAtomicFile::Write(std::string_view bytes)
{
    if (file_ == nullptr) return false;
    if (bytes.empty()) return true;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return Fail("cannot write", errno);
    return true;
}

bool TAtomicFile::Flush()
{
    if (file_ == nullptr) return false;
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) return Fail("cannot write", errno);
    if (SyncsBeforeCommit() && !SyncToDisk(file_, temp_)) return Fail("cannot write", errno);
    return true;
}

bool TAtomicFile::Commit()
{
    if (file_ == nullptr) {
        if (error_.empty()) error_ = "not open";
        return false;
    }
    if (!Flush()) return false;
    std::FILE* file = std::exchange(file_, nullptr);
    errno = 0;
    if (std::fclose(file) != 0) return Fail("cannot write", errno);
    if (direct_) return true;
    std::error_code ec;
    std::filesystem::rename(temp_, destination_, ec);
    if (ec) {
        error_ = "cannot replace the file: " + ec.message();
        Discard();
        return false;
    }
    temp_.clear();
    ForgetTemp();
    return true;
}

void TAtomicFile::SetSyncHook(TSyncHook hook)
{
    gSyncHook.store(hook);
}

void TAtomicFile::ForgetTemp()
{
#ifndef _WIN32
    ReleaseTemp(std::exchange(tempSlot_, -1));
#endif
}

void TAtomicFile::Discard()
{
    if (file_ != nullptr) std::fclose(std::exchange(file_, nullptr));
    if (!temp_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        temp_.clear();
    }
    ForgetTemp();
}

void RemoveTemporaryFiles() noexcept
{
#ifndef _WIN32
    gStopping.store(true);
    for (TTempSlot& slot : gTempSlots) {
        int expected = kSlotHeld;
        if (slot.state.compare_exchange_strong(expected, kSlotRemoving)) unlink(slot.path);
    }
#endif
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* error)
{
    TAtomicFile file(target);
    const bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (!ok && error != nullptr) *error = file.Error();
    return ok;
}

void TDiskSync::Add(const std::filesystem::path& file)
{
    const std::lock_guard lock(mutex_);
    files_.push_back(file);
}

bool TDiskSync::SyncAll(std::string& error)
{
    const std::lock_guard lock(mutex_);
    auto fail = [&error](const std::filesystem::path& path, int code) {
        error = NameFromPath(path) + ": cannot sync to disk: " + std::generic_category().message(code);
        return false;
    };
#if defined(_WIN32)
    for (const auto& file : files_)
        if (!FlushFileToDisk(file)) return fail(file, EIO);
#else
    // The folders the files were renamed into: syncing them makes the renames durable.
    // Taken as text, cut at the last separator: this runs alone at the end of a folder
    // run, and a path object parsed for each of its thousands of files was most of it.
    std::set<std::string> folders;
    for (const auto& file : files_) {
        const std::string& text = file.native();
        const auto slash = text.rfind('/');
        folders.insert(slash == std::string::npos ? std::string(".") : text.substr(0, slash == 0 ? 1 : slash));
    }
#if defined(__linux__)
    // syncfs writes out a whole file system, data and names, in one call: far cheaper
    // than an fsync per file, each of which waits for the disk on its own.
    std::set<dev_t> synced;
    for (const auto& folder : folders) {
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0) return fail(folder, errno);
        if (synced.contains(info.st_dev)) continue;
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return fail(folder, errno);
        const int result = syncfs(fd);
        const int code = errno;
        close(fd);
        if (result != 0) return fail(folder, code);
        synced.insert(info.st_dev);
    }
#else
    auto syncPath = [](const std::filesystem::path& path, int flags) {
        const int fd = open(path.c_str(), flags | O_CLOEXEC);
        if (fd < 0) return errno;
        const int code = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP ? 0 : errno;
        close(fd);
        return code;
    };
    for (const auto& file : files_)
        if (const int code = syncPath(file, O_RDONLY)) return fail(file, code);
    for (const auto& folder : folders)
        if (const int code = syncPath(folder, O_RDONLY | O_DIRECTORY)) return fail(folder, code);
#endif
#endif
    files_.clear();
    return true;
}
