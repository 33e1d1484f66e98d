// What the command-line programs share: the plan of a folder run (outputs settled before
// anything is written) and the worker pool (each file's lines whole, in input order).

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CommandLine.h"
#include "Pool.h"
#include "Progress.h"
#include "TempDir.h"
#include "Walk.h"
#include "common/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

// A job as the test sees it: the input below the temporary folder, and what is wrong.
struct TSeen {
    std::string input;
    std::string refusal; // empty: listed
    bool operator==(const TSeen&) const = default;
};

void PrintTo(const TSeen& seen, std::ostream* out)
{
    *out << "{" << seen.input << ", " << seen.refusal << "}";
}

class SharedPlan : public ::testing::Test {
protected:
    void SetUp() override { fs::current_path(dir.Path()); }
    void TearDown() override { fs::current_path(previous); }
    void File(const fs::path& name, const std::string& bytes = "x")
    {
        fs::create_directories(dir.Path() / name.parent_path());
        dir.Write(name.string(), bytes);
    }
    static std::vector<TSeen> Seen(const cli::TPlan& plan)
    {
        std::vector<TSeen> seen;
        for (const auto& job : plan.jobs) seen.push_back({job.input, job.refusal.value_or("")});
        return seen;
    }

    fs::path previous = fs::current_path();
    TempDir dir;
};

// Every clash between outputs is found in the plan, whichever input comes first; the
// first in input order keeps its output and the later one is told which input has it.
TEST_F(SharedPlan, SettlesClashingOutputsInInputOrder)
{
    File("in/x.rgd");
    File("in/x.txt/a.rgd");
    File("in/y.rgd");
    File("two/y.rgd");
    File("deep/x.txt/a.rgd");
    fs::create_directory("out");
    struct TCase {
        std::vector<std::string> inputs;
        std::vector<TSeen> expected;
    };
    const TCase cases[] = {
        {{"in"},
         {{"in/x.rgd", ""},
          {"in/x.txt/a.rgd", "not listed: its output out/x.txt/a.txt would lie in out/x.txt, the output of in/x.rgd"},
          {"in/y.rgd", ""}}},
        {{"deep", "in/x.rgd"},
         {{"deep/x.txt/a.rgd", ""},
          {"in/x.rgd",
           "not listed: its output out/x.txt is the folder of out/x.txt/a.txt, the output of deep/x.txt/a.rgd"}}},
        {{"two/y.rgd", "in/y.rgd", "./in/../in/y.rgd"},
         {{"two/y.rgd", ""},
          {"in/y.rgd", "not listed: its output out/y.txt is already the output of two/y.rgd"},
          {"./in/../in/y.rgd", "not listed: its output out/y.txt is already the output of two/y.rgd"}}},
    };
    for (const auto& [inputs, expected] : cases) {
        SCOPED_TRACE(inputs.front());
        const cli::TPlan plan = cli::PlanBatch(inputs, "out", ".txt", false);
        EXPECT_EQ(Seen(plan), expected);
        EXPECT_TRUE(plan.notices.empty());
        EXPECT_FALSE(plan.failed);
    }
}

// An output that is one of the inputs leaves its job out of the plan with one notice,
// however the two are spelt; the rest of the run stays.
TEST_F(SharedPlan, NeverPlansToWriteOverAnInput)
{
    File("in/a.rgd");
    File("in/b.rgd");
    File("out/a.txt", "an input");
    fs::create_directory_symlink("out", "link");
    fs::create_hard_link("out/a.txt", "second-name.txt");
    struct TCase {
        std::string outDir;
        std::string other;
    };
    for (const auto& [outDir, other] : {TCase{"out", "out/a.txt"}, TCase{"link", "out/a.txt"},
                                        TCase{"out", "out/../out/a.txt"}, TCase{"out", "second-name.txt"}}) {
        SCOPED_TRACE(outDir + " " + other);
        const cli::TPlan plan = cli::PlanBatch({"in/a.rgd", other, "in/b.rgd"}, outDir, ".txt", false);
        EXPECT_EQ(Seen(plan), (std::vector<TSeen>{{other, ""}, {"in/b.rgd", ""}}));
        ASSERT_EQ(plan.notices.size(), 1u);
        EXPECT_EQ(plan.notices[0].subject, "in/a.rgd");
        EXPECT_EQ(plan.notices[0].text, "not listed: its output " + outDir + "/a.txt is an input of this run");
        EXPECT_TRUE(plan.failed);
    }
}

TEST_F(SharedPlan, TellsWhetherATargetIsAnInput)
{
    File("in/a.rgd");
    File("in/b.rgd");
    fs::create_directory_symlink("in", "link");
    fs::create_hard_link("in/a.rgd", "hard.rgd");
    const cli::TInputSet inputs({"in/a.rgd"});
    const std::pair<const char*, bool> cases[] = {
        {"in/a.rgd", true}, {"./in/a.rgd", true},       {"link/a.rgd", true},
        {"hard.rgd", true}, {"in/b.rgd", false},        {"in/missing.rgd", false},
        {"in", false},      {"link/../in/a.rgd", true}, {"in/a.rgd/x", false},
    };
    for (const auto& [target, expected] : cases) EXPECT_EQ(inputs.Holds(target), expected) << target;
}

// Without an extension each file keeps its own name, as it is spelt, below the output folder.
TEST_F(SharedPlan, KeepsEachFilesOwnNameWithoutAnExtension)
{
    File("game/a.rgd");
    File("game/UI/UPPER.RGD");
    File("game/UI/Mixed.Rgd");
    const cli::TPlan plan = cli::PlanBatch({"game"}, "out", {}, false);
    std::vector<std::string> targets;
    for (const auto& job : plan.jobs) targets.push_back(job.target->generic_string());
    EXPECT_EQ(targets, (std::vector<std::string>{"out/UI/Mixed.Rgd", "out/UI/UPPER.RGD", "out/a.rgd"}));
}

TEST_F(SharedPlan, TellsWhetherAFolderIsOrLiesInAnother)
{
    File("game/units/a.rgd");
    fs::create_directory_symlink("game", "link");
    const std::pair<const char*, bool> cases[] = {
        {"game", true},           {"game/", true},           {"./game", true},
        {"game/units", true},     {"game/new/deeper", true}, {"link/units/new", true},
        {"game/../game/x", true}, {"games", false},          {"gam", false},
        {"elsewhere", false},     {"game/..", false},        {".", false},
    };
    for (const auto& [inner, expected] : cases) EXPECT_EQ(cli::IsSameOrInside(inner, "game"), expected) << inner;
    EXPECT_TRUE(cli::IsSameOrInside("game/units", "link/"));
}

// The edits folder's walk and the game folder's: a link back into a folder being walked is
// one notice and is not followed; only the names asked for are handed on.
TEST_F(SharedPlan, WalksAFolderWithoutFollowingALoop)
{
    File("edits/units/a.txt");
    File("edits/units/b.json");
    File("edits/units/c.rgd");
    fs::create_directory_symlink("..", "edits/units/up");
    std::vector<std::string> found;
    std::vector<cli::TNotice> notices;
    bool failed = false;
    cli::WalkFolder(
        "edits", [](const fs::path::string_type& name) { return fs::path(name).extension() != ".rgd"; },
        [&found](const fs::directory_entry&, const fs::path& relative, bool) {
            found.push_back(relative.generic_string());
        },
        notices, failed);
    EXPECT_EQ(found, (std::vector<std::string>{"units/a.txt", "units/b.json"}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].subject, "edits/units/up");
    EXPECT_EQ(notices[0].text, "symbolic link loop, not followed");
    EXPECT_FALSE(failed);
}

// The plan handed on as the walk goes: each job is taken before the walk is past it (a
// notice the walk gives later is not there yet), so a run may begin on it; an output that
// exists already holds its job, and every later one, to the end of the walk, when the
// whole walk tells whether it is an input; a stopped walk hands on nothing more.
TEST_F(SharedPlan, HandsOnEachJobAsTheWalkFindsIt)
{
    File("game/a/one.rgd");
    File("game/c/two.rgd");
    File("game/d/three.rgd");
    fs::create_directory_symlink("..", "game/b"); // a notice half way
    fs::create_directory("out");
    struct TTaken {
        std::string input;
        std::size_t noticesThen;
        bool operator==(const TTaken&) const = default;
    };
    struct TCase {
        const char* name;
        std::vector<std::string> existing; // outputs there before the run
        bool stopAfterFirst;
        std::vector<TTaken> expected;
    };
    const TCase cases[] = {
        {"fresh output folder", {}, false, {{"game/a/one.rgd", 0}, {"game/c/two.rgd", 1}, {"game/d/three.rgd", 1}}},
        {"the first output there",
         {"out/a/one.txt"},
         false,
         {{"game/a/one.rgd", 1}, {"game/c/two.rgd", 1}, {"game/d/three.rgd", 1}}},
        {"stopped", {}, true, {{"game/a/one.rgd", 0}}},
    };
    for (const auto& [name, existing, stopAfterFirst, expected] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all("out");
        for (const auto& output : existing) File(output);
        std::vector<cli::TNotice> notices;
        bool failed = false;
        std::vector<TTaken> taken;
        cli::StreamBatch(
            {"game"}, "out", ".txt", false,
            [&](cli::TJob&& job) {
                EXPECT_FALSE(job.refusal) << job.input;
                taken.push_back({job.input, notices.size()});
            },
            notices, failed, [&taken, stop = stopAfterFirst] { return stop && !taken.empty(); });
        EXPECT_EQ(taken, expected);
        ASSERT_EQ(notices.size(), stopAfterFirst ? 0u : 1u);
        EXPECT_FALSE(failed);
    }
    // Held to the end of the walk, an output that turns out to be a later input is not
    // written over: the same notice as in a whole plan, after the walk's own.
    fs::remove_all("out");
    File("out/z.txt", "an input");
    File("game/z.rgd");
    fs::create_hard_link("out/z.txt", "game/zz.rgd"); // found after z.rgd
    std::vector<cli::TNotice> notices;
    bool failed = false;
    std::vector<std::string> taken;
    cli::StreamBatch(
        {"game"}, "out", ".txt", false, [&](cli::TJob&& job) { taken.push_back(job.input); }, notices, failed);
    EXPECT_EQ(taken, (std::vector<std::string>{"game/a/one.rgd", "game/c/two.rgd", "game/d/three.rgd", "game/zz.rgd"}));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].subject, "game/z.rgd");
    EXPECT_EQ(notices[1].text, "not listed: its output out/z.txt is an input of this run");
    EXPECT_TRUE(failed);
}

TEST(SharedMessages, AreOneLineWithControlCharactersEscaped)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain text", "plain text"},
        {"a\r\nb", "a\\r\\nb"},
        {"tab\there", "tab\\there"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"esc\x1b[2J", "esc\\x1B[2J"},
        {"del\x7f", "del\\x7F"},
        {"csi\xc2\x9b", "csi\\xC2\\x9B"},         // U+009B in UTF-8
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},         // U+00A0 stays
        {"привет, 日本", "привет, 日本"},         // UTF-8 names stay
        {"C:\\games\\x.rgd", "C:\\games\\x.rgd"}, // a backslash stays
        {"end\xc2", "end\xc2"},                   // a cut sequence stays
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(cli::OneLine(text), shown) << text;
}

// A signal that ends the program while it writes removes the temporary file first, then
// ends the program as it would have; a signal ignored from the start stays ignored.
TEST(SharedSignals, RemoveTheTemporaryFilesAndEndTheProgram)
{
    struct TCase {
        int signal;
        bool ignoredBefore;
    };
    for (const auto& [signal, ignoredBefore] :
         {TCase{SIGINT, false}, TCase{SIGTERM, false}, TCase{SIGHUP, false}, TCase{SIGHUP, true}}) {
        SCOPED_TRACE(std::to_string(signal) + (ignoredBefore ? " ignored before" : ""));
        TempDir dir;
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            if (ignoredBefore) std::signal(signal, SIG_IGN);
            cli::RemoveTemporaryFilesOnSignals();
            TAtomicFile first(dir.Path() / "first.txt");
            TAtomicFile second(dir.Path() / "second.txt");
            if (!first.Open() || !first.Write("bytes") || !second.Open()) _exit(3);
            raise(signal);
            const bool committed = first.Commit();
            second.Discard();
            _exit(committed ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.Path())) left.push_back(entry.path().filename().string());
        if (ignoredBefore) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(left, std::vector<std::string>{"first.txt"});
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            EXPECT_EQ(left, std::vector<std::string>{});
        }
    }
}

// Jobs that end in any order on any number of threads: the lines come whole, in input
// order, and the result says whether every job succeeded.
TEST(SharedPool, PrintsEachJobsLinesInInputOrder)
{
    std::vector<cli::TJob> jobs(40);
    std::string expected;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].input = "f" + std::to_string(i);
        if (i == 7) jobs[i].refusal = "refused in the plan";
        expected += "test: f" + std::to_string(i) + ": " +
                    (i == 7    ? std::string("refused in the plan")
                     : i == 13 ? std::string("could not be tried")
                               : "first") +
                    "\n";
        if (i != 7 && i != 13) expected += "test: f" + std::to_string(i) + ": second\n";
    }
    for (const unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        std::atomic<int> workers{0};
        std::atomic<bool> refusedJobRan{false};
        auto makeWorker = [&]() -> cli::TWorker {
            ++workers;
            return [&](const cli::TJob& job) {
                if (job.input == "f7") refusedJobRan = true;
                if (job.input == "f13") throw std::runtime_error("broken");
                // Later jobs end sooner, so they finish out of order.
                const auto number = std::stoi(job.input.substr(1));
                std::this_thread::sleep_for(std::chrono::microseconds(40 - number) * 50);
                return cli::TOutcome{true, {{job.input, "first"}, {job.input, "second"}}};
            };
        };
        cli::TReporter reporter("test");
        testing::internal::CaptureStderr();
        const bool ok = cli::RunJobs(jobs, threads, makeWorker, reporter, "tried");
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok);
        EXPECT_EQ(printed, expected);
        EXPECT_FALSE(refusedJobRan);
        EXPECT_LE(workers.load(), static_cast<int>(threads));
    }
    // All well: true.
    cli::TReporter reporter("test");
    const std::vector<cli::TJob> good(5);
    EXPECT_TRUE(cli::RunJobs(
        good, 2, [] { return cli::TWorker([](const cli::TJob&) {
                          return cli::TOutcome{true, {}};
                      }); }, reporter));
}

// Jobs fed while they are still being found: a worker begins on the first before the
// rest are there, what the finder says comes before every job's lines, and the lines of
// the jobs follow in input order, for any number of threads.
TEST(SharedPool, BeginsOnJobsWhileTheyAreFound)
{
    for (const unsigned threads : {1u, 2u, 5u}) {
        SCOPED_TRACE(threads);
        std::mutex mutex;
        std::condition_variable changed;
        bool firstBegun = false;
        bool begunBeforeTheRest = false;
        auto makeWorker = [&]() -> cli::TWorker {
            return [&](const cli::TJob& job) {
                if (job.input == "f0") {
                    const std::lock_guard lock(mutex);
                    firstBegun = true;
                    changed.notify_all();
                }
                return cli::TOutcome{job.input != "f3", {{job.input, "done"}}};
            };
        };
        cli::TReporter reporter("test");
        auto fill = [&](cli::TJobFeed& feed) {
            cli::TJob first;
            first.input = "f0";
            feed.Add(std::move(first));
            {
                std::unique_lock lock(mutex);
                begunBeforeTheRest = changed.wait_for(lock, std::chrono::seconds(10), [&] { return firstBegun; });
            }
            for (int i = 1; i < 6; ++i) {
                cli::TJob job;
                job.input = "f" + std::to_string(i);
                if (i == 4) job.refusal = "refused as found";
                feed.Add(std::move(job));
            }
            feed.Close();
            reporter.Message("folder", "found on the way");
        };
        cli::TTally tally;
        testing::internal::CaptureStderr();
        const bool ok = cli::RunJobs(fill, threads, makeWorker, reporter, "tried", {}, &tally);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(begunBeforeTheRest);
        EXPECT_FALSE(ok);
        EXPECT_EQ(printed, "test: folder: found on the way\ntest: f0: done\ntest: f1: done\ntest: f2: done\n"
                           "test: f3: done\ntest: f4: refused as found\ntest: f5: done\n");
        EXPECT_EQ(tally.total, 6u);
        EXPECT_EQ(tally.written + tally.unchanged, 4u);
        EXPECT_EQ(tally.failed, 1u);
        EXPECT_EQ(tally.refused, 1u);
    }
}

TEST(SharedPool, ThreadsForAFewFilesOrTheCores)
{
    EXPECT_EQ(cli::ThreadsFor(8u, 3), 3u);
    EXPECT_EQ(cli::ThreadsFor(2u, 100), 2u);
    EXPECT_EQ(cli::ThreadsFor(4u, 0), 1u);
    EXPECT_GE(cli::ThreadsFor(std::nullopt, 100), 1u);
}

} // namespace
