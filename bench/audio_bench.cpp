#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/AudioManager.h"
#include "engine/scene/Object.h"

// Audio on SDL's dummy driver: the real mixer and decoders, no sound card needed.
namespace {

void OpenMixer() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::AudioDevice::Open(eng::AudioBackend::Mixer);
}

// Start-up cost on the main thread: reading every definition and queueing every clip. Decoding
// runs on the loader thread and is not counted here.
void BM_AudioStartUpMainThread(benchmark::State& state) {
    OpenMixer();
    auto dir = AudioDefinitionFolder();
    for (auto _ : state) {
        auto owner = std::make_unique<eng::Object>("Audio");
        auto* audio = owner->AddComponent<AudioManager>();
        audio->LoadDatabase(*dir);
        benchmark::DoNotOptimize(audio->audioDatabase.data());
        state.PauseTiming();
        eng::AudioDevice::WaitForLoads();
        owner.reset();
        state.ResumeTiming();
    }
    eng::AudioDevice::Close();
}
BENCHMARK(BM_AudioStartUpMainThread)->Unit(benchmark::kMillisecond)->Iterations(5);

// Wall time until every clip is decoded and ready (effects and all music loops).
void BM_AudioAllClipsReady(benchmark::State& state) {
    OpenMixer();
    auto dir = AudioDefinitionFolder();
    for (auto _ : state) {
        auto owner = std::make_unique<eng::Object>("Audio");
        auto* audio = owner->AddComponent<AudioManager>();
        audio->LoadDatabase(*dir);
        eng::AudioDevice::WaitForLoads();
        state.PauseTiming();
        owner.reset();
        state.ResumeTiming();
    }
    eng::AudioDevice::Close();
}
BENCHMARK(BM_AudioAllClipsReady)->Unit(benchmark::kMillisecond)->Iterations(3);

struct LoadedManager {
    std::unique_ptr<eng::Object> owner = std::make_unique<eng::Object>("Audio");
    AudioManager* audio = owner->AddComponent<AudioManager>();
    explicit LoadedManager(eng::AudioBackend backend) {
        if (backend == eng::AudioBackend::Mixer) OpenMixer();
        else eng::AudioDevice::Open(backend);
        audio->LoadDatabase(*AudioDefinitionFolder());
        eng::AudioDevice::WaitForLoads();
    }
    ~LoadedManager() {
        owner.reset();
        eng::AudioDevice::Close();
    }
};

// The counting sound restarts its looping voice: lookup, voice search, restart, mute flags.
void BM_PlaySoundLooping(benchmark::State& state) {
    LoadedManager m(eng::AudioBackend(state.range(0)));
    for (auto _ : state) m.audio->PlaySound(6, true);
}
BENCHMARK(BM_PlaySoundLooping)->Arg(int(eng::AudioBackend::Mixer))->Arg(int(eng::AudioBackend::Null))
    ->ArgNames({"backend"})->Unit(benchmark::kMicrosecond);

// A one-shot click on a pool of idle voices, then Stop(fx) so the pool does not grow; the pair
// is an upper bound on one PlaySound.
void BM_PlaySoundOneShotAndStop(benchmark::State& state) {
    LoadedManager m(eng::AudioBackend(state.range(0)));
    for (int i = 0; i < 4; ++i) m.audio->PlaySound(19, false);
    m.audio->PlayMusic(1);
    for (auto _ : state) {
        m.audio->PlaySound(19, false);
        m.audio->Stop(AudioTypes::fx);
    }
}
BENCHMARK(BM_PlaySoundOneShotAndStop)->Arg(int(eng::AudioBackend::Mixer))->Arg(int(eng::AudioBackend::Null))
    ->ArgNames({"backend"})->Unit(benchmark::kMicrosecond);

}  // namespace
