// The game's two ways of ending, as a process: the quick one (the sound faded, files closed, the
// rest left to the system) must leave behind exactly what the full teardown does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/DataManager.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::stringstream ss;
    ss << std::ifstream(p, std::ios::binary).rdbuf();
    return ss.str();
}

struct Ending {
    int status = -1;
    std::string log, events, screenshot;
    std::shared_ptr<SaveFile::Data> save;
};

// A run of the first game played by itself, ended the given way, over a data folder of its own.
Ending Play(const std::string& how) {
    const fs::path dir = fs::temp_directory_path() / ("quorrel-exit-" + std::to_string(::getpid())) / how;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd = "QUORREL_EXIT=" + how + " SDL_AUDIODRIVER=dummy " QUORREL_BINARY_DIR
                            "/quorrel --headless --seed 3 --clock 2026-03-14T15:00:00 --game 1 --autoplay 1 --data-dir " +
                            dir.string() + " --events " + (dir / "run.jsonl").string() + " --screenshot " +
                            (dir / "last.png").string() + " --log-level info 2> " + (dir / "log.txt").string();
    const int raw = std::system(cmd.c_str());
    Ending e;
    e.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    e.log = Read(dir / "log.txt");
    e.events = Read(dir / "run.jsonl");
    e.screenshot = Read(dir / "last.png");
    if (auto r = SaveFile::ReadSaveFile((dir / "quorrel").string()); r.ok()) e.save = *r;
    return e;
}

}  // namespace

TEST(AppExit, AQuickExitLeavesWhatAFullTeardownLeaves) {
    const Ending full = Play("full"), quick = Play("quick");
    ASSERT_EQ(full.status, 0) << full.log;
    ASSERT_EQ(quick.status, 0) << quick.log;
    // The events file is whole to its last line, and the same; so is the last picture.
    ASSERT_FALSE(full.events.empty());
    EXPECT_EQ(quick.events.back(), '\n');
    EXPECT_EQ(quick.events, full.events);
    ASSERT_GT(full.screenshot.size(), 1000u);
    EXPECT_EQ(quick.screenshot, full.screenshot);
    // The save holds the run either way.
    ASSERT_TRUE(full.save);
    ASSERT_TRUE(quick.save) << quick.log;
    ASSERT_TRUE(quick.save->unlockGame && !quick.save->unlockGame->empty());
    EXPECT_EQ((*quick.save->unlockGame)[0]->highScore, (*full.save->unlockGame)[0]->highScore);
    EXPECT_EQ(quick.save->totalTapCounts, full.save->totalTapCounts);
    EXPECT_EQ(quick.save->totalGamesPlayed, 1u);
    // The mixer faded out: the quick way never had to give up waiting for silence.
    EXPECT_NE(quick.log.find("audio: mixer on driver"), std::string::npos) << quick.log;
    EXPECT_EQ(quick.log.find("did not go quiet"), std::string::npos) << quick.log;
}
