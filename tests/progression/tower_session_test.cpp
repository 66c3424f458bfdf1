// The tower through the whole game, headless: the menu's tower page, the play scene, the result
// page and back, with the demo player or a script pressing the buttons.
#include <gtest/gtest.h>

#include "play/TowerClimb.h"
#include "tests/menu/menu_harness.h"

namespace {

using namespace menutest;

const std::string TowerButton = M + "MainGroup/MainPage/PageButtons/Tower";
const std::string TowerPlay = M + "MainGroup/PageArea/TowerPage/Play";

// A level-20 player who owns every game (no unlock reveal), standing on `floor` of a climb whose
// floors alternate between the two games that exist.
std::shared_ptr<SaveFile::Data> Climber(int floor, int life) {
    auto d = Session::Returning();
    d->level = 20;
    for (int id = 1; id <= 27; ++id) Session::Own(*d, id);
    auto t = std::make_shared<TowerData>();
    t->life = life;
    t->goal = TowerClimb::kGoal;
    t->currentFloor = floor;
    t->currentHighScore = 38000;
    t->highScoreFloor = floor;
    t->highScorePoint = 38000;
    for (int n = 1; n <= TowerClimb::kFloors; ++n)
        t->towerList.push_back(std::make_shared<TowerContain>(n % 2 ? 1 : 20, n == 50 ? 9 : n == 45 ? 8 : n % 5 ? 0 : 3));
    d->towerData = t;
    return d;
}

}  // namespace

TEST(TowerSession, AClimbSeededAtFloor49IsClearedByTheDemoPlayerAndEndsAsAWin) {
    Session s("tower-win");
    auto d = Climber(49, 3);
    ASSERT_EQ(d->towerData->towerList[48]->gameId, 1);
    ASSERT_EQ(d->towerData->towerList[49]->gameId, 20);
    s.WriteSave(*d);
    menutest::Run r = s.Play("wait 2\nclick " + TowerButton + "\nwait 1\nclick " + TowerPlay + "\nwait 600\n", "--autoplay 1");
    ASSERT_EQ(r.status, 0) << r.output;

    auto floors = r.Named("tower.floor");
    ASSERT_EQ(floors.size(), 1u) << r.output;
    EXPECT_EQ(floors[0]["floor"], 49);
    EXPECT_EQ(floors[0]["life"], 2);
    auto settled = r.Named("run.settled");
    ASSERT_EQ(settled.size(), 2u);
    EXPECT_EQ(settled[0]["floor"], 50);
    EXPECT_EQ(settled[1]["floor"], 0);
    EXPECT_EQ(settled[1]["prize"], 9);
    EXPECT_TRUE(settled[1].value("won", false));
    auto won = r.Named("tower.won");
    ASSERT_EQ(won.size(), 1u);
    EXPECT_EQ(won[0]["floors"], 50);
    EXPECT_EQ(won[0]["total"], 40000);  // two perfect floors on top of the stored 38000
    // Floor 51 was never played: no third run, and the menu came back.
    EXPECT_EQ(r.Named("run.loaded").size(), 2u);
    EXPECT_EQ(r.Named("scene.loaded").back()["scene"], "Menu 2");

    auto saved = s.ReadSave();
    ASSERT_TRUE(saved && saved->towerData);
    EXPECT_EQ(saved->towerData->highScoreFloor, 50);
    EXPECT_EQ(saved->towerData->highScorePoint, 40000);
    // The menu's tower page started the next climb.
    EXPECT_EQ(saved->towerData->currentFloor, 1);
    EXPECT_EQ(saved->towerData->towerList.size(), 50u);
    EXPECT_EQ(r.Named("tower.started").size(), 1u);
    EXPECT_EQ((*saved->rewardFragment)[6], 1);  // floor 50's prize, waiting for its panel
}

TEST(TowerSession, TheLastLifeSpentARetryNeedsAVideoAndTheNextVisitStartsANewClimb) {
    Session s("tower-lives");
    auto d = Climber(5, 1);
    s.WriteSave(*d);
    // Nobody plays: the floor's time runs out with no score. Replay with no life left asks for a
    // video; watched to the end it replays the floor. The second try fails too, and the player
    // goes back to the menu.
    const std::string script = "wait 2\nclick " + TowerButton + "\nwait 1\nclick " + TowerPlay +
                               "\nwait 75\npress Green\nwait 7\nclick ~SponsorCard/Close\nwait 75\npress Red\nwait 3\n"
                               "dump {dir}/tree.json\nquit\n";
    menutest::Run r = s.Play(script, "--ads fill");
    ASSERT_EQ(r.status, 0) << r.output;

    auto floors = r.Named("tower.floor");
    ASSERT_EQ(floors.size(), 1u) << r.output;
    EXPECT_EQ(floors[0]["life"], 0);
    auto loaded = r.Named("run.loaded");
    ASSERT_EQ(loaded.size(), 2u) << r.output;
    EXPECT_EQ(loaded[0]["game"], 1);
    EXPECT_EQ(loaded[1]["game"], 1);  // the same floor again
    EXPECT_EQ(loaded[1]["mode"], "tower");
    auto ads = r.Named("ads.result");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]["result"], "finished");
    auto choices = r.Named("run.choice");
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0]["choice"], "replay");
    EXPECT_EQ(choices[1]["choice"], "menu");

    // Back in the menu with no lives: a new climb, the best floor and total kept.
    auto saved = s.ReadSave();
    ASSERT_TRUE(saved && saved->towerData);
    EXPECT_EQ(saved->towerData->currentFloor, 1);
    EXPECT_EQ(saved->towerData->life, 3);
    EXPECT_EQ(saved->towerData->highScoreFloor, 5);
    EXPECT_EQ(saved->towerData->highScorePoint, 38000);
    EXPECT_EQ(r.Named("tower.started").size(), 1u);
    Node lives = r.Find("tree.json", "Canvas/Menu/MainGroup/PageArea/TowerPage/Stats/Lives/Value");
    EXPECT_EQ(lives.text, "X3");
}
