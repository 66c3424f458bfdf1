// The whole loop in one headless session: menu, game browser, game info, play, the run's result
// page, back to the menu, whose arrival queue pays what the run banked into the save file.
#include "menu/MenuManager.h"
#include "tests/menu/menu_harness.h"

namespace {
using namespace menutest;

TEST(MenuLoop, ARunFromTheBrowserComesBackAndItsRewardsArePaid) {
    Session s("loop");
    auto d = Session::Returning();
    d->level = 5;
    d->exp = 8000;
    d->points = 12345;
    d->coins = 20;
    for (int id : {1, 2, 3, 4, 7, 8, 10}) Session::Own(*d, id, id == 1 ? 990 : 0, id == 1 ? 5 : 0);
    s.WriteSave(*d);

    std::string script = "wait 0.5\n"
                         "click " + M + "MainGroup/MainPage/Play\n"
                         "wait 0.5\n"
                         "click " + Tiles + "StoneLifting\n"
                         "wait 0.5\n"
                         "click " + Big + "GameInfo/Play\n"
                         "wait 4\n";
    // Lift for the whole minute.
    for (int i = 0; i < 400; ++i) script += i % 2 ? "press Green\nframes 6\n" : "press Red\nframes 6\n";
    script += "wait 20\n"
              "press Red\n"  // the result page's menu button
              "wait 1.5\n"
              "click " + Small + "Experience/Close\n"
              "wait 0.6\n"
              "click " + Small + "FragmentReward/Buttons/Close\n"
              "wait 1.5\n"
              "click " + Small + "UnitsReward/Buttons/Close\n"
              "wait 0.6\n"
              "dump {dir}/back.json\n"
              "quit\n";
    auto r = s.Play(script);
    ASSERT_EQ(r.status, 0) << r.output;

    auto plays = r.Named("play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0]["id"], 1);
    auto settled = r.Named("run.settled");
    ASSERT_EQ(settled.size(), 1u) << r.output;
    const int exp = settled[0]["exp"], points = settled[0]["points"];
    EXPECT_GT(exp, 0);
    EXPECT_GT(points, 0);
    auto result = r.Named("run.result");
    ASSERT_EQ(result.size(), 1u);
    const int fragment = result[0].value("fragment", -1);

    // Back in the menu: experience first, the fragment if the run gave one, then the points.
    std::vector<int> expected{1};
    if (fragment >= 3) expected.push_back(2);
    expected.push_back(3);
    EXPECT_EQ(r.Opened("small"), expected);
    EXPECT_EQ(r.Named("menu.built").size(), 2u);

    auto saved = s.ReadSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->exp, 8000u + uint32_t(exp));
    EXPECT_EQ(saved->points, 12345u + uint32_t(points));
    EXPECT_EQ(saved->rewardExp, 0);
    EXPECT_EQ(saved->rewardPoint, 0);
    EXPECT_EQ(*saved->rewardFragment, std::vector<int32_t>(7, 0));
    std::vector<int32_t> fragments(7, 0);
    if (fragment >= 3) fragments[size_t(fragment - 3)] = 1;
    EXPECT_EQ(*saved->fragmentList, fragments);
    EXPECT_EQ(saved->totalGamesPlayed, 1u);
    EXPECT_EQ(r.Find("back.json", M + "Header/Exp/Value").text, MenuManager::FormatCount(8000u + uint32_t(exp)));
    EXPECT_LT(r.Find("back.json", M + "SmallWindows").y, -1000.f);
}

}  // namespace
