// The arrival queue as the player meets it: the game run headless with banked rewards in the save
// file, windows closed through the real input path, payouts read back from the save file.
#include <algorithm>
#include <map>

#include "tests/menu/menu_harness.h"

namespace {
using namespace menutest;

std::vector<int> Owned(const SaveFile::Data& d) {
    std::vector<int> ids;
    for (auto& g : *d.unlockGame) ids.push_back(g->id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(MenuQueue, EverythingBankedIsPaidInOrderWithTheLevelUpAndItsNewGames) {
    Session s("queue-all");
    auto d = Session::Returning();
    for (int id : {1, 2, 7}) Session::Own(*d, id);
    d->rewardExp = 3000;  // level 1 to 3: 1000 for level 2, 1350 more for level 3
    d->rewardFragment = std::vector<int32_t>{1, 0, 2, 0, 0, 0, 0};
    d->rewardPoint = 1234;
    d->rewardCoins = 2;
    s.WriteSave(*d);

    auto r = s.Play("wait 0.4\n"
                    "dump {dir}/experience.json\n"
                    "wait 1.0\n"
                    "click " + Small + "Experience/Close\n"
                    "wait 0.5\n"
                    "click " + Small + "FragmentReward/Buttons/Close\n"
                    "wait 1.3\n"
                    "click " + Small + "UnitsReward/Buttons/Close\n"
                    "wait 0.5\n"
                    "click " + Small + "UnlockGame/Close\n"
                    "wait 0.3\n"
                    "click " + Small + "UnlockGame/Close\n"
                    "wait 0.5\n"
                    "dump {dir}/after.json\n"
                    "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.Opened("small"), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(r.Find("experience.json", Small + "Experience").active);

    // Each closing shows what the window before it paid.
    auto closed = r.Named("window.closed");
    ASSERT_EQ(closed.size(), 4u);
    EXPECT_EQ(closed[0]["index"], 1);
    EXPECT_EQ(closed[0]["exp"], 3000);
    EXPECT_EQ(closed[0]["level"], 3);
    EXPECT_EQ(closed[2]["index"], 3);
    EXPECT_EQ(closed[2]["points"], 1234);
    EXPECT_EQ(closed[2]["coins"], 2);
    EXPECT_LT(r.Position("menu.built"), r.events.size());
    EXPECT_EQ(r.Named("queue.done").size(), 1u);

    auto saved = s.ReadSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->level, 3u);
    EXPECT_EQ(saved->exp, 3000u);
    EXPECT_EQ(saved->points, 1234u);
    EXPECT_EQ(saved->coins, 2u);
    EXPECT_EQ(*saved->fragmentList, (std::vector<int32_t>{1, 0, 2, 0, 0, 0, 0}));
    EXPECT_EQ(saved->rewardExp, 0);
    EXPECT_EQ(saved->rewardPoint, 0);
    EXPECT_EQ(saved->rewardCoins, 0);
    EXPECT_EQ(*saved->rewardFragment, std::vector<int32_t>(7, 0));
    // Level 3 opens the games of levels 2 and 3; the reveal saved them.
    EXPECT_EQ(Owned(*saved), (std::vector<int>{1, 2, 3, 4, 7}));
    auto reveals = r.Named("unlock.show");
    ASSERT_EQ(reveals.size(), 2u);

    // The browser has their tiles once the reveal is closed, and every window is away.
    EXPECT_TRUE(r.Find("after.json", Tiles + "PassingFish").found);
    EXPECT_TRUE(r.Find("after.json", Tiles + "RockPaperJudge").found);
    EXPECT_FALSE(r.Find("after.json", Browser + "Viewport/Content/LockedList/LockedPassingFish").found);
    EXPECT_LT(r.Find("after.json", M + "SmallWindows").y, -1000.f);
}

// The page buttons and the badge show the stored record from the first frame; the queue's own
// level-up adds its page when its pass ends, and the badge follows the bar as it fills.
TEST(MenuQueue, PagesTheStoredLevelOpensShowOpenBehindTheQueueAndTheBadgeFollowsTheLevelUp) {
    Session s("queue-stale");
    auto d = Session::Returning();
    for (int id = 1; id <= 27; ++id) Session::Own(*d, id);  // no game left for the level-up to reveal
    d->level = 11;
    d->exp = 54570;        // the start of level 11
    d->rewardExp = 20200;  // level 11 needs 20110: the panel takes the player to 12
    s.WriteSave(*d);

    const std::string buttons = M + "MainGroup/MainPage/PageButtons/";
    auto r = s.Play("wait 0.3\n"
                    "dump {dir}/queued.json\n"
                    "wait 1.5\n"
                    "dump {dir}/filled.json\n"
                    "click " + Small + "Experience/Close\n"
                    "wait 0.5\n"
                    "dump {dir}/after.json\n"
                    "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.Opened("small"), (std::vector<int>{1}));
    ASSERT_TRUE(r.Find("queued.json", Small + "Experience").active);
    for (const char* page : {"Upgrades", "Missions"})
        EXPECT_FALSE(r.Find("queued.json", buttons + page + "/Lock").active) << page << " shown locked behind the queue";
    EXPECT_TRUE(r.Find("queued.json", buttons + "Awards/Lock").active);
    EXPECT_EQ(r.Find("queued.json", M + "Header/Level/Value").text, "11");

    EXPECT_EQ(r.Find("filled.json", M + "Header/Level/Value").text, "12");
    EXPECT_TRUE(r.Find("filled.json", buttons + "Awards/Lock").active) << "opened before the pass ended";

    EXPECT_FALSE(r.Find("after.json", buttons + "Awards/Lock").active);
    EXPECT_EQ(r.Find("after.json", M + "Header/Level/Value").text, "12");
    EXPECT_EQ(r.Named("queue.done").size(), 1u);
}

TEST(MenuQueue, NothingPendingOpensNoWindowAndAHalfBonusNoLuckyDraw) {
    Session s("queue-none");
    auto d = Session::Returning();
    for (int id : {1, 2, 7}) Session::Own(*d, id);
    d->totalTimeOut = 5.9;  // with the minute away still not more than 6 hours
    s.WriteSave(*d);
    auto r = s.Play("wait 0.5\nquit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(r.Opened("small").empty());
    EXPECT_EQ(r.Named("queue.done").size(), 1u);
    ASSERT_EQ(r.Named("menu.built").size(), 1u);
    EXPECT_EQ(r.Named("menu.built")[0]["tiles"], 3);
}

TEST(MenuQueue, ClosingTwiceOrWithTheBackKeyMidCountPaysOnceAndLeavesNoWindowBehind) {
    Session s("queue-bad-input");
    auto d = Session::Returning();
    for (int id : {1, 2, 7}) Session::Own(*d, id);
    d->rewardPoint = 500;
    d->rewardCoins = 1;
    d->points = 40;
    s.WriteSave(*d);
    // The count-up has not ended when the player taps close twice and presses back.
    auto r = s.Play("wait 0.5\n"
                    "click " + Small + "UnitsReward/Buttons/Close\n"
                    "click " + Small + "UnitsReward/Buttons/Close\n"
                    "key Escape\n"
                    "key Escape\n"
                    "wait 0.6\n"
                    "dump {dir}/after.json\n"
                    "click " + M + "MainGroup/MainPage/Play\n"
                    "wait 0.5\n"
                    "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.Opened("small"), (std::vector<int>{3}));
    EXPECT_EQ(r.Named("window.closed").size(), 1u);
    auto saved = s.ReadSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->points, 540u);
    EXPECT_EQ(saved->coins, 1u);
    EXPECT_EQ(saved->rewardPoint, 0);
    // Nothing is stuck: the window went, and the main page answers again.
    EXPECT_LT(r.Find("after.json", M + "SmallWindows").y, -1000.f);
    auto pages = r.Named("page");
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.back()["index"], 0);
}

TEST(MenuQueue, TheSlotMachineSellsAPremiumGameForThreeCoinsAndNotWithFewer) {
    Session s("slot");
    auto d = Session::Returning();
    for (int id : {1, 2, 7}) Session::Own(*d, id);
    d->coins = 5;
    s.WriteSave(*d);
    const std::string slot = M + "MainGroup/PageArea/Shop/SlotArea/SlotMachine/Tray/";
    auto r = s.Play("wait 0.5\n"
                    "click " + M + "MainGroup/MainPage/More/Shop\n"
                    "wait 0.5\n"
                    "click " + slot + "BuyOne\n"
                    "wait 2.5\n"
                    "dump {dir}/reveal.json\n"
                    "click " + Small + "UnlockGame/Close\n"
                    "wait 0.5\n"
                    "dump {dir}/bought.json\n"
                    "click " + slot + "BuyOne\n"
                    "wait 0.5\n"
                    "click " + slot + "BuyAll\n"
                    "wait 2.5\n"
                    "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.Opened("small"), (std::vector<int>{4}));
    EXPECT_TRUE(r.Find("reveal.json", Small + "UnlockGame").active);
    auto saved = s.ReadSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->coins, 2u);
    auto owned = Owned(*saved);
    ASSERT_EQ(owned.size(), 4u);
    const std::map<int, std::string> premium{{13, "TyreBridge"}, {19, "SlotReels"}, {21, "NinjaWallFlip"},
                                             {23, "FlipNinja"}, {24, "BeachBallDuel"}, {25, "EggSwap"}};
    std::vector<int> bought;
    for (int id : owned)
        if (premium.count(id)) bought.push_back(id);
    ASSERT_EQ(bought.size(), 1u);
    // The bought game has its tile as soon as the reveal is closed.
    EXPECT_TRUE(r.Find("bought.json", Tiles + premium.at(bought[0])).found);
}

}  // namespace

namespace {
using namespace menutest;

TEST(MenuQueue, TheMainPagesVideoBanksARandomPrizeThatItsPanelPaysAtOnce) {
    Session s("main-video");
    auto d = Session::Returning();
    d->level = 12;
    for (int id : {1, 2, 7, 3, 4, 8, 10, 9, 11, 12, 15, 16, 5, 14}) Session::Own(*d, id);
    s.WriteSave(*d);
    const std::string gift = "click " + M + "MainGroup/MainPage/More/Gift\n";
    auto r = s.Play("wait 0.5\n" + gift +
                    "wait 6.5\n"
                    "click ~SponsorCard/Close\n"
                    "wait 1.5\n"
                    "click " + Small + "Experience/Close\n"
                    "click " + Small + "FragmentReward/Buttons/Close\n"
                    "wait 1.5\n"
                    "click " + Small + "UnitsReward/Buttons/Close\n"
                    "wait 0.6\n"
                    "quit\n",
                    "--ads fill");
    ASSERT_EQ(r.status, 0) << r.output;
    auto rewards = r.Named("ad.reward");
    ASSERT_EQ(rewards.size(), 1u) << r.output;
    const int kind = rewards[0]["kind"];
    ASSERT_GE(kind, 0);
    ASSERT_LT(kind, 8);  // ten reward pictures: kinds 0 to 7
    EXPECT_EQ(r.Opened("small"), (std::vector<int>{kind == 0 ? 1 : kind <= 2 ? 3 : 2}));
    auto saved = s.ReadSave();
    ASSERT_TRUE(saved);
    if (kind == 0) EXPECT_EQ(saved->exp, 10000u);  // above level 10 the default is 10000
    else if (kind == 1) EXPECT_EQ(saved->points, 3000u);
    else if (kind == 2) EXPECT_EQ(saved->coins, 1u);
    else EXPECT_EQ((*saved->fragmentList)[size_t(kind - 3)], 1);

    // Without a video to show, the button says so and grants nothing.
    auto none = s.Play("wait 0.5\n" + gift + "wait 0.5\nquit\n", "--ads nofill");
    ASSERT_EQ(none.status, 0) << none.output;
    EXPECT_TRUE(none.Named("ad.reward").empty());
    EXPECT_EQ(none.Named("toast").size(), 1u);
    EXPECT_TRUE(none.Opened("small").empty());
}

}  // namespace
