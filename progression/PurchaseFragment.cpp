/*
 * Lets the player choose rewards for coins and pay for them in one go. Each row keeps its own
 * quantity and reports every tap as a signed price change, which the window adds to a running
 * total; the total then decides whether the confirm button works and which note is shown. Init has
 * to run before a purchase, since it wires rows and buttons and sets the open flag that Confirm
 * tests. Confirm banks the chosen rewards, takes the coins and saves, then empties the rows.
 */
#include "progression/PurchaseFragment.h"

#include <fmt/format.h>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

QUORREL_COMPONENT(BuyFragments);
QUORREL_COMPONENT(PurchaseFragment);

namespace {
const eng::Color kAffordable{65 / 255.f, 140 / 255.f, 0, 1};
const eng::Color kNotAffordable{140 / 255.f, 140 / 255.f, 140 / 255.f, 1};
}  // namespace

void CoinShopRow::bind(eng::Binder& b) {
    b.value("id", id);
    b.ref("add", add);
    b.ref("minus", minus);
    b.ref("amountText", amountText);
    b.value("price", price);
}

// Old listeners go first, so a window opened several times still counts one step for one tap.
void CoinShopRow::Init() {
    if (add) {
        add->onClick.RemoveAllListeners();
        add->onClick.AddListener([this] { Add(); });
    }
    if (minus) {
        minus->onClick.RemoveAllListeners();
        minus->onClick.AddListener([this] { Minus(); });
    }
}

// Does not report to amountCallback, so the window's total keeps its value; Init and Confirm set
// totalPrice to 0 themselves.
void CoinShopRow::ClearAmount() {
    SetQuantity(0);
    if (amountText) amountText->SetText("0");
}

// The callback gets the price of one step, not of the whole quantity. At a price of 50, two taps
// send 50 twice and the window arrives at 100.
void CoinShopRow::Add() {
    CoinShopWindow::PlayClick();
    SetQuantity(Quantity() + Step());
    if (amountText) amountText->SetText(QuantityText());
    if (amountCallback) amountCallback(price);
}

void CoinShopRow::Minus() {
    CoinShopWindow::PlayClick();
    // At zero the tap makes its sound but reports nothing; otherwise the row would hand back a
    // price it never added and pull the total below the other rows' sum.
    if (Quantity() <= 0) return;
    SetQuantity(Quantity() - Step());
    if (amountText) amountText->SetText(QuantityText());
    if (amountCallback) amountCallback(-price);
}

void CoinShopWindow::bind(eng::Binder& b) {
    b.ref("closeButton", closeButton);
    b.ref("purchaseButton", purchaseButton);
    b.ref("purchaseText", purchaseText);
    b.ref("priceTagText", priceTagText);
    b.ref("balanceText", balanceText);
    b.ref("reasonText", reasonText);
    b.value("disabledPicture", disabledPicture);
    b.value("shortFormat", shortFormat);
    b.value("emptyWords", emptyWords);
}

void CoinShopWindow::Start() { TakeReferences(); }

// The back key handler captures this window, so it must leave the manager's chain before the
// window is gone.
void CoinShopWindow::OnDestroy() {
    if (GameManager* gm = GameManager::instance) gm->callback.Remove(this);
}

// Fills only pointers that are still null, so a save manager set from outside stays. Init and
// Confirm call it too and do not depend on Start having run.
void CoinShopWindow::TakeReferences() {
    if (!saveManager) saveManager = SaveManager::Instance();
    if (!gameManager_) gameManager_ = GameManager::Instance();
}

void CoinShopWindow::PlayClick() {
    if (GameManager* gm = GameManager::instance; gm && gm->audioManager) gm->audioManager->PlaySound(kClick);
}

// Without a save record the balance counts as 0, which makes every positive total unaffordable.
int64_t CoinShopWindow::Coins() const {
    return saveManager && saveManager->playerData ? int64_t(saveManager->playerData->coins) : 0;
}

void CoinShopWindow::Init() {
    TakeReferences();
    for (CoinShopRow* row : Rows()) {
        if (!row) continue;
        row->ClearAmount();
        row->Init();
        row->amountCallback = [this](int p) { DisplayPrice(p); };
    }
    if (gameManager_) {
        // Opened again without closing: still one handler in the chain.
        while (gameManager_->callback.Contains(this)) gameManager_->callback.Remove(this);
        gameManager_->callback.Add(this, [this] { CloseMenu(); });
    }
    if (closeButton) {
        // Confirm and CloseMenu hide this button, so each opening has to show it again.
        closeButton->obj().SetActive(true);
        closeButton->onClick.RemoveAllListeners();
        closeButton->onClick.AddListener([this] { CloseMenu(); });
    }
    if (purchaseButton) {
        // A window opened for the first time may not have woken its button yet.
        if (!purchaseButton->targetImage) purchaseButton->targetImage = purchaseButton->obj().GetComponent<eng::Image>();
        // The normal picture is noted once, before CheckEnoughCoin can put the grey one in its
        // place. Noting it at each opening could store the grey picture as the enabled one.
        if (!pictureNoted_ && purchaseButton->targetImage) {
            enabledPicture_ = purchaseButton->targetImage->picture;
            pictureNoted_ = true;
        }
        purchaseButton->onClick.RemoveAllListeners();
        purchaseButton->onClick.AddListener([this] { Confirm(); });
    }
    if (balanceText) balanceText->SetText(NumberFormat::Short(Coins()));
    open_ = true;
    // The total is cleared first because DisplayPrice adds to it; adding 0 then just writes the
    // price and sets the button's state.
    totalPrice = 0;
    DisplayPrice(0);
}

// Takes a change, not a new total: 120, then 80, then -80 leaves 120.
void CoinShopWindow::DisplayPrice(int _price) {
    totalPrice += _price;
    if (priceTagText) priceTagText->SetText(NumberFormat::Short(totalPrice));
    CheckEnoughCoin();
}

void CoinShopWindow::CheckEnoughCoin() {
    const int64_t coins = Coins();
    // An empty choice is not a purchase, so a total of 0 keeps the button off however many coins
    // there are. A total equal to the balance can be paid.
    const bool affordable = totalPrice > 0 && coins >= totalPrice;
    if (purchaseButton) {
        purchaseButton->interactable = affordable;
        if (purchaseButton->targetImage && pictureNoted_ && !disabledPicture.empty())
            purchaseButton->targetImage->SetPicture(affordable ? enabledPicture_ : disabledPicture);
    }
    if (purchaseText) purchaseText->color = affordable ? kAffordable : kNotAffordable;
    if (reasonText) {
        // Stays empty when the purchase is affordable, which clears an earlier note.
        std::string why;
        if (totalPrice <= 0) why = emptyWords;
        else if (coins < totalPrice) {
            // The wording is bound from data, and a malformed placeholder makes fmt throw; the raw
            // text is shown then. With a total of 500 and 320 coins the default reads "You need
            // 180 more coins".
            try {
                why = fmt::format(fmt::runtime(shortFormat), int64_t(totalPrice) - coins);
            } catch (const fmt::format_error&) {
                why = shortFormat;
            }
        }
        reasonText->SetText(why);
    }
}

// Leaves the rows, the total and the open flag as they are, so the player can change the choice
// and confirm again.
void CoinShopWindow::Refuse(const std::string& why) {
    eng::Log::Info("{}: {}", Kind(), why);
    eng::Events::Emit("shop.refused", {{"window", Kind()}, {"price", totalPrice}, {"coins", Coins()}, {"reason", why}});
    CheckEnoughCoin();
}

void CoinShopWindow::Confirm() {
    TakeReferences();
    // One purchase per opening: a second tap while the window slides away buys nothing.
    if (!open_) return;
    if (!saveManager || !saveManager->playerData) {
        eng::Log::Error("{}: there is no save record to buy with", Kind());
        return;
    }
    // The balance is read again here instead of relying on the button's state, which dates from
    // the last CheckEnoughCoin.
    const int64_t coins = Coins();
    if (totalPrice <= 0) return Refuse("nothing chosen");
    if (coins < totalPrice) return Refuse(fmt::format("{} coins are needed and there are {}", totalPrice, coins));

    open_ = false;
    if (closeButton) closeButton->obj().SetActive(false);
    PlayClick();
    auto items = nlohmann::json::array();
    // Quantities are in units, not taps, and rows with nothing chosen are left out of both the
    // bank and the event.
    for (CoinShopRow* row : Rows()) {
        if (!row || row->Quantity() <= 0) continue;
        saveManager->UpdateAdsBonus(row->id, row->Quantity(), CountCoinUpgrade());
        items.push_back({{"kind", row->id}, {"amount", row->Quantity()}});
    }
    // Kept apart because totalPrice is zeroed below. Rewards and payment are both applied before
    // the single SaveData, so one save holds the two together.
    const int32_t paid = totalPrice;
    saveManager->UpdateCoins(-paid);
    saveManager->SaveData();
    eng::Events::Emit("shop.bought", {{"window", Kind()}, {"price", paid}, {"items", items},
                                      {"coins", Coins()}});
    if (gameManager_) gameManager_->callback.Remove(this);
    // Nothing stays chosen, so the button greys out for whatever taps follow.
    ClearRows();
    totalPrice = 0;
    if (priceTagText) priceTagText->SetText("0");
    if (balanceText) balanceText->SetText(NumberFormat::Short(Coins()));
    // The callback may destroy this window, so the token is taken beforehand and members are
    // touched afterwards only if it still holds true. The callback is copied so that replacing
    // purchaseCallback during the call does not destroy the function being run.
    std::weak_ptr<bool> alive = aliveToken();
    if (auto done = purchaseCallback) done();
    if (auto a = alive.lock(); a && *a) CheckEnoughCoin();
}

void CoinShopWindow::ClearRows() {
    for (CoinShopRow* row : Rows())
        if (row) row->ClearAmount();
}

// Without a closeCallback nothing happens and the window stays open. The callback runs before the
// cleanup and may destroy the window, hence the same token check as in Confirm.
void CoinShopWindow::CloseMenu() {
    if (!closeCallback) return;
    open_ = false;
    std::weak_ptr<bool> alive = aliveToken();
    if (auto close = closeCallback) close();
    if (auto a = alive.lock(); !a || !*a) return;
    if (gameManager_) gameManager_->callback.Remove(this);
    if (closeButton) closeButton->obj().SetActive(false);
    ClearRows();
}

// Rows() is built from buyFragmentList, so a row left out of it is neither wired by Init nor
// bought by Confirm.
void PurchaseFragment::bind(eng::Binder& b) {
    CoinShopWindow::bind(b);
    b.refs("buyFragmentList", buyFragmentList);
}
