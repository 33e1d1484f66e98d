#pragma once

// What a folder run works on: the files named on the command line and the .rgd files
// found in the folders named there, each with the output file it goes to.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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
// skipped. Everything the run would write is settled here: a job whose target is one of
// the inputs is left out, with a notice; of jobs whose targets clash (the same file, or
// a file where another job needs a folder) the first keeps its target and the later ones
// get a refusal naming it. The inputs' sizes are taken only when sizes is set (each
// costs a look at the file).
TPlan PlanBatch(const std::vector<std::string>& inputs, const std::string& outDir, std::string_view extension,
                bool sizes);

// The inputs of a run, to tell whether an output would write over one of them.
class TInputSet {
public:
    explicit TInputSet(const std::vector<std::filesystem::path>& inputs);
    // Whether writing the target would write over an input: the same path once links,
    // "." and ".." are resolved (and case, where names do not differ by it), or the same
    // file under another name.
    bool Holds(const std::filesystem::path& target) const;

private:
    std::vector<std::filesystem::path> inputs_;
    std::set<std::filesystem::path> keys_;
};

// DIR/NAME.EXT for one named file, as text (see PlanBatch).
std::string OutputNameFor(const std::string& outDir, const std::string& file, std::string_view extension);

// A path as 8-bit text, as it is shown and as the core's file functions take it (the ANSI
// code page on Windows), and such text as a path. The one place that knows the encoding
// of path text: the arguments and every path of a run go through these two.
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
