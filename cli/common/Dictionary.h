#pragma once

// The key dictionary of a run, read on a thread of its own from the moment the run starts,
// so that reading it (hundreds of thousands of names) and reading the first game file
// overlap on a machine with a second core.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/Status.h"

class TRGDDic;

namespace cli {

class TReporter;

class TDictionaryLoad {
public:
    // Starts reading the dictionary in the file at path, or without one in RGD_DIC.TXT
    // beside the program; reads it at once, in the caller, when no thread can be started.
    explicit TDictionaryLoad(const std::optional<std::string>& path);
    ~TDictionaryLoad(); // waits for the reading
    TDictionaryLoad(const TDictionaryLoad&) = delete;
    TDictionaryLoad& operator=(const TDictionaryLoad&) = delete;

    // The dictionary while it is being read, for a document that is built before any key is
    // named: building a document only asks whether it has a dictionary, and reads nothing
    // from it. Nothing may read it before Wait.
    std::shared_ptr<const TRGDDic> Pending() const { return dictionary_; }

    // Waits until the dictionary is read: it, or none when it could not be loaded. Safe to
    // call from several threads and more than once.
    std::shared_ptr<const TRGDDic> Wait();

    // Wait, and the first time the dictionary turns out not to load, the warning
    // "PROGRAM: PATH: Could not load RGD dictionary, sorry." on standard error.
    std::shared_ptr<const TRGDDic> Wait(TReporter& reporter);

private:
    void Read();

    const std::string path_;
    const std::shared_ptr<TRGDDic> dictionary_;
    TStatus status_ = rcNotReady;
    std::thread reader_;
    std::once_flag joined_;
    std::once_flag warned_;
};

} // namespace cli
