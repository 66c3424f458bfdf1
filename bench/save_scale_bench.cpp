// Encode time per entry of records 1, 10 and 100 times the size of a long-played one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <type_traits>

#include "core/Data.h"
#include "tests/nrbf/SaveCases.h"

namespace {

// A record with `scale` times the entries of the long-played one: encode time per entry must not
// grow with the record.
std::shared_ptr<SaveFile::Data> Scaled(int scale, size_t& entries) {
    auto d = savecases::Full();
    auto grow = [&](auto& list) {
        const size_t n = list.size();
        for (int k = 1; k < scale; ++k)
            for (size_t i = 0; i < n; ++i) {
                auto e = std::make_shared<typename std::decay_t<decltype(*list[i])>>(*list[i]);
                list.push_back(e);
            }
        entries += list.size();
    };
    entries = 0;
    grow(*d->unlockGame);
    grow(*d->mission);
    grow(*d->upgrade);
    grow(*d->achieve);
    grow(d->towerData->towerList);
    // Each copy its own texts, as a long-played record has them.
    for (size_t i = 0; i < d->mission->size(); ++i) (*d->mission)[i]->missionId = "m" + std::to_string(i);
    for (size_t i = 0; i < d->upgrade->size(); ++i) (*d->upgrade)[i]->id = "U" + std::to_string(i + 1);
    for (size_t i = 0; i < d->achieve->size(); ++i) (*d->achieve)[i]->id = "A" + std::to_string(i + 1);
    return d;
}

template <auto encode> void EncodeScaled(benchmark::State& state) {
    size_t entries = 0;
    auto d = Scaled(int(state.range(0)), entries);
    for (auto _ : state) {
        auto b = encode(*d);
        benchmark::DoNotOptimize(b);
    }
    state.counters["entries"] = double(entries);
    state.counters["per_entry"] =
        benchmark::Counter(double(entries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_SaveEncodeScaled(benchmark::State& state) { EncodeScaled<&SaveFile::Encode>(state); }
void BM_SaveEncodeGraphScaled(benchmark::State& state) { EncodeScaled<&SaveFile::EncodeGraph>(state); }
BENCHMARK(BM_SaveEncodeScaled)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveEncodeGraphScaled)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
