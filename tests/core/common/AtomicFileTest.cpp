#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "common/AtomicFile.h"

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

namespace fs = std::filesystem;

// The names in a folder, sorted; a leftover temporary file shows up here.
std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string kOld = "old content\r\nkept\r\n";

TEST(AtomicFile, CreatesAndReplacesWithTheExactBytes)
{
    TempDir dir;
    const std::string target = dir.File("out.txt");
    const std::string bytes("line 1\r\n\tline 2\0\xFF", 17);

    std::string error;
    ASSERT_TRUE(WriteFileAtomically(target, bytes, &error)) << error;
    EXPECT_EQ(TempDir::Read(target), bytes);
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"out.txt"});

    // Replacing a longer file leaves nothing of it behind; empty content gives an empty file.
    dir.Write("other.txt", kOld);
    ASSERT_TRUE(WriteFileAtomically(dir.File("other.txt"), "new", &error)) << error;
    EXPECT_EQ(TempDir::Read(dir.File("other.txt")), "new");
    ASSERT_TRUE(WriteFileAtomically(target, "", &error)) << error;
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"other.txt", "out.txt"}));
}

TEST(AtomicFile, WritesInPiecesThroughATemporaryFileBesideTheTarget)
{
    TempDir dir;
    const std::string target = dir.Write("out.txt", kOld);
    TAtomicFile file(target);
    ASSERT_TRUE(file.Open()) << file.Error();
    EXPECT_EQ(file.TempPath().parent_path(), fs::path(target).parent_path());
    EXPECT_TRUE(fs::exists(file.TempPath()));
    ASSERT_TRUE(file.Write("first "));
    ASSERT_TRUE(file.Write(""));
    ASSERT_TRUE(file.Write("second"));
    // Until the commit the old file is what a reader sees.
    EXPECT_EQ(TempDir::Read(target), kOld);
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(TempDir::Read(target), "first second");
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"out.txt"});
    EXPECT_FALSE(file.Write("more")); // closed after the commit
}

// The temporary name never grows with the target's: every name the system allows can be
// written, up to the longest, and replaced.
TEST(AtomicFile, WritesTargetsOfEveryNameLength)
{
    TempDir dir;
    for (const std::size_t length :
         {std::size_t{1}, std::size_t{200}, std::size_t{233}, std::size_t{234}, std::size_t{250}, std::size_t{255}}) {
        const std::string name(length, 'n');
        const std::string target = dir.File(name);
        for (const char* bytes : {"first", "second"}) { // created, then replaced
            TAtomicFile file(target);
            ASSERT_TRUE(file.Open()) << length << ": " << file.Error();
            EXPECT_LE(file.TempPath().filename().native().size(), 32u) << length;
            ASSERT_TRUE(file.Write(bytes));
            ASSERT_TRUE(file.Commit()) << length << ": " << file.Error();
            EXPECT_EQ(TempDir::Read(target), bytes) << length;
        }
        EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{name});
        fs::remove(target);
    }
}

TEST(AtomicFile, UncommittedWritesLeaveTheOldFileAndNoTemporaryFile)
{
    TempDir dir;
    const std::string target = dir.Write("out.txt", kOld);
    {
        TAtomicFile file(target);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("half a listing"));
    } // destroyed without a commit, as when a conversion fails midway
    EXPECT_EQ(TempDir::Read(target), kOld);
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"out.txt"});

    TAtomicFile file(target);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("half a listing"));
    file.Discard();
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(TempDir::Read(target), kOld);
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, RefusesTargetsThatCannotBeWritten)
{
    TempDir dir;
    dir.Write("keep.txt", kOld);
    fs::create_directory(dir.Path() / "folder");
    dir.Write("folder/inside.txt", kOld);

    struct Case {
        const char* what;
        fs::path target;
    };
    const std::vector<Case> cases = {
        {"folder that does not exist", dir.Path() / "missing" / "out.txt"},
        {"target is an existing folder", dir.Path() / "folder"},
        {"no file name", dir.Path() / ""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(c.target, "new bytes", &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"folder", "keep.txt"})) << c.what;
        EXPECT_EQ(NamesIn(dir.Path() / "folder"), std::vector<std::string>{"inside.txt"}) << c.what;
        EXPECT_EQ(TempDir::Read(dir.File("folder/inside.txt")), kOld) << c.what;
        EXPECT_EQ(TempDir::Read(dir.File("keep.txt")), kOld) << c.what;
    }
}

// Deferred syncing: Commit renames without waiting for the disk, the files are whole at
// once, and one SyncAll (from any thread's files) pushes them out; a file whose folder has
// gone by then fails the sync with a line naming it.
TEST(AtomicFile, DeferredSyncCommitsAtOnceAndSyncsEverythingAtTheEnd)
{
    TempDir dir;
    fs::create_directory(dir.Path() / "sub");
    TDiskSync sync;
    std::vector<std::string> targets;
    for (const char* name : {"a.txt", "sub/b.txt", "sub/c.txt"}) {
        targets.push_back(dir.File(name));
        TAtomicFile file(targets.back(), TAtomicSync::Deferred);
        ASSERT_TRUE(file.Open()) << file.Error();
        ASSERT_TRUE(file.Write(name));
        ASSERT_TRUE(file.Commit()) << file.Error();
        EXPECT_FALSE(file.IsDirect());
        EXPECT_EQ(file.Destination(), fs::path(targets.back()));
        EXPECT_EQ(TempDir::Read(targets.back()), name);
        sync.Add(file.Destination());
    }
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"a.txt", "sub"}));
    EXPECT_EQ(NamesIn(dir.Path() / "sub"), (std::vector<std::string>{"b.txt", "c.txt"}));
    std::string error;
    EXPECT_TRUE(sync.SyncAll(error)) << error;
    EXPECT_TRUE(sync.SyncAll(error)) << "nothing left to sync";

    sync.Add(dir.Path() / "gone" / "d.txt");
    EXPECT_FALSE(sync.SyncAll(error));
    EXPECT_NE(error.find("gone"), std::string::npos) << error;
}

// Which files are flushed to disk before they take their place, seen through the sync
// hook: with a sync per file every one; with the sync deferred only one that replaces a
// file (through a link too), and always while the old file is still in place; a new one is
// left to the sync at the end.
TEST(AtomicFile, SyncsAReplacingFileBeforeItTakesTheOldOnesPlace)
{
    TempDir dir;
    struct TSeen {
        std::vector<std::string> temps; // the temporary files flushed to disk
        std::string targetThen;         // what the target held at the last of them
    };
    static TSeen seen;
    static fs::path watched;
    TAtomicFile::SetSyncHook([](const fs::path& temp) {
        seen.temps.push_back(temp.filename().string());
        seen.targetThen = fs::exists(watched) ? TempDir::Read(watched.string()) : "(none)";
    });
    dir.Write("old.txt", kOld);
    struct TCase {
        const char* name;
        TAtomicSync sync;
        bool synced;
    };
    std::vector<TCase> cases = {
        {"new.txt", TAtomicSync::PerFile, true},
        {"new2.txt", TAtomicSync::Deferred, false},
        {"old.txt", TAtomicSync::PerFile, true},
        {"old.txt", TAtomicSync::Deferred, true},
    };
    // A link to the file, where the system lets us make one (wine does not).
    std::error_code linkError;
    fs::create_symlink("old.txt", dir.Path() / "link.txt", linkError);
    if (!linkError) cases.push_back({"link.txt", TAtomicSync::Deferred, true});
    int written = 0;
    for (const auto& [name, sync, synced] : cases) {
        SCOPED_TRACE(std::string(name) + (sync == TAtomicSync::Deferred ? " deferred" : " per file"));
        const std::string bytes = "new bytes " + std::to_string(++written);
        seen = {};
        watched = dir.Path() / name;
        const std::string before = fs::exists(watched) ? TempDir::Read(watched.string()) : "(none)";
        TAtomicFile file(watched, sync);
        ASSERT_TRUE(file.Open()) << file.Error();
        EXPECT_EQ(file.SyncsBeforeCommit(), synced);
        ASSERT_TRUE(file.Write(bytes));
        ASSERT_TRUE(file.Commit()) << file.Error();
        EXPECT_EQ(TempDir::Read(watched.string()), bytes);
        if (!synced) {
            EXPECT_TRUE(seen.temps.empty());
            continue;
        }
        ASSERT_EQ(seen.temps.size(), 1u);
        EXPECT_EQ(seen.temps[0].rfind(".velkor-", 0), 0u) << seen.temps[0];
        EXPECT_EQ(seen.targetThen, before);
    }
    TAtomicFile::SetSyncHook(nullptr);
}

#ifndef _WIN32
// A write that the system refuses halfway (here: the process's file size limit, which
// binds root too) leaves the old file as it was and removes the temporary file.
TEST(AtomicFile, FailedWriteKeepsTheOldFile)
{
    TempDir dir;
    const std::string target = dir.Write("out.txt", kOld);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    TAtomicFile file(target);
    const bool opened = file.Open();
    bool committed = false;
    if (opened) {
        const std::string block(1 << 16, 'x');
        for (int i = 0; i < 4 && file.Write(block); ++i) {
        }
        committed = file.Commit();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(opened) << file.Error();
    EXPECT_FALSE(committed);
    EXPECT_NE(file.Error().find("cannot write"), std::string::npos) << file.Error();
    EXPECT_EQ(TempDir::Read(target), kOld);
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, KeepsThePermissionsOfAReplacedFile)
{
    TempDir dir;
    const std::string target = dir.Write("out.txt", kOld);
    const auto perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target, perms);
    ASSERT_TRUE(WriteFileAtomically(target, "new"));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, perms);
}

TEST(AtomicFile, ReplacesTheFileALinkLeadsToAndKeepsTheLink)
{
    TempDir dir;
    fs::create_directory(dir.Path() / "real");
    const std::string real = dir.Write("real/listing.txt", kOld);
    fs::create_symlink("real/listing.txt", dir.Path() / "link.txt");
    ASSERT_TRUE(WriteFileAtomically(dir.File("link.txt"), "new"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.Path() / "link.txt")));
    EXPECT_EQ(TempDir::Read(real), "new");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"link.txt", "real"}));
    EXPECT_EQ(NamesIn(dir.Path() / "real"), std::vector<std::string>{"listing.txt"});

    // A link to a file that is not there yet: the file is made, the link stays.
    fs::create_symlink(dir.Path() / "real" / "made.txt", dir.Path() / "ahead.txt");
    ASSERT_TRUE(WriteFileAtomically(dir.File("ahead.txt"), "made"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.Path() / "ahead.txt")));
    EXPECT_EQ(TempDir::Read(dir.File("real/made.txt")), "made");

    // A loop of links is refused.
    fs::create_symlink("loop-b", dir.Path() / "loop-a");
    fs::create_symlink("loop-a", dir.Path() / "loop-b");
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(dir.File("loop-a"), "x", &error));
    EXPECT_FALSE(error.empty());
}

// A device (here a null device of our own) is written into and never replaced by a
// file: -o /dev/null must not take the system's null device away.
TEST(AtomicFile, WritesIntoADeviceInsteadOfReplacingIt)
{
    TempDir dir;
    const auto device = dir.Path() / "null";
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device node here";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(device, "into the void", &error)) << error;
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"null"});
}

// What Open would write into rather than replace is told before opening: a device or a
// pipe, through a link too; not a file, a folder or a name that names nothing.
TEST(AtomicFile, TellsWhatItWouldWriteDirectly)
{
    TempDir dir;
    const auto file = fs::path(dir.Write("file", "x"));
    const auto pipe = dir.Path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(pipe, dir.Path() / "to-pipe");
    for (const auto& [target, direct] : std::vector<std::pair<fs::path, bool>>{{file, false},
                                                                               {dir.Path(), false},
                                                                               {dir.Path() / "none", false},
                                                                               {"/dev/null", true},
                                                                               {pipe, true},
                                                                               {dir.Path() / "to-pipe", true}}) {
        SCOPED_TRACE(target.string());
        EXPECT_EQ(TAtomicFile::WritesDirectly(target), direct);
    }
}
#endif

} // namespace
