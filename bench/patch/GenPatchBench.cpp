// velkor-genpatch OUTDIR: writes long-string.rgd into OUTDIR (made when missing), the file
// bench/patch/run.sh edits beside the velkor-genbench files: one table holding a string of
// 1,000,000 characters and after it 80,000 floats, so that one change's bytes are long and
// many short changes lie within them of each other.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "RgdWriter.h"

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0' || std::string_view(argv[1]) == "--help") {
        std::fputs("usage: velkor-genpatch OUTDIR\n"
                   "Writes OUTDIR/long-string.rgd: a 1,000,000-character string, then 80,000 floats.\n",
                   argc == 2 && std::string_view(argv[1]) == "--help" ? stdout : stderr);
        return argc == 2 && std::string_view(argv[1]) == "--help" ? 0 : 2;
    }
    try {
        const std::filesystem::path dir(argv[1]);
        std::filesystem::create_directories(dir);
        rgdwriter::Table root;
        root.String(1, std::string(1000000, 'a'));
        for (std::uint32_t i = 0; i < 80000; ++i) root.Float(2 + i, static_cast<float>(i % 1000) + 0.25f);
        const std::string bytes = rgdwriter::File(root);
        const std::filesystem::path path = dir / "long-string.rgd";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "velkor-genpatch: cannot write %s\n", path.string().c_str());
            return 1;
        }
        std::printf("%s\t%zu bytes\n", path.string().c_str(), bytes.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkor-genpatch: %s\n", e.what());
        return 1;
    }
    return 0;
}
