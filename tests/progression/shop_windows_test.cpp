/*
 * Checks the two windows that take coins: one sells fragments, the other turns coins into points
 * or experience. One template, ShopWindow, serves both, because their classes offer the same Init
 * and callbacks and their layouts use the same names for rows, totals and the confirm button.
 * Tests set the coins in the record, call Open so that Init works from them, tap the plus and
 * minus buttons of the rows and then confirm or close. Results are read from the labels, the
 * record, the saved file and the counts of callbacks and events.
 */
#include <gtest/gtest.h>

#include "progression/CoinConvertion.h"
#include "progression/PurchaseFragment.h"
#include "tests/progression/tower_world.h"

namespace {

// One of the two windows, opened as the menu opens it: Init, then both callbacks set.
template <class W> struct ShopWindow : TowerWorld {
    W* shop = nullptr;
    eng::Object* window = nullptr;
    int purchased = 0, closed = 0;
    // Opens the window once at the end, which needs the layout to have been placed. A test that
    // changes coins, upgrades or row settings later calls Open again.
    explicit ShopWindow(const char* layout) {
        window = Place(layout);
        shop = window ? window->GetComponent<W>() : nullptr;
        Frames(1);
        Open();
    }
    // May be called again at any time to stand for a reopening. The counters purchased and closed
    // are not reset, so they add up over all openings of one window.
    void Open() {
        shop->Init();
        shop->purchaseCallback = [this] { ++purchased; };
        shop->closeCallback = [this] { ++closed; };
    }
    eng::Object* Row(const char* name) const { return window->FindPath(std::string("Rows/") + name); }
    // Goes through real clicks on the row's button, so a disabled or hidden button would show in
    // the amounts. The row must exist, as its pointer is used unchecked.
    void Tap(const char* row, const char* button, int times = 1) {
        for (int i = 0; i < times; ++i) Click(Row(row)->Find(button));
    }
    std::string Text(eng::Object* o) const { return o->GetComponent<eng::Text>()->text; }
    std::string Amount(const char* row) const { return Text(Row(row)->Find("Amount")); }
    std::string Total() const { return Text(window->FindPath("Total/Value")); }
    std::string Reason() const { return Text(window->Find("Reason")); }
    eng::Button* Confirm() const { return window->Find("Confirm")->GetComponent<eng::Button>(); }
};
using Shop = ShopWindow<PurchaseFragment>;
using Converter = ShopWindow<CoinConvertion>;

}  // namespace

TEST(FragmentShop, TapsChooseUnitsAndConfirmingBanksThemTakesTheCoinsAndCloses) {
    Shop s("menu/FragmentShop");
    ASSERT_NE(s.shop, nullptr);
    ASSERT_EQ(s.shop->buyFragmentList.size(), 7u);
    s.record().coins = 5;
    s.Open();
    EXPECT_EQ(s.Text(s.window->FindPath("Balance/Value")), "5");

    // Row5 sells blue crystals (fragment kind 5) at 2 coins each.
    s.Tap("Row5", "Plus", 3);
    EXPECT_EQ(s.Amount("Row5"), "3");
    EXPECT_EQ(s.Total(), "6");
    // Three units cost 6 against 5 coins, so one is lacking. One tap on minus brings the price to
    // 4, which can be paid and leaves 1 coin.
    EXPECT_FALSE(s.Confirm()->interactable);
    EXPECT_EQ(s.Reason(), "You need 1 more coins");
    s.Tap("Row5", "Minus");
    EXPECT_EQ(s.Amount("Row5"), "2");
    EXPECT_EQ(s.Total(), "4");
    EXPECT_TRUE(s.Confirm()->interactable);
    EXPECT_EQ(s.Reason(), "");
    EXPECT_EQ(s.window->FindPath("Confirm/Label")->GetComponent<eng::Text>()->color,
              (eng::Color{65 / 255.f, 140 / 255.f, 0, 1}));

    s.Click(s.window->Find("Confirm"));
    EXPECT_EQ(s.record().coins, 1u);
    EXPECT_EQ((*s.record().rewardFragment)[5], 2);
    EXPECT_EQ(s.purchased, 1);
    // After the purchase the close button is gone and, as checked at the end, the window has left
    // the back-key list, so the key cannot close it a second time.
    EXPECT_FALSE(s.window->Find("Close")->activeSelf());
    auto saved = s.Saved();
    EXPECT_EQ(saved->coins, 1u);
    EXPECT_EQ((*saved->rewardFragment)[5], 2);
    ASSERT_EQ(s.Count("shop.bought"), 1);
    EXPECT_EQ(s.Last("shop.bought")->at("price"), 4);
    EXPECT_FALSE(s.gm->callback.Contains(s.shop));
}

TEST(FragmentShop, TooFewCoinsIsRefusedWithTheReasonAndNothingTaken) {
    Shop s("menu/FragmentShop");
    s.record().coins = 3;
    s.Open();
    s.Tap("Row6", "Plus", 2);  // 4 coins
    EXPECT_FALSE(s.Confirm()->interactable);
    EXPECT_EQ(s.Reason(), "You need 1 more coins");
    EXPECT_EQ(s.window->FindPath("Confirm/Label")->GetComponent<eng::Text>()->color,
              (eng::Color{140 / 255.f, 140 / 255.f, 140 / 255.f, 1}));
    EXPECT_EQ(s.window->Find("Confirm")->GetComponent<eng::Image>()->picture.name, "shop/button_buy_off");

    s.Click(s.window->Find("Confirm"));  // a disabled button does nothing
    s.shop->PurchaseFragments();         // and neither does the handler itself
    EXPECT_EQ(s.record().coins, 3u);
    EXPECT_EQ((*s.record().rewardFragment)[6], 0);
    EXPECT_EQ(s.purchased, 0);
    // The click on the disabled button never reaches the handler, so the one refusal logged comes
    // from the direct call below it.
    ASSERT_EQ(s.Count("shop.refused"), 1);
    EXPECT_NE(s.Last("shop.refused")->at("reason").get<std::string>().find("4 coins are needed"), std::string::npos);
    EXPECT_EQ(s.Count("shop.bought"), 0);
}

TEST(FragmentShop, NothingChosenKeepsTheButtonGreyWhateverTheCoins) {
    Shop s("menu/FragmentShop");
    s.record().coins = 9999;
    s.Open();
    EXPECT_FALSE(s.Confirm()->interactable);
    EXPECT_EQ(s.Reason(), "Tap + to choose");
    // The amount stops at 0. A negative one would make a negative price, which 9999 coins would
    // easily seem to cover.
    s.Tap("Row0", "Minus");  // below zero is refused
    EXPECT_EQ(s.Amount("Row0"), "0");
    EXPECT_EQ(s.Total(), "0");
    EXPECT_FALSE(s.Confirm()->interactable);
}

TEST(FragmentShop, RepeatedTapsOnConfirmBuyOnce) {
    Shop s("menu/FragmentShop");
    s.record().coins = 10;
    s.Open();
    s.Tap("Row0", "Plus", 2);
    // The window stays (its slide out takes time): the taps that follow buy nothing.
    eng::Object* confirm = s.window->Find("Confirm");
    s.Click(confirm);
    s.Click(confirm);
    // Buying sets the chosen amounts back to 0, so the second click and this direct call have
    // nothing to sell. Two units of Row0 at 1 coin each are taken once: 10 - 2 = 8.
    s.shop->PurchaseFragments();
    EXPECT_EQ(s.record().coins, 8u);
    EXPECT_EQ((*s.record().rewardFragment)[0], 2);
    EXPECT_EQ(s.purchased, 1);
    EXPECT_EQ(s.Count("shop.bought"), 1);
    EXPECT_FALSE(s.Confirm()->interactable);
    EXPECT_EQ(s.Amount("Row0"), "0");

    // Opened again it starts from nothing, with one back-key handler.
    s.Open();
    // Opened twice with no close in between; the size of 1 below shows that the back-key handler
    // is not added again.
    s.Open();
    EXPECT_EQ(s.Total(), "0");
    EXPECT_EQ(s.gm->callback.size(), 1u);
}

TEST(FragmentShop, ClosingByTheButtonOrTheBackKeyChangesNothing) {
    for (bool backKey : {false, true}) {
        Shop s("menu/FragmentShop");
        s.record().coins = 10;
        s.Open();
        s.Tap("Row2", "Plus", 3);
        // Escape reaches the window through the handler it keeps in gm->callback, so both ways of
        // closing must end in the same state: selection cleared, coins untouched, handler gone.
        if (backKey) s.Key(eng::Key::Escape);
        else s.Click(s.window->Find("Close"));
        EXPECT_EQ(s.closed, 1) << backKey;
        EXPECT_EQ(s.record().coins, 10u);
        EXPECT_EQ((*s.record().rewardFragment)[2], 0);
        EXPECT_EQ(s.Amount("Row2"), "0");
        EXPECT_FALSE(s.window->Find("Close")->activeSelf());
        EXPECT_FALSE(s.gm->callback.Contains(s.shop));
        // Unset callback: the close does nothing at all.
        s.Open();
        s.shop->closeCallback = nullptr;
        s.shop->CloseMenu();
        // Still the 1 from the close before the reopening. Without a callback nobody would take
        // the window away, so its close button has to stay usable.
        EXPECT_EQ(s.closed, 1);
        EXPECT_TRUE(s.window->Find("Close")->activeSelf());
    }
}

TEST(CoinShops, ACoinRowGetsTheCoinUpgradeInTheShopButNotInTheConverter) {
    // Takes the common base TowerWorld, so the same preparation serves both kinds of window.
    auto withU3 = [](TowerWorld& w) {
        w.record().upgrade->push_back(std::make_shared<UpgradedData>("U3"));
        w.record().upgrade->back()->level = 4;  // 2 extra coins
        w.record().coins = 10;
    };
    Shop s("menu/FragmentShop");
    withU3(s);
    // Makes the first row sell the coin reward. It must be set before Open, so that Init and the
    // taps see the changed row. One unit plus the 2 extra coins banks 3.
    s.shop->buyFragmentList[0]->id = 2;
    s.Open();
    s.Tap("Row0", "Plus");
    s.Click(s.window->Find("Confirm"));
    EXPECT_EQ(s.record().rewardCoins, 3);

    Converter c("menu/CoinConverter");
    withU3(c);
    c.shop->convertList[0]->id = 2;
    // One coin per step, so the expected 1 shows at once that no bonus was added; the shop's bonus
    // would have made it 3.
    c.shop->convertList[0]->amount = 1;
    c.Open();
    c.Tap("Points", "Plus");
    c.Click(c.window->Find("Confirm"));
    EXPECT_EQ(c.record().rewardCoins, 1);
}

TEST(CoinConverter, StepsOfUnitsForAPriceEachBankedOnConfirm) {
    Converter c("menu/CoinConverter");
    ASSERT_NE(c.shop, nullptr);
    ASSERT_EQ(c.shop->convertList.size(), 2u);
    c.record().coins = 3;
    c.Open();
    c.Tap("Points", "Plus", 2);
    // Two steps of 5000 points at 1 coin each. The label shortens 10000 to "10K", while the record
    // further down holds the full number.
    EXPECT_EQ(c.Amount("Points"), "10K");
    EXPECT_EQ(c.Total(), "2");
    c.Tap("Experience", "Plus");
    // One step up and two down: the second minus finds 0 and changes nothing, so the total stays
    // at the 2 coins for the points.
    c.Tap("Experience", "Minus", 2);
    EXPECT_EQ(c.Amount("Experience"), "0");
    EXPECT_EQ(c.Total(), "2");
    c.Click(c.window->Find("Confirm"));
    EXPECT_EQ(c.record().rewardPoint, 10000);
    EXPECT_EQ(c.record().rewardExp, 0);
    EXPECT_EQ(c.record().coins, 1u);
    EXPECT_EQ(c.purchased, 1);
    EXPECT_EQ(c.Saved()->rewardPoint, 10000);
}

TEST(CoinShops, TheWindowsDraw) {
    Shop s("menu/FragmentShop");
    s.record().coins = 7;
    s.Open();
    s.Tap("Row1", "Plus", 2);
    s.Tap("Row6", "Plus", 1);
    s.Backdrop();
    Shot shot(s.world);
    shot.Draw(s.world, "shop_fragments");
    EXPECT_GT(shot.Colours(), 60);
    // The confirm button is the light buy button, not the grey one: 2 + 2 coins of 7.
    SDL_Color px = shot.At(s.window->Find("Confirm")->WorldCenter() + eng::Vec2{-110, 20});
    // High red and green mean the light picture is drawn; the colour is taken to the left of the
    // button's centre.
    EXPECT_GT(px.r, 220);
    EXPECT_GT(px.g, 220);

    Converter c("menu/CoinConverter");
    c.record().coins = 1;
    c.Open();
    // Two steps cost 2 coins and the record holds 1, so the confirm button has to be drawn in its
    // grey form.
    c.Tap("Points", "Plus", 2);
    c.Backdrop();
    Shot shot2(c.world);
    shot2.Draw(c.world, "shop_converter");
    EXPECT_GT(shot2.Colours(), 40);
    px = shot2.At(c.window->Find("Confirm")->WorldCenter() + eng::Vec2{-110, 20});
    EXPECT_LT(px.r, 245);
    EXPECT_NEAR(px.r, px.g, 30);  // grey, not green-tinted white
}
