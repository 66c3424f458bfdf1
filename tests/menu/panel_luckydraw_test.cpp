/*
 * Plays the lucky draw with taps, back-key presses and passing time, and checks what was paid,
 * logged and saved. A DrawPanel opens the layout, hooks up a counter for the end of the draw and
 * deals the chests. A tapped chest pays about a second later, and the close and video buttons are
 * up after about two, so the length of each wait decides which stage is being checked. Tests that
 * need a known prize overwrite itemId between the deal and the tap. Taking the video offer starts
 * one more round on the same chests.
 */
#include "panel_fixture.h"

#include "engine/anim/Animator.h"
#include "progression/LuckyDraw.h"

namespace {

struct DrawPanel : PanelWorld {
    LuckyDraw* draw = nullptr;
    int completes = 0;
    // The fixed seed makes the deal the same on each run, unless a test asks for another one.
    explicit DrawPanel(eng::LocalAdService::Fill fill = eng::LocalAdService::Fill::Fill, uint64_t seed = 7)
        : PanelWorld(fill, seed) {
        // Both start above zero so that a test can see the pick set them back to 0.
        record().totalTimeOut = 9.5;
        sm->SetLoginGapBonus(1.0);
        draw = Open<LuckyDraw>("menu/LuckyDraw");
        // The callback holds this object's address, so a DrawPanel has to stay where it was built.
        draw->completeCallback = [this] { ++completes; };
        draw->InitLuckyDraw();
        Frames(2);
    }
    eng::Object* chest(int i) { return draw->GetSelectedBox(i)->chectObject; }
    // The sum of everything banked, whatever its kind.
    int64_t banked() {
        auto& r = record();
        // The first term is widened, which makes the whole sum 64-bit. A test that compares it
        // with a single prize relies on nothing having been banked at the start.
        int64_t n = int64_t(r.rewardExp) + r.rewardPoint + r.rewardCoins;
        for (int v : *r.rewardFragment) n += v;
        return n;
    }
    void ClickChest(int i) { Click(chest(i)->Find("IMG_Chest")); }
};

}  // namespace

TEST(LuckyDrawPanel, DealsThreePrizesAndOnlyAPickedChestCanEndTheDraw) {
    DrawPanel p;
    ASSERT_EQ(p.draw->itemChestList.size(), 3u);
    for (auto& c : p.draw->itemChestList) {
        // Kinds 0 to 2 are experience, points and coins; from 3 on, itemId - 3 is the fragment
        // kind. The highest allowed, 7, is therefore fragment kind 4.
        EXPECT_GE(c.itemId, 0);
        EXPECT_LT(c.itemId, 8) << "fragment kinds 5 and 6 are never offered";
        EXPECT_EQ(c.chestImage->picture.name, "rewards/reward_" + std::to_string(c.itemId));
        EXPECT_TRUE(c.chectObject->activeInHierarchy());
    }
    EXPECT_FALSE(PanelWorld::Shown(p.draw->closeWindow));
    EXPECT_FALSE(PanelWorld::Shown(p.draw->watchAds));
    p.Back();
    EXPECT_EQ(p.completes, 0) << "the back key does nothing before a prize is taken";

    p.ClickChest(1);
    EXPECT_EQ(p.draw->GetSelectedBox(1)->chestAnimator->currentState(), "Open");
    // These two taps land while chest 1 is still opening and must not be kept for later.
    p.ClickChest(0);
    p.ClickChest(2);
    p.Back();
    EXPECT_EQ(p.completes, 0) << "nor while the chest opens";
    p.Seconds(2.1f);

    EXPECT_EQ(p.Count("luckydraw.pick"), 1) << "a second chest tapped while the first opened did nothing";
    // The default of -1 matches no chest, so an entry without the field fails the check.
    EXPECT_EQ(p.Last("luckydraw.pick")->value("chest", -1), 1);
    EXPECT_GT(p.banked(), 0);
    auto saved = p.saved();
    EXPECT_EQ(p.sm->LoginGapBonus(), 0.0);
    EXPECT_EQ(saved->totalTimeOut, 0.0);
    // The live record and the saved one are compared, so a prize that was paid but not saved is
    // caught.
    EXPECT_EQ(saved->rewardExp, p.record().rewardExp);
    EXPECT_EQ(saved->rewardPoint, p.record().rewardPoint);
    for (int i : {0, 2}) {
        const std::string& s = p.draw->GetSelectedBox(i)->chestAnimator->currentState();
        // Either state will do, because the wait may end while the other chests are still turning
        // over.
        EXPECT_TRUE(s == "Reveal" || s == "Revealed") << s;
    }
    EXPECT_TRUE(PanelWorld::Shown(p.draw->closeWindow));
    EXPECT_TRUE(PanelWorld::Shown(p.draw->watchAds));

    p.Back();
    EXPECT_EQ(p.completes, 1);
    p.Back();
    // Called directly as well, so the guard against ending twice is tested in the panel itself and
    // not just in the key handling.
    p.draw->BackTrigger();
    EXPECT_EQ(p.completes, 1);
    EXPECT_EQ(p.Count("luckydraw.pick"), 1);
}

TEST(LuckyDrawPanel, EachKindOfPrizeIsBankedWithoutUpgradesAndFliesToItsCounter) {
    struct Case {
        int kind;
        const char* field;
    };
    // Kinds 3 and 7 are the two ends of the fragment range, slots 0 and 4 of the banked list.
    const Case cases[] = {{0, "exp"}, {1, "points"}, {2, "coins"}, {3, "fragment"}, {7, "fragment"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DrawPanel p;
        // The coin upgrade exists but a lucky-draw coin is never raised by it.
        p.record().upgrade->push_back(std::make_shared<UpgradedData>("U3"));
        for (auto& chest : p.draw->itemChestList) chest.itemId = c.kind;
        p.ClickChest(0);
        // Just after the payment at about one second. A longer wait would find fewer prizes in
        // flight, and the counts below would no longer hold.
        p.Seconds(1.02f);
        const nlohmann::json* pick = p.Last("luckydraw.pick");
        ASSERT_NE(pick, nullptr);
        const int amount = pick->value("amount", 0);
        auto& r = p.record();
        if (c.kind == 0 || c.kind == 1) {
            EXPECT_GE(amount, 1000);
            EXPECT_LE(amount, 3000);
            // One flying piece for every full 150, the rest dropped: 1000 gives 6, 2999 gives 19
            // and 3000 gives 20.
            EXPECT_EQ(p.anim->flying(), amount / 150);
            EXPECT_EQ(c.kind == 0 ? r.rewardExp : r.rewardPoint, amount);
        } else if (c.kind == 2) {
            EXPECT_EQ(amount, 1);
            EXPECT_EQ(r.rewardCoins, 1);
            EXPECT_EQ(p.anim->flying(), 1);
        } else {
            EXPECT_TRUE(amount == 1 || amount == 2) << amount;
            EXPECT_EQ((*r.rewardFragment)[size_t(c.kind - 3)], amount);
            EXPECT_EQ(p.anim->flying(), amount);
        }
        EXPECT_EQ(p.banked(), amount) << "nothing else was banked";
        EXPECT_EQ(p.saved()->rewardCoins, r.rewardCoins);
    }
}

TEST(LuckyDrawPanel, BurstsOfTheLargestAndSmallestPointPrizes) {
    // The random source is seeded, after the pick, so that its next draw is the amount wanted.
    for (int want : {3000, 1000}) {
        // Tries seeds in turn until a fresh generator's first draw is the wanted amount. The
        // assertion inside the loop gives up at 200000 instead of searching for ever.
        uint64_t seed = 1;
        while (eng::Random(seed).Range(1000, 3001) != want) ASSERT_LT(++seed, 200000u);
        DrawPanel p;
        for (auto& chest : p.draw->itemChestList) chest.itemId = 1;
        p.ClickChest(2);
        // Any other draw from the global source between here and the payment would shift the
        // amount, so nothing may be added in between.
        eng::Random::Global().Seed(seed);
        p.Seconds(1.02f);
        ASSERT_NE(p.Last("luckydraw.pick"), nullptr);
        EXPECT_EQ(p.Last("luckydraw.pick")->value("amount", 0), want);
        EXPECT_EQ(p.anim->flying(), want == 3000 ? 20 : 6);
        EXPECT_EQ(p.record().rewardPoint, want);
    }
}

TEST(LuckyDrawPanel, TakingTheOfferGrantsTheSecondPickWhateverTheVideoDoes) {
    using Fill = eng::LocalAdService::Fill;
    for (Fill fill : {Fill::Fill, Fill::Skip, Fill::Fail, Fill::NoFill}) {
        SCOPED_TRACE(std::string(eng::LocalAdService::FillName(fill)));
        DrawPanel p(fill);
        p.ClickChest(0);
        p.Seconds(2.1f);
        // Noted while the prize lies revealed; the chests close again once the offer is taken, and
        // the second pick must pay this same kind.
        const int secondPrize = p.draw->GetSelectedBox(2)->itemId;
        p.Click(p.draw->watchAds);

        // Granted at once: the opened chest is gone, the others close, one more may be opened.
        EXPECT_FALSE(p.draw->GetSelectedBox(0)->chectObject->activeSelf()) << "the opened chest is gone";
        EXPECT_TRUE(p.draw->isAdsWatched);
        EXPECT_FALSE(p.draw->isRewardsGet);
        EXPECT_FALSE(PanelWorld::Shown(p.draw->closeWindow));
        EXPECT_FALSE(PanelWorld::Shown(p.draw->watchAds));
        p.Back();
        EXPECT_EQ(p.completes, 0) << "the draw cannot be left before the second pick";
        // A video that was filled stays up until it is finished; the other three outcomes settle
        // by themselves within the second.
        if (fill == Fill::Fill) p.FinishVideo();
        else p.Seconds(1.0f);
        EXPECT_FALSE(p.ads->rewardPending()) << "the showing left no reward behind";
        // Gives the two remaining chests time to close before one is tapped.
        p.Seconds(0.5f);
        p.ClickChest(2);
        p.Seconds(2.1f);
        ASSERT_EQ(p.Count("luckydraw.pick"), 2);
        EXPECT_EQ(p.Last("luckydraw.pick")->value("kind", -1), secondPrize) << "the prize revealed on it";
        EXPECT_TRUE(p.Last("luckydraw.pick")->value("second", false));
        EXPECT_TRUE(PanelWorld::Shown(p.draw->closeWindow));
        EXPECT_FALSE(PanelWorld::Shown(p.draw->watchAds)) << "only the close button remains";
        EXPECT_EQ(p.draw->hintText->text.find("Watch a video"), std::string::npos) << p.draw->hintText->text;
        // The last closed chest is tapped after both picks are spent.
        p.ClickChest(1);
        p.Seconds(2.1f);
        EXPECT_EQ(p.Count("luckydraw.pick"), 2) << "no third pick";
        p.Click(p.draw->closeWindow);
        EXPECT_EQ(p.completes, 1);
    }
}

TEST(LuckyDrawPanel, WhenTheOfferRunsOutOnlyTheCloseButtonRemains) {
    DrawPanel p;
    p.ClickChest(2);
    p.Seconds(2.1f);
    EXPECT_EQ(p.draw->adsTimerProgressText->text, "5s");
    // Counted from a moment when the text still reads 5s, so 5.2 s see the whole offer out.
    p.Seconds(5.2f);
    EXPECT_FALSE(PanelWorld::Shown(p.draw->watchAds));
    EXPECT_FALSE(PanelWorld::Shown(p.draw->adsTimerProgressText));
    EXPECT_TRUE(PanelWorld::Shown(p.draw->closeWindow));
    EXPECT_FLOAT_EQ(p.draw->adsTimerProgressImage->fillAmount, 0.f);
    // The offer is no longer made, and the prize is still said.
    EXPECT_EQ(p.draw->hintText->text.find("Watch a video"), std::string::npos) << p.draw->hintText->text;
    EXPECT_NE(p.draw->hintText->text.find("You won"), std::string::npos) << p.draw->hintText->text;
    p.Back();
    EXPECT_EQ(p.completes, 1);
}

TEST(LuckyDrawPanel, TheHintWaitsForTheBurstAndTheChestsAreExplainedUntilThePick) {
    DrawPanel p;
    ASSERT_NE(p.draw->insideText, nullptr);
    EXPECT_TRUE(PanelWorld::Shown(p.draw->insideText)) << "the space under the chests says what they hold";
    p.ClickChest(0);
    EXPECT_FALSE(PanelWorld::Shown(p.draw->insideText)) << "the buttons take its place";
    p.Seconds(1.3f);  // the prize is paid and its burst is flying up past the hint line
    ASSERT_EQ(p.Count("luckydraw.pick"), 1);
    EXPECT_EQ(p.draw->hintText->text, "") << "no words under the burst";
    p.Seconds(0.9f);
    EXPECT_NE(p.draw->hintText->text.find("You won"), std::string::npos) << p.draw->hintText->text;
    p.Back();
    p.Seconds(0.5f);
    // Dealt again on the same panel without reopening it, so whatever the last draw hid has to be
    // put back by this call.
    p.draw->InitLuckyDraw();
    EXPECT_TRUE(PanelWorld::Shown(p.draw->insideText)) << "a new opening explains the chests again";
}
