// velkor-genpatch OUTDIR: writes into OUTDIR (made when missing) the files bench/patch/run.sh
// edits beside the velkor-genbench files:
//   long-string.rgd  one table holding a string of 1,000,000 characters and after it 80,000
//                    floats, so that one change's bytes are long and many short changes lie
//                    within them of each other;
//   doubling-20.rgd  20 tables in a chain, each with two entries leading to the next, the
//                    last holding one float: 2^20 paths to one value;
//   shared-1m.rgd    one table of 1,000,000 entries sharing one float.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "RgdShapes.h"
#include "RgdWriter.h"

namespace {

bool Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "velkor-genpatch: cannot write %s\n", path.string().c_str());
        return false;
    }
    std::printf("%s\t%zu bytes\n", path.string().c_str(), bytes.size());
    return true;
}

// `doublings` tables in a chain from the root, each with two entries leading to the next,
// the last holding one float (2.5): 2^doublings paths to one value.
std::string DoublingToFloat(int doublings)
{
    std::string out = rgdwriter::Header();
    for (int i = 0; i < doublings; ++i) out += rgdshapes::AllAt(2, rgdshapes::kTable, 0);
    return out + rgdshapes::AllAt(1, rgdshapes::kFloat, 0) + rgdwriter::F32(2.5f);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0' || std::string_view(argv[1]) == "--help") {
        std::fputs("usage: velkor-genpatch OUTDIR\n"
                   "Writes OUTDIR/long-string.rgd (a 1,000,000-character string, then 80,000\n"
                   "floats), OUTDIR/doubling-20.rgd (2^20 paths to one float) and\n"
                   "OUTDIR/shared-1m.rgd (1,000,000 entries sharing one float).\n",
                   argc == 2 && std::string_view(argv[1]) == "--help" ? stdout : stderr);
        return argc == 2 && std::string_view(argv[1]) == "--help" ? 0 : 2;
    }
    try {
        const std::filesystem::path dir(argv[1]);
        std::filesystem::create_directories(dir);
        rgdwriter::Table root;
        root.String(1, std::string(1000000, 'a'));
        for (std::uint32_t i = 0; i < 80000; ++i) root.Float(2 + i, static_cast<float>(i % 1000) + 0.25f);
        if (!Write(dir / "long-string.rgd", rgdwriter::File(root)) ||
            !Write(dir / "doubling-20.rgd", DoublingToFloat(20)) ||
            !Write(dir / "shared-1m.rgd",
                   rgdwriter::Header() + rgdshapes::AllAt(1000000, rgdshapes::kFloat, 0) + rgdwriter::F32(2.5f)))
            return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkor-genpatch: %s\n", e.what());
        return 1;
    }
    return 0;
}
