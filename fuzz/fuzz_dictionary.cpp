// Any bytes as RGD_DIC.TXT: loading gives a status and never reads outside the file.

#include <cstdint>
#include <cstdlib>

#include "FuzzFile.h"
#include "dictionary/RgdDic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = FuzzPath("velkor-fuzz-dictionary");
    WriteFuzzFile(path, data, size);

    TRGDDic dictionary;
    const TStatus status = dictionary.LoadFromFile(path);
    if (status != rcOk && status != rcBadFormat && status != rcNoSuchFile && status != rcNoMemory) std::abort();

    for (std::uint32_t hash :
         {0x00000000u, 0x00000001u, 0x0000001Fu, 0x12345678u, 0x49D60FAEu, 0x80000000u, 0xFFFFFFFFu}) {
        if (const auto name = dictionary.NameOf(hash)) {
            if (name->size() > 511) std::abort(); // names are cut to 511 characters
        }
    }
    return 0;
}
