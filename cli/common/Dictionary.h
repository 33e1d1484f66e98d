#pragma once

// The key dictionary of a run, loaded once before any file is read.

#include <memory>
#include <optional>
#include <string>

class TRGDDic;

namespace cli {

class TReporter;

// The dictionary in the file at path, or without one in RGD_DIC.TXT beside the program
// (TRGDFile::LoadDictionary). When it does not load: none, and the warning
// "PROGRAM: PATH: Could not load RGD dictionary, sorry." on standard error; the run goes
// on with its keys unnamed.
std::shared_ptr<const TRGDDic> LoadDictionary(const std::optional<std::string>& path, TReporter& reporter);

} // namespace cli
