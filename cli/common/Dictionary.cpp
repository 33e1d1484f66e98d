#include "Dictionary.h"

#include <exception>
#include <system_error>

#include "Progress.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"

namespace cli {

TDictionaryLoad::TDictionaryLoad(const std::optional<std::string>& path)
    : path_(path.value_or(TRGDFile::DefaultDictionaryPath())), dictionary_(std::make_shared<TRGDDic>())
{
    try {
        reader_ = std::thread(&TDictionaryLoad::Read, this);
    } catch (const std::system_error&) {
        Read();
    }
}

TDictionaryLoad::~TDictionaryLoad()
{
    Wait();
}

void TDictionaryLoad::Read()
{
    try {
        status_ = dictionary_->LoadFromFile(path_);
    } catch (const std::exception&) { // nothing may leave the thread
        status_ = rcNoMemory;
    }
}

std::shared_ptr<const TRGDDic> TDictionaryLoad::Wait()
{
    std::call_once(joined_, [this] {
        if (reader_.joinable()) reader_.join();
    });
    return status_ == rcOk ? dictionary_ : nullptr;
}

std::shared_ptr<const TRGDDic> TDictionaryLoad::Wait(TReporter& reporter)
{
    auto dictionary = Wait();
    if (!dictionary) std::call_once(warned_, [this, &reporter] { reporter.Message(path_, kMsgNoDictionary); });
    return dictionary;
}

} // namespace cli
