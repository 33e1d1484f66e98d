// Writes the seed corpora of the harnesses: small game-data files and dictionaries.
// Usage: fuzz_make_seeds RGD_DIR DIC_DIR

#include <cstdio>
#include <fstream>
#include <string>

#include "RgdShapes.h"
#include "RgdWriter.h"

using rgdwriter::Table;

namespace {

// Binary mode puts the bytes on disk exactly as built; text mode on Windows would turn each \n of
// the dictionary seeds into \r\n. An older seed of the same name is replaced. The folder must
// already exist, since opening a stream does not create one.
void Write(const std::string& dir, const std::string& name, const std::string& bytes)
{
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_make_seeds RGD_DIR DIC_DIR\n");
        return 2;
    }
    const std::string rgd = argv[1];
    const std::string dic = argv[2];

    Table weapon;
    // Key 0x49D60FAE holds a table's reference text. Of the other keys here and in the root, the
    // file harness's dictionary names 0x11, 0x22 and 0x33 but not 0x44, 0x55 and 0x66, so one
    // listing mixes named and unnamed keys.
    weapon.String(0x49D60FAE, "shared/base").String(0x33, "Rifle").Bool(0x44, 1).WString(0x55, u"Gun");
    Table root;
    root.Float(0x11, 2.5f).Nested(0x22, weapon).Bool(0x66, 0);
    Write(rgd, "listing-example.rgd", rgdwriter::File(root));

    Table every;
    every.Float(1, -0.125f).Bool(2, 0x100).String(3, "quote \" tab \t end").WString(4, u"\u20AC\u0100");
    every.Value(5, 1, "").Float(6, 1e10f).Nested(7, Table{});
    Write(rgd, "every-type.rgd", rgdwriter::File(every));

    Table shared;
    // Keys 2 and 3 bring no data of their own: both point at offset 0, where the text of key 1
    // lies, and read it under type codes 3 and 100.
    shared.String(1, "same").At(2, 3, 0).At(3, 100, 0);
    Write(rgd, "shared-offsets.rgd", rgdwriter::File(shared));

    Table deep;
    // Built from the inside out: each pass wraps the tree so far in a new table, so eight passes
    // give nine tables, the innermost one empty.
    for (int level = 0; level < 8; ++level) {
        Table outer;
        outer.String(0x49D60FAE, "level").Nested(0x22, deep);
        deep = outer;
    }
    Write(rgd, "nested.rgd", rgdwriter::File(deep));

    // Tables and values shared across tables, strings at the very end, entry arrays that
    // overlap, listings too large to write.
    Write(rgd, "shared-table.rgd", rgdshapes::SharedTable());
    Write(rgd, "shared-strings.rgd", rgdshapes::SharedStrings());
    Write(rgd, "shared-600.rgd", rgdshapes::Shared600());
    Write(rgd, "deep.rgd", rgdshapes::Deep(50, 20));
    Write(rgd, "doubling.rgd", rgdshapes::Doubling(45));
    Write(rgd, "string-at-end.rgd", rgdshapes::StringAtEnd());
    Write(rgd, "unknown-shared.rgd", rgdshapes::UnknownInShared());
    Write(rgd, "overlapping.rgd", rgdshapes::OverlappingEntryArrays(40));

    Write(rgd, "empty-root.rgd", rgdwriter::File(Table{}));
    Write(rgd, "unsupported.rgd", rgdwriter::File(Table{}, "DATAAEGX"));
    // The file ends where its root table would begin.
    Write(rgd, "header-only.rgd", rgdwriter::Header());

    Write(dic, "small.txt", "#RGD_DIC\r\n0x00000011=speed\r\n0x00000022=weapon # c\r\n  0X1f=low\n\r0x=none\n");
    // Malformed numbers: a blank before '=', a '#' among the digits, a G that is no hexadecimal
    // digit, and nine digits where 32 bits hold eight.
    Write(dic, "syntax.txt", "#RGD_DIC\n0x12 =bad\n0x1#2=bad\n0x12G4=early\n# comment\n0xABCDEF012=long\n");
    Write(dic, "header-only.txt", "#RGD_DIC\r\n\r\n");
    return 0;
}
