#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace eng {
class Button;
class Image;
class RawImage;
class Text;
}  // namespace eng
struct GameData;
class GameDatabase;
class GameManager;
class SaveManager;

// Sells the premium games the player does not own: 3 coins for one drawn at random, or all of
// them at 3 coins each. Bought games go to the pending list for the unlock reveal.
class SlotMachine : public eng::Component {
public:
    static constexpr int kPrice = 3;

    GameDatabase* gameDatabase = nullptr;
    GameManager* gameManager = nullptr;
    SaveManager* saveManager = nullptr;
    std::vector<std::shared_ptr<GameData>> gameDataList;
    eng::Text* premiumGames = nullptr;
    eng::Button* option1Btn = nullptr;
    eng::Button* option2Btn = nullptr;
    eng::Image* option1CoinImage = nullptr;
    eng::Image* option2CoinImage = nullptr;
    eng::Picture spriteGoldCoin;
    eng::Picture spriteGreyCoin;
    eng::Text* option1PriceText = nullptr;
    eng::Text* option2AmountText = nullptr;
    eng::Text* option2PriceText = nullptr;
    std::function<void()> transactionCallback;

    // Look only: the reels that spin on a purchase, the button faces, the note when all are owned.
    std::vector<eng::RawImage*> reels;
    eng::Picture buttonReady;
    eng::Picture buttonGrey;
    eng::Object* soldOut = nullptr;
    eng::Text* coinsText = nullptr;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Start() override;

    void Init();
    void CheckEnoughCoin();
    void PurchaseGames(bool _all);
    void Display();

private:
    void TakeServices();
    void Spin();
    static void Afford(eng::Button* button, eng::Text* price, eng::Image* coin, bool ok, const SlotMachine& self);
    std::vector<eng::TweenId> spins_;
};
