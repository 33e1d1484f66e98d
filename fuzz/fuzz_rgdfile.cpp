// Any bytes as a game-data file: Load gives a status (or the list's capacity error, which
// the window shows) and a load result that says why, and the text listing and the JSON
// document of whatever loaded never read outside the file. Each one's size, worked out
// without writing it, is that of the output to the byte, and its quick bound is no
// smaller; an output larger than a few megabytes (shared tables multiply it) is only sized.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "FuzzFile.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdFile.h"
#include "output/ByteSink.h"
#include "output/RgdJson.h"
#include "output/RgdListing.h"
#include "output/RgdTextListing.h"
#include "platform/List.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

namespace {

std::size_t warnings = 0;

constexpr std::uint64_t kLargestListed = 8u << 20;
// The outputs written once more (JSON, and the text listing as bytes) stay smaller, so that
// an input keeps within the fuzzer's time for one run.
constexpr std::uint64_t kLargestWrittenAgain = 1u << 20;

const std::string& DictionaryPath()
{
    static const std::string path = [] {
        const std::string file = FuzzPath("velkor-fuzz-RGD_DIC.TXT");
        const std::string_view text = "#RGD_DIC\r\n"
                                      "0x00000011=speed\r\n"
                                      "0x00000022=weapon\r\n"
                                      "0x00000033=name # a comment\r\n"
                                      "0x49D60FAE=$REF\r\n"
                                      "0xFFFFFFFF=all_ones\r\n";
        WriteFuzzFile(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        return file;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = FuzzPath("velkor-fuzz-file.rgd");
    static const bool hooked = [] {
        SetMessageBoxHook([](const std::string&, const std::string&) { ++warnings; });
        return true;
    }();
    (void)hooked;
    WriteFuzzFile(path, data, size);

    TRGDFile file(DictionaryPath());
    if (file.Dictionary() == nullptr) std::abort(); // the small dictionary always loads
    file.fileName = path;
    TStatus status = rcOk;
    try {
        status = file.Load();
    } catch (const EListError&) {
        return 0; // shown to the user as an error box; what was built stays until Clear
    }
    // Whatever was built, even after a refusal, can be sized and written without harm.
    const TListingSize listingSize = ListingSize(file);
    if ((listingSize.lines == 0) != (file.RootTable() == nullptr)) std::abort();
    const TListingSize atMost = ListingSizeAtMost(file);
    if (atMost.lines != listingSize.lines || atMost.bytes < listingSize.bytes) std::abort();
    const TListingSize jsonSize = rgdjson::JsonSize(file);
    if ((jsonSize.lines == 0) != (file.RootTable() == nullptr)) std::abort();
    const TListingSize jsonAtMost = rgdjson::JsonSize(file, true);
    if (jsonAtMost.lines != jsonSize.lines || jsonAtMost.bytes < jsonSize.bytes) std::abort();
    // The bounds for any dictionary, as a program works them out before its dictionary is in.
    const std::size_t longest = file.Dictionary()->LongestName();
    const TListingSize anyNames = ListingSizeForAnyNames(file, longest);
    if (anyNames.lines != listingSize.lines || anyNames.bytes < listingSize.bytes) std::abort();
    const TListingSize jsonAnyNames = rgdjson::JsonSizeForAnyNames(file, longest);
    if (jsonAnyNames.lines != jsonSize.lines || jsonAnyNames.bytes < jsonSize.bytes) std::abort();
    if (jsonSize.bytes <= kLargestWrittenAgain) {
        TStringSink json;
        if (rgdjson::WriteJson(file, json) != (file.RootTable() != nullptr)) std::abort();
        if (json.text.size() != jsonSize.bytes) std::abort();
        if (static_cast<std::uint64_t>(std::count(json.text.begin(), json.text.end(), '\n')) != jsonSize.lines)
            std::abort();
    }
    if ((status == rcOk) != (file.LoadResult().fault == TLoadFault::None) ||
        (status != rcOk && file.LoadResult().reason.empty()))
        std::abort();
    if (listingSize.bytes > kLargestListed) return 0;
    TJoinedText listing; // CR LF between lines, as a saved listing
    const TStatus listed = ListToStrings(file, &listing);
    if (listing.Count() != listingSize.lines || listing.text.size() != listingSize.bytes) std::abort();
    if (listingSize.bytes <= kLargestWrittenAgain) {
        TStringSink text; // the same bytes written whole
        rgdtextlisting::WriteListing(file, text);
        if (text.text != listing.text) std::abort();
    }
    switch (status) {
    case rcOk:
        if (listed != rcOk || listing.Count() < 16) std::abort();
        break;
    case rcBadFormat:
    case rcUnsupported:
    case rcNoMemory:
    case rcReadFailed:
        break;
    default:
        std::abort();
    }
    return 0;
}
