// The real game is killed at random moments of its start-up, its recovery of an unreadable or
// missing save and its saving; after every kill the next start must find all the player had
// durably. QUORREL_KILLS sets the number of kills (scripts/kill-test.sh N).
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "tests/core/SaveProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace saveproc;
using Clock = std::chrono::steady_clock;

namespace {

struct Progress {
    uint64_t games = 0, taps = 0;
    static Progress Of(const json& j) { return {j.value("totalGamesPlayed", uint64_t(0)), j.value("totalTapCounts", uint64_t(0))}; }
    bool AtLeast(const Progress& o) const { return games >= o.games && taps >= o.taps; }
    std::string Text() const { return std::to_string(games) + " games, " + std::to_string(taps) + " taps"; }
};

// Watches a folder for changes (creates, writes, links, renames, deletes) as they happen.
class Watch {
public:
    explicit Watch(const fs::path& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE);
    }
    ~Watch() { close(fd_); }
    // Waits up to `ms` for changes; returns them as "<what> <name>".
    std::vector<std::string> Next(int ms) {
        std::vector<std::string> out;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return out;
        alignas(inotify_event) char buf[8192];
        ssize_t n = read(fd_, buf, sizeof buf);
        for (ssize_t at = 0; at < n;) {
            auto* e = reinterpret_cast<inotify_event*>(buf + at);
            std::string what = e->mask & IN_CREATE ? "create" : e->mask & IN_MODIFY ? "write" : e->mask & IN_MOVED_FROM ? "rename-from"
                             : e->mask & IN_MOVED_TO ? "rename-to" : "delete";
            out.push_back(what + " " + (e->len ? e->name : ""));
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
        return out;
    }

private:
    int fd_;
};

struct Tally {
    std::mutex m;
    std::map<std::string, int> phases;
    std::map<std::string, int> starts;
    std::vector<std::string> failures;
    int kills = 0;
    void Fail(std::string why) {
        std::lock_guard l(m);
        failures.push_back(std::move(why));
    }
};

// Damage comes as a new file in the old one's place, never written through it: a kill between
// keeping the backup and the rename leaves the save and its backup one file under two names.
void Replace(const fs::path& p, const std::string& bytes) {
    WriteText(p.string() + ".damage", bytes);
    fs::rename(p.string() + ".damage", p);
}

// What each run starts from.
enum class Start { AsLeft, Unreadable, Missing, TornTemporaries };
const char* Name(Start s) {
    switch (s) {
    case Start::AsLeft: return "as the last kill left it";
    case Start::Unreadable: return "an unreadable save and a good backup";
    case Start::Missing: return "no save and a good backup";
    case Start::TornTemporaries: return "half-written temporary files";
    }
    return "";
}

// One chain of runs over one data folder, each starting where the last kill left it.
void Chain(int chain, int kills, const fs::path& root, Tally& tally) {
    const fs::path dir = root / ("chain" + std::to_string(chain)), data = dir / "data", events = dir / "events.jsonl";
    fs::create_directories(data);
    std::mt19937 rng(uint32_t(20261225 + chain));
    auto fail = [&](int run, const std::string& why) { tally.Fail("chain " + std::to_string(chain) + ", run " + std::to_string(run) + ": " + why); };

    // A first run to the end: the record to guard, and how long a run is and how many changes it makes.
    int changesPerRun = 0;
    auto began = Clock::now();
    {
        Watch w(data);
        Process game(QUORREL_GAME_EXE, GameArgs(data, events, 1), dir / "game.out", dir / "game.err");
        while (!game.Poll()) changesPerRun += int(w.Next(20).size());
        changesPerRun += int(w.Next(0).size());
        if (game.Wait() != 0) return fail(0, "the first run failed: " + Slurp(dir / "game.err"));
    }
    const auto runLength = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began);
    auto first = Loadable(data, dir);
    if (!first) return fail(0, "the first run left no save");
    Progress floor = Progress::Of(*first);

    std::vector<std::string> unreadable;  // every unreadable file we made, to be found again
    int killedHere = 0;
    for (int run = 1;; ++run) {
        // Runs go on until `kills` of them were cut off (a run may end before its moment comes);
        // the last runs to the end.
        const bool last = killedHere >= kills || run > 3 * kills + 3;
        Start start = Start::AsLeft;
        // A save is spoilt only while it and its backup are good: one still unreadable from an
        // earlier run may have had no copy kept yet.
        const auto bak = Dump(data / "quorrel.bak", dir);
        const bool bothGood = bak && Dump(data / "quorrel", dir);
        int pick = int(rng() % 10);
        if (!last && bothGood && pick < 3) start = Start::Unreadable;
        else if (!last && bothGood && pick < 4) start = Start::Missing;
        else if (!last && pick < 5) start = Start::TornTemporaries;
        switch (start) {
        case Start::Unreadable: {
            // Half of the save, or bytes that were never one.
            std::string bytes = Slurp(data / "quorrel");
            std::string bad = rng() % 2 && bytes.size() > 40 ? bytes.substr(0, bytes.size() / 2) + "#" + std::to_string(run)
                                                             : "not a save, run " + std::to_string(run);
            Replace(data / "quorrel", bad);
            unreadable.push_back(bad);
            floor = Progress::Of(*bak);
            break;
        }
        case Start::Missing:
            fs::remove(data / "quorrel");
            floor = Progress::Of(*bak);
            break;
        case Start::TornTemporaries:
            Replace(data / "quorrel.tmp", Slurp(data / "quorrel").substr(0, 100));
            Replace(data / "quorrel.bak.tmp", "torn");
            break;
        case Start::AsLeft: break;
        }

        // Killed at a random moment, or just after a random one of the run's changes to the disk.
        const bool byChange = !last && rng() % 4 != 0;
        const int atChange = 1 + int(rng() % uint32_t(std::max(1, changesPerRun)));
        const auto atTime = std::chrono::microseconds(rng() % uint64_t(std::max<int64_t>(1, runLength.count())));
        const auto jitter = std::chrono::microseconds(rng() % 1500);
        std::string lastChange = "none";
        int seen = 0;
        bool killed = false, placed = false;  // placed: a record was renamed onto the save
        fs::remove(events);
        {
            Watch w(data);
            auto t0 = Clock::now();
            Process game(QUORREL_GAME_EXE, GameArgs(data, events, run + 1), dir / "game.out", dir / "game.err");
            if (!game.started()) return fail(run, "the game did not start");
            bool due = false;
            while (!game.Poll()) {
                for (auto& c : w.Next(byChange ? 5 : 1)) {
                    ++seen;
                    if (!due) {
                        lastChange = c;
                        placed |= c == "rename-to quorrel";
                    }
                    if (byChange && seen >= atChange) due = true;
                }
                if (!byChange && !last && Clock::now() - t0 >= atTime) due = true;
                if (due && !last) {
                    std::this_thread::sleep_for(jitter);
                    killed = game.Kill();
                    break;
                }
            }
            if (!killed && game.Wait() != 0) return fail(run, "the game failed: " + Slurp(dir / "game.err"));
        }

        std::string phase;
        if (!killed) phase = "ran to the end";
        else if (lastChange == "none") phase = "start-up, before any change to the disk";
        else if (lastChange.find("unreadable") != std::string::npos) phase = "recovery: keeping the unreadable file aside";
        else if ((start == Start::Unreadable || start == Start::Missing) && !placed)
            phase = "recovery: writing the restored record";
        else if (lastChange.find(".tmp") != std::string::npos || lastChange.starts_with("rename-from"))
            phase = "in the middle of a save";
        else phase = "between saves";
        {
            std::lock_guard l(tally.m);
            ++tally.phases[phase];
            ++tally.starts[Name(start)];
            if (killed) ++tally.kills;
        }
        killedHere += killed;

        const std::string where = std::string(" (started from ") + Name(start) + ", " + phase + ", last change: " + lastChange + ")";
        // Never a first start in place of the player's record.
        for (auto& e : Events(events))
            if (e.value("event", "") == "startup.ok" && e.value("saveReplaced", false))
                return fail(run, "start-up replaced the record" + where);
        auto now = Loadable(data, dir);
        if (!now) return fail(run, "nothing readable is left" + where);
        Progress p = Progress::Of(*now);
        if (!p.AtLeast(floor)) return fail(run, "progress went back from " + floor.Text() + " to " + p.Text() + where);
        if (last && p.games <= floor.games) return fail(run, "the run to the end was not saved" + where);
        floor = p;
        // Each unreadable file is still the save, or kept aside, once.
        std::multiset<std::string> files;
        int copies = 0;
        for (auto& e : fs::directory_iterator(data)) {
            const std::string name = e.path().filename().string();
            if (name == "quorrel" || name.starts_with("quorrel.unreadable-")) files.insert(Slurp(e.path()));
            copies += name.starts_with("quorrel.unreadable-");
        }
        for (auto& bad : unreadable)
            if (!files.count(bad)) return fail(run, "an unreadable file was lost" + where);
        if (copies > int(unreadable.size())) return fail(run, std::to_string(copies) + " copies kept of " + std::to_string(unreadable.size()) + " unreadable files" + where);
        if (last) break;
    }
}

TEST(SaveKill, TheGameKilledAtRandomInStartUpRecoveryAndSavingLosesNothing) {
    int kills = 30;
    if (const char* n = std::getenv("QUORREL_KILLS")) kills = std::max(1, std::atoi(n));
    const int chains = 3;
    const fs::path root = fs::temp_directory_path() / ("quorrel-kill-" + std::to_string(getpid()));
    fs::remove_all(root);
    Tally tally;
    std::vector<std::thread> threads;
    for (int c = 0; c < chains; ++c)
        threads.emplace_back(Chain, c, kills / chains + (c < kills % chains), root, std::ref(tally));
    for (auto& t : threads) t.join();
    for (auto& f : tally.failures) ADD_FAILURE() << f;
    EXPECT_GE(tally.kills, kills) << "runs were cut off";
    std::printf("%d runs killed (%d asked for), %s.\nWhere the runs ended:\n", tally.kills, kills,
                tally.failures.empty() ? "nothing lost" : "FAILURES above");
    for (auto& [phase, n] : tally.phases) std::printf("  %5d  %s\n", n, phase.c_str());
    std::printf("What the runs started from:\n");
    for (auto& [start, n] : tally.starts) std::printf("  %5d  %s\n", n, start.c_str());
    if (tally.failures.empty()) fs::remove_all(root);
}

}  // namespace

// Every step of a recovery cut off in turn: the game killed as it enters each call that changes
// the folder (keeping the copy, syncing, renaming the restored record in, taking the backup).
class SaveKillEachStep : public ::testing::Test {
protected:
    fs::path dir, data;
    static constexpr const char* Calls = "link,linkat,rename,renameat,renameat2,unlink,unlinkat,fsync,fdatasync";

    void SetUp() override {
        dir = fs::temp_directory_path() / ("quorrel-killstep-" + std::to_string(getpid()));
        data = dir / "data";
        fs::remove_all(dir);
        fs::create_directories(data);
        if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "skipped: no strace to stop the game at a given call";
        Process probe("/usr/bin/strace", {"-f", "-qq", "-o", "/dev/null", "/bin/true"}, dir / "probe.out", dir / "probe.err");
        if (probe.Wait() != 0) GTEST_SKIP() << "skipped: strace cannot trace here: " << Slurp(dir / "probe.err");
    }
    void TearDown() override { fs::remove_all(dir); }

    // A start-up and its first save, under strace with `more` options.
    std::vector<std::string> Traced(std::vector<std::string> more) {
        std::vector<std::string> args = {"-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0"};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(QUORREL_GAME_EXE);
        for (auto& a : StartArgs()) args.push_back(a);
        return args;
    }
    std::vector<std::string> StartArgs() {
        return {"--headless", "--data-dir", data.string(), "--events", (dir / "events.jsonl").string(),
                "--clock", "2026-03-14T15:00:00", "--seconds", "1", "--log-level", "error"};
    }
};

TEST_F(SaveKillEachStep, ARecoveryKilledAtEachCallLosesNothingAndTheNextStartFindsTheRecord) {
    {
        Process game(QUORREL_GAME_EXE, GameArgs(data, dir / "events.jsonl", 1), dir / "game.out", dir / "game.err");
        ASSERT_EQ(game.Wait(), 0) << Slurp(dir / "game.err");
    }
    std::map<std::string, std::string> base;
    for (auto& e : fs::directory_iterator(data)) base[e.path().filename().string()] = Slurp(e.path());
    ASSERT_TRUE(base.count("quorrel") && base.count("quorrel.bak"));
    const auto bak = Dump(data / "quorrel.bak", dir);
    ASSERT_TRUE(bak);
    const Progress floor = Progress::Of(*bak);

    // The start from no save at all takes the same steps after its first; the long run takes it too.
    std::vector<bool> kinds = {false};
    if (std::getenv("QUORREL_KILLS")) kinds.push_back(true);
    int cuts = 0;
    for (bool missing : kinds) {
        const std::string bad = "not a save";
        auto reset = [&] {
            for (auto& e : fs::directory_iterator(data)) fs::remove(e.path());
            for (auto& [name, bytes] : base) WriteText(data / name, bytes);
            if (missing) fs::remove(data / "quorrel");
            else WriteText(data / "quorrel", bad);
        };
        // How many of each call a whole recovery makes.
        reset();
        {
            Process counted("/usr/bin/strace", Traced({"-o", (dir / "calls.txt").string(), "-e", std::string("trace=") + Calls}),
                            dir / "game.out", dir / "game.err");
            counted.Wait();
        }
        std::map<std::string, int> count;
        {
            std::ifstream in(dir / "calls.txt");
            for (std::string line; std::getline(in, line);) {
                auto open = line.find('(');
                auto space = line.rfind(' ', open);
                if (open == std::string::npos) continue;
                std::string name = line.substr(space == std::string::npos ? 0 : space + 1, open - (space == std::string::npos ? 0 : space + 1));
                // Numbered as strace numbers them: every call of the name, in any folder.
                if (line.find(" = ") != std::string::npos || line.find("<unfinished") != std::string::npos) ++count[name];
            }
        }
        ASSERT_GT(count["fsync"], 0) << Slurp(dir / "calls.txt");

        for (auto& [call, n] : count)
            for (int at = 1; at <= n; ++at) {
                SCOPED_TRACE(std::string(missing ? "no save" : "an unreadable save") + ", killed entering " + call + " #" + std::to_string(at));
                reset();
                fs::remove(dir / "events.jsonl");
                {
                    Process cut("/usr/bin/strace", Traced({"-o", "/dev/null", "-e", "trace=" + call, "-e", "inject=" + call + ":signal=KILL:when=" + std::to_string(at)}),
                                dir / "game.out", dir / "game.err");
                    ASSERT_NE(cut.Wait(), 0) << "the game was not stopped there";
                }
                ++cuts;
                auto now = Loadable(data, dir);
                ASSERT_TRUE(now) << "nothing readable is left";
                EXPECT_TRUE(Progress::Of(*now).AtLeast(floor)) << Progress::Of(*now).Text();

                // The next start, in full: the player's record, never a first start's.
                fs::remove(dir / "events.jsonl");
                Process next(QUORREL_GAME_EXE, StartArgs(), dir / "game.out", dir / "game.err");
                ASSERT_EQ(next.Wait(), 0) << Slurp(dir / "game.err");
                bool started = false;
                for (auto& e : Events(dir / "events.jsonl"))
                    if (e.value("event", "") == "startup.ok") {
                        started = true;
                        EXPECT_FALSE(e.value("saveReplaced", true)) << "a first start";
                    }
                EXPECT_TRUE(started);
                auto saved = Dump(data / "quorrel", dir);
                ASSERT_TRUE(saved) << "the save is readable again";
                EXPECT_TRUE(Progress::Of(*saved).AtLeast(floor)) << Progress::Of(*saved).Text();
                bool kept = false;
                for (auto& e : fs::directory_iterator(data))
                    kept |= e.path().filename().string().starts_with("quorrel.unreadable-") && Slurp(e.path()) == bad;
                if (!missing) {
                    EXPECT_TRUE(kept) << "the unreadable save was kept aside";
                }
            }
    }
    std::printf("%d cuts, one at each call of a recovery\n", cuts);
    EXPECT_GE(cuts, 5);
}
