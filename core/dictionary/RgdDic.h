#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/Status.h"

// One entry line of the key dictionary file: "0xHASH=name", with optional leading
// blanks and anything after the name ignored.
class TRGDDicEntry {
public:
    void Clear();

    // Fills the entry from one line (NUL-terminated 8-bit text). rcOk, rcBadArgument (no
    // text), rcBadFormat (not an entry line), rcSyntax (key not followed by '=').
    TStatus ParseLine(const char* text);

    std::string line;                // from the key's first character to the end of the line
    std::optional<std::string> key;  // the key as written, "0x" included; none before parsing
    std::optional<std::string> name; // the name, possibly empty; none before parsing
    std::uint32_t hash = 0xFFFFFFFF; // the "%08X" value of the key's digits, or 0xFFFFFFFF
};

// The order of the dictionary: absent entries last, then hashes compared as signed
// 32-bit numbers. Returns -1, 0 or 1.
int CompareDicEntries(const TRGDDicEntry* a, const TRGDDicEntry* b);

// The key dictionary, RGD_DIC.TXT: key hashes to names.
class TRGDDic {
public:
    TRGDDic() = default;
    ~TRGDDic() { Clear(); }
    TRGDDic(const TRGDDic&) = delete;
    TRGDDic& operator=(const TRGDDic&) = delete;

    // Clears, then reads and parses the file: rcOk, rcNoSuchFile, rcBadFormat or rcNoMemory.
    TStatus LoadFromFile(const std::string& fileName);

    void Clear();

    // The name of the first entry (in list order) with this hash, or null when there is
    // none. The text is lent until the next Clear, load or destruction.
    const std::string* NameOf(std::uint32_t hash) const;

    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};
