/*
 * Runs the built quorrel binary as a child process and judges it from outside: by exit status,
 * printed output, event log and save file. A test takes its own folder from Scratch, hands it to
 * Game with command-line flags and examines the returned Run; Save then loads what the process
 * left on disk. The folder doubles as the game's data folder, so a second Game call on it starts
 * from the first one's save. The first test depends on that.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/DataManager.h"

namespace fs = std::filesystem;

namespace {
struct Run {
    int status;
    std::string output;
    std::vector<nlohmann::json> events;
    // Searches from the newest event back, so the latest of several events with one name wins. No
    // match gives a JSON null, which callers test with is_null() before reading fields. Each
    // logged event needs an "event" key, because the const lookup cannot add a missing one.
    nlohmann::json Last(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if ((*it)["event"] == name) return *it;
        return nullptr;
    }
};

// The process id separates test programs running side by side, and name separates the tests inside
// one. Existing files are left in place.
fs::path Scratch(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("quorrel-playrun-" + std::to_string(::getpid())) / name;
    fs::create_directories(d);
    return d;
}

// The game as a process, headless, over its own data folder; its event log read back.
Run Game(const fs::path& dir, const std::string& args) {
    const fs::path out = dir / "output.txt", log = dir / "run.jsonl";
    // Without this, a child that dies before logging anything would appear to have produced the
    // previous run's events.
    fs::remove(log);
    std::string cmd = "SDL_AUDIODRIVER=dummy " QUORREL_BINARY_DIR "/quorrel --headless --data-dir " + dir.string() +
                      " --events " + log.string() + " --clock 2026-03-14T15:00:00 " + args + " > " + out.string() + " 2>&1";
    // std::system returns a wait status, not an exit code, hence the macros below; -1 stands for a
    // shell that did not exit normally.
    int raw = std::system(cmd.c_str());
    Run r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}, {}};
    std::stringstream ss;
    // An empty file sets failbit on ss here, but str() still gives an empty string.
    ss << std::ifstream(out).rdbuf();
    r.output = ss.str();
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) r.events.push_back(nlohmann::json::parse(line));
    return r;
}

// A save that cannot be read becomes a null pointer, so tests assert the pointer first.
std::shared_ptr<SaveFile::Data> Save(const fs::path& dir) {
    auto r = SaveFile::ReadSaveFile((dir / "quorrel").string());
    if (!r.ok()) return nullptr;
    return *r;
}
}  // namespace

TEST(PlayProcess, AutoplayedRunOfGameOneEndsWithItsResultAndTheSaveKeepsTheHighScore) {
    fs::path dir = Scratch("perfect");
    auto r = Game(dir, "--game 1 --autoplay 1 --seed 3");
    ASSERT_EQ(r.status, 0) << r.output;
    auto result = r.Last("run.result");
    ASSERT_FALSE(result.is_null()) << r.output;
    EXPECT_EQ(result["game"], 1);
    EXPECT_EQ(result["score"], 1000);
    EXPECT_EQ(result["trophy"], 5);
    EXPECT_EQ(result["newHighScore"], true);
    EXPECT_FALSE(r.Last("run.settled").is_null()) << "the demo player left by the menu choice";
    EXPECT_EQ(r.Last("scene.loaded")["scene"], "Menu 2");

    auto save = Save(dir);
    ASSERT_TRUE(save);
    ASSERT_TRUE(save->unlockGame);
    ASSERT_EQ(save->unlockGame->size(), 1u);
    EXPECT_EQ((*save->unlockGame)[0]->id, 1);
    EXPECT_EQ((*save->unlockGame)[0]->highScore, 1000);
    EXPECT_EQ((*save->unlockGame)[0]->trophies, 5);
    EXPECT_EQ(save->rewardPoint, 1000);
    EXPECT_EQ(save->totalTapCounts, 500u);
    EXPECT_EQ(save->totalGamesPlayed, 1u);

    // Quitting in the middle of the next run loses that run only.
    fs::path script = dir / "quit.txt";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // the child starts reading it.
    std::ofstream(script) << "wait 20\nquit\n";
    auto quit = Game(dir, "--game 1 --autoplay 1 --seed 4 --script " + script.string());
    ASSERT_EQ(quit.status, 0) << quit.output;
    // A started run without a result proves that the quit fell inside the run; otherwise the
    // unchanged save below would prove nothing.
    EXPECT_FALSE(quit.Last("run.started").is_null());
    EXPECT_TRUE(quit.Last("run.result").is_null());
    auto after = Save(dir);
    ASSERT_TRUE(after) << "the save file is whole";
    EXPECT_EQ((*after->unlockGame)[0]->highScore, 1000);
    EXPECT_EQ(after->totalTapCounts, 500u);
    EXPECT_EQ(after->totalGamesPlayed, 1u);
    EXPECT_EQ(after->rewardPoint, 1000);
}

TEST(PlayProcess, AutoplayAtAccuracyZeroReachesNoTrophy) {
    fs::path dir = Scratch("hopeless");
    auto r = Game(dir, "--game 1 --autoplay 0");
    ASSERT_EQ(r.status, 0) << r.output;
    auto result = r.Last("run.result");
    ASSERT_FALSE(result.is_null()) << r.output;
    EXPECT_EQ(result["score"], 0);
    EXPECT_EQ(result["trophy"], 0);
    EXPECT_EQ(r.Last("run.ended")["endGameState"], 1);
}

TEST(PlayProcess, AGameWithoutDefinitionReturnsToTheMenu) {
    fs::path dir = Scratch("unknown");
    auto r = Game(dir, "--game 99 --autoplay 1");
    ASSERT_EQ(r.status, 0) << r.output;
    auto failed = r.Last("run.failed");
    ASSERT_FALSE(failed.is_null()) << r.output;
    EXPECT_EQ(failed["game"], 99);
    EXPECT_EQ(r.Last("scene.loaded")["scene"], "Menu 2");
    EXPECT_NE(r.output.find("there is no game number 99"), std::string::npos) << r.output;
}

TEST(PlayProcess, BadPlayFlagsAreUsageErrors) {
    fs::path dir = Scratch("flags");
    struct Case {
        const char* args;
        const char* says;
    };
    // The cases cover a value out of range, text that is no number, a number with trailing
    // characters, and an unknown word.
    const Case cases[] = {{"--autoplay 1.5", "expected a number from 0 to 1"},
                          {"--autoplay fast", "expected a number from 0 to 1"},
                          {"--game 0", "expected a game number from 1 to 65535"},
                          {"--game 1x", "expected a game number from 1 to 65535"},
                          {"--ads sometimes", "expected fill, nofill, skip or fail"}};
    for (const Case& c : cases) {
        auto r = Game(dir, c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    }
}
