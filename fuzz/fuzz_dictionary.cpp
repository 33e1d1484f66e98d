// Any bytes as RGD_DIC.TXT: loading gives a status and never reads outside the file; and
// each of its lines reads as one entry whether or not a blank stands before it, so the
// usual line's quick reading gives what the general grammar gives.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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
    // Line by line, each read as it is and after a blank, which only the general grammar
    // skips.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string line(bytes.substr(start, end - start));
        TRGDDicEntry usual;
        TRGDDicEntry general;
        const TStatus status = usual.ParseLine(line.c_str());
        if (status != general.ParseLine((" " + line).c_str()) || usual.line != general.line ||
            usual.key != general.key || usual.name != general.name || (status == rcOk && usual.hash != general.hash))
            std::abort();
        start = end + 1;
    }
    return 0;
}
