#pragma once

// What a folder run works on: the files named on the command line and the .rgd files
// found in the folders named there, each with the output file it goes to.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Outcome.h"

namespace cli {

struct TJob {
    std::string input;                           // the file, as shown in messages and as read
    std::optional<std::filesystem::path> target; // none: standard output
    std::string targetText;                      // the target as shown in messages
    std::filesystem::path relative;              // the input below the folder named, or its name
    std::uint64_t inputBytes = 0;                // for the progress bar
    bool makeFolder = false;                     // the target's folder is made as needed
    std::optional<std::string> refusal;          // why it is not listed, known before listing
    bool standardInput = false;                  // read from standard input, input naming it
};

struct TPlan {
    std::vector<TJob> jobs;
    std::vector<TNotice> notices; // folders that could not be read, link loops
    bool failed = false;          // a folder could not be read: not everything is listed
};

// Lists every input into outDir: a file as outDir/NAME.EXT, NAME being its name without an
// .rgd extension (any case); a folder is walked, in name order and following links to
// folders, and each file in it whose name ends in .rgd (any case) goes to
// outDir/PATH/NAME.EXT, PATH being its folder below the one named. Other files are
// skipped. An empty extension keeps each file's own name, as it is spelt (outDir/NAME.rgd,
// outDir/PATH/NAME.RGD). Everything the run would write is settled here: a job whose target is one of
// the inputs is left out, with a notice; of jobs whose targets clash (the same file, or
// a file where another job needs a folder) the first keeps its target and the later ones
// get a refusal naming it. The inputs' sizes are taken only when sizes is set (each
// costs a look at the file).
TPlan PlanBatch(const std::vector<std::string>& inputs, const std::string& outDir, std::string_view extension,
                bool sizes);

// The same plan handed on a job at a time while the folders are still being walked, so
// that a run begins on its first files before its last are found: take gets each job, in
// input order, as soon as it is settled. A job whose output exists already waits for the
// end of the walk, and every job after it with it: only the whole walk tells whether that
// file is one of the inputs. Otherwise an output is an input only when it is one found
// earlier, or one that does not exist (a dangling link) found earlier; a later dangling
// link to an earlier output is listed and fails on its own, as that output was no file
// when the run began. The walk ends early once stopped is true. notices and failed are
// the plan's once this returns.
void StreamBatch(const std::vector<std::string>& inputs, const std::string& outDir, std::string_view extension,
                 bool sizes, const std::function<void(TJob&& job)>& take, std::vector<TNotice>& notices, bool& failed,
                 const std::function<bool()>& stopped = {});

// The inputs of a run, to tell whether an output would write over one of them.
class TInputSet {
public:
    TInputSet() = default;
    explicit TInputSet(const std::vector<std::filesystem::path>& inputs);
    // One more input (one look at the file).
    void Add(const std::filesystem::path& input);
    // Whether writing the target would write over an input: the same path once links,
    // "." and ".." are resolved (and case, where names do not differ by it), or the same
    // file under another name.
    bool Holds(const std::filesystem::path& target) const;
    // The same while more inputs may come: none when the target is a file that is none of
    // the inputs so far, which only the rest of them can tell.
    std::optional<bool> HoldsSoFar(const std::filesystem::path& target) const;

private:
    std::vector<std::filesystem::path> inputs_;
    std::set<std::filesystem::path> keys_;                  // by resolved path: where identities are not at hand
    std::set<std::pair<std::uint64_t, std::uint64_t>> ids_; // by device and file number
};

// Walks the folder depth first, in name order, following links to folders, and hands
// found each file whose name wanted takes, with its path below top. A link that leads
// back into a folder being walked is a notice and is not followed; so is a link loop.
// A folder that cannot be read is a notice and sets failed. An entry whose type cannot be
// told (a dangling link) is handed on as broken when its name is wanted.
// The walk ends early once stopped, when given, is true.
void WalkFolder(const std::filesystem::path& top,
                const std::function<bool(const std::filesystem::path::string_type& name)>& wanted,
                const std::function<void(const std::filesystem::directory_entry& entry,
                                         const std::filesystem::path& relative, bool broken)>& found,
                std::vector<TNotice>& notices, bool& failed, const std::function<bool()>& stopped = {});

// Whether inner is outer or lies below it, once links, "." and ".." are resolved (and
// case, where names do not differ by it), as far as the paths exist.
bool IsSameOrInside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// DIR/NAME.EXT for one named file, as text (see PlanBatch).
std::string OutputNameFor(const std::string& outDir, const std::string& file, std::string_view extension);

// A path as 8-bit text, as it is shown and as the core's file functions take it (UTF-8
// on Windows, so that every name Windows allows comes through; the bytes elsewhere), and
// such text as a path. The arguments and every path of a run go through these two.
std::string PathText(const std::filesystem::path& path);
std::filesystem::path PathFromText(const std::string& text);

// Makes output folders, each once per run; safe to use from several threads at once.
class TFolderMaker {
public:
    // Makes the folder and the ones above it; false with error set when it cannot be made.
    bool Make(const std::filesystem::path& folder, std::string& error);

private:
    std::mutex mutex_;
    std::set<std::filesystem::path> made_;
};

} // namespace cli
