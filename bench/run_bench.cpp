#include <benchmark/benchmark.h>

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/DataManager.h"
#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/RewardedAds.h"
#include "core/SaveManager.h"
#include "core/UpgradeDatabase.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Pictures.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "play/ArcadeManager.h"
#include "play/AutoPlayer.h"

using namespace eng;

// CPU time of this thread: a frame's cost without the waits of a machine shared with others.
static double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One whole run of a game in the play scene, played by the demo player at full accuracy: every
// frame is updated (and, with `draw`, drawn offscreen by the software renderer at the headless
// runner's size) and timed on its own. Reported: the frame cost's median, 99th percentile and
// worst, in milliseconds, over the whole run and from the count-in on (the frames before it load
// the play scene and its pictures), as wall time and as CPU time of the main thread; with drawing,
// the share of the canvas drawn again a frame.
// Every game folder with a template has its two benchmarks.
// QUORREL_DRAW_EVERYTHING=1 draws every call of every frame, as the renderer did before it drew
// less; QUORREL_FRAME_LOG=<folder> writes each run's frame times, the update's share and the picture
// waits, copies and decodes of each frame there (<game>.csv) for
// scripts/frame-plot.py.
static void RunOfGame(benchmark::State& state, uint16_t gameId, bool draw, const std::string& folder) {
    Log::SetLevel(LogLevel::Warn);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 600, 1140, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    const auto dir = std::filesystem::temp_directory_path() / ("quorrel-run-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<double> frameMs, playMs, physicsMs, cpuMs, playCpuMs;
    std::vector<std::pair<double, bool>> log;
    // Per frame, for the log: the update's share, and what the frame asked of the picture cache.
    struct FrameNote {
        double updateMs = 0;
        int waits = 0, copies = 0, decodes = 0;
    };
    std::vector<FrameNote> notes;
    double redrawn = 0;
    const char* everything = std::getenv("QUORREL_DRAW_EVERYTHING");
    for (auto _ : state) {
        Renderer renderer(sdl);
        renderer.SetSoftwareTarget(surface);
        renderer.SetDrawLess(!(everything && *everything == '1'));
        World world;
        world.SetCanvasSize({600, 1140});
        renderer.SetLayout({600, 1140}, 600, 1140);
        Time::Reset();
        Input::Reset();
        Random::Global().Seed(1);

        Object* session = world.CreateRoot("Session");
        session->SetActive(false);
        auto* gm = session->AddComponent<GameManager>();
        gm->gameDatabase = session->AddComponent<GameDatabase>();
        gm->upgradeDatabase = session->AddComponent<UpgradeDatabase>();
        session->AddComponent<RewardedAds>();
        for (int k = 0; k < 10; ++k) gm->rewardsSpriteList.push_back({"rewards/reward_" + std::to_string(k)});
        session->SetActive(true);
        Object* save = world.CreateRoot("Save");
        save->SetActive(false);
        save->DontDestroyOnLoad();
        auto* sm = save->AddComponent<SaveManager>();
        sm->dataManager = std::make_unique<SaveFile::DataManager>((dir / "quorrel").string());
        if (!sm->dataManager->saveData) sm->dataManager->saveData = SaveFile::NewRecord();
        sm->playerData = sm->dataManager->saveData;
        SaveManager::instance = sm;
        Object* bot = world.CreateRoot("Bot");
        bot->DontDestroyOnLoad();
        bot->AddComponent<AutoPlayer>()->Seed(5);

        gm->selectGame = gameId;
        gm->GoToGame();
        frameMs.clear();
        playMs.clear();
        physicsMs.clear();
        Pictures::Stats atCountIn;
        cpuMs.clear();
        playCpuMs.clear();
        log.clear();
        notes.clear();
        redrawn = 0;
        for (int frame = 0; frame < 60 * 120 && gm->gameState != GameState::Result; ++frame) {
            // The play scene is in place from the frame after the one that loaded it.
            const bool counting = ArcadeManager::Current() != nullptr;
            auto t0 = std::chrono::steady_clock::now();
            const double c0 = ThreadCpuMs();
            const Pictures::Stats before = Pictures::stats();
            Input::BeginFrame();
            UI::DispatchPointer(world);
            world.Step(1 / 60.f);
            const double updated = ThreadCpuMs() - c0;
            if (draw) renderer.DrawWorld(world);
            const Pictures::Stats after = Pictures::stats();
            notes.push_back({updated, after.waits - before.waits, after.scaledCopies - before.scaledCopies,
                             after.diskDecodes - before.diskDecodes});
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (frame == 11) atCountIn = Pictures::stats();
            cpuMs.push_back(ThreadCpuMs() - c0);
            if (counting) playMs.push_back(frameMs.back()), playCpuMs.push_back(cpuMs.back());
            log.emplace_back(frameMs.back(), counting);
            if (draw) redrawn += double(renderer.pixelsRedrawn()) / (600.0 * 1140.0);
            // The solver's share of the frame, in the games that have physics.
            if (auto* physics = PhysicsWorld::Find(world)) physicsMs.push_back(physics->lastFrameSeconds() * 1000.0);
        }
        SaveManager::instance = nullptr;
        // A frame held up for a picture, or a file read, once the count-in is under way.
        const Pictures::Stats end = Pictures::stats();
        state.counters["picture_waits_after_countin"] = end.waits - atCountIn.waits;
        state.counters["decodes_after_countin"] = end.diskDecodes - atCountIn.diskDecodes;
        // Pictures let go under the memory budget: one the run needs again is read once more.
        state.counters["evictions_after_countin"] = end.evictions - atCountIn.evictions;
    }
    // The count-in starts 0.2 s into the scene; from there on no frame may wait for the disk.
    const size_t countIn = 12;
    double afterCountIn = 0;
    int slow = 0;
    for (size_t i = countIn; i < frameMs.size(); ++i) {
        afterCountIn = std::max(afterCountIn, frameMs[i]);
        if (frameMs[i] > 8.0) ++slow;
    }
    state.counters["max_after_countin_ms"] = afterCountIn;
    state.counters["frames_over_8ms_after_countin"] = slow;
    state.counters["first_frame_ms"] = frameMs.empty() ? 0 : frameMs.front();
    if (const char* dir = std::getenv("QUORREL_FRAME_LOG"); dir && *dir) {
        std::filesystem::create_directories(dir);
        std::ofstream out(std::filesystem::path(dir) / (folder + (draw ? "" : "-update") + ".csv"));
        out << "frame,ms,wall_ms,count_in_started,update_ms,picture_waits,scaled_copies,decodes\n";
        out << std::fixed;
        for (size_t i = 0; i < log.size(); ++i)
            out << i << ',' << cpuMs[i] << ',' << log[i].first << ',' << int(log[i].second) << ',' << notes[i].updateMs
                << ',' << notes[i].waits << ',' << notes[i].copies << ',' << notes[i].decodes << '\n';
    }
    if (draw && !frameMs.empty()) state.counters["redrawn_share"] = redrawn / double(frameMs.size());
    std::sort(frameMs.begin(), frameMs.end());
    std::sort(playMs.begin(), playMs.end());
    std::sort(cpuMs.begin(), cpuMs.end());
    std::sort(playCpuMs.begin(), playCpuMs.end());
    std::sort(physicsMs.begin(), physicsMs.end());
    auto at = [](const std::vector<double>& v, double q) { return v.empty() ? 0 : v[size_t(q * double(v.size() - 1))]; };
    state.counters["frames"] = double(frameMs.size());
    state.counters["p50_ms"] = at(frameMs, 0.5);
    state.counters["p99_ms"] = at(frameMs, 0.99);
    state.counters["max_ms"] = frameMs.empty() ? 0 : frameMs.back();
    state.counters["play_p99_ms"] = at(playMs, 0.99);
    state.counters["play_max_ms"] = playMs.empty() ? 0 : playMs.back();
    // The same in CPU time of the main thread, steady on a busy machine.
    state.counters["cpu_p50_ms"] = at(cpuMs, 0.5);
    state.counters["cpu_p99_ms"] = at(cpuMs, 0.99);
    state.counters["play_cpu_p99_ms"] = at(playCpuMs, 0.99);
    state.counters["play_cpu_max_ms"] = playCpuMs.empty() ? 0 : playCpuMs.back();
    if (!physicsMs.empty()) {
        state.counters["physics_p50_ms"] = at(physicsMs, 0.5);
        state.counters["physics_p99_ms"] = at(physicsMs, 0.99);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

namespace {
const bool registered = [] {
    namespace fs = std::filesystem;
    std::vector<std::pair<int, std::string>> games;
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(fs::path(QUORREL_BENCH_CONTENT_DIR) / "games", ec)) {
        const std::string folder = entry.path().filename().string();
        int id = 0;
        if (std::sscanf(folder.c_str(), "g%d_", &id) == 1 && fs::is_regular_file(entry.path() / "template.json", ec))
            games.emplace_back(id, folder);
    }
    std::sort(games.begin(), games.end());
    for (auto& [id, folder] : games)
        for (bool draw : {false, true})
            benchmark::RegisterBenchmark(("BM_Run/" + folder + (draw ? "/update+draw" : "/update")).c_str(),
                                         [id = uint16_t(id), draw, folder](benchmark::State& st) { RunOfGame(st, id, draw, folder); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    return true;
}();
}  // namespace
