#pragma once

// Shared helpers of the game-data tests: a dictionary file, a loaded document and a
// recorder of message boxes. Every file is made by rgdwriter in the test itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "RgdWriter.h"
#include "TempDir.h"
#include "gamedata/RgdFile.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "output/ByteSink.h"
#include "output/RgdJson.h"
#include "output/RgdListing.h"
#include "output/RgdTextListing.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

namespace gdtest {

// A document's listing and JSON document, as velkor-dump writes them.
inline std::string ListingText(const TRGDFile& file)
{
    TStringSink sink;
    rgdtextlisting::WriteListing(file, sink);
    return sink.text;
}
inline std::string JsonText(const TRGDFile& file)
{
    TStringSink sink;
    rgdjson::WriteJson(file, sink);
    return sink.text;
}

using Box = std::pair<std::string, std::string>; // text, caption
using Names = std::vector<std::pair<std::uint32_t, std::string>>;

inline const Box kUnknownIdBox{"Encountered an unknown ID while reading tree!", "Warning"};
inline const Box kNoDictionaryBox{"Could not load RGD dictionary, sorry.", "Warning"};

// Records every message box shown while it lives.
class BoxRecorder {
public:
    BoxRecorder()
        : hook_([this](const std::string& text, const std::string& caption) { boxes.emplace_back(text, caption); })
    {
    }
    std::vector<Box> boxes;

private:
    ScopedMessageBoxHook hook_;
};

// Counts the lines a listing appends and the bytes of the listing as a saved text (CR LF
// between lines), keeping only the last line.
class TCountingLines : public TStrings {
public:
    void Add(std::string_view line) override
    {
        bytes += line.size() + (lines > 0 ? 2 : 0);
        ++lines;
        last.assign(line);
    }
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
    std::string last;
};

// An RGD_DIC.TXT naming the given hashes.
inline std::string DictionaryText(const Names& names)
{
    std::string text = "#RGD_DIC\r\n";
    for (const auto& [hash, name] : names) {
        std::string hex;
        for (int i = 7; i >= 0; --i) hex.push_back("0123456789ABCDEF"[(hash >> (4 * i)) & 0xF]);
        text += "0x" + hex + "=" + name + "\r\n";
    }
    return text;
}

// The names of the worked example.
inline const Names kExampleNames{
    {0x11, "speed"}, {0x22, "weapon"}, {0x33, "name"}, {0x55, "title"}, {0x66, "armed"},
};

// The worked example's root table.
inline rgdwriter::Table ExampleRoot()
{
    rgdwriter::Table weapon;
    weapon.String(RefKeyHash, "shared/base").String(0x33, "Rifle").Bool(0x44, 1).WString(0x55, u"Gun");
    rgdwriter::Table root;
    root.Float(0x11, 2.5f).Nested(0x22, weapon).Bool(0x66, 0);
    return root;
}

// The whole text of an RGD_DIC.TXT, as Loaded's dictionary.
struct DictionaryFile {
    std::string text;
};

// A document loaded from the given bytes, with a dictionary of the given names (or text)
// or, without names, with none (its construction warning is kept apart from the boxes of
// Load).

class Loaded {
public:
    explicit Loaded(std::string_view bytes, const std::optional<Names>& names = std::nullopt)
        : Loaded(bytes, names ? std::optional<std::string>(DictionaryText(*names)) : std::nullopt)
    {
    }
    Loaded(std::string_view bytes, const DictionaryFile& dictionary)
        : Loaded(bytes, std::optional<std::string>(dictionary.text))
    {
    }

    TRGDFile& File() { return file_; }
    const TRGDRefTable& Root() const { return *file_.RootTable(); }

    std::vector<std::string> Listing() const
    {
        TStringList lines;
        ListToStrings(file_, &lines);
        return lines.lines;
    }

    // The listing without the sixteen header lines.
    std::vector<std::string> Body() const
    {
        auto lines = Listing();
        if (lines.size() >= 16) lines.erase(lines.begin(), lines.begin() + 16);
        return lines;
    }

private:
    Loaded(std::string_view bytes, const std::optional<std::string>& dictionaryText)
        : file_(MakeFile(dictionaryText)), constructionBoxes(std::exchange(recorder_.boxes, {}))
    {
        file_.fileName = dir_.Write("test.rgd", bytes);
        status = file_.Load();
        boxes = std::exchange(recorder_.boxes, {});
    }

    TRGDFile MakeFile(const std::optional<std::string>& dictionaryText)
    {
        if (dictionaryText) return TRGDFile(dir_.Write("RGD_DIC.TXT", *dictionaryText));
        return TRGDFile(dir_.File("no-dictionary.txt"));
    }

    TempDir dir_;
    BoxRecorder recorder_;
    TRGDFile file_;

public:
    std::vector<Box> constructionBoxes;
    std::vector<Box> boxes; // shown by Load
    TStatus status = 0;
};

} // namespace gdtest
