/*
 * Checks what a choice on the result page does: it banks points, experience, taps and games
 * played, then loads the menu, the same game or another one. SettleProbe is a game that ends on
 * command with a chosen score. Settle registers it under several numbers, and RunTo plays it up to
 * the result page, where Press(0), Press(1) and Press(2) pick menu, replay and next. The tower
 * tests also follow lives, floors, the climb total and retries paid for with a video. Upgrades,
 * owned games and tower data are set up before RunTo starts the run.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/scene/Registry.h"
#include "play/NextGame.h"
#include "tests/play/PlayWorld.h"

using Mode = GameManager::GameMode;
using Fill = eng::LocalAdService::Fill;

// Ends the run as soon as it is played, with the final score the test chose.
class SettleProbe : public GameSystem {
public:
    uint16_t finalScore = 0;
    // Stays false while RunTo sends its presses, so the run cannot reach its goal before they have
    // counted.
    bool go = false;

protected:
    bool GoalReached() const override { return go; }
    // Tops the run up to finalScore whatever the presses earned. The subtraction is signed because
    // it can go below zero: 80 points earned and 60 wanted gives -20.
    EndBonus Bonus() override { return {.extra = int32_t(finalScore) - int32_t(run().Score())}; }
};
// Registers the class under its name, which the layout JSON and the Define calls below refer to.
QUORREL_COMPONENT(SettleProbe);

namespace {
constexpr uint16_t kProbe = 95;

struct Settle : PlayWorld {
    explicit Settle(Fill fill = Fill::Fill, uint64_t seed = 7) : PlayWorld(seed, fill) {
        Write("layouts/games/SettleProbe.json",
              R"({"name": "SettleProbe", "rect": {"anchor": "stretch", "size": [0, 0]}, "components": [{"type": "SettleProbe"}]})");
        // The three numbers share one class and one layout, so only the game number tells which of
        // them was picked.
        Define(kProbe, "SettleProbe", "games/SettleProbe");
        Define(96, "SettleProbe", "games/SettleProbe");
        Define(97, "SettleProbe", "games/SettleProbe");
    }
    SettleProbe* probe() { return game<SettleProbe>(); }
    // Plays `game` with the given presses (button indices), ends it with `score`, waits for the page.
    void RunTo(uint16_t score, std::vector<int> presses = {}, Mode mode = Mode::Normal, uint16_t id = kProbe) {
        Start(id, mode);
        // probe() is used only after this wait, once the game has been loaded and is being played.
        // A failed ASSERT leaves RunTo but not the calling test.
        ASSERT_TRUE(Until(GameState::Playing, 5));
        for (int b : presses) Press(b);
        probe()->finalScore = score;
        probe()->go = true;
        ASSERT_TRUE(Until(GameState::Result, 10));
    }
    // Builds a tower of 50 floors with a goal of 800. Odd floors play kProbe and even ones 96;
    // every fifth floor carries prize 4, the others 0. So floor 5 is kProbe with a prize, and
    // floor 6 is 96 without one.
    std::shared_ptr<TowerData> Tower(int life, int floor, int climbTotal) {
        auto t = std::make_shared<TowerData>();
        t->life = life;
        t->goal = 800;
        t->currentFloor = floor;
        t->currentHighScore = climbTotal;
        t->highScoreFloor = floor;
        for (int f = 1; f <= 50; ++f)
            t->towerList.push_back(std::make_shared<TowerContain>(f % 2 ? kProbe : 96, f % 5 == 0 ? 4 : 0));
        sm->UpdateTowerData(t);
        // GameManager holds its own floor and climb total beside the saved tower, so both places
        // must start out equal.
        gm->currentFloor = floor;
        gm->currentHighScore = climbTotal;
        return t;
    }
    void Upgrade(const char* id, int level) {
        auto u = std::make_shared<UpgradedData>(id);
        u->level = level;
        sm->AddUpgrade(u);
    }
};
}  // namespace

TEST(Settlement, PointsAndExperienceAreBankedWithTheirUpgrades) {
    struct Case {
        const char* upgrade;
        int level;
        // Expected amounts, traced: 750 at 110 % is 825, 750 at 160 % is 1200, 100 at 105 % is
        // 105, and 60 at 105 % is 63. U1 raises points alone and U2 experience alone.
        int points, exp;
        uint16_t score = 750;
    };
    // U1 and U2 at level 2 are 105 %, at level 3 110 %, at level 10 160 %. Scores where the
    // percentage in floats came out a hair low bank their whole points.
    const Case cases[] = {{nullptr, 0, 750, 750},  {"U1", 3, 825, 750},      {"U2", 10, 750, 1200},
                          {"U1", 1, 750, 750},     {"U1", 2, 105, 100, 100}, {"U2", 2, 60, 63, 60}};
    for (const Case& c : cases) {
        Settle w;
        w.Own(kProbe);
        if (c.upgrade) w.Upgrade(c.upgrade, c.level);
        // Four presses, which the tap total below must match whatever the score is.
        w.RunTo(c.score, {0, 1, 1, 2});
        EXPECT_EQ(w.data().rewardPoint, 0) << "nothing is banked before the choice";
        w.Press(0);
        EXPECT_EQ(w.data().rewardPoint, c.points) << (c.upgrade ? c.upgrade : "none");
        EXPECT_EQ(w.data().rewardExp, c.exp) << (c.upgrade ? c.upgrade : "none");
        EXPECT_EQ(w.data().totalGamesPlayed, 1u);
        EXPECT_EQ(w.data().totalTapCounts, 4u);
        EXPECT_EQ(w.Last("run.settled")["points"], c.points);
        EXPECT_EQ(w.world.sceneName(), "Menu 2");
        // The choice saved the record.
        auto onDisk = SaveFile::ReadSaveFile(w.savePath());
        ASSERT_TRUE(onDisk.ok()) << onDisk.error().message;
        EXPECT_EQ((*onDisk)->rewardPoint, c.points);
    }
}

TEST(Settlement, TapMissionsAdvanceFromLevelEight) {
    // One level on each side of the threshold.
    for (uint32_t level : {7u, 8u}) {
        Settle w;
        w.data().level = level;
        std::map<std::string, std::shared_ptr<MissionData>> missions;
        for (const char* id : {"p4", "p5", "p6"}) {
            missions[id] = std::make_shared<MissionData>(id, -1, 100, 10, MissionData::MissionType::Progress);
            w.sm->AddMission(missions[id]);
        }
        // Button 0 is pressed twice, button 1 once and button 2 three times, so a mission that
        // followed the wrong button would show a wrong count.
        w.RunTo(300, {0, 0, 1, 2, 2, 2});
        w.Press(1);  // replay
        // Used as a factor: at level 7 each expected mission count becomes 0, while the tap total
        // below stays 6 at both levels.
        const uint32_t want = level >= 8 ? 1 : 0;
        EXPECT_EQ(missions["p4"]->current, 2 * want) << level;
        EXPECT_EQ(missions["p5"]->current, 1 * want) << level;
        EXPECT_EQ(missions["p6"]->current, 3 * want) << level;
        EXPECT_EQ(w.data().totalTapCounts, 6u);
    }
}

TEST(Settlement, ReplayAndNextLoadTheRunAgainFromItsStart) {
    Settle w;
    w.Own(kProbe);
    w.RunTo(640);
    w.Press(1);
    EXPECT_EQ(w.world.sceneName(), "Game 2");
    EXPECT_EQ(w.gm->gameState, GameState::NotPlaying);
    EXPECT_EQ(w.gm->selectGame, kProbe);
    EXPECT_EQ(w.arcade()->currentScore, 0) << "a fresh run controller";
    // One load for the first run and one for the replay.
    EXPECT_EQ(w.Count("run.loaded"), 2);
    EXPECT_EQ(w.data().totalGamesPlayed, 1u);
}

TEST(NextChoice, PicksUniformlyAmongTheOtherOwnedGamesThatCanBeLoaded) {
    Settle w;
    w.Define(98, "NoSuchGame", "games/SettleProbe");  // owned, but there is no class to play
    for (int id : {int(kProbe), 96, 97, 98, 77, 96}) w.Own(id);  // 77 has no definition; 96 owned twice
    // 77 and 98 drop out and the duplicate 96 is listed once. kProbe is still a candidate here; it
    // is Choose that leaves out the game just played.
    EXPECT_EQ(NextGame::Candidates(*w.gm, *w.sm), (std::vector<uint16_t>{kProbe, 96, 97}));
    std::map<uint16_t, int> seen;
    for (int i = 0; i < 1200; ++i) ++seen[NextGame::Choose(*w.gm, *w.sm, kProbe)];
    // Checked before seen is indexed, because operator[] would insert a missing key. Two keys mean
    // that kProbe was never drawn.
    EXPECT_EQ(seen.size(), 2u);
    // 1200 draws over two games average 600 each; the bound of 520 leaves room for chance but not
    // for a clear bias.
    EXPECT_GT(seen[96], 520);
    EXPECT_GT(seen[97], 520);

    // From the result page, through the game's random source.
    eng::Random::Global().Seed(3);
    const uint16_t expected = NextGame::Choose(*w.gm, *w.sm, kProbe);
    eng::Random::Global().Seed(3);
    w.RunTo(500);
    eng::Random::Global().Seed(3);
    w.Press(2);
    EXPECT_EQ(w.gm->selectGame, expected);
    EXPECT_EQ(w.world.sceneName(), "Game 2");
    EXPECT_EQ(w.Last("run.loaded")["game"], expected);
}

TEST(NextChoice, WithNoOtherGameItIsTheSameGameAgain) {
    {
        Settle w;
        w.Own(kProbe);
        w.Define(98, "NoSuchGame", "games/SettleProbe");
        w.Own(98);
        // Game 98 is owned but cannot be loaded, so kProbe is the only candidate and has to be
        // repeated.
        for (int i = 0; i < 20; ++i) EXPECT_EQ(NextGame::Choose(*w.gm, *w.sm, kProbe), kProbe);
    }
    Settle none;
    EXPECT_EQ(NextGame::Choose(*none.gm, *none.sm, 96), 96) << "nothing owned: the game just played";
    none.Own(kProbe);
    EXPECT_EQ(NextGame::Choose(*none.gm, *none.sm, 96), kProbe) << "a game not owned moves on to an owned one";
}

TEST(TowerSettlement, AClearedPrizeFloorPaysItsPrizeAndNextPlaysTheFollowingFloor) {
    Settle w;
    w.Tower(2, 5, 3000);
    // 820 reaches the goal of 800, so the floor is cleared and the climb total becomes 3000 + 820
    // = 3820.
    w.RunTo(820, {}, Mode::Tower);
    ASSERT_TRUE(w.arcade()->clearTower);
    EXPECT_FALSE(w.ButtonObject(1)->activeSelf());
    w.Press(2);
    auto t = w.sm->GetTowerData();
    // The manager's copy and the saved tower are both checked, since a choice has to advance the
    // two together.
    EXPECT_EQ(w.gm->currentFloor, 6);
    EXPECT_EQ(w.gm->currentHighScore, 3820);
    EXPECT_EQ(t->currentFloor, 6);
    EXPECT_EQ(t->currentHighScore, 3820);
    EXPECT_EQ(t->highScoreFloor, 6);
    EXPECT_EQ(t->highScorePoint, 3820);
    EXPECT_EQ((*w.data().rewardFragment)[1], 1) << "floor 5's prize: reward kind 4, fragment kind 1";
    // The score alone: a prize floor does not get the extra thousand that an ordinary cleared
    // floor gets.
    EXPECT_EQ(w.data().rewardExp, 820);
    EXPECT_EQ(w.gm->selectGame, 96) << "the game of floor 6";
    EXPECT_EQ(w.Last("run.loaded")["game"], 96);
}

TEST(TowerSettlement, AnOrdinaryClearedFloorAddsAThousandExperience) {
    Settle w;
    w.Tower(2, 3, 0);
    // Exactly the goal, which already counts as cleared. Experience is then 800 + 1000 = 1800,
    // while points stay at 800.
    w.RunTo(800, {}, Mode::Tower);
    w.Press(0);
    EXPECT_EQ(w.data().rewardExp, 1800);
    EXPECT_EQ(w.data().rewardPoint, 800);
    EXPECT_EQ(w.sm->GetTowerData()->currentFloor, 4);
}

TEST(TowerSettlement, ClearingTheTopFloorEndsTheClimbInTheMenu) {
    Settle w;
    // Floor 50 is the last entry in the tower list, so "next" has no floor to load.
    w.Tower(1, 50, 40000);
    w.RunTo(900, {}, Mode::Tower);
    w.Press(2);
    EXPECT_EQ(w.world.sceneName(), "Menu 2") << "there is no floor after the top one to play";
    EXPECT_EQ(w.data().rewardPoint, 900);
}

TEST(TowerSettlement, AFailedFloorWithLivesLeftIsRetriedForALife) {
    Settle w;
    w.Tower(2, 4, 1000);
    // 700 is below the goal of 800. The replay takes one of the two lives, and the total still
    // grows from 1000 to 1700.
    w.RunTo(700, {}, Mode::Tower);
    EXPECT_FALSE(w.arcade()->clearTower);
    EXPECT_TRUE(w.ButtonObject(1)->activeSelf());
    EXPECT_FALSE(w.ButtonObject(2)->activeSelf()) << "a failed floor offers replay, not next";
    w.Press(1);
    EXPECT_EQ(w.sm->GetTowerData()->life, 1);
    EXPECT_EQ(w.gm->currentHighScore, 1700) << "a failed floor's score still counts";
    EXPECT_EQ(w.world.sceneName(), "Game 2");
    EXPECT_EQ(w.Count("ads.shown"), 0);
}

TEST(TowerSettlement, WithNoLivesAWatchedVideoRetriesTheFloorAndTakesItsScoreBack) {
    Settle w(Fill::Fill);
    w.Tower(0, 4, 1000);
    w.RunTo(700, {}, Mode::Tower);
    // With no life left, this press settles the run first and then asks for the video, so the
    // total is already 1700 while the card is up.
    w.Press(1);
    EXPECT_EQ(w.gm->currentHighScore, 1700);
    ASSERT_NE(w.world.Find("~SponsorCard"), nullptr) << "a video is asked for";
    EXPECT_EQ(w.gm->gameState, GameState::Result) << "the page stays while it plays";
    // The card's count has to be over by now, or Close could not be clicked.
    w.Seconds(1.2);
    w.Click("~SponsorCard/Close");
    EXPECT_EQ(w.Last("ads.result")["result"], "finished");
    // Only the climb total is reversed, 1700 - 700 = 1000; the 700 points banked for the run are
    // kept.
    EXPECT_EQ(w.gm->currentHighScore, 1000) << "the failed run's score is taken back";
    EXPECT_EQ(w.world.sceneName(), "Game 2");
    EXPECT_EQ(w.Count("run.loaded"), 2);
    EXPECT_EQ(w.sm->GetTowerData()->life, 0) << "a watched video costs no life";
    EXPECT_EQ(w.data().rewardPoint, 700) << "the run was paid once";
}

TEST(TowerSettlement, ASkippedFailedOrMissingVideoGrantsNothingAndTheMenuDoesNotPayTwice) {
    for (Fill fill : {Fill::Fill, Fill::Skip, Fill::Fail, Fill::NoFill}) {
        const auto name = std::string(eng::LocalAdService::FillName(fill));
        Settle w(fill);
        w.Tower(0, 4, 1000);
        w.RunTo(700, {}, Mode::Tower);
        w.Press(1);
        // Only the Fill mode waits for the viewer; Skip and Fail end by themselves and NoFill
        // shows no card.
        if (fill == Fill::Fill) w.Click("~SponsorCard/Skip");
        w.Seconds(1);
        EXPECT_EQ(w.world.Find("~SponsorCard"), nullptr) << name;
        EXPECT_EQ(w.gm->gameState, GameState::Result) << name << ": the result page stays";
        EXPECT_EQ(w.gm->currentHighScore, 1700) << name;
        EXPECT_EQ(w.Count("run.loaded"), 1) << name;
        w.Press(1);  // asks again; the run is not settled a second time
        w.Seconds(1);
        // The third choice after one run: the menu loads, but points, games played and the settled
        // event must still stand at a single settlement.
        w.Press(0);
        EXPECT_EQ(w.world.sceneName(), "Menu 2") << name;
        EXPECT_EQ(w.data().rewardPoint, 700) << name;
        EXPECT_EQ(w.data().totalGamesPlayed, 1u) << name;
        EXPECT_EQ(w.Count("run.settled"), 1) << name;
    }
}

TEST(NextChoice, TheKeysReachEveryShownChoiceInAGamePlayedWithOneButton) {
    Settle w;
    w.Define(94, "SettleProbe", "games/SettleProbe", 1);
    w.Own(94);
    // kProbe is the only owned game besides 94, so the pick is certain and needs no seed.
    w.Own(kProbe);
    w.RunTo(500, {}, Mode::Normal, 94);
    // During play only "Red" counted; on the result page "Blue" is next.
    w.Press(2);
    EXPECT_EQ(w.world.sceneName(), "Game 2");
    EXPECT_EQ(w.gm->selectGame, kProbe);
    EXPECT_EQ(w.Last("run.loaded")["game"], kProbe);
}
