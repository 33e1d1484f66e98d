// Loading, sizing and listing the large benchmark files of velkor-genbench, and two files
// whose entries share tables: shared-600.rgd (600 entries share a table whose 600 entries
// share one float: 14 KB, 360,600 lines) and deep-999.rgd (999 nested tables, 100,000
// floats in the innermost: 1.2 MB, 1.4 GB of listing under names).
//
// The files are made in a temporary folder at start (or taken from VELKOR_BENCH_DIR when it
// names a folder holding flat.rgd, nested.rgd and RGD_DIC.TXT; the sharing files are always
// made). Every benchmark reports records per second (records as listed: a shared table's
// once per entry that reaches it); Load also MB of file per second and the peak of heap
// memory during Load per record (the file's bytes, the tree and the names; the dictionary,
// loaded before, not counted); ToStrings also MB of listing per second, into a TJoinedText
// and into a sink that only counts; ListingSize the listing's size worked out without it;
// Clear the release of a loaded tree.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "RgdShapes.h"
#include "gamedata/RgdFile.h"
#include "gamedata/RgdRefTable.h"
#include "output/ByteSink.h"
#include "output/RgdJson.h"
#include "output/RgdListing.h"
#include "output/RgdTextListing.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

// ---------------------------------------------------------------------------------------
// Heap accounting: every allocation through new, by its usable size.

namespace {

std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void* Allocate(std::size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    const auto now = liveBytes += static_cast<std::int64_t>(malloc_usable_size(p));
    auto peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void Release(void* p) noexcept
{
    if (p == nullptr) return;
    liveBytes -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}

// ---------------------------------------------------------------------------------------

namespace {

// Records as the listing meets them: a shared table's once for each entry that reaches it.
std::int64_t CountRecords(const TRGDRefTable& table)
{
    std::int64_t count = 0;
    std::vector<const TRGDRefTable*> stack{&table};
    while (!stack.empty()) {
        const TRGDRefTable* top = stack.back();
        stack.pop_back();
        count += top->EntryCount();
        for (const auto& record : top->Records())
            if (const TRGDRefTable* child = record.Child()) stack.push_back(child);
    }
    return count;
}

enum class EFile { Flat, Nested, Shared600, Deep };

class BenchFiles {
public:
    static const BenchFiles& Get()
    {
        static const BenchFiles files;
        return files;
    }
    std::string flat, nested, shared600, deep, dictionary;

    const std::string& Path(EFile file) const
    {
        switch (file) {
        case EFile::Flat:
            return flat;
        case EFile::Nested:
            return nested;
        case EFile::Shared600:
            return shared600;
        default:
            return deep;
        }
    }

private:
    BenchFiles()
    {
        dir_ = std::filesystem::temp_directory_path() / ("velkor-bench-gamedata-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        shared600 = Write("shared-600.rgd", rgdshapes::Shared600());
        deep = Write("deep-999.rgd", rgdshapes::Deep());
        if (const char* given = std::getenv("VELKOR_BENCH_DIR")) {
            const std::filesystem::path dir(given);
            flat = (dir / "flat.rgd").string();
            nested = (dir / "nested.rgd").string();
            dictionary = (dir / "RGD_DIC.TXT").string();
            return;
        }
        flat = Write("flat.rgd", genbench::FlatFile());
        nested = Write("nested.rgd", genbench::NestedFile());
        dictionary = Write("RGD_DIC.TXT", genbench::DictionaryFile());
    }
    ~BenchFiles()
    {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    std::string Write(const char* name, const std::string& bytes)
    {
        const auto path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path dir_;
};

// A document with or without the benchmark dictionary, its warnings silenced.
std::unique_ptr<TRGDFile> MakeDocument(bool named)
{
    ScopedMessageBoxHook quiet([](const std::string&, const std::string&) {});
    const auto& files = BenchFiles::Get();
    auto file = std::make_unique<TRGDFile>(named ? files.dictionary : files.dictionary + ".none");
    return file;
}

// A document of the file, loaded; none, and the benchmark skipped, when it does not load.
std::unique_ptr<TRGDFile> LoadedDocument(benchmark::State& state, EFile which, bool named)
{
    auto file = MakeDocument(named);
    file->fileName = BenchFiles::Get().Path(which);
    if (file->Load() == rcOk) return file;
    state.SkipWithError("Load failed");
    return nullptr;
}

void Load(benchmark::State& state, EFile which, bool named)
{
    const auto& files = BenchFiles::Get();
    auto file = MakeDocument(named);
    if (named && file->Dictionary() == nullptr) {
        state.SkipWithError("the dictionary does not load");
        return;
    }
    file->fileName = files.Path(which);
    std::int64_t records = 0;
    std::int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        file->Clear();
        const std::int64_t before = liveBytes.load();
        peakBytes = before;
        state.ResumeTiming();
        if (file->Load() != rcOk) {
            state.SkipWithError("Load failed");
            return;
        }
        state.PauseTiming();
        peak = std::max(peak, peakBytes.load() - before);
        records = CountRecords(*file->RootTable());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() * file->Size());
    state.counters["records"] = static_cast<double>(records);
    state.counters["peak_bytes_per_record"] = static_cast<double>(peak) / static_cast<double>(records);
}

// Releasing a loaded document's tree and bytes, what every run pays before it ends. A fixed
// number of rounds: each loads the file again, untimed, and releasing takes next to nothing.
void Clear(benchmark::State& state, EFile which, bool named)
{
    const auto& files = BenchFiles::Get();
    auto file = MakeDocument(named);
    file->fileName = files.Path(which);
    std::int64_t records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (file->Load() != rcOk) {
            state.SkipWithError("Load failed");
            return;
        }
        records = CountRecords(*file->RootTable());
        state.ResumeTiming();
        file->Clear();
    }
    state.SetItemsProcessed(state.iterations() * records);
}

// Counts the bytes of the lines and keeps none: the listing's own cost, without that of
// growing one string of the whole listing.
class TCountingLines : public TStrings {
public:
    void Add(std::string_view line) override { bytes += line.size() + 1; }
    std::size_t bytes = 0;
};

// One string of the whole listing, lines joined with "\n" as the window's text area takes them.
class TTextAreaText : public TJoinedText {
public:
    TTextAreaText() : TJoinedText("\n") {}
};

std::size_t SinkBytes(const TJoinedText& text)
{
    return text.text.size();
}
std::size_t SinkBytes(const TCountingLines& sink)
{
    return sink.bytes;
}

template <typename Sink> void ToStrings(benchmark::State& state, EFile which, bool named)
{
    const auto file = LoadedDocument(state, which, named);
    if (!file) return;
    const std::int64_t records = CountRecords(*file->RootTable());
    std::size_t bytes = 0;
    for (auto _ : state) {
        Sink sink;
        ListToStrings(*file, &sink);
        bytes = SinkBytes(sink);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["listing_bytes"] = static_cast<double>(bytes);
}

// The listing's size, worked out from the tree without listing it.
void ListingSize(benchmark::State& state, EFile which, bool named)
{
    const auto file = LoadedDocument(state, which, named);
    if (!file) return;
    const std::int64_t records = CountRecords(*file->RootTable());
    TListingSize size;
    for (auto _ : state) {
        size = ListingSize(*file);
        benchmark::DoNotOptimize(size);
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["listing_lines"] = static_cast<double>(size.lines);
    state.counters["listing_bytes"] = static_cast<double>(size.bytes);
}

// Into a TJoinedText, one string of the whole listing, as the window's text takes it.
void ToText(benchmark::State& state, EFile which, bool named)
{
    ToStrings<TTextAreaText>(state, which, named);
}

// Into a sink that only counts.
void Counted(benchmark::State& state, EFile which, bool named)
{
    ToStrings<TCountingLines>(state, which, named);
}

// The whole text listing or JSON document written to a byte sink that only counts, as
// velkor-dump writes them to its file or standard output.
void Written(benchmark::State& state, EFile which, bool named, bool json)
{
    const auto file = LoadedDocument(state, which, named);
    if (!file) return;
    const std::int64_t records = CountRecords(*file->RootTable());
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        TCountingSink sink;
        if (json)
            rgdjson::WriteJson(*file, sink);
        else
            rgdtextlisting::WriteListing(*file, sink);
        bytes = sink.bytes;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["output_bytes"] = static_cast<double>(bytes);
}

void TextWritten(benchmark::State& state, EFile which, bool named)
{
    Written(state, which, named, false);
}

void JsonWritten(benchmark::State& state, EFile which, bool named)
{
    Written(state, which, named, true);
}

// The JSON document's size, exact and quick bound, worked out without writing it.
void JsonSize(benchmark::State& state, EFile which, bool atMost)
{
    const auto file = LoadedDocument(state, which, true);
    if (!file) return;
    const std::int64_t records = CountRecords(*file->RootTable());
    TListingSize size;
    for (auto _ : state) {
        size = rgdjson::JsonSize(*file, atMost);
        benchmark::DoNotOptimize(size);
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["json_bytes"] = static_cast<double>(size.bytes);
}

BENCHMARK_CAPTURE(Load, Flat, EFile::Flat, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, FlatNamed, EFile::Flat, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, Nested, EFile::Nested, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, NestedNamed, EFile::Nested, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Clear, FlatNamed, EFile::Flat, true)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(Clear, NestedNamed, EFile::Nested, true)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(ToText, Flat, EFile::Flat, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToText, FlatNamed, EFile::Flat, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToText, NestedNamed, EFile::Nested, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Counted, Flat, EFile::Flat, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Counted, FlatNamed, EFile::Flat, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Counted, NestedNamed, EFile::Nested, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextWritten, FlatNamed, EFile::Flat, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JsonWritten, FlatNamed, EFile::Flat, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextWritten, NestedNamed, EFile::Nested, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JsonWritten, NestedNamed, EFile::Nested, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JsonSize, NestedNamed, EFile::Nested, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JsonSize, NestedNamedAtMost, EFile::Nested, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, Shared600Named, EFile::Shared600, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, DeepNamed, EFile::Deep, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Counted, Shared600Named, EFile::Shared600, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Counted, DeepNamed, EFile::Deep, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListingSize, FlatNamed, EFile::Flat, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListingSize, NestedNamed, EFile::Nested, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListingSize, Shared600Named, EFile::Shared600, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListingSize, DeepNamed, EFile::Deep, true)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
