/*
 * Builds a fifty-floor TowerData by hand, passes it to TowerClimb::Conquer and then loads the menu
 * scene to see which panel appears. The first test follows a new best from the record through the
 * panel's texts to the tap that closes it; the second uses a total below the stored best. Conquer
 * has to run before LoadScene, because the panel is looked for on the menu's canvas.
 */
#include <gtest/gtest.h>

#include "play/TowerClimb.h"
#include "play/TowerWin.h"
#include "tests/progression/tower_world.h"

namespace {
// Finds the canvas again on every call, so it still works after a scene change; null means no
// canvas or no panel on it.
TowerWin* Shown(eng::World& w) {
    eng::Object* canvas = w.Find("Canvas");
    eng::Object* o = canvas ? canvas->Find("TowerWin") : nullptr;
    return o ? o->GetComponent<TowerWin>() : nullptr;
}
}  // namespace

TEST(TowerWin, TheTopFloorClearedEndsTheClimbAndTheCelebrationWaitsForTheMenu) {
    TowerWorld w;
    TowerData t;
    for (int i = 0; i < 50; ++i) t.towerList.push_back(std::make_shared<TowerContain>(1, 0));
    t.currentFloor = 51;  // as the settlement leaves it once the last floor is paid
    t.currentHighScore = 41500;
    t.highScoreFloor = 51;
    t.highScorePoint = 41500;
    w.gm->currentFloor = 51;
    // The floor is a separate argument: 50 counts as the top although the record already says 51.
    ASSERT_TRUE(TowerClimb::IsTopFloor(t, 50));
    EXPECT_FALSE(TowerClimb::IsTopFloor(t, 49));
    TowerClimb::Conquer(t, w.gm);
    EXPECT_EQ(t.currentFloor, 0);
    EXPECT_EQ(w.gm->currentFloor, 0);
    // The stored best is cut back from 51 to the fifty floors that exist.
    EXPECT_EQ(t.highScoreFloor, 50);
    EXPECT_EQ(t.highScorePoint, 41500);
    ASSERT_EQ(w.Count("tower.won"), 1);
    EXPECT_TRUE(w.Last("tower.won")->at("newBest").get<bool>());

    // Still in the play scene: nothing shows until the menu is in view.
    w.Frames(3);
    EXPECT_EQ(Shown(w.world), nullptr);
    w.world.LoadScene("Menu 2");
    w.Frames(2);
    TowerWin* win = Shown(w.world);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->floorsText->text, "All 50 floors cleared!");
    EXPECT_EQ(win->totalText->text, "41500 PTS");
    EXPECT_EQ(win->bestText->text, "NEW BEST CLIMB!");
    EXPECT_EQ(w.world.Find("~TowerWin"), nullptr);

    // Uses the canvas of the scene just loaded; w.canvas was created before the change.
    w.Backdrop(w.world.Find("Canvas"));
    w.Frames(40);
    Shot shot(w.world);
    shot.Draw(w.world, "tower_win");
    EXPECT_GT(shot.Colours(), 60);

    // A tap anywhere closes it.
    w.Click(w.world.Find("Canvas"));
    w.Frames(30);
    EXPECT_EQ(Shown(w.world), nullptr);
}

TEST(TowerWin, ABestTotalNotBeatenIsShownAsTheBest) {
    TowerWorld w;
    TowerData t;
    for (int i = 0; i < 50; ++i) t.towerList.push_back(std::make_shared<TowerContain>(1, 0));
    t.currentFloor = 51;
    t.currentHighScore = 30000;
    // With 30000 against 45000 the stored total must survive.
    t.highScorePoint = 45000;
    TowerClimb::Conquer(t, w.gm);
    EXPECT_EQ(t.highScorePoint, 45000);
    w.world.LoadScene("Menu 2");
    w.Frames(2);
    ASSERT_NE(Shown(w.world), nullptr);
    EXPECT_EQ(Shown(w.world)->bestText->text, "Best climb: 45000 PTS");
}
