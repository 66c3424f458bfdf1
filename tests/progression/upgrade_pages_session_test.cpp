/*
 * Runs the whole game as a child process on a prepared save file and judges it from the outside.
 * Seed() makes the record, a local time server supplies the date, and a script of clicks and waits
 * leads through the menu. The save, the server and the script have to be ready before the process
 * starts. Its event log, one JSON object a line, and the save file are read only after it has
 * ended.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/Data.h"
#include "core/DataManager.h"
#include "engine/core/Clock.h"
#include "engine/net/TimeServer.h"
#include "engine/storage/Storage.h"

namespace fs = std::filesystem;

namespace {

// Used for the time server, the --clock option and the last login in Seed(). All three have to
// agree, or the login would no longer lie one hour back on the same day.
constexpr const char* kNow = "2026-03-14T15:00:00";
constexpr const char* kMenu = "Canvas/Menu/MainGroup";

// A player well into the game: level 20, every game of the levels owned, some points and
// crystals, upgrades and awards under way, a progress mission that is ready; last seen an hour
// ago on the day of the session, with the day's daily missions still to draw.
std::shared_ptr<SaveFile::Data> Seed() {
    auto d = SaveFile::NewRecord();
    d->level = 20;
    d->exp = 240000;
    d->coins = 40;
    d->points = 23500;
    // A tick is 100 nanoseconds, so 3600 * 10'000'000 ticks are one hour and the last login falls
    // at 14:00.
    d->lastloginTime = eng::DateTime::Parse(kNow)->Ticks() - 3600LL * 10'000'000;
    d->totalTimeOut = 1;
    d->fragmentList = std::vector<int32_t>{3, 1, 0, 2, 5, 0, 1};
    d->unlockGame.emplace();
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 20, 22, 26, 27})
        d->unlockGame->push_back(std::make_shared<GameRecordData>(id));
    d->mission.emplace();
    const char* ids[] = {"p1", "p2", "p3", "p4", "p5", "p6"};
    const uint32_t targets[] = {7, 5000, 20, 600, 500, 400};
    // All six missions pay 120 points. Only p2 is given progress below, 6200 against its target of
    // 5000, so a single reward is ready to collect.
    for (int k = 0; k < 6; ++k)
        d->mission->push_back(std::make_shared<MissionData>(ids[k], -1, targets[k], 120, MissionData::MissionType::Progress));
    (*d->mission)[1]->current = 6200;
    // Left without progress, so its 7777 points must not show up in the collected total.
    d->mission->push_back(std::make_shared<MissionData>("s1", -1, 777, 7777, MissionData::MissionType::Special));
    d->upgrade.emplace();
    for (const char* id : {"U1", "U2", "U3", "U4", "U5"}) d->upgrade->push_back(std::make_shared<UpgradedData>(id));
    (*d->upgrade)[0]->level = 3;
    (*d->upgrade)[0]->fragmentAmount = {3000, 1};
    d->achieve.emplace();
    for (const char* id : {"A1", "A2", "A3", "A4", "A5", "A6"}) d->achieve->push_back(std::make_shared<AchievementRecord>(id));
    (*d->achieve)[1]->progress = 10400;  // past the first goal of A2
    d->dailyMissionReset = true;
    return d;
}

}  // namespace

// The game as a process, headless, with the seeded record: it reaches the three pages through the
// menu, pays into an upgrade and is refused, reads a help text, opens a daily mission's game,
// collects the missions and the award's level, and the file keeps it all.
TEST(UpgradePagesSession, ASeededPlayerReachesEveryPageThroughTheMenu) {
    // The process id keeps runs side by side apart; a folder left by an earlier process with the
    // same id is removed first.
    const fs::path dir = fs::temp_directory_path() / ("quorrel-pages-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto bytes = SaveFile::Encode(*Seed());
    ASSERT_TRUE(bytes);
    ASSERT_FALSE(eng::storage::ReplaceFile((dir / "quorrel").string(), *bytes, {.keepBackup = false}));

    eng::TimeServerOptions o;
    o.at = eng::DateTime::Parse(kNow);
    o.logRequests = false;
    eng::TimeServer server(o);
    // Port 0 lets the system pick a free port, and server.Url() passes the chosen one to the game.
    // A result of 0 means failure.
    ASSERT_NE(server.Start("127.0.0.1", 0), 0) << server.error();

    const std::string m = kMenu;
    const std::string up = m + "/PageArea/UpgradesPage", mi = m + "/PageArea/Missions", aw = m + "/PageArea/AwardsPage";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the game opens it. The payment into U1 is meant to succeed and the one into U3 to be
    // refused.
    std::ofstream(dir / "script.txt") << "wait 2\n"
        "click " << m << "/MainPage/PageButtons/Upgrades\nwait 1\n"
        "click " << up << "/Viewport/Rows/Upgrade_U1/Part0/Pay\nwait 0.3\n"
        "click " << up << "/Viewport/Rows/Upgrade_U3/Part0/Pay\nwait 0.3\n"
        "click " << up << "/Viewport/Rows/Upgrade_U1/Help\nwait 1\n"
        "click Canvas/Menu/SmallWindows/Help/Close\nwait 1\n"
        "click " << up << "/Header/Back\nwait 1\n"
        "click " << m << "/MainPage/PageButtons/Missions\nwait 1\n"
        "click " << mi << "/Viewport/Content/Daily0\nwait 1\n"
        "key Escape\nwait 1\n"
        "click " << mi << "/Collect\nwait 2.5\n"
        "key Escape\nwait 1\n"
        "click " << mi << "/Header/Back\nwait 1\n"
        "click " << m << "/MainPage/PageButtons/Awards\nwait 1\n"
        "key Escape\nwait 1\n"
        "quit\n";

    const fs::path log = dir / "run.jsonl", out = dir / "output.txt";
    // The dummy audio driver removes the need for a sound device, and the fixed seed keeps random
    // choices the same from run to run.
    const std::string cmd = "SDL_AUDIODRIVER=dummy " QUORREL_BINARY_DIR "/quorrel --headless --seed 5 --data-dir " +
                            dir.string() + " --time-server " + server.Url() + " --clock " + kNow + " --events " +
                            log.string() + " --script " + (dir / "script.txt").string() + " > " + out.string() + " 2>&1";
    const int raw = std::system(cmd.c_str());
    std::stringstream output;
    output << std::ifstream(out).rdbuf();
    // std::system gives a wait status and not an exit code, so a normal exit has to be established
    // before the code is read.
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << output.str();

    std::vector<nlohmann::json> events;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) events.push_back(nlohmann::json::parse(line));
    auto all = [&](const std::string& name) {
        std::vector<nlohmann::json> found;
        for (auto& e : events)
            if (e["event"] == name) found.push_back(e);
        return found;
    };
    EXPECT_TRUE(all("script.missing").empty()) << output.str();

    std::vector<int> pages;
    for (auto& e : all("page")) pages.push_back(e["index"]);
    EXPECT_NE(std::find(pages.begin(), pages.end(), 4), pages.end());  // upgrades
    EXPECT_NE(std::find(pages.begin(), pages.end(), 1), pages.end());  // missions
    EXPECT_NE(std::find(pages.begin(), pages.end(), 5), pages.end());  // awards

    auto paid = all("upgrade.paid");
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0]["id"], "U1");
    auto refused = all("upgrade.refused");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["id"], "U3");
    ASSERT_EQ(all("upgrade.help").size(), 1u);
    EXPECT_EQ(all("upgrade.help")[0]["bonus"], "110% PTS GET");

    auto drawn = all("mission.drawn");
    ASSERT_EQ(drawn.size(), 3u);
    auto opened = all("mission.daily.open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["game"], drawn[0]["game"]);
    EXPECT_FALSE(all("game.info").empty());
    auto collected = all("mission.collected");
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0]["total"], 120);
    auto levels = all("achievement.level");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]["id"], "A2");

    auto file = SaveFile::ReadSaveFile((dir / "quorrel").string());
    ASSERT_TRUE(file.ok());
    const SaveFile::Data& d = **file;
    // 23500 - 1000 paid into the upgrade + 120 from the mission (+ the award's level if it paid points).
    const int award = levels[0]["rewardId"] == 1 ? levels[0]["reward"].get<int>() : 0;
    // Without an award in points this comes to 22620.
    EXPECT_EQ(d.points, uint32_t(23500 - 1000 + 120 + award));
    EXPECT_EQ((*d.upgrade)[0]->fragmentAmount[0], 4000);
    EXPECT_EQ((*d.achieve)[1]->level, 2);
    EXPECT_EQ(d.rewardPoint, 0);
    // A failed ASSERT returns before this line, so the folder with the log and output of such a
    // run stays on disk.
    fs::remove_all(dir);
}
