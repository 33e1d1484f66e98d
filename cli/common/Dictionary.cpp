/*
 * Loads the key dictionary either at once or on a second thread, where Get and Ready both wait for
 * the reading before they touch dictionary_.
 */
#include "Dictionary.h"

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
    reading_.Run([this] { dictionary_ = TRGDFile::LoadDictionary(file_); });
}

std::shared_ptr<const TRGDDic> TDictionaryLoad::Get()
{
    if (got_) return dictionary_;
    // Set before the wait: if the reading threw, Wait rethrows it once and a later Get returns
    // null without a warning.
    got_ = true;
    reading_.Wait();
    if (!dictionary_) reporter_.Message(file_, kMsgNoDictionary);
    return dictionary_;
}

std::shared_ptr<const TRGDDic> TDictionaryLoad::Ready()
{
    try {
        // Once the exception is swallowed here, a first Get made afterwards finds null and gives
        // the warning instead of throwing.
        reading_.Wait();
    } catch (...) { // out of memory while reading: the run goes on without, as Get says
    }
    return dictionary_;
}

} // namespace cli
