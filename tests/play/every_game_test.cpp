// What every mini-game with a class must do, whatever its rules: it loads from its folder, its
// guide pictures exist, the demo player wins the best trophy at full accuracy and none at zero,
// its hint never names a button the game does not have, and a result choice settles and saves
// the run exactly once. A new game is in this suite as soon as its class and template exist.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "play/AutoPlayer.h"
#include "play/NextGame.h"
#include "tests/play/PlayWorld.h"

namespace {

struct Playable {
    uint16_t id;
    std::string name;
};
// Named in the test log by its game, not by its bytes.
[[maybe_unused]] void PrintTo(const Playable& p, std::ostream* os) { *os << p.name; }

std::vector<Playable> PlayableGames() {
    const auto roots = eng::Resources::Roots();
    eng::Resources::SetRoots({QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR});
    std::vector<Playable> out;
    for (auto& g : LoadGameDefinitions("games").items)
        if (NextGame::CanLoad(*g)) out.push_back({g->id, "G" + std::to_string(g->id) + "_" + g->name});
    eng::Resources::SetRoots(roots);
    eng::Layout::ClearCache();
    return out;
}

// A run of one game played by the demo player, from the count-in to the result page.
struct DemoRun : PlayWorld {
    AutoPlayer* bot = nullptr;
    std::vector<int> badHints;
    uint8_t buttons = 0;

    DemoRun(uint16_t id, float accuracy, uint64_t seed, bool start = true) : PlayWorld(seed) {
        Own(id);
        bot = AddDemoPlayer(accuracy, seed * 31 + 1);
        if (start) Start(id);
    }
    // Frames until the result page, asking the game for its hint on every frame of play.
    bool PlayToResult(double limitSeconds = 200) {
        for (int i = 0; i < int(limitSeconds * 60) && gm->gameState != GameState::Result; ++i) {
            Frame();
            GameSystem* g = arcade() ? arcade()->gameSystem() : nullptr;
            if (!g || gm->gameState != GameState::Playing) continue;
            buttons = arcade()->gameData->button;
            const int h = g->Hint();
            if (!(h == GameSystem::kHintNone || h == GameSystem::kHintAny || (h >= 0 && h < buttons))) badHints.push_back(h);
        }
        // The test makes the choice itself, before the demo player would.
        bot->obj().Destroy();
        Frame();
        return gm->gameState == GameState::Result;
    }
};

class EveryGame : public ::testing::TestWithParam<Playable> {};

}  // namespace

TEST_P(EveryGame, LoadsFromItsFolderWithItsGuidePictures) {
    PlayWorld w;
    auto data = w.db->GetGameData(GetParam().id);
    ASSERT_NE(data, nullptr);
    EXPECT_GE(data->guide.size(), 2u) << "a guide of two pictures at least";
    for (auto& p : data->guide) EXPECT_TRUE(eng::Resources::PicturePath(p.name).has_value()) << p.name;
    EXPECT_TRUE(eng::Resources::PicturePath(data->image.name).has_value()) << data->image.name;
    w.Own(GetParam().id);
    w.Start(GetParam().id);
    ASSERT_NE(w.arcade(), nullptr);
    EXPECT_EQ(w.Count("run.failed"), 0) << w.Last("run.failed").dump();
    ASSERT_NE(w.arcade()->gameSystem(), nullptr);
    EXPECT_EQ(w.arcade()->gameSystem()->typeName(), data->type);
    // Only the game's own buttons are shown while it is played.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.ButtonObject(i)->activeSelf(), i < data->button) << i;
}

TEST_P(EveryGame, TheDemoPlayerWinsGoldAtFullAccuracyAndTheChoiceSettlesOnce) {
    DemoRun w(GetParam().id, 1, 11);
    ASSERT_TRUE(w.PlayToResult());
    EXPECT_TRUE(w.badHints.empty()) << "hint " << w.badHints.front() << " in a game of " << int(w.buttons) << " buttons";
    auto result = w.Last("run.result");
    EXPECT_EQ(result["trophy"], 5) << result.dump();
    EXPECT_EQ(w.Count("run.bonus"), 1) << "the end bonus is added once";
    const uint16_t score = w.arcade()->currentScore;

    w.Press(0);  // the menu choice
    w.Frames(2);
    EXPECT_EQ(w.world.sceneName(), "Menu 2");
    EXPECT_EQ(w.Count("run.settled"), 1);
    SaveFile::DataManager disk(w.savePath());
    ASSERT_TRUE(disk.saveData) << "the settled run is on disk";
    EXPECT_EQ(disk.saveData->totalGamesPlayed, 1u);
    EXPECT_EQ(disk.saveData->rewardPoint, score);
    EXPECT_EQ(disk.saveData->rewardExp, score);
    EXPECT_GT(disk.saveData->totalTapCounts, 0u);
}

TEST_P(EveryGame, TheDemoPlayerWinsNoTrophyAtZeroAccuracy) {
    DemoRun w(GetParam().id, 0, 12);
    ASSERT_TRUE(w.PlayToResult());
    EXPECT_TRUE(w.badHints.empty()) << "hint " << w.badHints.front();
    auto result = w.Last("run.result");
    EXPECT_EQ(result["trophy"], 0) << result.dump();
}

TEST_P(EveryGame, ATowerFloorIsClearedAndNextPlaysTheFollowingFloorWhileReplayPlaysItAgain) {
    for (bool tower : {true, false}) {
        SCOPED_TRACE(tower ? "tower floor" : "normal run");
        DemoRun w(GetParam().id, 1, 13, false);
        if (tower) {
            auto t = std::make_shared<TowerData>();
            t->life = 2;
            t->goal = 800;
            t->currentFloor = 3;
            for (int f = 1; f <= 50; ++f) t->towerList.push_back(std::make_shared<TowerContain>(GetParam().id, 0));
            w.sm->UpdateTowerData(t);
            w.gm->currentFloor = 3;
        }
        w.Start(GetParam().id, tower ? GameManager::GameMode::Tower : GameManager::GameMode::Normal);
        ASSERT_TRUE(w.PlayToResult());
        EXPECT_EQ(w.arcade()->clearTower, tower);
        // Cleared, the tower offers menu and next; a normal run offers all three.
        EXPECT_EQ(w.ButtonObject(1)->activeSelf(), !tower);
        EXPECT_TRUE(w.ButtonObject(2)->activeSelf());
        // A touch on the choice, as a finger gives it.
        w.Touch(tower ? 2 : 1);
        w.Frames(3);
        EXPECT_EQ(w.Count("run.settled"), 1);
        EXPECT_EQ(w.Count("run.loaded"), 2) << "the next run has started";
        EXPECT_EQ(w.Last("run.loaded")["game"], GetParam().id);
        EXPECT_EQ(w.Last("run.loaded")["mode"], tower ? "tower" : "normal");
        if (tower) {
            EXPECT_EQ(w.gm->currentFloor, 4);
        }
        ASSERT_NE(w.arcade(), nullptr);
        EXPECT_EQ(w.arcade()->currentScore, 0) << "the new run starts from nothing";
        EXPECT_EQ(w.gm->gameState, GameState::NotPlaying);
    }
}

TEST_P(EveryGame, TheSameSeedPlaysTheSameRunAndSavesTheSameBytes) {
    std::vector<std::vector<nlohmann::json>> logs;
    std::vector<std::string> saves;
    for (int i = 0; i < 2; ++i) {
        DemoRun w(GetParam().id, 0.8f, 21);
        ASSERT_TRUE(w.PlayToResult());
        w.Press(0);
        w.Frames(2);
        logs.push_back(w.events);
        // In-process runs stamp the save with the machine's clock (a headless run with --clock
        // does not); the stamp aside, the bytes must agree.
        SaveFile::DataManager disk(w.savePath());
        ASSERT_TRUE(disk.saveData);
        disk.saveData->lastloginTime = 0;
        auto bytes = SaveFile::Encode(*disk.saveData);
        ASSERT_TRUE(bytes.ok());
        saves.emplace_back(bytes.value().begin(), bytes.value().end());
    }
    ASSERT_EQ(logs[0].size(), logs[1].size());
    for (size_t i = 0; i < logs[0].size(); ++i) ASSERT_EQ(logs[0][i], logs[1][i]) << "event " << i;
    EXPECT_FALSE(saves[0].empty());
    EXPECT_TRUE(saves[0] == saves[1]) << "the two runs saved different records";
}

INSTANTIATE_TEST_SUITE_P(Games, EveryGame, ::testing::ValuesIn(PlayableGames()),
                         [](const ::testing::TestParamInfo<Playable>& info) { return info.param.name; });
