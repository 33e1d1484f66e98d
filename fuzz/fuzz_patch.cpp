// Any bytes as an edited listing or JSON document of two fixed game-data files: the patch
// is a clear refusal or a file of the original's size that decodes as the edit asks,
// never a crash, a read outside the input or unbounded recursion.
//
// With VELKOR_FUZZ_PATCH_SEEDS set to a folder, the listings and JSON documents of the
// two files are written there first, as seeds.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "Patch.h"
#include "RgdShapes.h"
#include "RgdWriter.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdFile.h"
#include "output/ByteSink.h"
#include "output/RgdJson.h"
#include "output/RgdTextListing.h"
#include "platform/MessageBox.h"

namespace {

// A named file with every kind of value, a reference text, a shared float and an unknown
// entry; and a table that three paths reach, with an unknown entry in it.
std::string Named()
{
    rgdwriter::Table weapon;
    weapon.String(0x49D60FAE, "base").Float(0x78, 80.0f).WString(0x44, u"Gun");
    rgdwriter::Table root;
    root.Float(0x11, 450.0f).Bool(0x22, 1).String(0x33, "Rifle \"x\"\r\nnext").WString(0x44, u"Caf\u00e9");
    root.Float(0x55, 2.5f).At(0x66, 0, 4 + 4 + 16 + 10).Nested(0x77, weapon).Value(0x99, 7, "");
    return rgdwriter::File(root);
}

struct Original {
    std::unique_ptr<TRGDFile> file;
};

std::vector<Original>& Originals()
{
    static std::vector<Original> originals = [] {
        SetMessageBoxHook([](const std::string&, const std::string&) {});
        const std::string dictionaryPath = FuzzPath("velkor-fuzz-patch-RGD_DIC.TXT");
        const std::string text = "#RGD_DIC\r\n0x00000011=health\r\n0x00000022=armed\r\n0x00000033=name\r\n"
                                 "0x00000044=title\r\n0x00000055=left\r\n0x00000066=right\r\n0x00000077=weapon\r\n";
        WriteFuzzFile(dictionaryPath, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        auto dictionary = std::make_shared<TRGDDic>();
        if (dictionary->LoadFromFile(dictionaryPath) != rcOk) std::abort();
        std::vector<Original> made;
        int n = 0;
        for (const std::string& bytes : {Named(), rgdshapes::UnknownInShared()}) {
            const std::string path = FuzzPath("velkor-fuzz-patch-" + std::to_string(n++) + ".rgd");
            WriteFuzzFile(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            auto file = std::make_unique<TRGDFile>(std::shared_ptr<const TRGDDic>(dictionary));
            file->fileName = path;
            if (file->Load() != rcOk) std::abort();
            made.push_back({std::move(file)});
        }
        return made;
    }();
    return originals;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* seeds = std::getenv("VELKOR_FUZZ_PATCH_SEEDS");
    if (seeds == nullptr) return 0;
    int n = 0;
    for (const Original& original : Originals()) {
        TStringSink listing;
        TStringSink json;
        rgdtextlisting::WriteListing(*original.file, listing);
        rgdjson::WriteJson(*original.file, json);
        for (const std::string* text : {&listing.text, &json.text}) {
            const std::string path = std::string(seeds) + "/original-" + std::to_string(n++);
            WriteFuzzFile(path, reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy the size of the input, so that the sanitizer sees any read past its end.
    const std::unique_ptr<char[]> copy(new char[size]);
    if (size > 0) std::memcpy(copy.get(), data, size);
    const std::string_view edited(copy.get(), size);
    for (const Original& original : Originals()) {
        const rgdedit::TPatch result = rgdedit::PlanPatch(*original.file, edited);
        if (result.ok == !result.refusal.empty()) std::abort();
        if (!result.ok) {
            if (result.refusal.find('\n') != std::string::npos) std::abort(); // one line
            continue;
        }
        if (result.bytes.size() != static_cast<std::size_t>(original.file->Size())) std::abort();
        if (result.changes.empty() != (result.valuesChanged == 0)) std::abort();
    }
    return 0;
}
