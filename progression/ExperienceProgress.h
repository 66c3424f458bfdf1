#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace eng {
class Animator;
class Button;
class Image;
class Text;
}  // namespace eng
class AudioManager;
class SaveManager;

// The experience panel of the arrival queue: the level bar fills over a second from the player's
// total experience to the total plus what was banked, gaining levels as it passes their
// requirements, and the banked experience moves into the total when the fill ends.
class ExperienceProgress : public eng::Component {
public:
    static constexpr int kChartSize = 14;

    SaveManager* saveManager = nullptr;
    AudioManager* audioManager = nullptr;
    // Experience needed to go from level L to L + 1 is entry min(L, 14) - 1; the last one repeats.
    std::array<int32_t, kChartSize> levelupChart{};
    float levelingProgress = 0;  // total experience when the panel opened
    float rewardProgress = 0;    // banked experience when the panel opened
    float levelUpAmount = 0;     // total experience at which the shown level began
    uint32_t level = 1;
    eng::Animator* levelUpAnimator = nullptr;
    eng::Image* expProgressImage = nullptr;
    eng::Text* expLevelText = nullptr;
    eng::Button* closeBtn = nullptr;
    std::function<void()> completeCallback;
    // Told each level the bar passes, as it passes it.
    std::function<void(uint32_t)> levelShown;

    // Look only: the banked amount, the badge that pops and the word that shows on a level-up.
    eng::Text* rewardText = nullptr;
    eng::Object* levelBadge = nullptr;
    eng::Object* levelUpLabel = nullptr;

    ExperienceProgress();
    void bind(eng::Binder& b) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitExperience();
    void StartProgress();
    void UpdateProgress(float _value);
    void CompleteProgress();
    void DisplayProgress(float _progress, uint32_t _level);
    void CloseProgress();

    // Requirement of a level and the total at which it begins (levels below 1 count as 1).
    float Requirement(uint32_t _level) const;
    double LevelStart(uint32_t _level) const;

    bool isOpen() const { return open_; }
    bool filling() const;

private:
    void TakeServices();
    void PopBadge();

    bool open_ = false;
    bool fillSound_ = false;
    eng::Weak<eng::Component> audioAlive_;
    eng::TweenId fillTween_ = 0;
    eng::TweenId popTween_ = 0;
};
