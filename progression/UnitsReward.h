/*
 * Holds the panel's state between opening and payout: the two integer amounts to be paid, the
 * flags that let the bonus and the payout happen once per opening, and the tween ids that concern
 * only the display.
 */
#pragma once
#include <cstdint>
#include <functional>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng
class AudioManager;
class GameManager;
class SaveManager;

// The units reward panel of the arrival queue: banked points and coins counted up, a 5-second
// offer of a video that doubles both, and the payout when it closes.
class UnitsReward : public eng::Component {
public:
    SaveManager* saveManager = nullptr;
    GameManager* gameManager = nullptr;
    AudioManager* audioManager = nullptr;
    eng::Text* rewardPoint = nullptr;
    eng::Text* rewardGold = nullptr;
    // What closing will pay, already complete while the texts are still counting, and set back to
    // zero once paid.
    int32_t points = 0;
    int32_t golds = 0;
    std::function<void()> completeCallback;
    eng::Button* closeBtn = nullptr;
    eng::Button* WatchAdsBtn = nullptr;
    eng::Text* adsTimerProgressText = nullptr;
    eng::Image* adsTimerProgressImage = nullptr;
    int32_t timerID = 0;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitUnitsReward();
    void AdsTimer(float _value);
    void UpdateRewardProgress(float _value, eng::Text* _data);
    void WatchVideoAds();
    void CloseReward();

    bool isOpen() const { return open_; }
    bool bonusTaken() const { return bonusTaken_; }
    bool counting() const;

private:
    void TakeServices();
    void HideCountdown();
    void CountUp(int32_t fromPoints, int32_t toPoints, int32_t fromGolds, int32_t toGolds);
    void ShowRows();
    void StopCount();

    bool open_ = false;
    bool bonusTaken_ = false;
    // True from the start of the point count until its sound is stopped.
    bool countSound_ = false;
    // Set once the rows' layout heights have been read, because the rows may be moved afterwards.
    bool rowsPlaced_ = false;
    float pointRowY_ = 0, goldRowY_ = 0;
    eng::TweenId pointTween_ = 0;
    eng::TweenId goldTween_ = 0;
    // Goes empty when the audio manager is destroyed, which the raw audioManager pointer cannot
    // show.
    eng::Weak<eng::Component> audioAlive_;
};
