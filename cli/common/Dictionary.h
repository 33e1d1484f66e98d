#pragma once

// The key dictionary of a run, loaded once, before any file is read or beside the first.

#include <memory>
#include <optional>
#include <string>

#include "Beside.h"

class TRGDDic;

namespace cli {

class TReporter;

// The dictionary in the file at path, or without one in RGD_DIC.TXT beside the program
// (TRGDFile::LoadDictionary). When it does not load: none, and the warning
// "PROGRAM: PATH: Could not load RGD dictionary, sorry." on standard error; the run goes
// on with its keys unnamed.
std::shared_ptr<const TRGDDic> LoadDictionary(const std::optional<std::string>& path, TReporter& reporter);

// The same dictionary read on a second thread, for a run of one file: the file is read and
// its tree built meanwhile, without names, and the dictionary attached once both are done
// (TRGDFile::AttachDictionary). On this machine's kind that takes back most of the time the
// dictionary takes to read (bench/README.md). Get waits for it and, the first time, gives
// LoadDictionary's warning: whoever speaks of the file first asks for it first.
class TDictionaryLoad {
public:
    TDictionaryLoad(const std::optional<std::string>& path, TReporter& reporter);
    // Waits for the reading, if it is still going on.
    ~TDictionaryLoad() = default;
    TDictionaryLoad(const TDictionaryLoad&) = delete;
    TDictionaryLoad& operator=(const TDictionaryLoad&) = delete;

    std::shared_ptr<const TRGDDic> Get();
    // Waits for the reading and gives what it read, without a word: for the workers of a
    // folder run, which may ask on several threads at once while the run's own thread
    // gives the warning with Get. None when it could not be read.
    std::shared_ptr<const TRGDDic> Ready();

private:
    std::string file_;
    TReporter& reporter_;
    std::shared_ptr<const TRGDDic> dictionary_;
    bool got_ = false;
    TBeside reading_; // last: ends before what it reads into goes
};

} // namespace cli
