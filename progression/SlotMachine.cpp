/*
 * Sells the premium games the player does not own yet, either one picked at random or all that are
 * left, at the same price per game. Init builds the list of games for sale and must run before a
 * button can buy; it does not set the buttons' affordability, which CheckEnoughCoin does. A
 * purchase moves games from that list to the manager's unlocks, records them, takes the coins and
 * saves, and then refreshes the page and spins the reels. The spin is only for show, as the game
 * is already chosen and saved when it starts.
 */
#include "progression/SlotMachine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fmt/format.h>

#include "core/AudioManager.h"
#include "core/GameData.h"
#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Random.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "progression/RewardPanelKit.h"

QUORREL_COMPONENT(SlotMachine);

namespace {
constexpr int kClickSound = 19;
constexpr eng::Color kAffordable{65 / 255.f, 140 / 255.f, 0, 1};
constexpr eng::Color kTooDear{140 / 255.f, 140 / 255.f, 140 / 255.f, 1};
// The reel strip holds four symbols; the crown is the first.
constexpr float kSymbolShare = 0.25f;
}  // namespace

void SlotMachine::bind(eng::Binder& b) {
    b.ref("premiumGames", premiumGames);
    b.ref("option1Btn", option1Btn);
    b.ref("option2Btn", option2Btn);
    b.ref("option1CoinImage", option1CoinImage);
    b.ref("option2CoinImage", option2CoinImage);
    b.value("spriteGoldCoin", spriteGoldCoin);
    b.value("spriteGreyCoin", spriteGreyCoin);
    b.ref("option1PriceText", option1PriceText);
    b.ref("option2AmountText", option2AmountText);
    b.ref("option2PriceText", option2PriceText);
    b.refs("reels", reels);
    b.value("buttonReady", buttonReady);
    b.value("buttonGrey", buttonGrey);
    b.ref("soldOut", soldOut);
    b.ref("coinsText", coinsText);
}

void SlotMachine::Awake() { TakeServices(); }
void SlotMachine::Start() { TakeServices(); }

// Reads the pointers afresh each time instead of keeping the first ones found, so managers created
// or replaced after Awake are picked up.
void SlotMachine::TakeServices() {
    gameManager = GameManager::instance;
    saveManager = SaveManager::instance;
    gameDatabase = gameManager ? gameManager->gameDatabase : nullptr;
}

void SlotMachine::Init() {
    TakeServices();
    // Built afresh: a second Init must not list a game twice.
    gameDataList.clear();
    // A game is for sale when it is premium and has no record in the save. Without a database or
    // save manager the list stays empty and Display shows the page as sold out.
    if (gameDatabase && saveManager)
        for (auto& g : gameDatabase->GetGameDataList())
            if (g && g->premium && !saveManager->GetGameRecordData(g->id)) gameDataList.push_back(g);
    RewardPanelKit::BindClick(option1Btn, [this] { PurchaseGames(false); });
    RewardPanelKit::BindClick(option2Btn, [this] { PurchaseGames(true); });
    Display();
}

void SlotMachine::Display() {
    const size_t left = gameDataList.size();
    // With a single game left both options would buy the same thing, so the buy-all button needs
    // at least two.
    RewardPanelKit::Show(option2Btn, left > 1);
    RewardPanelKit::Show(option1Btn, left > 0);
    RewardPanelKit::Show(soldOut, left == 0);
    // Widened before multiplying, so the product is not computed in 32 bits.
    if (option2PriceText) option2PriceText->SetText(NumberFormat::Short(int64_t(kPrice) * int64_t(left)));
    if (option2AmountText) option2AmountText->SetText(fmt::format("BUY {}", left));
    if (premiumGames) premiumGames->SetText(NumberFormat::Short(int64_t(left)));
}

// Sets one option's whole look and whether it can be tapped; self supplies the pictures for both
// states.
void SlotMachine::Afford(eng::Button* button, eng::Text* price, eng::Image* coin, bool ok, const SlotMachine& self) {
    if (button) {
        button->interactable = ok;
        const eng::Picture& face = ok ? self.buttonReady : self.buttonGrey;
        // A button on a page not shown yet has not taken its image; its face is set all the same.
        eng::Image* img = button->targetImage ? button->targetImage : button->obj().GetComponent<eng::Image>();
        if (!face.empty()) {
            // While the button is held down the face is given to it as its normal picture instead
            // of being written over the image on screen. An empty picture leaves the face as it
            // was.
            if (button->pressed()) button->SetNormalPicture(face);
            else if (img) img->picture = face;
        }
    }
    if (price) price->color = ok ? kAffordable : kTooDear;
    if (coin) coin->SetPicture(ok ? self.spriteGoldCoin : self.spriteGreyCoin);
}

void SlotMachine::CheckEnoughCoin() {
    TakeServices();
    // No save record counts as no coins, so an option with a cost greys out.
    const uint64_t coins = saveManager && saveManager->playerData ? saveManager->playerData->coins : 0;
    if (coinsText)
        coinsText->SetText(fmt::format("You have {} {}", NumberFormat::Short(coins),
                                       coins == 1 ? "coin" : "coins"));
    Afford(option1Btn, option1PriceText, option1CoinImage, coins >= uint64_t(kPrice), *this);
    // With nothing left the cost is 0 and the test passes, which does not show because Display
    // hides the button then.
    Afford(option2Btn, option2PriceText, option2CoinImage, coins >= uint64_t(kPrice) * gameDataList.size(), *this);
}

// Repeats the coin check of CheckEnoughCoin on the current balance, because a button's state can
// be older than the last change in coins. Each refusal returns before the list, the coins or the
// save is touched.
void SlotMachine::PurchaseGames(bool _all) {
    TakeServices();
    if (gameManager && gameManager->audioManager) gameManager->audioManager->PlaySound(kClickSound);
    if (!saveManager || !saveManager->playerData || !gameManager || gameDataList.empty()) return;
    // While games wait for their reveal the reveal is on its way; a purchase now would start a
    // second pass of the arrival queue over the open one.
    if (!gameManager->unlocks.empty()) {
        eng::Events::Emit("slot.refused", {{"reason", "reveal pending"}});
        return;
    }
    const uint64_t coins = saveManager->playerData->coins;
    std::vector<std::shared_ptr<GameData>> bought;
    if (_all) {
        const uint64_t cost = uint64_t(kPrice) * gameDataList.size();
        if (coins < cost) {
            eng::Events::Emit("slot.refused", {{"reason", "coins"}, {"coins", coins}, {"cost", cost}});
            return;
        }
        // The list is copied before it is cleared, since the loop below still needs the games.
        bought = gameDataList;
        gameDataList.clear();
    } else {
        if (coins < uint64_t(kPrice)) {
            eng::Events::Emit("slot.refused", {{"reason", "coins"}, {"coins", coins}, {"cost", kPrice}});
            return;
        }
        // The pick is an index into the list and must stay below its size; the early return on an
        // empty list guarantees there is something to pick. Erasing the game afterwards keeps it
        // from being sold twice in this session.
        int pick = eng::Random::Global().Range(0, int(gameDataList.size()));
        bought.push_back(gameDataList[size_t(pick)]);
        gameDataList.erase(gameDataList.begin() + pick);
    }
    // Taken from what was really bought: one game costs kPrice, three cost three times that.
    const int32_t cost = kPrice * int32_t(bought.size());
    // The coins and the games change hands in one save: a quit before the reveal ends neither
    // loses the games nor refunds the coins.
    std::vector<int> ids;
    for (auto& g : bought) {
        gameManager->unlocks.push_back(g);
        // The game joins the reveal queue in either case, but a record is added only if none
        // exists, so existing progress is not given a second entry.
        if (!saveManager->HaveUnlockedGame(g->id)) saveManager->AddUnlockGame(std::make_shared<GameRecordData>(int32_t(g->id)));
        ids.push_back(g->id);
    }
    saveManager->UpdateCoins(-cost);
    saveManager->SaveData();
    eng::Events::Emit("slot.purchase", {{"games", ids}, {"cost", cost}, {"coins", saveManager->playerData->coins}});
    // Both are needed: the purchase changed the number of games left and the balance, and each
    // method covers one side of that.
    Display();
    CheckEnoughCoin();
    Spin();
    // Comes last, with the save done and the page up to date, so the handler sees the finished
    // purchase. It runs from a copy, so it may replace or clear transactionCallback while running.
    if (transactionCallback) {
        auto fn = transactionCallback;
        fn();
    }
}

void SlotMachine::Spin() {
    eng::World* w = world();
    if (!w) return;
    // Spins still running are cancelled first; otherwise two tweens would write the same reel's
    // position.
    for (auto id : spins_) w->tweens().Cancel(id);
    spins_.clear();
    for (size_t i = 0; i < reels.size(); ++i) {
        eng::RawImage* reel = reels[i];
        if (!reel) continue;
        // Keeps just the fraction of a turn. A reel that stopped at 3 starts again from 0, the
        // same place on the strip; started from 3 itself, the first reel would have no distance
        // left to its target of 3.
        float from = reel->uvRect.y - std::floor(reel->uvRect.y);
        // Whole turns and a stop on the crown; each reel stops a little after the one before.
        float to = 3.f + float(i);
        // The tween can outlive the reel, so the update writes through the raw pointer only while
        // this weak reference holds. Reel 0 makes up to 3 turns in 0.9 seconds, reel 1 up to 4 in
        // 1.15 and reel 2 up to 5 in 1.4.
        eng::Weak<eng::Component> alive(reel);
        spins_.push_back(w->tweens()
                             .Value(&reel->obj(), from, to, 0.9f + 0.25f * float(i))
                             .Ease(eng::Ease::OutCubic)
                             .OnUpdate([reel, alive](float v) {
                                 if (alive) reel->uvRect.y = v;
                             })
                             .id());
        // The visible window is a quarter of the strip, which is exactly one symbol high.
        reel->uvRect.h = kSymbolShare;
    }
}
