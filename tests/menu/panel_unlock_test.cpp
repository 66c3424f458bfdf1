/*
 * Buys premium games with coins on the slot machine and follows them through the reveal, with both
 * panels in one world. A purchase takes 3 coins a game, saves the games as owned and lists them in
 * gm->unlocks; the transaction callback then opens the reveal, which steps through that list.
 * Games reached by level use the same reveal without a purchase, and are saved when it closes.
 * ShopWorld sets up games, ownership and coins before the machine's Init, since what is for sale
 * depends on them.
 */
#include "panel_fixture.h"

#include <algorithm>

#include "core/GameData.h"
#include "progression/SlotMachine.h"
#include "progression/UnlockGame.h"

namespace {

// These are compared exactly, without tolerance, so they are worked out as fractions of 255
// instead of rounded decimals.
constexpr eng::Color kGreen{65 / 255.f, 140 / 255.f, 0, 1};
constexpr eng::Color kGrey{140 / 255.f, 140 / 255.f, 140 / 255.f, 1};

struct ShopWorld : PanelWorld {
    SlotMachine* slot = nullptr;
    UnlockGame* reveal = nullptr;
    int transactions = 0;
    int revealsClosed = 0;

    // Games 1 to `total`; the ids in `premium` are premium, the ids in `owned` are owned already.
    eng::Object* page = nullptr;

    // hiddenPage: the machine sits on a page that has not been shown yet, as in the menu.
    ShopWorld(int total, std::vector<int> premium, std::vector<int> owned, uint32_t coins, bool hiddenPage = false) {
        for (int id = 1; id <= total; ++id) {
            auto g = std::make_shared<GameData>();
            g->id = uint16_t(id);
            g->premium = std::find(premium.begin(), premium.end(), id) != premium.end();
            g->title = "Game " + std::to_string(id);
            g->image = {"games/icon_g" + std::to_string(id)};
            db->gameDataList.push_back(g);
        }
        for (int id : owned) record().unlockGame->push_back(std::make_shared<GameRecordData>(id));
        record().coins = coins;
        // Saved here so that a test in which nothing is bought still finds the starting coins and
        // games in the saved data.
        sm->SaveData();
        page = canvas->AddChild("ShopPage");
        // Set before the machine is created, so with hiddenPage the panel is created, initialised
        // and coloured while out of sight.
        page->SetActive(!hiddenPage);
        slot = world.Instantiate("menu/SlotMachine", page)->GetComponent<SlotMachine>();
        reveal = Open<UnlockGame>("menu/UnlockGame");
        // The reveal's small window is shown only while it is open.
        reveal->obj().SetActive(false);
        // Both callbacks keep this object's address, so a ShopWorld must not be moved once built.
        reveal->completeCallback = [this] {
            ++revealsClosed;
            reveal->obj().SetActive(false);
        };
        // The menu's transaction handler: the queue reaches the reveal.
        slot->transactionCallback = [this] {
            ++transactions;
            OpenReveal();
        };
        // Init comes after the callbacks are in place and gathers the games for sale;
        // CheckEnoughCoin then colours the two options by what the coins cover.
        slot->Init();
        slot->CheckEnoughCoin();
        Frames(1);
    }
    void OpenReveal() {
        // Shown first and initialised second, because with nothing pending InitUnlockGame closes
        // at once and the callback hides the window again.
        reveal->obj().SetActive(true);
        reveal->InitUnlockGame();
    }
    // Read from the save and not from the live record, so a game recorded but not yet saved is
    // missing here. The order is the order in which games were added.
    std::vector<int> owned() {
        std::vector<int> ids;
        auto file = saved();
        for (auto& r : *file->unlockGame) ids.push_back(r->id);
        return ids;
    }
    // The live list of games waiting for the reveal, in the order they will be shown.
    std::vector<int> pending() {
        std::vector<int> ids;
        for (auto& g : gm->unlocks) ids.push_back(g->id);
        return ids;
    }
};

}  // namespace

TEST(SlotMachinePanel, BuyingOneWithEnoughCoinsTakesThreeAndRecordsTheGameAtOnce) {
    // Four of eight games are premium and none of them is owned. 11 coins cover one at 3 but fall
    // one short of the 12 for all four.
    ShopWorld w(8, {2, 4, 6, 8}, {1}, 11);
    EXPECT_EQ(w.slot->gameDataList.size(), 4u);
    EXPECT_EQ(w.slot->premiumGames->text, "4");
    EXPECT_TRUE(w.slot->option1Btn->interactable);
    EXPECT_EQ(w.slot->option1PriceText->color, kGreen);
    EXPECT_EQ(w.slot->option1CoinImage->picture, w.slot->spriteGoldCoin);
    EXPECT_FALSE(w.slot->option2Btn->interactable) << "all four cost 12";
    EXPECT_EQ(w.slot->option2PriceText->color, kGrey);
    EXPECT_EQ(w.slot->option2CoinImage->picture, w.slot->spriteGreyCoin);
    EXPECT_EQ(w.slot->option2PriceText->text, "12");

    w.Click(w.slot->option2Btn);
    EXPECT_EQ(w.transactions, 0) << "a grey option does nothing";
    w.Click(w.slot->option1Btn);
    ASSERT_EQ(w.transactions, 1);
    // Stops the test on an empty list, since the next line reads its first entry.
    ASSERT_EQ(w.pending().size(), 1u);
    const int bought = w.pending()[0];
    // Which game comes out is left to chance, so any of the four is accepted and the later checks
    // use the one drawn.
    EXPECT_TRUE(bought == 2 || bought == 4 || bought == 6 || bought == 8);
    EXPECT_EQ(w.slot->gameDataList.size(), 3u);
    EXPECT_EQ(w.slot->option2AmountText->text, "BUY 3");
    // Three games left at 3 coins each.
    EXPECT_EQ(w.slot->option2PriceText->text, "9");
    EXPECT_EQ(w.slot->premiumGames->text, "3");
    // Paid for and owned in the same save, before the reveal has even been looked at.
    auto saved = w.saved();
    EXPECT_EQ(saved->coins, 8u);
    EXPECT_EQ(w.owned(), (std::vector<int>{1, bought}));

    EXPECT_TRUE(PanelWorld::Shown(w.reveal->closeBtn));
    EXPECT_EQ(w.reveal->unlockGameText->text, "Game " + std::to_string(bought));
    w.Click(w.reveal->closeBtn);
    EXPECT_EQ(w.revealsClosed, 1);
    EXPECT_EQ(w.owned(), (std::vector<int>{1, bought})) << "the reveal does not record it twice";
    EXPECT_TRUE(w.gm->unlocks.empty());
}

TEST(SlotMachinePanel, TooFewCoinsAreRefusedAndNothingIsTaken) {
    ShopWorld w(6, {3, 5}, {}, 2);
    EXPECT_FALSE(w.slot->option1Btn->interactable);
    // Called directly, past the greyed buttons, to show that the purchase itself refuses when 2
    // coins face a price of 3.
    w.slot->PurchaseGames(false);
    w.slot->PurchaseGames(true);
    EXPECT_EQ(w.transactions, 0);
    EXPECT_TRUE(w.gm->unlocks.empty());
    EXPECT_EQ(w.slot->gameDataList.size(), 2u);
    EXPECT_EQ(w.saved()->coins, 2u);
    EXPECT_TRUE(w.owned().empty());
    EXPECT_EQ(w.Count("slot.refused"), 2);
}

TEST(SlotMachinePanel, BuyingAllRevealsEachInOrderAndTheLastOneLeavesNothingToSell) {
    ShopWorld w(7, {2, 5, 7}, {5}, 100);
    EXPECT_EQ(w.slot->gameDataList.size(), 2u) << "an owned premium game is not for sale";
    EXPECT_TRUE(PanelWorld::Shown(w.slot->option2Btn));
    w.Click(w.slot->option2Btn);
    // Two games at 3 coins each: 100 - 6.
    EXPECT_EQ(w.saved()->coins, 94u);
    EXPECT_EQ(w.pending(), (std::vector<int>{2, 7}));
    EXPECT_FALSE(PanelWorld::Shown(w.slot->option1Btn));
    EXPECT_FALSE(PanelWorld::Shown(w.slot->option2Btn));
    EXPECT_EQ(w.slot->premiumGames->text, "0");

    // First at once, the second after one tap (the back key does the same), closed by the next.
    EXPECT_EQ(w.reveal->unlockGameText->text, "Game 2");
    EXPECT_EQ(w.reveal->closeLabel->text, "NEXT");
    w.Back();
    EXPECT_EQ(w.reveal->unlockGameText->text, "Game 7");
    EXPECT_EQ(w.reveal->closeLabel->text, "OK");
    EXPECT_EQ(w.revealsClosed, 0);
    w.Click(w.reveal->closeBtn);
    EXPECT_EQ(w.revealsClosed, 1);
    w.Back();
    EXPECT_EQ(w.revealsClosed, 1);
    // Kept in the order they were gained: 5 was owned from the start, then 2 and 7 as bought.
    EXPECT_EQ(w.owned(), (std::vector<int>{5, 2, 7}));
    w.slot->PurchaseGames(false);
    EXPECT_EQ(w.transactions, 1) << "nothing left to buy";
}

TEST(SlotMachinePanel, ExactlyOneLeftShowsOnlyTheSingleOptionAndAPurchaseDuringARevealIsRefused) {
    ShopWorld w(4, {3, 4}, {}, 30);
    w.slot->PurchaseGames(false);
    ASSERT_EQ(w.transactions, 1);
    // With one game left, buying all would be the same as buying one, so the second option goes.
    EXPECT_FALSE(PanelWorld::Shown(w.slot->option2Btn));
    EXPECT_TRUE(PanelWorld::Shown(w.slot->option1Btn));
    // The reveal is open; another purchase would run the arrival queue over it.
    w.slot->PurchaseGames(false);
    EXPECT_EQ(w.transactions, 1);
    // 30 - 3: the refused call took nothing, although there were coins for it. The same call goes
    // through once the reveal is closed.
    EXPECT_EQ(w.saved()->coins, 27u);
    w.Click(w.reveal->closeBtn);
    w.slot->PurchaseGames(false);
    EXPECT_EQ(w.transactions, 2);
    EXPECT_FALSE(PanelWorld::Shown(w.slot->option1Btn));
    EXPECT_EQ(w.saved()->coins, 24u);
}

TEST(UnlockRevealPanel, GamesReachedByLevelAreRecordedWhenShownAndSavedWhenClosed) {
    ShopWorld w(5, {}, {1}, 0);
    // The list counts from 0, so entries 2 and 4 are games 3 and 5.
    w.gm->unlocks = {w.db->gameDataList[2], w.db->gameDataList[4]};
    w.OpenReveal();
    EXPECT_EQ(w.reveal->unlockGameText->text, "Game 3");
    EXPECT_EQ(w.reveal->unlockGameImage->picture.name, "games/icon_g3");
    EXPECT_EQ(w.reveal->countText->text, "1 / 2");
    // Game 1 from the start and game 3 now on show; game 5 is added when its turn comes.
    EXPECT_EQ(w.record().unlockGame->size(), 2u) << "recorded as it is shown";
    EXPECT_EQ(w.owned(), (std::vector<int>{1})) << "saved only when the reveal closes";
    // The first tap moves on to game 5 and the second closes the reveal.
    w.Click(w.reveal->closeBtn);
    w.Click(w.reveal->closeBtn);
    EXPECT_EQ(w.revealsClosed, 1);
    EXPECT_EQ(w.owned(), (std::vector<int>{1, 3, 5}));
    EXPECT_FALSE(PanelWorld::Shown(w.reveal->closeBtn));
    // A handler left behind would go on taking back-key presses meant for the menu.
    EXPECT_FALSE(w.gm->callback.Contains(w.reveal));

    // Opened with nothing pending it closes at once and leaves no back-key handler behind.
    w.OpenReveal();
    EXPECT_EQ(w.revealsClosed, 2);
    EXPECT_FALSE(w.gm->callback.Contains(w.reveal));
}

TEST(SlotMachinePanel, OptionsColouredWhileTheirPageIsHiddenLookRightWhenItOpens) {
    // With 4 coins one game at 3 can be bought, but not three at 9. The options are coloured in
    // the constructor and not again after the page opens, so the look has to survive the change.
    ShopWorld w(5, {2, 3, 4}, {}, 4, true);
    w.page->SetActive(true);
    w.Frames(1);
    // Compares the picture on the button as well as its state, since a disabled button could still
    // wear the wrong face.
    auto face = [](eng::Button* b) { return b->obj().GetComponent<eng::Image>()->picture; };
    EXPECT_EQ(face(w.slot->option1Btn), w.slot->buttonReady);
    EXPECT_EQ(face(w.slot->option2Btn), w.slot->buttonGrey);
    EXPECT_FALSE(w.slot->option2Btn->interactable);
}
