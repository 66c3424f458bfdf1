// The game as a whole process, from outside: launch to the first frame drawn, the time it takes
// to exit, and how much memory it holds (peak and near the end) in the menu and in a run of the
// first game. The marks are the screenshot the game writes (created once the frame is drawn,
// closed as the game starts to exit) and the process's own end, so any build of the game, old
// or new, is timed the same way. QUORREL_GAME names another game binary to time.
//
// Windowed figures (memory as a player's session holds it, every frame drawn) need a display:
// with DISPLAY unset those benchmarks run headless.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string GameExe() {
    if (const char* e = std::getenv("QUORREL_GAME")) return e;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "quorrel").string();
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Resident memory of a running process in MB, from its status file; 0 when it is gone.
double ResidentMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

struct Figures {
    double firstFrameMs = -1;  // launch to the screenshot file's creation
    double exitMs = -1;        // the screenshot closed (the last thing the frame loop does) to the end
    double peakMb = 0;         // the kernel's peak resident set of the process
    double lateMb = 0;         // resident just before the screenshot was written
};

std::optional<Figures> RunGame(const std::vector<std::string>& extra, const fs::path& dir) {
    const fs::path shot = dir / "shot.png";
    fs::remove(shot);
    std::vector<std::string> args = {GameExe(), "--seed", "7", "--data-dir", (dir / "data").string(),
                                     "--log-level", "error", "--screenshot", shot.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_CLOSE_WRITE) < 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) {
        close(watch);
        return std::nullopt;
    }
    Figures f;
    std::optional<Clock::time_point> created, closed;
    double lastRss = 0;
    auto nextSample = t0;
    const auto deadline = t0 + std::chrono::seconds(120);
    int status = 0;
    rusage usage{};
    for (;;) {
        pollfd p{watch, POLLIN, 0};
        poll(&p, 1, 2);
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;) {
            const auto now = Clock::now();
            for (char* at = buf; at < buf + n;) {
                auto* ev = reinterpret_cast<inotify_event*>(at);
                if (ev->len && std::strcmp(ev->name, "shot.png") == 0) {
                    if ((ev->mask & IN_CREATE) && !created) created = now;
                    if ((ev->mask & IN_CLOSE_WRITE) && !closed) closed = now;
                }
                at += sizeof(inotify_event) + ev->len;
            }
        }
        const auto now = Clock::now();
        if (now >= nextSample && !created) {
            if (double rss = ResidentMb(pid); rss > 0) lastRss = rss;
            nextSample = now + std::chrono::milliseconds(20);
        }
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            const auto end = Clock::now();
            if (created) f.firstFrameMs = Ms(*created - t0);
            if (closed) f.exitMs = Ms(end - *closed);
            break;
        }
        if (now > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            close(watch);
            return std::nullopt;
        }
    }
    close(watch);
    if (!created || !closed || !WIFEXITED(status)) return std::nullopt;
    f.peakMb = double(usage.ru_maxrss) / 1024.0;
    f.lateMb = lastRss;
    return f;
}

void Scenario(benchmark::State& state, std::vector<std::string> args, bool windowed) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) windowed = false;
    if (!windowed) args.insert(args.begin(), "--headless");
    const fs::path dir = fs::temp_directory_path() / ("quorrel-process-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A returning player: the first launch writes the save, the counted ones read it.
    RunGame({"--headless", "--frames", "2"}, dir);
    // Medians: one run slowed by the machine's other work does not move the figure.
    std::vector<double> first, exit, peak, late;
    for (auto _ : state) {
        auto f = RunGame(args, dir);
        if (!f) {
            state.SkipWithError(("the game did not run to its end: " + GameExe()).c_str());
            break;
        }
        state.SetIterationTime(f->firstFrameMs / 1000.0);
        first.push_back(f->firstFrameMs);
        exit.push_back(f->exitMs);
        peak.push_back(f->peakMb);
        late.push_back(f->lateMb);
    }
    if (!first.empty()) {
        state.counters["first_frame_ms"] = Median(first);
        state.counters["exit_ms"] = Median(exit);
        state.counters["exit_max_ms"] = *std::max_element(exit.begin(), exit.end());
        state.counters["peak_MB"] = Median(peak);
        state.counters["late_MB"] = Median(late);
    }
    state.SetLabel(windowed ? "windowed" : "headless");
    fs::remove_all(dir);
}

// The menu's first frame, drawn as soon as it can be, and the exit right after it.
void BM_Process_MenuFirstFrame(benchmark::State& s) { Scenario(s, {"--frames", "1"}, false); }
// Four seconds in the menu, every frame drawn.
void BM_Process_MenuIdle(benchmark::State& s) { Scenario(s, {"--seconds", "4"}, true); }
// A run of the first game played by itself, every frame drawn.
void BM_Process_Game1Run(benchmark::State& s) { Scenario(s, {"--game", "1", "--autoplay", "1", "--seconds", "20"}, true); }

BENCHMARK(BM_Process_MenuFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Process_MenuIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Process_Game1Run)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
