// velkor-gentree OUTDIR: a game-like tree of game-data files for timing velkor-dump on
// whole folders: 5,000 files of about 13 KB in 20 folders, the same 250 names in every
// folder (as real trees repeat names such as default.rgd), and an RGD_DIC.TXT naming most
// of their keys. The files differ in their values; each has nested tables with reference
// texts, floats, booleans, strings and 16-bit strings. Beside the tree, in shapes/, files
// whose listings are far larger than they are (shared tables, deep nesting, 2^40 lines),
// for measuring velkor-dump's memory on big listings.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "RgdShapes.h"
#include "RgdWriter.h"

namespace {

constexpr int kFolders = 20;
constexpr int kNames = 250;
constexpr std::uint32_t kKeys = 4000;
constexpr std::uint32_t kRefKeyHash = 0x49D60FAE;

std::uint32_t Key(std::uint32_t i)
{
    return (i + 1) * 2654435761u;
}

// One file: a root table of scalars and four nested tables, each with one more inside.
std::string MakeFile(std::uint32_t seed)
{
    std::uint32_t state = seed * 747796405u + 2891336453u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    auto fill = [&](rgdwriter::Table& table, int scalars) {
        for (int j = 0; j < scalars; ++j) {
            const std::uint32_t key = Key(next() % kKeys);
            switch (next() % 8) {
            case 0:
                table.Bool(key, next() & 1);
                break;
            case 1:
                table.String(key, "value_" + std::to_string(next() % 10000));
                break;
            case 2:
                table.WString(key, u"wide text");
                break;
            default:
                table.Float(key, static_cast<float>(next() % 100000) / 64.0f);
            }
        }
    };
    rgdwriter::Table root;
    root.String(kRefKeyHash, "units/base_" + std::to_string(seed % 40));
    fill(root, 250);
    for (int t = 0; t < 4; ++t) {
        rgdwriter::Table child;
        child.String(kRefKeyHash, "parts/part_" + std::to_string(t));
        fill(child, 80);
        rgdwriter::Table inner;
        fill(inner, 30);
        child.Nested(Key(next() % kKeys), inner);
        root.Nested(Key(next() % kKeys), child);
    }
    return rgdwriter::File(root);
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "velkor-gentree: cannot write %s\n", path.string().c_str());
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0' || std::string_view(argv[1]) == "--help") {
        std::fputs("usage: velkor-gentree OUTDIR\n"
                   "Writes OUTDIR/tree/folder_NN/unit_NNN.rgd (20 folders of the same 250 names,\n"
                   "about 13 KB each), OUTDIR/RGD_DIC.TXT, and OUTDIR/shapes/shared-600.rgd,\n"
                   "deep-999.rgd and lines-2p40.rgd.\n",
                   argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    try {
        const std::filesystem::path dir(argv[1]);
        std::uint64_t bytes = 0;
        for (int f = 0; f < kFolders; ++f) {
            char folder[32];
            std::snprintf(folder, sizeof folder, "folder_%02d", f);
            const auto path = dir / "tree" / folder;
            std::filesystem::create_directories(path);
            for (int n = 0; n < kNames; ++n) {
                char name[32];
                std::snprintf(name, sizeof name, "unit_%03d.rgd", n);
                const std::string file = MakeFile(static_cast<std::uint32_t>(f * kNames + n));
                if (!WriteFile(path / name, file)) return 1;
                bytes += file.size();
            }
        }
        std::string dictionary = "#RGD_DIC\r\n";
        for (std::uint32_t i = 0; i < kKeys; i += 4)
            for (std::uint32_t k = i; k < i + 3; ++k) { // three keys in four are named
                char line[64];
                std::snprintf(line, sizeof line, "0x%08X=attribute_key_%u\r\n", Key(k), k);
                dictionary += line;
            }
        if (!WriteFile(dir / "RGD_DIC.TXT", dictionary)) return 1;
        std::filesystem::create_directories(dir / "shapes");
        if (!WriteFile(dir / "shapes" / "shared-600.rgd", rgdshapes::Shared600()) ||
            !WriteFile(dir / "shapes" / "deep-999.rgd", rgdshapes::Deep()) ||
            !WriteFile(dir / "shapes" / "lines-2p40.rgd", rgdshapes::Doubling()))
            return 1;
        std::printf("%d files, %llu bytes, in %s\n", kFolders * kNames, static_cast<unsigned long long>(bytes),
                    (dir / "tree").string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkor-gentree: %s\n", e.what());
        return 1;
    }
    return 0;
}
