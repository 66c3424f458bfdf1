// The menu scene as the game runs it: built from its layout, started against an in-process time
// server, drawn offscreen at the headless canvas size.
//
// BM_MenuBuild: wall time from the start-up success (the "startup.ok" event) to the end of the
// first frame drawn with the built menu, the moment it answers taps. A fresh renderer each time,
// so the menu's pictures are loaded as on a real start.
// BM_MenuFrameWhileAnimating: update and draw of single frames while the experience bar fills and
// bursts of twenty reward pictures fly; p50 and p99 over every frame measured, as wall time, as CPU
// time of the main thread (no waits for the disk or for a busy machine) and for the update alone
// (the frame loop without the software rasteriser's drawing).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/Data.h"
#include "core/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/input/Input.h"
#include "engine/net/HttpGet.h"
#include "engine/net/TimeServer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/storage/Storage.h"
#include "presentation/MenuAnimation.h"
#include "menu/MenuManager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kMoment = "2026-12-23T09:00:00";

// CPU time of this thread: what a frame costs, without the waits of a machine shared with others.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Marks {
    Clock::time_point startupOk{}, builtAt{};
    double startupCpu = 0;
    bool ok = false;
    bool built = false;
};

void Observe(const nlohmann::json& line, void* user) {
    auto* m = static_cast<Marks*>(user);
    const std::string e = line.value("event", "");
    if (e == "startup.ok") {
        m->startupOk = Clock::now();
        m->startupCpu = ThreadCpuMs();
        m->ok = true;
    } else if (e == "menu.built") {
        m->built = true;
        m->builtAt = Clock::now();
    }
}

// A returning level-5 player with experience banked, so that the menu opens its experience panel.
void WriteSave(const fs::path& dir, int32_t rewardExp) {
    auto d = SaveFile::NewRecord();
    d->level = 5;
    d->exp = 8000;
    d->rewardExp = rewardExp;
    d->lastloginTime = eng::DateTime::Parse(kMoment)->Ticks() - 60LL * eng::DateTime::TicksPerSecond;
    for (int id : {1, 2, 3, 4, 7, 8, 10}) d->unlockGame->push_back(std::make_shared<GameRecordData>(id));
    auto bytes = SaveFile::Encode(*d);
    std::ofstream out(dir / "quorrel", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.value().data()), std::streamsize(bytes.value().size()));
}

class MenuRig {
public:
    MenuRig() {
        dir_ = fs::temp_directory_path() / ("quorrel-menu-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        eng::storage::SetDataDirectory(dir_.string());
        eng::TimeServerOptions o;
        o.at = *eng::DateTime::Parse(kMoment);
        o.logRequests = false;
        server_ = std::make_unique<eng::TimeServer>(o);
        server_->Start("127.0.0.1", 0);
        SaveManager::SetTimeServerUrl(server_->Url());
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 600, 1140, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        eng::Log::SetLevel(eng::LogLevel::Error);
    }
    ~MenuRig() {
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
        eng::Events::SetObserver(nullptr, nullptr);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }
    SDL_Renderer* sdl() const { return sdl_; }
    SDL_Surface* surface() const { return surface_; }

    // One frame as the headless runner steps it: network first, then input and the world.
    static void Step(eng::World& world) {
        auto& http = eng::HttpClient::Global();
        while (http.pending() > 0) http.Poll(5);
        eng::Input::BeginFrame();
        world.Step(1 / 60.f);
    }

private:
    fs::path dir_;
    std::unique_ptr<eng::TimeServer> server_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
};

void BM_MenuBuild(benchmark::State& state) {
    MenuRig rig;
    double buildMs = 0, cpuMs = 0;
    for (auto _ : state) {
        WriteSave(rig.dir(), 0);
        Marks marks;
        eng::Events::SetObserver(&Observe, &marks);
        double seconds = 0;
        {
            eng::Renderer renderer(rig.sdl());
            renderer.SetSoftwareTarget(rig.surface());
            renderer.SetLayout({600, 1140}, 600, 1140);
            eng::World world;
            eng::Time::Reset();
            world.LoadScene("Menu 2");
            // The loading cover, with the menu under it, as a window shows it for the few frames the
            // time request takes (the headless runner's reply lands before the first frame).
            for (int i = 0; i < 3; ++i) renderer.DrawWorld(world);
            for (int frame = 0; frame < 600 && !marks.built; ++frame) {
                MenuRig::Step(world);
                if (!marks.built) renderer.DrawWorld(world);
            }
            renderer.DrawWorld(world);
            seconds = std::chrono::duration<double>(Clock::now() - marks.startupOk).count();
            buildMs += std::chrono::duration<double, std::milli>(marks.builtAt - marks.startupOk).count();
            cpuMs += ThreadCpuMs() - marks.startupCpu;
            if (!marks.ok || !marks.built) state.SkipWithError("the menu did not build");
        }
        eng::Events::SetObserver(nullptr, nullptr);
        state.SetIterationTime(seconds);
    }
    // The part before the first drawing: the controller's Init with the queue's first pass.
    state.counters["init_ms"] = buildMs / double(state.iterations());
    // The same span in CPU time of the main thread: without the waits for the disk (the save file
    // is synced) and for a machine shared with others.
    state.counters["cpu_ms"] = cpuMs / double(state.iterations());
}
BENCHMARK(BM_MenuBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MenuFrameWhileAnimating(benchmark::State& state) {
    MenuRig rig;
    // One renderer for the whole process, as in the game: the pictures, scaled copies and glyphs
    // of the menu are loaded by a first visit that is not measured.
    eng::Renderer renderer(rig.sdl());
    // Drawn as the headless game draws: straight into the surface.
    renderer.SetSoftwareTarget(rig.surface());
    renderer.SetLayout({600, 1140}, 600, 1140);
    const char* everything = std::getenv("QUORREL_DRAW_EVERYTHING");
    renderer.SetDrawLess(!(everything && *everything == '1'));
    std::vector<double> frames, cpu, updates;
    double redrawn = 0, calls = 0;
    // QUORREL_FRAME_LOG=<folder>: each measured frame's CPU time and drawing work, to menu.csv.
    std::vector<std::array<double, 4>> log;
    bool warm = false;
    auto visit = [&](bool measure) {
        WriteSave(rig.dir(), 200000);  // several levels: the bar fills and levels up for a second
        Marks marks;
        eng::Events::SetObserver(&Observe, &marks);
        eng::World world;
        eng::Time::Reset();
        world.LoadScene("Menu 2");
        for (int frame = 0; frame < 600 && !marks.built; ++frame) MenuRig::Step(world);
        renderer.DrawWorld(world);
        for (int i = 0; i < 120; ++i) {
            if (i % 30 == 0 && MenuAnimation::instance)
                MenuAnimation::instance->RewardsGetBurst(20, eng::Picture{"rewards/reward_1"}, {300, 500}, {340, 1090});
            auto t0 = Clock::now();
            double c0 = ThreadCpuMs();
            MenuRig::Step(world);
            double c1 = ThreadCpuMs();
            renderer.DrawWorld(world);
            if (!measure) continue;
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            cpu.push_back(ThreadCpuMs() - c0);
            updates.push_back(c1 - c0);
            redrawn += double(renderer.pixelsRedrawn()) / (600.0 * 1140.0);
            calls += renderer.callsMade();
            log.push_back({cpu.back(), updates.back(), double(renderer.callsMade()),
                           double(renderer.pixelsRedrawn()) / (600.0 * 1140.0)});
        }
        eng::Events::SetObserver(nullptr, nullptr);
    };
    for (auto _ : state) {
        if (!warm) {
            visit(false);
            warm = true;
        }
        visit(true);
    }
    auto at = [](std::vector<double>& v, double q) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
    };
    if (const char* dir = std::getenv("QUORREL_FRAME_LOG"); dir && *dir) {
        fs::create_directories(dir);
        std::ofstream out(fs::path(dir) / "menu.csv");
        out << "frame,ms,update_ms,calls,redrawn\n";
        for (size_t i = 0; i < log.size(); ++i)
            out << i << ',' << log[i][0] << ',' << log[i][1] << ',' << log[i][2] << ',' << log[i][3] << '\n';
    }
    state.counters["frames"] = double(frames.size());
    if (!frames.empty()) {
        // The rasteriser's work a frame: calls made, and canvases' worth of pixels drawn again.
        state.counters["calls_made"] = calls / double(frames.size());
        state.counters["redrawn_share"] = redrawn / double(frames.size());
    }
    state.counters["wall_p50_ms"] = at(frames, 0.5);
    state.counters["wall_p99_ms"] = at(frames, 0.99);
    state.counters["cpu_p50_ms"] = at(cpu, 0.5);
    state.counters["cpu_p99_ms"] = at(cpu, 0.99);
    state.counters["update_p50_ms"] = at(updates, 0.5);
    state.counters["update_p99_ms"] = at(updates, 0.99);
}
BENCHMARK(BM_MenuFrameWhileAnimating)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
