// velkor-genbench OUTDIR: writes the benchmark files flat.rgd, nested.rgd, shared-600.rgd,
// deep-999.rgd and RGD_DIC.TXT into OUTDIR (made when missing) and prints what it wrote.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "BenchFiles.h"
#include "RgdShapes.h"

namespace {

// Hands code back so that main can print and return in one statement: asked-for help goes to
// stdout with 0, a wrong call to stderr with 2. The figures in the text are typed by hand, so a
// change to kEntries, kLevels or kNamedKeys must be repeated here.
int Usage(std::FILE* out, int code)
{
    std::fputs("usage: velkor-genbench OUTDIR\n"
               "Writes the benchmark files into OUTDIR:\n"
               "  flat.rgd     1,000,000 float entries in one table (about 16 MB)\n"
               "  nested.rgd   1,000,000 entries in tables nested 10 levels deep\n"
               "  shared-600.rgd  600 entries share a table whose 600 entries share a float\n"
               "               (14 KB, 360,600 lines)\n"
               "  deep-999.rgd 999 nested tables, 100,000 floats in the innermost\n"
               "               (1.2 MB, 1.4 GB of listing under any dictionary)\n"
               "  RGD_DIC.TXT  names for 500,000 of their keys\n",
               out);
    return code;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test because the last buffered bytes are written only now, and an error in
    // the destructor would go unnoticed. A failed open also leaves the stream in a failed state,
    // so this one test covers opening, writing and closing.
    out.close();
    if (!out) {
        std::fprintf(stderr, "velkor-genbench: cannot write %s\n", path.string().c_str());
        return false;
    }
    std::printf("%s\t%zu bytes\n", path.string().c_str(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help"))
        return Usage(stdout, 0);
    // An empty argument, as an unset variable in quotes gives, counts as a wrong call.
    if (argc != 2 || argv[1][0] == '\0') return Usage(stderr, 2);
    try {
        const std::filesystem::path dir(argv[1]);
        // A folder that already exists is no error; a failure throws and ends in the handler
        // below.
        std::filesystem::create_directories(dir);
        // Each file is built whole in memory and freed before the next is begun, so the large ones
        // never add up. The first failure stops the run and leaves the files already written.
        if (!WriteFile(dir / "flat.rgd", genbench::FlatFile())) return 1;
        if (!WriteFile(dir / "nested.rgd", genbench::NestedFile())) return 1;
        if (!WriteFile(dir / "shared-600.rgd", rgdshapes::Shared600())) return 1;
        if (!WriteFile(dir / "deep-999.rgd", rgdshapes::Deep())) return 1;
        if (!WriteFile(dir / "RGD_DIC.TXT", genbench::DictionaryFile())) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkor-genbench: %s\n", e.what());
        return 1;
    }
    return 0;
}
