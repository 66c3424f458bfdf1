/*
 * Takes the two panels that pay out banked rewards, one for fragments and one for points and
 * coins, from opening to payout. The banked amounts go into the record and are saved before the
 * panel opens. The panel shows them, a watched video raises them, and closing adds them to the
 * player's totals, clears what was banked and saves. The checks compare that save with known
 * starting totals, and count completions and payout entries to show that closing twice pays once.
 */
#include "panel_fixture.h"

#include <limits>

#include "progression/FragmentReward.h"
#include "progression/UnitsReward.h"

namespace {

// A reward panel opened as the arrival queue opens it; its watch button hands its own reward to the video.
template <class Panel> struct RewardPanel : PanelWorld {
    // Null until Open has run, so a derived constructor fills the record first, then calls Open,
    // then the panel's own Init.
    Panel* panel = nullptr;
    int completes = 0;
    explicit RewardPanel(eng::LocalAdService::Fill fill = eng::LocalAdService::Fill::Fill) : PanelWorld(fill) {}
    void Open(const std::string& layout) {
        // Writes the amounts the derived constructor has just set, so that the saved data starts
        // out equal to the live record.
        sm->SaveData();
        // Qualified because this Open hides the one in PanelWorld.
        panel = PanelWorld::Open<Panel>(layout);
        panel->completeCallback = [this] { ++completes; };
    }
    void Watch() {
        // For a video that is really shown: it is finished by hand, and the frames after it let
        // the reward reach the panel.
        Click(panel->WatchAdsBtn);
        FinishVideo();
        Frames(2);
    }
};

struct FragmentPanel : RewardPanel<FragmentReward> {
    explicit FragmentPanel(std::vector<int32_t> banked, eng::LocalAdService::Fill fill = eng::LocalAdService::Fill::Fill)
        : RewardPanel(fill) {
        record().rewardFragment = banked;
        // Totals above zero in the first and last slots tell adding from overwriting, and show
        // that a kind with nothing banked is left alone.
        record().fragmentList = std::vector<int32_t>{10, 0, 0, 0, 0, 0, 4};
        Open("menu/FragmentReward");
        panel->InitFragmentReward();
        Frames(2);
    }
    std::vector<int> shownRows() {
        // A row's place in the panel's list is its fragment kind, so the result can be compared
        // with the banked slots.
        std::vector<int> kinds;
        for (size_t k = 0; k < panel->rewardFragmentList.size(); ++k)
            if (panel->rewardFragmentList[k]->activeSelf()) kinds.push_back(int(k));
        return kinds;
    }
    std::string amountText(int k) {
        return panel->rewardFragmentList[size_t(k)]->Find("TX_Amount")->GetComponent<eng::Text>()->text;
    }
};

struct UnitsPanel : RewardPanel<UnitsReward> {
    // No frame is run here, unlike in FragmentPanel, so a test can still read the texts as
    // InitUnitsReward left them.
    UnitsPanel(int32_t points, int32_t coins, eng::LocalAdService::Fill fill = eng::LocalAdService::Fill::Fill)
        : RewardPanel(fill) {
        record().rewardPoint = points;
        record().rewardCoins = coins;
        record().points = 50;
        record().coins = 2;
        Open("menu/UnitsReward");
        panel->InitUnitsReward();
    }
};

}  // namespace

TEST(FragmentRewardPanel, ShowsBankedKindsAVideoAddsOneOfEachAndClosingPaysAndClears) {
    FragmentPanel p({2, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(p.shownRows(), (std::vector<int>{0, 3}));
    EXPECT_EQ(p.amountText(0), "2");
    EXPECT_EQ(p.amountText(3), "1");
    // Fragment pictures follow the three other prizes: kind 3 uses number 3 + 3 = 6.
    EXPECT_EQ(p.panel->rewardFragmentList[3]->Find("IMG_Item")->GetComponent<eng::Image>()->picture.name, "rewards/reward_6");
    EXPECT_TRUE(PanelWorld::Shown(p.panel->WatchAdsBtn));

    p.Watch();
    // One more of each kind already banked, 2 to 3 and 1 to 2; the kinds at zero stay at zero and
    // keep their rows hidden.
    EXPECT_EQ(p.amountText(0), "3");
    EXPECT_EQ(p.amountText(3), "2");
    EXPECT_EQ(p.shownRows(), (std::vector<int>{0, 3}));
    EXPECT_FALSE(PanelWorld::Shown(p.panel->WatchAdsBtn));
    EXPECT_FALSE(PanelWorld::Shown(p.panel->adsTimerProgressImage));
    p.panel->WatchVideoAds();  // a second video cannot add again
    EXPECT_EQ(p.amountText(0), "3");

    p.Click(p.panel->closeBtn);
    EXPECT_EQ(p.completes, 1);
    auto saved = p.saved();
    // 10 + 3 = 13 and 0 + 2 = 2, while the 4 in the last slot had nothing to add.
    EXPECT_EQ(*saved->fragmentList, (std::vector<int32_t>{13, 0, 0, 2, 0, 0, 4}));
    EXPECT_EQ(*saved->rewardFragment, std::vector<int32_t>(7, 0));
    EXPECT_EQ(p.Count("payout"), 1);
}

TEST(FragmentRewardPanel, ASkippedVideoGrantsNothingAndCloseAndBackInOneFramePayOnce) {
    FragmentPanel p({0, 0, 5, 0, 0, 0, 1}, eng::LocalAdService::Fill::Skip);
    p.Click(p.panel->WatchAdsBtn);
    p.Seconds(1.f);
    EXPECT_EQ(p.amountText(2), "5");

    // A tap on the button and the back key arriving together.
    eng::Vec2 at = p.panel->closeBtn->obj().WorldCenter();
    eng::Input::QueuePointer({eng::PointerPhase::Down, at, 0, 0});
    p.Frame();
    // The press came a frame earlier, so this release completes the tap in the same frame as the
    // key goes down. Both ask to close, and one payout may follow.
    eng::Input::QueuePointer({eng::PointerPhase::Up, at, 0, 0});
    eng::Input::QueueKey(eng::Key::Escape, true);
    p.Frame();
    // Let go first, so that the Back below counts as a new press.
    eng::Input::QueueKey(eng::Key::Escape, false);
    p.Frames(2);
    p.Back();
    EXPECT_EQ(p.completes, 1);
    EXPECT_EQ(p.Count("payout"), 1);
    // 0 + 5 in slot 2 and 4 + 1 in the last: the amounts before the video, as it was skipped.
    EXPECT_EQ(*p.saved()->fragmentList, (std::vector<int32_t>{10, 0, 5, 0, 0, 0, 5}));
}

TEST(UnitsRewardPanel, CountsUpAVideoDoublesAndClosingPaysBothAndClears) {
    UnitsPanel p(1234, 0);
    EXPECT_EQ(p.panel->rewardPoint->text, "1234") << "the banked amount shows before the count";
    p.Frames(2);
    EXPECT_LT(std::stoi(p.panel->rewardPoint->text), 200) << "then counts from 0";
    p.Seconds(0.5f);
    // Halfway through a count of about a second an even rise would stand near 617; the wide limits
    // leave room for its curve.
    const int mid = std::stoi(p.panel->rewardPoint->text);
    EXPECT_GT(mid, 400);
    EXPECT_LT(mid, 900);
    p.Seconds(0.6f);
    EXPECT_EQ(p.panel->rewardPoint->text, "1234");
    EXPECT_EQ(p.panel->rewardGold->text, "0");

    p.Watch();
    // The doubled amount is counted up too, so the text needs another second to reach 2468.
    p.Seconds(1.1f);
    EXPECT_EQ(p.panel->rewardPoint->text, "2468");
    EXPECT_EQ(p.panel->points, 2468);
    EXPECT_FALSE(PanelWorld::Shown(p.panel->WatchAdsBtn));

    p.Back();
    EXPECT_EQ(p.completes, 1);
    auto saved = p.saved();
    EXPECT_EQ(saved->points, 50u + 2468u);
    EXPECT_EQ(saved->coins, 2u);
    EXPECT_EQ(saved->rewardPoint, 0);
    EXPECT_EQ(saved->rewardCoins, 0);
}

TEST(UnitsRewardPanel, ClosingMidCountPaysTheWholeAmountAndTheCountdownEndsWithThePanel) {
    UnitsPanel p(900, 3);
    p.Seconds(0.3f);
    p.Click(p.panel->closeBtn);
    EXPECT_EQ(p.completes, 1);
    EXPECT_FALSE(p.panel->counting());
    auto saved = p.saved();
    // 50 + 900 and 2 + 3: the payment follows the banked amount, not the figure the count had
    // reached.
    EXPECT_EQ(saved->points, 950u);
    EXPECT_EQ(saved->coins, 5u);
    // Kept so that the six seconds below, longer than the countdown, can show that neither text
    // moves after closing.
    const std::string pointsShown = p.panel->rewardPoint->text;
    const std::string secondsShown = p.panel->adsTimerProgressText->text;
    p.Seconds(6.f);
    EXPECT_EQ(p.panel->rewardPoint->text, pointsShown);
    EXPECT_EQ(p.panel->adsTimerProgressText->text, secondsShown) << "nothing of the countdown runs later";
    EXPECT_FALSE(PanelWorld::Shown(p.panel->WatchAdsBtn));
    EXPECT_FALSE(PanelWorld::Shown(p.panel->adsTimerProgressText));

    // A video reward arriving after the payout (a stale slot) pays nothing more.
    p.panel->WatchVideoAds();
    p.panel->CloseReward();
    EXPECT_EQ(p.saved()->points, 950u);
    EXPECT_EQ(p.Count("payout"), 1);
}

TEST(UnitsRewardPanel, TheBackKeyDuringAVideoWaitsForItsReward) {
    UnitsPanel p(100, 1);
    p.Seconds(1.1f);
    p.Click(p.panel->WatchAdsBtn);
    p.Back();
    EXPECT_EQ(p.completes, 0) << "no payout while the video is on screen";
    p.FinishVideo();
    p.Frames(2);
    EXPECT_EQ(p.panel->points, 200);
    p.Back();
    EXPECT_EQ(p.completes, 1);
    // 50 + 2 * 100 points, and below 2 + 2 * 1 coins.
    EXPECT_EQ(p.saved()->points, 250u);
    EXPECT_EQ(p.saved()->coins, 4u);
}

TEST(UnitsRewardPanel, TheCountdownRunsDownToOneAndHidesTheOffer) {
    UnitsPanel p(10, 0);
    p.Frames(2);
    EXPECT_EQ(p.panel->adsTimerProgressText->text, "5s");
    EXPECT_NEAR(p.panel->adsTimerProgressImage->fillAmount, 1.f, 0.02f);
    p.Seconds(2.5f);
    // Half of five seconds. The tolerance of 0.03 is worth 0.15 s, enough for the two frames
    // already run.
    EXPECT_NEAR(p.panel->adsTimerProgressImage->fillAmount, 0.5f, 0.03f);
    p.Seconds(2.6f);
    // The text stops at 1s and shows no zero; by now 5.1 s have passed and the offer is hidden.
    EXPECT_EQ(p.panel->adsTimerProgressText->text, "1s");
    EXPECT_FALSE(PanelWorld::Shown(p.panel->WatchAdsBtn));
    EXPECT_FALSE(PanelWorld::Shown(p.panel->adsTimerProgressText));
}

TEST(UnitsRewardPanel, HugeAndNegativeBankedAmountsAreShownAndPaidSensibly) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    {
        UnitsPanel p(kMax, 2000000000);
        // The player's totals are emptied so that the payout can be compared with kMax itself; the
        // 50 from the constructor would come on top.
        p.record().points = 0;
        p.record().coins = 0;
        p.Seconds(1.1f);
        EXPECT_EQ(p.panel->rewardPoint->text, std::to_string(kMax));
        p.Watch();
        EXPECT_EQ(p.panel->points, kMax) << "doubling stops at the largest amount";
        // Twice 2000000000 is 4000000000, past the limit of 2147483647, so coins stop there as
        // well.
        EXPECT_EQ(p.panel->golds, kMax);
        p.Back();
        auto saved = p.saved();
        EXPECT_EQ(saved->points, uint32_t(kMax));
        EXPECT_EQ(saved->coins, uint32_t(kMax));
    }
    {
        UnitsPanel p(-500, 4);
        p.Seconds(1.1f);
        EXPECT_EQ(p.panel->rewardPoint->text, "0");
        p.Back();
        auto saved = p.saved();
        // -500 counts as nothing, so the points stay at 50 while the coins still rise to 2 + 4 =
        // 6.
        EXPECT_EQ(saved->points, 50u) << "a negative banked amount takes nothing";
        EXPECT_EQ(saved->coins, 6u);
        EXPECT_EQ(saved->rewardPoint, 0);
    }
}

TEST(UnitsRewardPanel, AnEmptyPrizeHasNoRowAndTheOtherTakesTheMiddle) {
    struct Case {
        int32_t points, coins;
        bool pointsRow, coinsRow;
    };
    float middle = 0;
    // The case with both rows has to come first: it sets the middle that the two others are
    // measured against.
    for (Case c : {Case{5, 7, true, true}, Case{1234, 0, true, false}, Case{0, 3, false, true}}) {
        UnitsPanel p(c.points, c.coins);
        // Each text sits inside its row, and it is the row that is hidden or moved.
        eng::Object* pointRow = p.panel->rewardPoint->obj().parent();
        eng::Object* goldRow = p.panel->rewardGold->obj().parent();
        const std::string which = std::to_string(c.points) + "/" + std::to_string(c.coins);
        EXPECT_EQ(pointRow->activeSelf(), c.pointsRow) << which;
        EXPECT_EQ(goldRow->activeSelf(), c.coinsRow) << which;
        const float pointY = pointRow->rect().anchoredPosition.y, goldY = goldRow->rect().anchoredPosition.y;
        if (c.pointsRow && c.coinsRow) {
            EXPECT_GT(pointY, goldY + 50) << "both rows keep their places";
            middle = (pointY + goldY) * 0.5f;
        } else {
            EXPECT_NEAR(c.pointsRow ? pointY : goldY, middle, 0.01f) << which << ": the row left sits in the middle";
        }
        p.Watch();  // doubling keeps the empty prize empty and its row out
        EXPECT_EQ(pointRow->activeSelf(), c.pointsRow) << which;
        EXPECT_EQ(goldRow->activeSelf(), c.coinsRow) << which;
    }
}
