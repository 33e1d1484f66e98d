// Writes the files the end-to-end tests need besides the examples: the small document
// whose listing is written out line by line in golden/worked.txt, with its dictionary,
// files that must be refused, and files whose entries share tables (see RgdShapes.h):
//   shared-table.rgd    100 entries lead to one table of 100 floats (10,100 lines below the header)
//   shared-strings.rgd  20 x 20 x 20 strings through two shared tables (8,420 lines)
//   shared-600.rgd      600 entries share a table whose 600 entries share a float (360,600 lines)
//   deep-999.rgd        999 nested tables, 100,000 floats in the innermost (1.4 GB listed with
//                       any dictionary, every line repeating the whole path)
//   lines-2p40.rgd      tables that each lead twice to the next: 2^40 + 14 lines
//   string-at-end.rgd   an 8-bit and a 16-bit string that begin at the end of the file (empty)
//   unknown-shared.rgd  an unknown type code in a table three entries share (one warning)
//   overlapping.rgd     entry arrays that overlap (refused as breaking the layout)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "RgdShapes.h"
#include "RgdWriter.h"

namespace {

using rgdwriter::Table;

bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

std::string Worked()
{
    Table weapon;
    weapon.String(0x49D60FAE, "shared/base").String(0x33, "Rifle").Bool(0x44, 1).WString(0x55, u"Gun");
    Table root;
    root.Float(0x11, 2.5f).Nested(0x22, weapon).Bool(0x66, 0);
    return rgdwriter::File(root);
}

const char* const kWorkedDictionary = "#RGD_DIC\r\n"
                                      "0x00000011=speed\r\n"
                                      "0x00000022=weapon\r\n"
                                      "0x00000033=name\r\n"
                                      "0x00000055=title\r\n"
                                      "0x00000066=armed\r\n";

// A root table whose entry count no list can hold.
std::string BadCount()
{
    std::string file = rgdwriter::Header();
    rgdwriter::PutU32(file, 0xFFFFFFFF); // -1
    return file;
}

// A string value of 3 MiB, longer than any block the listing is written in, then a float.
std::string LongLine()
{
    Table root;
    root.String(0x11, std::string(3 << 20, 'x')).Float(0x11, 2.5f);
    return rgdwriter::File(root);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: velkor-e2e-fixtures OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir / "worked-dictionary");
    Table one;
    one.Float(0x11, 1.0f);
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"worked.rgd", Worked()},
        {"worked-dictionary/RGD_DIC.TXT", kWorkedDictionary},
        {"not-chunky.rgd", "This is a text file, not a game-data file.\r\n"},
        {"empty.rgd", ""},
        {"lower-case-magic.rgd", "relic chunky" + rgdwriter::File(one).substr(12)},
        {"unsupported.rgd", rgdwriter::File(one, "DATAAEGX")},
        {"bad-count.rgd", BadCount()},
        {"long-line.rgd", LongLine()},
        {"shared-table.rgd", rgdshapes::SharedTable()},
        {"shared-strings.rgd", rgdshapes::SharedStrings()},
        {"shared-600.rgd", rgdshapes::Shared600()},
        {"deep-999.rgd", rgdshapes::Deep()},
        {"lines-2p40.rgd", rgdshapes::Doubling(39)},
        {"string-at-end.rgd", rgdshapes::StringAtEnd()},
        {"unknown-shared.rgd", rgdshapes::UnknownInShared()},
        {"overlapping.rgd", rgdshapes::OverlappingEntryArrays()},
    };
    bool ok = true;
    for (const auto& file : files) ok = WriteFile(dir / file.name, file.bytes) && ok;
    return ok ? 0 : 1;
}
