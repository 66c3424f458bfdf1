/*
 * Measures what a frame costs in a scene of about 2,000 objects with 1,000 tweens, once with
 * drawing and once without. Each benchmark builds its own World before the timed loop and then
 * advances it by a fixed 1/60 s per iteration, so the simulated time does not depend on the
 * machine's speed. Drawing goes through SDL's software renderer into a surface in memory, so no
 * window is needed.
 */
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "engine/core/Clock.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"

using namespace eng;

// A frame of a busy scene: 2,000 objects (pictures and texts in nested groups), 1,000 of them
// tweening, updated and drawn offscreen at the headless runner's canvas size.
static void BM_UpdateAndDrawBusyScene(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 600, 1140, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        // This inner scope ends the World and the Renderer before the SDL renderer and its surface
        // are destroyed below.
        Renderer renderer(sdl);
        World world;
        world.SetCanvasSize({600, 1140});
        renderer.SetLayout({600, 1140}, 600, 1140);
        Object* canvas = world.CreateRoot("Canvas");
        canvas->rect().anchorMin = {0, 0};
        canvas->rect().anchorMax = {1, 1};
        canvas->rect().sizeDelta = {0, 0};
        std::vector<Object*> objects;
        for (int g = 0; g < 40; ++g) {
            Object* group = canvas->AddChild("Group" + std::to_string(g));
            group->rect().sizeDelta = {600, 1140};
            for (int i = 0; i < 49; ++i) {
                Object* o = group->AddChild("Item" + std::to_string(i));
                // The remainders scatter the items repeatably, x within -280..279 and y within
                // -550..549. Item 20 of group 2 gets x = 740 % 560 - 280 = -100 and y = 326 - 550
                // = -224.
                o->rect().anchoredPosition = {float((i * 37) % 560 - 280), float((g * 53 + i * 11) % 1100 - 550)};
                o->rect().sizeDelta = {24, 24};
                // Of the 49 items in a group, 7 become texts (0, 7, ... 42) and 42 pictures, split
                // evenly between the two images.
                if (i % 7 == 0) {
                    auto* t = o->AddComponent<Text>();
                    t->text = std::to_string(g * 100 + i);
                    t->fontSize = 18;
                    t->shrinkToFit = false;
                } else {
                    auto* img = o->AddComponent<Image>();
                    img->picture = {i % 2 ? "ui/icon_star" : "rewards/reward_2"};
                }
                objects.push_back(o);
            }
        }
        for (int i = 0; i < 1000; ++i) {
            // Spreads 1,000 tweens over the 1,960 items: i = 1 picks 1, i = 2 picks 3, i = 999
            // picks 1958. The step of 1.96 is above one, so no item is picked twice.
            Object* o = objects[size_t(i) * objects.size() / 1000];
            world.tweens().MoveY(o, o->rect().anchoredPosition.y + 40, 0.8f).Ease(Ease::InOutSine).Loop(LoopMode::PingPong);
        }
        world.Step(1 / 60.f);
        renderer.DrawWorld(world);  // loads the pictures and glyphs once
        for (auto _ : state) {
            world.Step(1 / 60.f);
            renderer.DrawWorld(world);
        }
        // The 41 are the 40 groups and the canvas, which `objects` does not hold: 2,001 in all.
        state.counters["objects"] = double(objects.size() + 41);
        state.counters["drawCalls"] = renderer.drawCalls();
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_UpdateAndDrawBusyScene)->Unit(benchmark::kMillisecond);

// The same scene without drawing: what the frame loop itself costs.
static void BM_UpdateOnlyBusyScene(benchmark::State& state) {
    World world;
    Object* canvas = world.CreateRoot("Canvas");
    std::vector<Object*> objects;
    for (int i = 0; i < 2000; ++i) {
        Object* o = canvas->AddChild("Item" + std::to_string(i));
        o->AddComponent<Image>();
        objects.push_back(o);
    }
    // Every second object moves, from index 0 to 1998.
    for (int i = 0; i < 1000; ++i)
        world.tweens().MoveX(objects[size_t(i) * 2], 100, 1.f).Loop(LoopMode::PingPong);
    for (auto _ : state) world.Step(1 / 60.f);
}
BENCHMARK(BM_UpdateOnlyBusyScene)->Unit(benchmark::kMicrosecond);
