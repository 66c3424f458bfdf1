#pragma once
// The game and the save tool as processes over a data folder of their own, for the tests that
// kill the game, fill its disk or take its folder away from it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildEnv.h"
#include "tests/support/Files.h"

namespace saveproc {

namespace fs = std::filesystem;

inline void WriteText(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
}

// A program with stdout and stderr to files; killed when dropped while still running.
class Process {
public:
    Process(const std::string& exe, std::vector<std::string> args, const fs::path& out, const fs::path& err) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_ = SpawnChild(exe, std::move(args), &actions);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { Kill(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit status once it has ended by itself; -1 for a signal.
    std::optional<int> Poll() {
        if (pid_ <= 0) return status_;
        int s = 0;
        if (waitpid(pid_, &s, WNOHANG) == pid_) {
            pid_ = 0;
            status_ = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        }
        return status_;
    }
    int Wait() {
        if (pid_ > 0) {
            int s = 0;
            waitpid(pid_, &s, 0);
            pid_ = 0;
            status_ = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        }
        return status_.value_or(-1);
    }
    // True when it was still running and is now dead by SIGKILL.
    bool Kill() {
        if (pid_ <= 0) return false;
        if (Poll()) return false;
        kill(pid_, SIGKILL);
        Wait();
        return true;
    }

private:
    pid_t pid_ = 0;
    std::optional<int> status_;
};

// What the save tool reads in one file: nothing when it is not a readable save.
inline std::optional<nlohmann::json> Dump(const fs::path& file, const fs::path& scratch) {
    Process tool(QUORREL_SAVE_EXE, {"dump", file.string()}, scratch / "dump.out", scratch / "dump.err");
    if (tool.Wait() != 0) return std::nullopt;
    auto j = nlohmann::json::parse(Slurp(scratch / "dump.out"), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// The record the next start loads: the save, or its backup when the save is missing or unreadable.
inline std::optional<nlohmann::json> Loadable(const fs::path& data, const fs::path& scratch) {
    if (auto j = Dump(data / "quorrel", scratch)) return j;
    return Dump(data / "quorrel.bak", scratch);
}

inline std::vector<nlohmann::json> Events(const fs::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);  // a kill may leave half a line
        if (!j.is_discarded()) out.push_back(std::move(j));
    }
    return out;
}

inline std::vector<std::string> GameArgs(const fs::path& data, const fs::path& events, int seed) {
    return {"--headless", "--data-dir", data.string(), "--events", events.string(), "--clock", "2026-03-14T15:00:00",
            "--game", "1", "--autoplay", "1", "--seed", std::to_string(seed), "--log-level", "error"};
}

}  // namespace saveproc
