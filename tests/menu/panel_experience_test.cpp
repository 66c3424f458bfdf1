/*
 * Drives the experience panel in-process and checks how banked experience fills the bar, raises
 * the level and is paid into the save file. The fixture puts level, experience and banked amount
 * on record before it opens the panel; the tests then step frames and compare the panel, the event
 * log and the file read back from disk. Payment comes when the fill ends, after about a second, so
 * tests let slightly more than that pass before expecting new totals. Closing, reopening or
 * destroying the panel midway must neither lose the banked amount nor pay it twice.
 */
#include "panel_fixture.h"

#include "engine/anim/Animator.h"
#include "progression/ExperienceProgress.h"

namespace {

struct ExperiencePanel : PanelWorld {
    ExperienceProgress* panel = nullptr;
    // Counts calls of the complete callback, so a test can tell one close from two.
    int completes = 0;
    ExperiencePanel(uint32_t level, uint32_t exp, int32_t banked) {
        record().level = level;
        record().exp = exp;
        record().rewardExp = banked;
        // The start values go to disk first, so saved() is meaningful even in a test where the
        // panel never pays.
        sm->SaveData();
        panel = Open<ExperienceProgress>("menu/Experience");
        panel->completeCallback = [this] { ++completes; };
        panel->InitExperience();
    }
    float fill() const { return panel->expProgressImage->fillAmount; }
    std::string levelText() const { return panel->expLevelText->text; }
};

}  // namespace

TEST(ExperiencePanel, LevelsBeginWhereTheTableSaysAndTheLastRequirementRepeats) {
    ExperienceProgress e;
    // A level starts at the sum of all requirements before it: level 2 asks 1350, so level 3
    // starts at 1000 + 1350 = 2350. From level 14 on, each level adds 50000, which takes 138460 to
    // 188460 and then 238460.
    const std::vector<std::pair<uint32_t, double>> starts = {
        {1, 0}, {2, 1000}, {3, 2350}, {5, 6630}, {10, 39680}, {14, 138460}, {15, 188460}, {16, 238460}};
    for (auto [level, start] : starts) EXPECT_EQ(e.LevelStart(level), start) << "level " << level;
    EXPECT_EQ(e.Requirement(1), 1000);
    EXPECT_EQ(e.Requirement(13), 36640);
    EXPECT_EQ(e.Requirement(14), 50000);
    EXPECT_EQ(e.Requirement(20), 50000);
    EXPECT_EQ(e.Requirement(4000000000u), 50000);
    // Far above the table the start is still found at once.
    EXPECT_EQ(e.LevelStart(1000014), 138460.0 + 1000000.0 * 50000.0);
}

TEST(ExperiencePanel, FillReachingTheRequirementRaisesTheLevelAndPaysOnceAtTheEnd) {
    ExperiencePanel p(1, 0, 1000);
    EXPECT_EQ(p.levelText(), "1");
    EXPECT_TRUE(PanelWorld::Shown(p.panel->closeBtn));
    p.Seconds(0.5f);
    // Half a second is 30 frames, about 500 of the 1000 needed; the tolerance allows for a frame
    // or two.
    EXPECT_NEAR(p.fill(), 0.5f, 0.04f);
    EXPECT_EQ(p.levelText(), "1");
    EXPECT_EQ(p.record().exp, 0u) << "nothing is paid while the bar fills";

    p.Seconds(0.6f);
    EXPECT_FALSE(p.panel->filling());
    // The value reached 1000 exactly on the last frame: level 2, and the bar is empty again.
    EXPECT_EQ(p.levelText(), "2");
    EXPECT_FLOAT_EQ(p.fill(), 0.f);
    EXPECT_EQ(p.Count("levelup"), 1);
    EXPECT_EQ(p.Last("levelup")->value("level", 0), 2);
    EXPECT_EQ(p.panel->levelUpAnimator->currentState(), "LevelUp");

    auto saved = p.saved();
    EXPECT_EQ(saved->exp, 1000u);
    EXPECT_EQ(saved->level, 2u);
    EXPECT_EQ(saved->rewardExp, 0);
    EXPECT_EQ(p.Count("payout"), 1);
    EXPECT_EQ(p.completes, 0) << "the panel stays until the player closes it";
    p.Click(p.panel->closeBtn);
    EXPECT_EQ(p.completes, 1);
}

TEST(ExperiencePanel, LevelsAboveTheTableAndOddRecordsAreShownAndPaidSensibly) {
    struct Case {
        const char* what;
        uint32_t level, exp;
        int32_t banked;
        uint32_t wantLevel, wantExp;
    };
    // Level 20 starts at 138460 + 6 * 50000 = 438460, so 50000 more reaches level 21 and 49999
    // does not. In the third case the experience is far below what level 100000 needs; the level
    // is kept, not lowered, and the bar must stay within 0 and 1.
    const Case cases[] = {
        {"level 20 at its start needs another 50000", 20, 438460, 50000, 21, 488460},
        {"one short of it stays", 20, 438460, 49999, 20, 488459},
        {"a level far above the table", 100000, 5000, 1000, 100000, 6000},
        {"a level of 0 counts as 1", 0, 0, 1000, 2, 1000},
        {"banked experience below zero is dropped", 7, 20000, -500, 7, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExperiencePanel p(c.level, c.exp, c.banked);
        EXPECT_GE(p.fill(), 0.f);
        EXPECT_LE(p.fill(), 1.f);
        p.Seconds(1.2f);
        auto saved = p.saved();
        EXPECT_EQ(saved->level, c.wantLevel);
        EXPECT_EQ(saved->exp, c.wantExp);
        EXPECT_EQ(saved->rewardExp, 0);
        EXPECT_EQ(p.levelText(), std::to_string(c.wantLevel));
        EXPECT_GE(p.fill(), 0.f);
        EXPECT_LE(p.fill(), 1.f);
    }
}

TEST(ExperiencePanel, SeveralLevelsInOneFrameComeOneAFrameAndTheRestNextTime) {
    // 6630 is where level 5 begins; two frames of half a second can reach only two levels.
    ExperiencePanel p(1, 0, 6630);
    // Halfway, the value is about 3315, already past the starts of level 2 (1000) and level 3
    // (2350), yet a frame raises only one level. The full amount is paid even though the level
    // lags behind.
    p.Frame(0.5f);
    p.Frame(0.5f);
    p.Frame(0.5f);
    auto saved = p.saved();
    EXPECT_EQ(saved->exp, 6630u);
    EXPECT_EQ(saved->level, 3u);
    EXPECT_EQ(saved->rewardExp, 0);

    // The next opening (with something banked) catches up, one level a frame.
    p.record().rewardExp = 1;
    p.panel->InitExperience();
    // The total becomes 6631, past the start of level 5 at 6630, so the two missing levels follow
    // during this fill.
    p.Seconds(1.1f);
    saved = p.saved();
    EXPECT_EQ(saved->level, 5u);
    EXPECT_EQ(saved->exp, 6631u);
}

TEST(ExperiencePanel, ClosingEarlyByBackKeyOrButtonClosesOnceAndTheFillPaysOnce) {
    ExperiencePanel p(3, 2350, 500);
    p.Back();
    EXPECT_EQ(p.completes, 1);
    EXPECT_FALSE(PanelWorld::Shown(p.panel->closeBtn));
    p.Back();
    p.panel->CloseProgress();
    EXPECT_EQ(p.completes, 1);
    EXPECT_EQ(p.record().exp, 2350u) << "closing does not pay";
    EXPECT_TRUE(p.panel->filling()) << "nor stop the fill";

    p.Seconds(1.2f);
    EXPECT_EQ(p.saved()->exp, 2850u);
    EXPECT_EQ(p.Count("payout"), 1);

    // Opened again while a fill runs: the first fill is dropped unpaid and only the new one pays.
    p.record().rewardExp = 400;
    p.panel->InitExperience();
    p.Seconds(0.3f);
    // Only the second fill may pay: 2850 + 400 = 3250. Had the first one paid as well, the total
    // would be 3650 and the payout count 3.
    p.panel->InitExperience();
    p.Seconds(1.2f);
    EXPECT_EQ(p.saved()->exp, 3250u);
    EXPECT_EQ(p.Count("payout"), 2);
    EXPECT_TRUE(p.sm->dataManager) << "the record is still the one on file";
}

TEST(ExperiencePanel, APanelGoneMidFillPaysNothingAndTheNextOnePaysTheBankedAmountOnce) {
    ExperiencePanel p(2, 1000, 2000);
    p.Seconds(0.4f);
    // From here on p.panel must not be used, nor the fixture's fill() and levelText(), which read
    // through it; the rest goes through a newly opened panel.
    p.panel->obj().Destroy();  // the scene went (a run started, the game quit)
    p.Seconds(1.2f);
    auto saved = p.saved();
    EXPECT_EQ(saved->exp, 1000u);
    EXPECT_EQ(saved->rewardExp, 2000) << "still banked, on file";
    EXPECT_EQ(p.Count("payout"), 0);

    auto* again = p.Open<ExperienceProgress>("menu/Experience");
    again->InitExperience();
    p.Seconds(1.2f);
    saved = p.saved();
    // The 1000 on record plus the banked 2000 gives 3000, which lies past the start of level 3 at
    // 2350.
    EXPECT_EQ(saved->exp, 3000u);
    EXPECT_EQ(saved->level, 3u);
    EXPECT_EQ(saved->rewardExp, 0);
    EXPECT_EQ(p.Count("payout"), 1);
}

TEST(ExperiencePanel, TheBankedAmountReadsInTheShortFormEvenAtTheLargestARecordHolds) {
    // Read through a float, the largest banked amount used to come out as -2147483648.
    const std::pair<int32_t, const char*> cases[] = {{0, "+0 XP"}, {999, "+999 XP"}, {1500, "+1K XP"},
                                                     {2'500'000, "+2M XP"}, {INT32_MAX, "+2B XP"}};
    for (auto [banked, text] : cases) {
        ExperiencePanel p(1, 0, banked);
        EXPECT_EQ(p.panel->rewardText->text, text) << banked;
    }
}
