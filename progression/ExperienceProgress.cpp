/*
 * Animates the experience bar from the player's total to the total plus the banked amount, and
 * pays that amount into the save only when the animation completes. InitExperience takes a
 * snapshot of total, bank and level and starts one tween, whose callbacks run StartProgress,
 * UpdateProgress and CompleteProgress on the shared `level` and `levelUpAmount`. Closing the panel
 * does not stop the tween, so the payment can still follow. Without a world no tween starts and
 * nothing is paid.
 */
#include "progression/ExperienceProgress.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/SaveManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Events.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "progression/RewardPanelKit.h"

QUORREL_COMPONENT(ExperienceProgress);

namespace {
constexpr int kFillSound = 6;
constexpr int kLevelUpSound = 7;
constexpr float kFillSeconds = 1.f;
// Longer than the 0.3 seconds the word takes to grow, so it rests at full size for 0.8 seconds
// before it is hidden.
constexpr float kLabelSeconds = 1.1f;
}  // namespace

ExperienceProgress::ExperienceProgress()
    : levelupChart{1000, 1350, 1820, 2460, 3320, 4480, 6050, 8170, 11030, 14890, 20110, 27140, 36640, 50000} {}

void ExperienceProgress::bind(eng::Binder& b) {
    b.ref("levelUpAnimator", levelUpAnimator);
    b.ref("expProgressImage", expProgressImage);
    b.ref("expLevelText", expLevelText);
    b.ref("closeBtn", closeBtn);
    b.ref("rewardText", rewardText);
    b.ref("levelBadge", levelBadge);
    b.ref("levelUpLabel", levelUpLabel);
}

void ExperienceProgress::Awake() { TakeServices(); }

void ExperienceProgress::Start() { TakeServices(); }

// The menu may open the panel on the frame its window is shown, before Start has run.
void ExperienceProgress::TakeServices() {
    saveManager = SaveManager::instance;
    if (GameManager::instance) audioManager = GameManager::instance->audioManager;
    audioAlive_.Reset(audioManager);
}

float ExperienceProgress::Requirement(uint32_t _level) const {
    uint32_t l = std::clamp<uint32_t>(_level, 1, kChartSize);
    return float(levelupChart[l - 1]);
}

// Closed form so that a record far above the table costs nothing: the last entry repeats.
double ExperienceProgress::LevelStart(uint32_t _level) const {
    uint32_t l = std::max<uint32_t>(_level, 1);
    double sum = 0;
    uint32_t inTable = std::min<uint32_t>(l, kChartSize);
    // Level 3 begins at 1000 + 1350 = 2350. Level 16 begins at the sum of the first 13 entries
    // plus 2 times 50000, for levels 14 and 15.
    for (uint32_t k = 1; k < inTable; ++k) sum += levelupChart[k - 1];
    if (l > kChartSize) sum += double(l - kChartSize) * double(levelupChart[kChartSize - 1]);
    return sum;
}

bool ExperienceProgress::filling() const {
    eng::World* w = world();
    return w && fillTween_ && w->tweens().IsRunning(fillTween_);
}

void ExperienceProgress::InitExperience() {
    TakeServices();
    GameManager* gm = GameManager::instance;
    if (gm) {
        gm->callback.Remove(this);
        gm->callback.Add(this, [this] { CloseProgress(); });
    }
    open_ = true;
    RewardPanelKit::Show(closeBtn, true);
    RewardPanelKit::BindClick(closeBtn, [this] { CloseProgress(); });
    RewardPanelKit::Show(levelUpLabel, false);

    auto* data = saveManager ? saveManager->playerData.get() : nullptr;
    levelingProgress = saveManager ? float(saveManager->GetExp()) : 0.f;
    // A negative banked amount is not experience the player can be given; it is cleared unpaid.
    rewardProgress = data ? float(std::max(0, data->rewardExp)) : 0.f;
    level = data ? std::max<uint32_t>(data->level, 1) : 1;
    if (rewardText) rewardText->SetText(fmt::format("+{} XP", NumberFormat::Short(double(rewardProgress))));
    // Shows the starting fill before the tween's first step: a total of 1675 at level 2 gives
    // (1675 - 1000) / 1350 = 0.5.
    DisplayProgress(float((double(levelingProgress) - LevelStart(level)) / Requirement(level)), level);

    eng::World* w = world();
    if (!w) return;
    // A fill still running from an earlier opening has paid nothing yet: it starts over from the record.
    if (fillTween_) w->tweens().Cancel(fillTween_);
    fillTween_ = w->tweens()
                     .Value(&obj(), levelingProgress, levelingProgress + rewardProgress, kFillSeconds)
                     .Ease(eng::Ease::Linear)
                     .OnStart([this] { StartProgress(); })
                     .OnUpdate([this](float v) { UpdateProgress(v); })
                     .OnComplete([this] { CompleteProgress(); })
                     .id();
    eng::Events::Emit("experience.open", {{"exp", levelingProgress}, {"banked", rewardProgress}, {"level", level}});
}

void ExperienceProgress::StartProgress() {
    // Must run before the first UpdateProgress, which measures the bar from `levelUpAmount`. Level
    // 1 begins at 0, so only higher levels need the sum.
    levelUpAmount = 0;
    if (audioManager) audioManager->PlaySound(kFillSound, true);
    fillSound_ = true;
    if (level < 2) return;
    levelUpAmount = float(LevelStart(level));
}

void ExperienceProgress::UpdateProgress(float _value) {
    const float r = Requirement(level);
    // The comparison uses the experience gained since the shown level began. At level 2 with
    // `levelUpAmount` 1000, a value of 2350 gives 1350, which meets the requirement exactly: the
    // level becomes 3 and its start moves to 2350.
    if (_value - levelUpAmount >= r) {
        if (levelUpAnimator) levelUpAnimator->SetTrigger("Level_Up");
        if (audioManager) audioManager->PlaySound(kLevelUpSound, false);
        ++level;
        levelUpAmount += r;
        PopBadge();
        if (levelShown) levelShown(level);
        eng::Events::Emit("levelup", {{"level", level}});
    }
    DisplayProgress((_value - levelUpAmount) / r, level);
}

void ExperienceProgress::CompleteProgress() {
    fillTween_ = 0;
    if (audioManager) audioManager->Stop(AudioTypes::fx);
    fillSound_ = false;
    if (rewardProgress == 0) {
        // Nothing to pay; a negative banked amount is dropped here.
        if (saveManager && saveManager->playerData && saveManager->playerData->rewardExp < 0) {
            saveManager->ResetRewardExp();
            saveManager->SaveData();
        }
        return;
    }
    if (!saveManager || !saveManager->playerData) return;
    // Reading and clearing the banked amount in one step, then one save: it is paid at most once.
    int32_t banked = saveManager->playerData->rewardExp;
    // Paid from the record's integer, not from `rewardProgress`: a float cannot hold every whole
    // number above 16777216.
    uint32_t paid = uint32_t(std::max(0, banked));
    saveManager->UpdateExp(paid);
    saveManager->ResetRewardExp();
    // Stores the level the bar has reached; UpdateProgress alone raises it, and the payout does
    // not work it out again.
    saveManager->UpdateLevel(level);
    saveManager->SaveData();
    eng::Events::Emit("payout", {{"kind", "exp"}, {"amount", paid}, {"level", level}});
}

// A fill cut short by the scene going must not leave its looping sound behind.
void ExperienceProgress::OnDestroy() {
    // The flag limits the stop to a loop this panel started. The weak handle covers a teardown in
    // which the audio manager has gone first and the raw pointer is stale.
    if (fillSound_ && audioAlive_) audioManager->Stop(AudioTypes::fx);
    if (GameManager::instance) GameManager::instance->callback.Remove(this);
}

void ExperienceProgress::DisplayProgress(float _progress, uint32_t _level) {
    // Clamping would let NaN through, so a fraction that is not finite shows an empty bar.
    if (expProgressImage) expProgressImage->fillAmount = std::isfinite(_progress) ? std::clamp(_progress, 0.f, 1.f) : 0.f;
    if (expLevelText) expLevelText->SetText(std::to_string(_level));
}

void ExperienceProgress::CloseProgress() {
    // A second close, by button and then by back key, does nothing, so the callback runs once per
    // opening.
    if (!open_) return;
    open_ = false;
    RewardPanelKit::Show(closeBtn, false);
    if (GameManager::instance) GameManager::instance->callback.Remove(this);
    eng::Events::Emit("experience.close", {{"filling", filling()}});
    if (completeCallback) {
        // Called through a copy, so a callback that replaces or clears `completeCallback` does not
        // destroy the function it is running in.
        auto fn = completeCallback;
        fn();
    }
}

void ExperienceProgress::PopBadge() {
    eng::World* w = world();
    if (!w) return;
    if (levelBadge) {
        // An earlier pop still running would keep writing the scale, so it is stopped before the
        // badge jumps to 1.35 again.
        if (popTween_) w->tweens().Stop(popTween_);
        levelBadge->rect().localScale = {1.35f, 1.35f};
        popTween_ = w->tweens().Scale(levelBadge, {1, 1}, 0.35f).Ease(eng::Ease::OutBack).id();
    }
    if (levelUpLabel) {
        // A second level-up restarts the word's show.
        w->tweens().Stop(levelUpLabel);
        RewardPanelKit::Show(levelUpLabel, true);
        levelUpLabel->rect().localScale = {0.6f, 0.6f};
        w->tweens().Scale(levelUpLabel, {1, 1}, 0.3f).Ease(eng::Ease::OutBack);
        eng::Object* label = levelUpLabel;
        w->tweens().DelayedCall(levelUpLabel, kLabelSeconds, [label] { RewardPanelKit::Show(label, false); });
    }
}
