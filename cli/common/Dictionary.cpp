#include "Dictionary.h"

#include <system_error>

#include "Progress.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"

namespace cli {

std::shared_ptr<const TRGDDic> LoadDictionary(const std::optional<std::string>& path, TReporter& reporter)
{
    const std::string file = path.value_or(TRGDFile::DefaultDictionaryPath());
    auto dictionary = TRGDFile::LoadDictionary(file);
    if (!dictionary) reporter.Message(file, kMsgNoDictionary);
    return dictionary;
}

TDictionaryLoad::TDictionaryLoad(const std::optional<std::string>& path, TReporter& reporter)
    : file_(path.value_or(TRGDFile::DefaultDictionaryPath())), reporter_(reporter)
{
    try {
        pending_ = std::async(std::launch::async, [file = file_] { return TRGDFile::LoadDictionary(file); });
    } catch (const std::system_error&) {
        // No thread to be had: read when asked for.
    }
}

TDictionaryLoad::~TDictionaryLoad()
{
    if (pending_.valid()) pending_.wait();
}

std::shared_ptr<const TRGDDic> TDictionaryLoad::Get()
{
    if (got_) return dictionary_;
    got_ = true;
    dictionary_ = pending_.valid() ? pending_.get() : TRGDFile::LoadDictionary(file_);
    if (!dictionary_) reporter_.Message(file_, kMsgNoDictionary);
    return dictionary_;
}

} // namespace cli
