#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

using eng::Ease;
using eng::LoopMode;
using eng::Object;
using eng::TweenSystem;

namespace {

// 2000 objects, 1000 tweens running at once in the mix the game uses: endless ping-pong bobs,
// moves and scales with easing, value counters with an update callback, and shakes.
struct Scene {
    std::vector<std::unique_ptr<Object>> objects;
    TweenSystem tweens;
    float sink = 0;

    Scene() {
        for (int i = 0; i < 2000; ++i) objects.push_back(std::make_unique<Object>(std::to_string(i)));
        for (int i = 0; i < 1000; ++i) {
            Object* o = objects[size_t(i * 2)].get();
            switch (i % 5) {
                case 0: tweens.MoveY(o, 80, 4.f).Ease(Ease::InOutSine).Loop(LoopMode::PingPong); break;
                case 1: tweens.Move(o, {600, -600}, 1e6f).Ease(Ease::OutExpo); break;
                case 2: tweens.Scale(o, {0, 0}, 1e6f).Ease(Ease::OutBounce); break;
                case 3: tweens.Value(o, 0.f, 1000.f, 1e6f).OnUpdate([this](float v) { sink += v; }); break;
                case 4: tweens.Shake(objects[size_t(i * 2 + 1)].get(), {50, 50}, 1e6f); break;
            }
        }
    }
};

void BM_TweenTick1000Over2000Objects(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.tweens.Tick(1 / 60.f);
        benchmark::DoNotOptimize(scene.sink);
    }
    state.counters["tweens"] = double(scene.tweens.count());
}
BENCHMARK(BM_TweenTick1000Over2000Objects)->Unit(benchmark::kMicrosecond);

// Churn: every frame 20 short tweens end and 20 new ones start, on top of the steady 1000.
void BM_TweenTickWithChurn(benchmark::State& state) {
    Scene scene;
    size_t next = 0;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            Object* o = scene.objects[(next++ * 2 + 1) % scene.objects.size()].get();
            scene.tweens.MoveX(o, 10, 1 / 60.f).OnComplete([&scene] { scene.sink += 1; });
        }
        scene.tweens.Tick(1 / 60.f);
    }
    state.counters["tweens"] = double(scene.tweens.count());
}
BENCHMARK(BM_TweenTickWithChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
