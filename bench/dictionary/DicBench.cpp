// The key dictionary at full size: loading the 500,000-name RGD_DIC.TXT of velkor-genbench
// (about 14 MB) and looking up a million hashes, half of them present, in no order, and a
// million that are all present, in that dictionary and in one of the same names under
// hashes spread as a hash function spreads them.
//
// Counters: load speed (bytes_per_second), lookups (items_per_second, time_per_lookup),
// and memory: the process's peak resident size so far (peak_rss_MB), the same less the
// size before the first load (peak_growth_MB), and both over the file's size.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "BenchFiles.h"
#include "dictionary/RgdDic.h"
#include "platform/Heap.h"

namespace {

constexpr int LookupCount = 1000000;

struct GeneratedDictionary {
    std::string path;
    double bytes = 0;
    std::vector<std::uint32_t> hashes;
};

// Peak resident size of the process so far, in bytes.
double PeakRss()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

double baselineRss = 0;

// A hash of n as a hash function gives it: velkor-genbench's keys step by one constant and
// so spread over the hash range far more evenly than a game's keys do, which flatters any
// layout that places entries by their hash. A bijection, so the hashes stay distinct.
std::uint32_t MixedHash(std::uint32_t n)
{
    n ^= n >> 16;
    n *= 0x85EBCA6Bu;
    n ^= n >> 13;
    n *= 0xC2B2AE35u;
    n ^= n >> 16;
    return n;
}

// The benchmark dictionary of velkor-genbench (genbench::DictionaryFile, line for line),
// written in pieces so that making the file does not raise the process's peak memory,
// and the hashes it names; with mixed, the same names under MixedHash of their keys.
GeneratedDictionary Generate(bool mixed)
{
    GeneratedDictionary dictionary;
    dictionary.path =
        (std::filesystem::temp_directory_path() /
         ("velkor-bench-RGD_DIC-" + std::string(mixed ? "mixed-" : "") + std::to_string(getpid()) + ".TXT"))
            .string();
    std::FILE* file = std::fopen(dictionary.path.c_str(), "wb");
    if (file == nullptr) return dictionary;
    std::string chunk = "#RGD_DIC\r\n";
    dictionary.hashes.reserve(genbench::kNamedKeys);
    for (std::uint32_t n = 0; n < genbench::kNamedKeys; ++n) {
        const std::uint32_t hash = mixed ? MixedHash(genbench::Key(2 * n)) : genbench::Key(2 * n);
        dictionary.hashes.push_back(hash);
        char key[16];
        std::snprintf(key, sizeof key, "0x%08X=", hash);
        chunk.append(key).append(genbench::KeyName(2 * n)).append("\r\n");
        if (chunk.size() > 60000) {
            std::fwrite(chunk.data(), 1, chunk.size(), file);
            chunk.clear();
        }
    }
    std::fwrite(chunk.data(), 1, chunk.size(), file);
    std::fclose(file);
    dictionary.bytes = static_cast<double>(std::filesystem::file_size(dictionary.path));
    return dictionary;
}

struct GeneratedDictionaries {
    GeneratedDictionary genbench;
    GeneratedDictionary mixed;
};

const GeneratedDictionaries& Dictionaries()
{
    static const GeneratedDictionaries dictionaries = [] {
        GeneratedDictionaries generated{Generate(false), Generate(true)};
        baselineRss = PeakRss();
        return generated;
    }();
    return dictionaries;
}

const GeneratedDictionary& Dictionary()
{
    return Dictionaries().genbench;
}

void ReportMemory(benchmark::State& state)
{
    const double peak = PeakRss();
    const double bytes = Dictionary().bytes;
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["peak_rss_MB"] = peak / 1e6;
    state.counters["peak_growth_MB"] = (peak - baselineRss) / 1e6;
    state.counters["peak_rss_per_file"] = peak / bytes;
    state.counters["peak_growth_per_file"] = (peak - baselineRss) / bytes;
}

void BM_Load(benchmark::State& state)
{
    const auto& dictionary = Dictionary();
    std::int32_t count = 0;
    for (auto _ : state) {
        TRGDDic dic;
        if (dic.LoadFromFile(dictionary.path) != rcOk) {
            state.SkipWithError("load failed");
            return;
        }
        count = dic.Count();
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dictionary.bytes));
    state.counters["entries"] = count;
    ReportMemory(state);
}

// A million hashes, each present or random (and so almost surely absent) by turns of a
// cheap generator that needs no memory of its own; with namedOnly, every one present, as
// the keys of a game-data file are.
template <typename Lookup>
void RunLookups(benchmark::State& state, Lookup lookup, bool namedOnly = false,
                const GeneratedDictionary& dictionary = Dictionary())
{
    TRGDDic dic;
    if (dic.LoadFromFile(dictionary.path) != rcOk) {
        state.SkipWithError("load failed");
        return;
    }
    const auto& hashes = dictionary.hashes;
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    std::int64_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < LookupCount; ++i) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            const auto pick = static_cast<std::uint32_t>(seed >> 32);
            const std::uint32_t hash =
                (namedOnly || (seed & 1)) ? hashes[(static_cast<std::uint64_t>(pick) * hashes.size()) >> 32] : pick;
            found += lookup(dic, hash) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * LookupCount);
    state.counters["time_per_lookup"] = benchmark::Counter(static_cast<double>(state.iterations()) * LookupCount,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["found_share"] =
        static_cast<double>(found) / (static_cast<double>(state.iterations()) * LookupCount);
    ReportMemory(state);
}

void BM_NameOf(benchmark::State& state)
{
    RunLookups(state, [](const TRGDDic& dic, std::uint32_t hash) { return dic.NameOf(hash).has_value(); });
}

void BM_NameOfNamed(benchmark::State& state)
{
    RunLookups(
        state, [](const TRGDDic& dic, std::uint32_t hash) { return dic.NameOf(hash).has_value(); }, true);
}

void BM_NameOfNamedMixedHashes(benchmark::State& state)
{
    RunLookups(
        state, [](const TRGDDic& dic, std::uint32_t hash) { return dic.NameOf(hash).has_value(); }, true,
        Dictionaries().mixed);
}

} // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameOf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameOfNamed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameOfNamedMixedHashes)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The heap set up as the programs have it, so that the dictionary's large blocks are
    // backed as they are there.
    SetUpHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Dictionaries();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove(Dictionaries().genbench.path, ec);
    std::filesystem::remove(Dictionaries().mixed.path, ec);
    return 0;
}
