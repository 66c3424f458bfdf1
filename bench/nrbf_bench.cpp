#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "core/Data.h"
#include "core/DataManager.h"
#include "tests/nrbf/SaveCases.h"

// A long-played record: 27 games, 30 missions, 5 upgrades, 6 achievements, 50 tower floors.
static void BM_SaveDecode(benchmark::State& state) {
    auto bytes = *SaveFile::Encode(*savecases::Full());
    for (auto _ : state) {
        auto d = SaveFile::Decode(bytes);
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SaveDecode);

static void BM_SaveEncode(benchmark::State& state) {
    auto d = savecases::Full();
    for (auto _ : state) {
        auto b = SaveFile::Encode(*d);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_SaveEncode);

static void BM_SaveDecodeEncode(benchmark::State& state) {
    auto bytes = *SaveFile::Encode(*savecases::Full());
    for (auto _ : state) {
        auto d = SaveFile::Decode(bytes);
        auto b = SaveFile::Encode(**d);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_SaveDecodeEncode);

// The general route, which takes every other layout (older files, other writers) and reports
// errors: the object graph and the mapping by names.
static void BM_SaveDecodeGraph(benchmark::State& state) {
    auto bytes = *SaveFile::Encode(*savecases::Full());
    for (auto _ : state) {
        auto d = SaveFile::DecodeGraph(bytes);
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SaveDecodeGraph);

static void BM_SaveEncodeGraph(benchmark::State& state) {
    auto d = savecases::Full();
    for (auto _ : state) {
        auto b = SaveFile::EncodeGraph(*d);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_SaveEncodeGraph);

// The whole save as the game does it: encode, temp file, fsync, backup link, rename, dir fsync.
static void BM_SaveToDisk(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / ("quorrel-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        SaveFile::DataManager dm((dir / "quorrel").string());
        dm.saveData = savecases::Full();
        for (auto _ : state) {
            dm.saveData->coins++;
            auto err = dm.Saving();
            if (err) state.SkipWithError(err->message.c_str());
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The object stream layer alone, without the mapping onto the record.
static void BM_NrbfRead(benchmark::State& state) {
    auto bytes = *SaveFile::Encode(*savecases::Full());
    for (auto _ : state) {
        auto g = eng::nrbf::Read(bytes);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_NrbfRead);

static void BM_NrbfWrite(benchmark::State& state) {
    auto g = eng::nrbf::Read(*SaveFile::Encode(*savecases::Full()));
    for (auto _ : state) {
        auto b = eng::nrbf::Write(*g);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_NrbfWrite);
