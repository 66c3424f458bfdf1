#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/net/ServerTime.h"
#include "tests/net/FakeServer.h"
#include "tests/support/ChildEnv.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// A program of ours as a child process: stdout through a pipe (or to a file), stderr to a file.
class Child {
public:
    Child(const std::string& exe, std::vector<std::string> args, const fs::path& errFile,
          std::optional<fs::path> outFile = std::nullopt) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int out[2] = {-1, -1};
        if (outFile) {
            posix_spawn_file_actions_addopen(&actions, 1, outFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        } else {
            EXPECT_EQ(pipe(out), 0);
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
            posix_spawn_file_actions_addclose(&actions, out[0]);
        }
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_ = SpawnChild(exe, std::move(args), &actions);
        EXPECT_GT(pid_, 0) << exe;
        posix_spawn_file_actions_destroy(&actions);
        if (!outFile) {
            close(out[1]);
            out_ = out[0];
        }
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    std::string ReadLine(std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::string line;
        auto giveUp = Clock::now() + limit;
        char c;
        while (Clock::now() < giveUp) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            if (read(out_, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }

    // The exit status; nothing when it had to be killed at the deadline.
    std::optional<int> WaitFor(std::chrono::milliseconds limit) {
        auto giveUp = Clock::now() + limit;
        int status = 0;
        while (Clock::now() < giveUp) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = 0;
    int out_ = -1;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::vector<json> Events(const fs::path& p) {
    std::vector<json> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) {
        // A line still being written does not parse yet; the next look sees it whole.
        json j = json::parse(line, nullptr, false);
        if (!j.is_discarded()) out.push_back(std::move(j));
    }
    return out;
}

std::optional<json> Find(const std::vector<json>& events, const std::string& name) {
    for (auto& e : events)
        if (e.value("event", "") == name) return e;
    return std::nullopt;
}

int64_t T(const char* text) { return eng::DateTime::Parse(text)->Ticks(); }

class StartupProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quorrel-startup-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    // A standalone time server answering `at`; returns its URL.
    std::string Serve(const std::string& at) {
        server = std::make_unique<Child>(QUORREL_TIMESERVER_EXE, std::vector<std::string>{"--port", "0", "--at", at},
                                         dir / "timeserver.err");
        std::string line = server->ReadLine();
        auto from = line.find("http://");
        EXPECT_NE(from, std::string::npos) << line;
        return from == std::string::npos ? "" : line.substr(from);
    }

    std::vector<std::string> GameArgs(const std::string& url, const char* clock) const {
        return {"--headless", "--data-dir", (dir / "data").string(), "--time-server", url, "--clock", clock,
                "--seconds", "1", "--events", (dir / "events.jsonl").string(), "--log-level", "warn"};
    }

    // One headless run of the game; returns its exit status (nothing when it overran `limit`).
    std::optional<int> Play(const std::string& url, const char* clock, std::chrono::milliseconds limit) {
        Child game(QUORREL_GAME_EXE, GameArgs(url, clock), dir / "game.err", dir / "game.out");
        return game.WaitFor(limit);
    }

    json Dump() {
        Child tool(QUORREL_SAVE_EXE, {"dump", (dir / "data" / "quorrel").string()}, dir / "save.err", dir / "save.out");
        EXPECT_EQ(tool.WaitFor(std::chrono::seconds(20)), 0) << ReadAll(dir / "save.err");
        return json::parse(ReadAll(dir / "save.out"));
    }

    fs::path dir;
    std::unique_ptr<Child> server;
};

}  // namespace

TEST_F(StartupProgram, HeadlessStartUpAgainstTheTimeServerRecordsTheLogin) {
    std::string url = Serve("2026:3:10:9:0:0");
    ASSERT_EQ(Play(url, "2026-03-10T09:00:00", std::chrono::seconds(60)), 0) << ReadAll(dir / "game.err");
    auto events = Events(dir / "events.jsonl");
    auto ok = Find(events, "startup.ok");
    ASSERT_TRUE(ok) << ReadAll(dir / "events.jsonl") << ReadAll(dir / "game.err");
    EXPECT_FALSE(Find(events, "startup.failed"));
    EXPECT_EQ((*ok)["totalDaysPlayed"], 1);
    EXPECT_EQ((*ok)["loginGapBonus"], 1.0);
    EXPECT_EQ((*ok)["frame"], 1) << "headless runs wait for the reply: it lands on the first frame";

    json save = Dump();
    EXPECT_EQ(save["totalDaysPlayed"], 1);
    EXPECT_EQ(save["dailyMissionReset"], true);
    // The server's clock, which runs on while the game starts: a second or two at most.
    int64_t stamp = save["lastloginTime"].get<int64_t>();
    EXPECT_GE(stamp, T("2026-03-10T09:00:00"));
    EXPECT_LE(stamp, T("2026-03-10T09:00:05"));
    double away = save["totalTimeOut"].get<double>();

    // Two hours later by the server, across the 10:00 reset: a second login day.
    server.reset();
    url = Serve("2026:3:10:11:0:0");
    ASSERT_EQ(Play(url, "2026-03-10T11:00:00", std::chrono::seconds(60)), 0) << ReadAll(dir / "game.err");
    save = Dump();
    EXPECT_EQ(save["totalDaysPlayed"], 2);
    EXPECT_NEAR(save["totalTimeOut"].get<double>(), away + 2.0, 0.01);
    EXPECT_GE(save["lastloginTime"].get<int64_t>(), T("2026-03-10T11:00:00"));
}

TEST_F(StartupProgram, AServerThatNeverAnswersEndsInStartupFailedWithCode1Within11Seconds) {
    testnet::SilentServer silent;
    Child game(QUORREL_GAME_EXE, GameArgs(silent.Url(), "2026-03-10T09:00:00"), dir / "game.err", dir / "game.out");
    // The event log is written line by line as it happens: watch it for the outcome. The clock
    // starts when the menu scene is up and the request goes out, so a slow process start on a
    // loaded machine does not count against the game's own time limit.
    std::optional<Clock::time_point> asked;
    auto launchLimit = Clock::now() + std::chrono::seconds(60);
    std::optional<json> failed;
    while (!failed && Clock::now() < (asked ? *asked + std::chrono::seconds(11) : launchLimit)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto events = Events(dir / "events.jsonl");
        if (!asked && Find(events, "scene.loaded")) asked = Clock::now();
        failed = Find(events, "startup.failed");
        ASSERT_FALSE(Find(events, "startup.ok"));
    }
    ASSERT_TRUE(asked) << "the menu scene never loaded\n" << ReadAll(dir / "game.err");
    ASSERT_TRUE(failed) << "no startup.failed 11 s after the request went out\n" << ReadAll(dir / "events.jsonl");
    // It is the request's own time limit that ended it, not an early give-up.
    EXPECT_GE(Clock::now() - *asked, std::chrono::seconds(9));
    EXPECT_EQ((*failed)["code"], 1);
    EXPECT_EQ(game.WaitFor(std::chrono::seconds(60)), 0) << ReadAll(dir / "game.err");
    EXPECT_FALSE(Find(Events(dir / "events.jsonl"), "startup.ok"));
    EXPECT_FALSE(fs::exists(dir / "data" / "quorrel")) << "no record is loaded and nothing is written";
}
