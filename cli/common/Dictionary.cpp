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

} // namespace cli
