/*
 * Checks the tower page, where a climb of fifty floors is drawn, stored, shown as a list and
 * played floor by floor. InitTower is the centre: it keeps a usable stored climb, mends a damaged
 * one, or starts a new one when lives are spent, the top was passed or the floor makes no sense.
 * ConquerTower then spends a life and hands the floor's game to the game manager. TowerPage places
 * the page without calling InitTower, so a test can first store a climb with Climb. Holding on to
 * that climb's pointer tells a kept climb from a replaced one.
 */
#include <gtest/gtest.h>

#include "play/NextGame.h"
#include "play/TowerClimb.h"
#include "play/TowerSystem.h"
#include "tests/progression/tower_world.h"

namespace {

// Presses the play button twice within one frame.
struct Twice : eng::Component {
    TowerSystem* tower = nullptr;
    void Update() override {
        if (!tower) return;
        tower->ConquerTower();
        tower->ConquerTower();
        // Clearing the pointer limits the double press to one frame; later frames find null and
        // return.
        tower = nullptr;
    }
};

struct TowerPage : TowerWorld {
    TowerSystem* tower = nullptr;
    eng::Object* page = nullptr;
    TowerPage() {
        page = Place("menu/pages/Tower");
        tower = page ? page->GetComponent<TowerSystem>() : nullptr;
        Frames(1);
    }
    eng::Object* Floors() const { return page->FindPath("Viewport/Content/Floors"); }
    std::string TextAt(const char* path) const {
        auto* o = page->FindPath(path);
        auto* t = o ? o->GetComponent<eng::Text>() : nullptr;
        // A missing object or text gives a string naming the path, so a wrong layout shows up as a
        // readable failed comparison instead of a crash.
        return t ? t->text : "<missing " + std::string(path) + ">";
    }
    // A stored climb on `floor` whose floors all hold `game`.
    std::shared_ptr<TowerData> Climb(int floor, int life, int game, size_t floors = TowerClimb::kFloors) {
        // Stores the climb in the record and returns the same object. The totals and best values
        // are distinctive numbers, so later checks can tell what was carried over from what was
        // reset. A floor count other than 50 makes a damaged list on purpose.
        auto t = std::make_shared<TowerData>();
        t->life = life;
        t->goal = TowerClimb::kGoal;
        t->currentFloor = floor;
        t->currentHighScore = 1234;
        t->highScoreFloor = 17;
        t->highScorePoint = 9000;
        // Index 4, 9, 14 and so on are floors 5, 10, 15, which hold prize 2 while the others hold
        // 0. This fits what InitTower accepts, so such floors are not drawn again.
        for (size_t i = 0; i < floors; ++i) t->towerList.push_back(std::make_shared<TowerContain>(game, i % 5 == 4 ? 2 : 0));
        record().towerData = t;
        return t;
    }
    // Some game the run controller can start, and some it cannot.
    int Playable() const {
        for (auto& g : gm->gameDatabase->gameDataList)
            if (NextGame::CanLoad(*g)) return g->id;
        // Zero stands for no game found; callers check for it before they build a climb.
        return 0;
    }
    // A game of the catalogue that cannot be started: with every game built, one is made so here,
    // its class named after one that does not exist.
    int Unplayable() const {
        for (auto& g : gm->gameDatabase->gameDataList)
            if (!NextGame::CanLoad(*g)) return g->id;
        auto& list = gm->gameDatabase->gameDataList;
        if (list.empty() || !list.back()) return 0;
        // Alters this world's catalogue in memory, so the last game can no longer be started. The
        // lookup above has already shown that all the others can.
        list.back()->type = "NotBuiltYet";
        return list.back()->id;
    }
};

}  // namespace

TEST(TowerPage, FirstVisitDrawsANewClimbOfFiftyFloorsWithItsPrizesAndSavesIt) {
    TowerPage p;
    ASSERT_NE(p.tower, nullptr);
    p.tower->InitTower();

    auto t = p.record().towerData;
    ASSERT_TRUE(t);
    EXPECT_EQ(t->life, 3);  // the lives upgrade at level 1
    EXPECT_EQ(t->goal, 800);
    EXPECT_EQ(t->currentFloor, 1);
    EXPECT_EQ(t->currentHighScore, 0);
    ASSERT_EQ(t->towerList.size(), 50u);
    std::set<int> games, middlePrizes;
    for (int floor = 1; floor <= 50; ++floor) {
        // Floors count from 1 and the list from 0, so floor n is at index n - 1.
        auto& f = t->towerList[size_t(floor - 1)];
        ASSERT_TRUE(f);
        EXPECT_NE(p.gm->gameDatabase->GetGameData(f->gameId), nullptr) << floor;
        games.insert(f->gameId);
        // The top floor holds prize 9 and floor 45 prize 8. The other multiples of five hold one
        // of 1 to 7, so the two special prizes cannot turn up lower down, and the remaining floors
        // hold none.
        if (floor == 50) EXPECT_EQ(f->gameReward, 9);
        else if (floor == 45) EXPECT_EQ(f->gameReward, 8);
        else if (floor % 5 == 0) {
            EXPECT_GE(f->gameReward, 1) << floor;
            EXPECT_LT(f->gameReward, 8) << floor;
            middlePrizes.insert(f->gameReward);
        } else EXPECT_EQ(f->gameReward, 0) << floor;
    }
    EXPECT_GT(games.size(), 10u);  // drawn from the whole catalogue, owned or not

    // Saved as it stands, and announced.
    auto saved = p.Saved();
    ASSERT_TRUE(saved && saved->towerData);
    // Compares contents, not pointers: the saved climb was read back from the file and is another
    // object.
    EXPECT_EQ(*saved->towerData, *t);
    ASSERT_EQ(p.Count("tower.started"), 1);
    EXPECT_EQ(p.Last("tower.started")->at("floors").size(), 50u);

    // Floor 50 at the top of the list, floor 1 at the bottom, laid out one row height apart.
    eng::Object* floors = p.Floors();
    ASSERT_EQ(floors->childCount(), 50u);
    EXPECT_EQ(floors->child(0)->name(), "TowerFloor50");
    EXPECT_EQ(floors->child(49)->name(), "TowerFloor1");
    // Fifty rows have 49 gaps between their centres, and each gap has to average more than 100
    // units. A larger y is higher up.
    EXPECT_GT(floors->child(0)->WorldCenter().y, floors->child(49)->WorldCenter().y + 49 * 100);
    EXPECT_EQ(p.TextAt("Viewport/Content/Floors/TowerFloor7/TX_Floor"), "7F");
    auto* prize = floors->Find("TowerFloor50")->Find("IMG_Prize")->GetComponent<eng::Image>();
    EXPECT_EQ(prize->picture.name, "rewards/reward_9");
    auto* icon = floors->Find("TowerFloor3")->Find("IMG_Game")->GetComponent<eng::Image>();
    EXPECT_EQ(icon->picture, p.gm->gameDatabase->GetGameData(t->towerList[2]->gameId)->image);

    EXPECT_EQ(p.TextAt("Stats/Goal/Value"), "800 PTS");
    EXPECT_EQ(p.TextAt("Stats/Lives/Value"), "X3");
    EXPECT_EQ(p.TextAt("Stats/BestFloor/Value"), "0F");
    EXPECT_EQ(p.TextAt("Stats/BestTotal/Value"), "0");
    EXPECT_EQ(p.TextAt("Play/Label"), "PLAY FLOOR 1");
}

TEST(TowerPage, ARefreshKeepsTheClimbAndItsRowsAndTheLivesComeFromTheUpgradeLevel) {
    TowerPage p;
    p.record().upgrade->push_back(std::make_shared<UpgradedData>("U5"));
    // Level 5 gives five lives, where level 1 gave three in the test before. The upgrade has to be
    // in the record before InitTower, since lives are set when the climb is made.
    p.record().upgrade->back()->level = 5;
    p.tower->InitTower();
    auto first = p.record().towerData;
    EXPECT_EQ(first->life, 5);
    // Keeps the row objects themselves; comparing pointers after the second InitTower shows that
    // rows are reused and not rebuilt under the same names.
    std::vector<eng::Object*> rows;
    for (auto& c : p.Floors()->children()) rows.push_back(c.get());

    p.tower->InitTower();
    EXPECT_EQ(p.record().towerData, first);
    ASSERT_EQ(p.Floors()->childCount(), 50u);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(p.Floors()->child(i), rows[i]);
    EXPECT_EQ(p.tower->towerInfoList.size(), 50u);
    // A second event would mean that the refresh had drawn another climb.
    EXPECT_EQ(p.Count("tower.started"), 1);
}

TEST(TowerPage, EnteringSpendsOneLifeAndStartsTheFloorsGameInTowerMode) {
    TowerPage p;
    const int game = p.Playable();
    ASSERT_NE(game, 0) << "no mini-game can be started yet";
    auto t = p.Climb(3, 3, game);
    p.tower->InitTower();
    EXPECT_EQ(p.TextAt("Play/Label"), "PLAY FLOOR 3");

    // Two taps in one frame, before the play scene has loaded: one life.
    p.page->AddComponent<Twice>()->tower = p.tower;
    // This frame runs the double press. The second call has to notice that a run is already
    // starting; otherwise the life count would fall from 3 to 1.
    p.Frames(1);
    EXPECT_EQ(t->life, 2);
    EXPECT_EQ(p.gm->gameMode, GameManager::GameMode::Tower);
    EXPECT_EQ(p.gm->selectGame, game);
    EXPECT_EQ(p.gm->currentFloor, 3);
    // The total so far goes along with the floor number, so the run can add to 1234 instead of
    // starting from 0.
    EXPECT_EQ(p.gm->currentHighScore, 1234);
    EXPECT_EQ(p.Saved()->towerData->life, 2);
    ASSERT_EQ(p.Count("tower.floor"), 1);
    EXPECT_EQ(p.Last("tower.floor")->at("floor"), 3);
    EXPECT_EQ(p.world.sceneName(), "Game 2");
}

TEST(TowerPage, TheClickOfThePlayButtonEntersTheClimb) {
    TowerPage p;
    const int game = p.Playable();
    ASSERT_NE(game, 0);
    auto t = p.Climb(1, 2, game);
    p.tower->InitTower();
    p.Frames(2);
    // Goes through the button rather than calling ConquerTower, which tests the binding too. One
    // of the two stored lives is spent.
    p.Click(p.page->Find("Play"));
    EXPECT_EQ(t->life, 1);
    EXPECT_EQ(p.world.sceneName(), "Game 2");
}

TEST(TowerPage, AFloorWhoseGameCannotStartSaysWhyAndCostsNoLife) {
    TowerPage p;
    const int game = p.Unplayable();
    if (game == 0) GTEST_SKIP() << "every game can be started";
    auto t = p.Climb(4, 2, game);
    p.tower->InitTower();
    p.tower->ConquerTower();
    // The check for a startable game has to come before the life is taken and the mode is changed,
    // as nothing here gives either of them back.
    EXPECT_EQ(t->life, 2);
    EXPECT_EQ(p.gm->gameMode, GameManager::GameMode::Normal);
    ASSERT_EQ(p.Count("tower.blocked"), 1);
    EXPECT_NE(p.Last("tower.blocked")->at("error").get<std::string>().find("not ready"), std::string::npos);
    EXPECT_NE(p.world.Find("~RunNotice"), nullptr);
    p.Frames(1);
    EXPECT_EQ(p.world.sceneName(), "");  // still on the page
}

TEST(TowerPage, SpentLivesGiveANewClimbThatKeepsTheBestFloorAndTotal) {
    TowerPage p;
    auto old = p.Climb(9, 0, 1);
    p.tower->InitTower();
    auto t = p.record().towerData;
    // No lives are left, so a different object must be in the record. The best floor 17 and best
    // total 9000 move over to it, while the running total of 1234 is dropped.
    ASSERT_NE(t, old);
    EXPECT_EQ(t->currentFloor, 1);
    EXPECT_EQ(t->life, 3);
    EXPECT_EQ(t->currentHighScore, 0);
    EXPECT_EQ(t->highScoreFloor, 17);
    EXPECT_EQ(t->highScorePoint, 9000);
    EXPECT_EQ(p.TextAt("Stats/BestFloor/Value"), "17F");
    EXPECT_EQ(p.TextAt("Stats/BestTotal/Value"), "9K");
}

TEST(TowerPage, AStoredFloorListOfTheWrongLengthIsMendedNeverACrash) {
    struct Case {
        size_t stored;
        int floor;
        bool kept;  // the climb goes on at its floor
    };
    // A floor from 1 to 50 keeps the climb, whatever the length of its list. Floors 0, -4, 52 and
    // 70 belong to no climb, so a new one is made even where the list has the right length. Floor
    // 51 is missing here because it means a win and has its own test.
    const std::vector<Case> cases = {
        {0, 3, true}, {1, 1, true}, {30, 12, true}, {49, 49, true}, {51, 20, true}, {80, 50, true},
        {50, 0, false}, {50, -4, false}, {50, 52, false}, {20, 70, false},
    };
    for (const Case& c : cases) {
        TowerPage p;
        auto t = p.Climb(c.floor, 2, 1, c.stored);
        // Copies the list of pointers, since mending changes the list of the kept climb in place.
        std::vector<std::shared_ptr<TowerContain>> before = t->towerList;
        p.tower->InitTower();
        auto now = p.record().towerData;
        ASSERT_TRUE(now);
        EXPECT_EQ(now->towerList.size(), 50u) << c.stored << " floors on " << c.floor;
        for (auto& f : now->towerList) EXPECT_TRUE(f);
        EXPECT_EQ(p.Floors()->childCount(), 50u);
        if (c.kept) {
            EXPECT_EQ(now, t);
            EXPECT_EQ(now->currentFloor, c.floor);
            // Floors present before must be the same objects in the same places, up to the
            // fiftieth.
            for (size_t i = 0; i < std::min<size_t>(50, before.size()); ++i) EXPECT_EQ(now->towerList[i], before[i]);
            // Counts floors added or dropped: 30 stored floors need 20 more, 80 stored floors lose
            // 30, and both are taken without a sign.
            EXPECT_EQ(p.tower->repairedFloors(), std::abs(int(c.stored) - 50));
            EXPECT_EQ(*p.Saved()->towerData, *now);
        } else {
            EXPECT_NE(now, t);
            EXPECT_EQ(now->currentFloor, 1);
        }
    }
}

TEST(TowerPage, MissingFloorsAndFloorsNamingNoGameOrPrizeAreDrawnAgain) {
    TowerPage p;
    auto t = p.Climb(2, 2, 1);
    // Three kinds of damage, one floor each: an empty entry on floor 5, an unknown game on floor
    // 11 and an unknown prize on floor 21. Each counts as one repair, which makes the 3 at the
    // end.
    t->towerList[4] = nullptr;
    t->towerList[10]->gameId = 999;
    t->towerList[20]->gameReward = 42;
    p.tower->InitTower();
    EXPECT_EQ(p.record().towerData, t);
    ASSERT_TRUE(t->towerList[4]);
    EXPECT_GE(t->towerList[4]->gameReward, 1);  // floor 5 is a prize floor
    EXPECT_NE(p.gm->gameDatabase->GetGameData(t->towerList[10]->gameId), nullptr);
    // Floor 21 is no multiple of five, so the bad prize becomes 0 and not another prize.
    EXPECT_EQ(t->towerList[20]->gameReward, 0);
    EXPECT_EQ(p.tower->repairedFloors(), 3);
}

TEST(TowerPage, AClimbLeftOnTheFloorAfterTheTopIsAWinAndANewClimbFollows) {
    TowerPage p;
    // One life is left, so the new climb comes from the win and not from spent lives.
    auto t = p.Climb(51, 1, 1);
    t->highScoreFloor = 51;
    // 43000 beats the stored best of 40000, hence newBest, and becomes the best total of the next
    // climb. The stored best floor of 51 is brought down to 50, the highest there is.
    t->currentHighScore = 43000;
    t->highScorePoint = 40000;
    p.tower->InitTower();
    ASSERT_EQ(p.Count("tower.won"), 1);
    EXPECT_EQ(p.Last("tower.won")->at("total"), 43000);
    EXPECT_TRUE(p.Last("tower.won")->at("newBest").get<bool>());
    auto now = p.record().towerData;
    EXPECT_EQ(now->currentFloor, 1);
    EXPECT_EQ(now->highScoreFloor, 50);
    EXPECT_EQ(now->highScorePoint, 43000);
    EXPECT_EQ(p.TextAt("Stats/BestFloor/Value"), "50F");
    EXPECT_NE(p.world.Find("~TowerWin"), nullptr);
}

TEST(TowerPage, KeyZRefreshesAndKeyXThrowsTheClimbAwayButNotWhileTyping) {
    TowerPage p;
    auto t = p.Climb(6, 2, 1);
    p.tower->InitTower();
    p.Key(eng::Key::Z);
    EXPECT_EQ(p.record().towerData, t);

    eng::Object* field = p.canvas->AddChild("Field");
    auto* input = field->AddComponent<eng::InputField>();
    // A focused field takes the letter as text, so the X pressed next must leave the climb alone.
    // EndEdit gives up the focus, and the same key then works.
    input->Focus();
    p.Key(eng::Key::X);
    EXPECT_EQ(p.record().towerData, t);
    input->EndEdit();

    p.Key(eng::Key::X);
    auto fresh = p.record().towerData;
    EXPECT_NE(fresh, t);
    EXPECT_EQ(fresh->currentFloor, 1);
    // Unlike a climb that ran out of lives, where the best floor and total are handed on.
    EXPECT_EQ(fresh->highScoreFloor, 0);  // a thrown-away climb takes its records with it
    EXPECT_EQ(p.Saved()->towerData->towerList.size(), 50u);
}

TEST(TowerPage, TheFloorToPlayIsMarkedAndTheClearedOnesTicked) {
    TowerPage p;
    p.Climb(4, 2, 1);
    p.tower->InitTower();
    // Finds a row by floor number, since the list runs from the top floor down and a child index
    // would be the wrong way round.
    auto row = [&](int n) { return p.Floors()->Find("TowerFloor" + std::to_string(n)); };
    EXPECT_TRUE(row(4)->Find("IMG_Here")->activeSelf());
    EXPECT_FALSE(row(5)->Find("IMG_Here")->activeSelf());
    // On floor 4 the floors below it count as cleared, and floor 4 itself carries the marker
    // without a tick.
    EXPECT_TRUE(row(3)->Find("IMG_Done")->activeSelf());
    EXPECT_FALSE(row(4)->Find("IMG_Done")->activeSelf());
    EXPECT_EQ(row(4)->GetComponent<eng::Image>()->picture.name, "tower/floor_current");
    EXPECT_EQ(row(1)->GetComponent<eng::Image>()->picture.name, "tower/floor_done");
    // Floor 10 is a multiple of five and has a prize to ring; floor 11 has none.
    EXPECT_TRUE(row(10)->Find("IMG_PrizeRing")->activeSelf());
    EXPECT_FALSE(row(11)->Find("IMG_PrizeRing")->activeSelf());
}

TEST(TowerPage, ThePageDrawsWithTheFloorToPlayInView) {
    TowerPage p;
    p.Climb(4, 3, 1);
    p.tower->InitTower();
    p.Backdrop();
    Shot shot(p.world);
    p.Frames(3);
    shot.Draw(p.world, "tower_page");
    EXPECT_GT(shot.Colours(), 60);
    // The gold face of floor 4's row is on screen.
    eng::Object* here = p.Floors()->Find("TowerFloor4");
    eng::Vec2 c = here->WorldCenter() + eng::Vec2{-36, -18};
    // The point has to lie between 190 and 780 before its colour is read; for a row scrolled out
    // of view the pixel would belong to something else. This is what shows that the list was
    // scrolled to the floor to play.
    ASSERT_GT(c.y, 190);
    ASSERT_LT(c.y, 1140 - 360);
    SDL_Color px = shot.At(c);
    // Strong red and green with clearly less blue make the gold of the current floor; a white or
    // grey row would fail the limit on blue or those on red and green.
    EXPECT_GT(px.r, 200);
    EXPECT_GT(px.g, 170);
    EXPECT_LT(px.b, 170);
}
