#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng
class GameManager;
class SaveManager;

// The fragment reward panel of the arrival queue: one row per banked fragment kind, a 5-second
// offer of a video that adds one more of each kind shown, and the payout when it closes.
class FragmentReward : public eng::Component {
public:
    static constexpr int kKinds = 7;

    SaveManager* saveManager = nullptr;
    GameManager* gameManager = nullptr;
    std::array<int32_t, kKinds> fragmentAmountList{};
    std::vector<eng::Object*> rewardFragmentList;
    eng::Template fragmentObject;  // a row: children "TX_Amount" (text) and "IMG_Item" (image)
    eng::Object* fragmentPanel = nullptr;
    eng::Button* WatchAdsBtn = nullptr;
    eng::Button* closeBtn = nullptr;
    std::function<void()> completeCallback;
    eng::Text* adsTimerProgressText = nullptr;
    eng::Image* adsTimerProgressImage = nullptr;
    int32_t timerID = 0;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Start() override;
    // A panel that goes with its scene takes its handler out of the back-key chain.
    void OnDestroy() override;

    void InitFragmentReward();
    void DisplayReward(int _index);
    void AdsTimer(float _value);
    void WatchVideoAds();
    void CloseReward();

    bool isOpen() const { return open_; }
    bool bonusTaken() const { return bonusTaken_; }

private:
    void TakeServices();
    void HideCountdown();

    bool open_ = false;
    bool bonusTaken_ = false;
};
