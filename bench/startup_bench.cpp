// Start-up, from launching the game to "startup.ok": the menu scene, the catalogues, the time
// request to the game's own server on loopback, the save file and the login bookkeeping.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/net/HttpGet.h"
#include "engine/net/TimeServer.h"
#include "engine/scene/World.h"
#include "engine/storage/Storage.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The game next to this benchmark's folder (<build>/bench/quorrel_bench -> <build>/quorrel),
// or QUORREL_GAME.
std::string GameExe() {
    if (const char* e = std::getenv("QUORREL_GAME")) return e;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "quorrel").string();
}

// Launches the game headless and reads its event log through a pipe; the time runs from the
// launch to the line "startup.ok". The rest of the run (its last frame, the exit) is not counted.
std::optional<double> TimeToStartupOk(const std::string& exe, const fs::path& dataDir, const fs::path& fifo) {
    std::vector<std::string> args = {exe, "--headless", "--frames", "2", "--data-dir", dataDir.string(),
                                     "--events", fifo.string(), "--log-level", "error"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Read and write ends both here, so the game's open never waits and reads never see an end.
    int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fd);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    std::optional<double> seconds;
    std::string text;
    while (spawned && !seconds) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) continue;
        text.append(buf, size_t(n));
        if (text.find("\"startup.ok\"") != std::string::npos)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        else if (text.find("\"startup.failed\"") != std::string::npos)
            break;
    }
    if (spawned) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(fd);
    return seconds;
}

void StartupProcess(benchmark::State& state, bool firstStart) {
    const std::string exe = GameExe();
    fs::path dir = fs::temp_directory_path() / ("quorrel-startup-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fifo = dir / "events";
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        state.SkipWithError("cannot make the event pipe");
        return;
    }
    for (auto _ : state) {
        if (firstStart) fs::remove_all(dir / "data");
        auto seconds = TimeToStartupOk(exe, dir / "data", fifo);
        if (!seconds) {
            state.SkipWithError(("no startup.ok from " + exe).c_str());
            break;
        }
        state.SetIterationTime(*seconds);
    }
    fs::remove_all(dir);
}

void BM_StartupProcess_FirstStart(benchmark::State& state) { StartupProcess(state, true); }
void BM_StartupProcess_ReturningPlayer(benchmark::State& state) { StartupProcess(state, false); }
BENCHMARK(BM_StartupProcess_FirstStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_StartupProcess_ReturningPlayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The save manager alone, in this process: request, reply, load, login bookkeeping and the save.
void BM_SaveManagerStartup(benchmark::State& state) {
    eng::Log::SetLevel(eng::LogLevel::Error);
    fs::path dir = fs::temp_directory_path() / ("quorrel-savemanager-bench-" + std::to_string(getpid()));
    eng::storage::SetDataDirectory(dir.string());
    eng::TimeServerOptions quiet;
    quiet.logRequests = false;
    SaveManager::SetTimeServerUrl(eng::EmbeddedTimeServerUrl(quiet));
    eng::SteppedClock clock(eng::DateTime{2026, 3, 10, 9, 0, 0}.Ticks());
    eng::Time::SetDevice(&clock);
    for (auto _ : state) {
        eng::World world;
        auto* sm = world.CreateRoot("SaveManager")->AddComponent<SaveManager>();
        while (sm->requestInFlight()) {
            eng::HttpClient::Global().Poll(1);
            world.Step(1.f / 60.f);
        }
        if (!sm->loadSuccessful) {
            state.SkipWithError("start-up failed");
            break;
        }
    }
    eng::Time::SetDevice(nullptr);
    eng::storage::SetDataDirectory("");
    SaveManager::SetTimeServerUrl("");
    fs::remove_all(dir);
}
BENCHMARK(BM_SaveManagerStartup)->Unit(benchmark::kMillisecond);

}  // namespace
