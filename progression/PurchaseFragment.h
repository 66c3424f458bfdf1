#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/ui/Widgets.h"

class GameManager;
class SaveManager;

// One row of a window that sells rewards for coins: the reward kind it sells (0 experience,
// 1 points, 2 coins, 3 to 9 fragment kinds 0 to 6), its add and minus buttons, the quantity chosen
// and the price in coins of one step. The fragment shop steps by one unit, the coin converter by
// a fixed number of units.
class CoinShopRow : public eng::Component {
public:
    int32_t id = 0;
    eng::Button* add = nullptr;
    eng::Button* minus = nullptr;
    eng::Text* amountText = nullptr;
    int32_t price = 0;
    std::function<void(int)> amountCallback;  // the window's DisplayPrice

    void bind(eng::Binder& b) override;
    // Binds the two buttons, replacing what they did before.
    void Init();
    void ClearAmount();
    // Units chosen so far.
    virtual int32_t Quantity() const = 0;

protected:
    virtual int32_t Step() const = 0;
    virtual void SetQuantity(int32_t units) = 0;
    virtual std::string QuantityText() const = 0;
    void Add();
    void Minus();
};

// A fragment shop row: one unit a tap.
class BuyFragments : public CoinShopRow {
public:
    int32_t amount = 0;  // units chosen
    int32_t FragmentsAmount() const { return amount; }
    int32_t Quantity() const override { return amount; }

protected:
    int32_t Step() const override { return 1; }
    void SetQuantity(int32_t units) override { amount = units; }
    std::string QuantityText() const override { return std::to_string(amount); }
};

// What the fragment shop and the coin converter share: the total price, the confirm button that
// is enabled only when the player can pay, and closing by the close button or the back key.
// Confirming banks the chosen rewards (the menu's arrival queue pays them out when the window
// closes), takes the coins and saves.
class CoinShopWindow : public eng::Component {
public:
    SaveManager* saveManager = nullptr;
    eng::Button* closeButton = nullptr;
    eng::Button* purchaseButton = nullptr;
    eng::Text* purchaseText = nullptr;
    eng::Text* priceTagText = nullptr;
    int32_t totalPrice = 0;
    std::function<void()> purchaseCallback;
    std::function<void()> closeCallback;

    // Look: the player's coins, why the confirm button is grey, and its grey picture.
    eng::Text* balanceText = nullptr;
    eng::Text* reasonText = nullptr;
    eng::Picture disabledPicture;
    std::string shortFormat = "You need {} more coins";
    std::string emptyWords = "Tap + to choose";

    static constexpr int kClick = 19;

    void bind(eng::Binder& b) override;
    void Start() override;
    void OnDestroy() override;

    // Opens: quantities and total back to 0, the buttons bound, the back key closes it.
    void Init();
    void DisplayPrice(int _price);
    void CheckEnoughCoin();
    void CloseMenu();

    bool isOpen() const { return open_; }
    int64_t Coins() const;
    static void PlayClick();

protected:
    virtual std::vector<CoinShopRow*> Rows() const = 0;
    // Whether a coin row also gets the coin upgrade's bonus.
    virtual bool CountCoinUpgrade() const = 0;
    virtual const char* Kind() const = 0;
    // The confirm handler of both windows.
    void Confirm();

private:
    void TakeReferences();
    void ClearRows();
    void Refuse(const std::string& why);

    GameManager* gameManager_ = nullptr;
    eng::Picture enabledPicture_;
    bool pictureNoted_ = false;
    bool open_ = false;
};

// The fragment shop (small window 5): fragments and other rewards, one unit at a time.
class PurchaseFragment : public CoinShopWindow {
public:
    std::vector<BuyFragments*> buyFragmentList;
    void bind(eng::Binder& b) override;
    void PurchaseFragments() { Confirm(); }

protected:
    std::vector<CoinShopRow*> Rows() const override { return {buyFragmentList.begin(), buyFragmentList.end()}; }
    bool CountCoinUpgrade() const override { return true; }
    const char* Kind() const override { return "fragments"; }
};
