/*
 * Runs a reward panel from opening to payout. InitUnitsReward reads the banked points and coins
 * into points and golds, opens the video offer and counts both texts up from zero. WatchVideoAds
 * doubles the two amounts once per opening and counts on from the old totals. CloseReward adds
 * them to the player's stock, empties the bank, saves and calls completeCallback. The full amounts
 * are held in points and golds from the start and the tweens only draw them, so a count can be cut
 * short without changing what is paid.
 */
#include "progression/UnitsReward.h"

#include <algorithm>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/RewardedAds.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "progression/RewardPanelKit.h"

QUORREL_COMPONENT(UnitsReward);

namespace {
constexpr int kCountSound = 6;
constexpr float kCountSeconds = 1.f;
}  // namespace

void UnitsReward::bind(eng::Binder& b) {
    b.ref("rewardPoint", rewardPoint);
    b.ref("rewardGold", rewardGold);
    b.ref("closeBtn", closeBtn);
    b.ref("WatchAdsBtn", WatchAdsBtn);
    b.ref("adsTimerProgressText", adsTimerProgressText);
    b.ref("adsTimerProgressImage", adsTimerProgressImage);
}

void UnitsReward::Awake() { TakeServices(); }
void UnitsReward::Start() { TakeServices(); }

// Run again at each opening, because a pointer taken in Awake is null if the managers did not
// exist yet. audioAlive_ watches the same object as audioManager, so teardown code can tell
// whether that raw pointer is still good.
void UnitsReward::TakeServices() {
    saveManager = SaveManager::instance;
    gameManager = GameManager::instance;
    audioManager = gameManager ? gameManager->audioManager : nullptr;
    audioAlive_.Reset(audioManager);
}

bool UnitsReward::counting() const {
    eng::World* w = world();
    // An id of 0 means no count was started or it has ended, so the id is tested before the tween
    // system is asked.
    return w && ((pointTween_ && w->tweens().IsRunning(pointTween_)) || (goldTween_ && w->tweens().IsRunning(goldTween_)));
}

void UnitsReward::InitUnitsReward() {
    TakeServices();
    open_ = true;
    bonusTaken_ = false;
    auto* data = saveManager ? saveManager->playerData.get() : nullptr;
    // Negative banked amounts would take from the player's stock; they are cleared unpaid.
    points = data ? std::max(0, data->rewardPoint) : 0;
    golds = data ? std::max(0, data->rewardCoins) : 0;
    if (rewardPoint) rewardPoint->SetText(std::to_string(points));
    if (rewardGold) rewardGold->SetText(std::to_string(golds));
    // Needs points and golds already set, since it decides from them which rows to show.
    ShowRows();

    RewardPanelKit::OpenVideoOffer(*this);

    CountUp(0, points, 0, golds);
    eng::Events::Emit("units.open", {{"points", points}, {"coins", golds}});
}

// A prize of nothing is no news: its row is left out and the other one takes the middle. Doubling
// keeps a zero at zero, so the rows stay as they are for the whole opening.
void UnitsReward::ShowRows() {
    eng::Object* pointRow = rewardPoint ? rewardPoint->obj().parent() : nullptr;
    eng::Object* goldRow = rewardGold ? rewardGold->obj().parent() : nullptr;
    if (!pointRow || !goldRow || pointRow == goldRow) return;
    // The layout's own heights are read once, before this method first moves a row. Read again
    // later, a centred position could be taken for the real one.
    if (!rowsPlaced_) {
        pointRowY_ = pointRow->rect().anchoredPosition.y;
        goldRowY_ = goldRow->rect().anchoredPosition.y;
        rowsPlaced_ = true;
    }
    // With 50 points and 0 coins only the point row shows. With both at zero both rows show, so
    // the panel is not left blank. For rows at y 60 and -20 a lone row goes to 20.
    const bool showPoints = points != 0 || golds == 0, showGolds = golds != 0 || points == 0;
    const float middle = (pointRowY_ + goldRowY_) * 0.5f;
    pointRow->SetActive(showPoints);
    goldRow->SetActive(showGolds);
    pointRow->rect().anchoredPosition.y = showGolds ? pointRowY_ : middle;
    goldRow->rect().anchoredPosition.y = showPoints ? goldRowY_ : middle;
}

void UnitsReward::CountUp(int32_t fromPoints, int32_t toPoints, int32_t fromGolds, int32_t toGolds) {
    eng::World* w = world();
    if (!w) return;
    // An earlier count is ended first, or two tweens would write to the same text and the older
    // one's id would be lost.
    StopCount();
    pointTween_ = w->tweens()
                      .Value(&obj(), float(fromPoints), float(toPoints), kCountSeconds)
                      .Ease(eng::Ease::Linear)
                      .OnStart([this] {
                          if (audioManager) audioManager->PlaySound(kCountSound, true);
                          // Lets StopCount and OnDestroy stop the fx sound only when this panel
                          // started it.
                          countSound_ = true;
                      })
                      .OnUpdate([this](float v) { UpdateRewardProgress(v, rewardPoint); })
                      .OnComplete([this] {
                          pointTween_ = 0;
                          if (audioManager) audioManager->Stop(AudioTypes::fx);
                          countSound_ = false;
                          // The last frame shows the exact amount, not a rounded float.
                          if (rewardPoint) rewardPoint->SetText(std::to_string(points));
                      })
                      .id();
    // Both counts last kCountSeconds, so the point tween alone starts and stops the sound for the
    // two.
    goldTween_ = w->tweens()
                     .Value(&obj(), float(fromGolds), float(toGolds), kCountSeconds)
                     .Ease(eng::Ease::Linear)
                     .OnUpdate([this](float v) { UpdateRewardProgress(v, rewardGold); })
                     .OnComplete([this] {
                         // A float holds every whole number exactly only up to 16,777,216, so the
                         // final text comes from the integer.
                         goldTween_ = 0;
                         if (rewardGold) rewardGold->SetText(std::to_string(golds));
                     })
                     .id();
}

void UnitsReward::StopCount() {
    eng::World* w = world();
    if (!w) return;
    if (pointTween_) w->tweens().Cancel(pointTween_);
    if (goldTween_) w->tweens().Cancel(goldTween_);
    pointTween_ = goldTween_ = 0;
    // audioAlive_ is tested because the raw pointer stays non-null after the audio manager is
    // destroyed.
    if (countSound_ && audioAlive_) audioManager->Stop(AudioTypes::fx);
    countSound_ = false;
}

void UnitsReward::OnDestroy() {
    if (countSound_ && audioAlive_) audioManager->Stop(AudioTypes::fx);
    // The static instance is asked rather than the stored pointer, which would not show that the
    // manager has gone first.
    if (GameManager::instance) GameManager::instance->callback.Remove(this);
}

void UnitsReward::AdsTimer(float _value) { RewardPanelKit::WriteCountdown(adsTimerProgressText, adsTimerProgressImage, _value); }

void UnitsReward::UpdateRewardProgress(float _value, eng::Text* _data) {
    if (_data) _data->SetText(RewardPanelKit::FormatF0(_value));
}

void UnitsReward::HideCountdown() { RewardPanelKit::HideCountdown(*this); }

void UnitsReward::WatchVideoAds() {
    if (!open_ || bonusTaken_) return;
    bonusTaken_ = true;
    // The old totals are where the second count starts: 150 points and 40 coins run on to 300 and
    // 80, even if the first count had not yet reached them.
    const int32_t oldPoints = points, oldGolds = golds;
    points = RewardPanelKit::SaturatingDouble(points);
    golds = RewardPanelKit::SaturatingDouble(golds);
    HideCountdown();
    CountUp(oldPoints, points, oldGolds, golds);
    RewardPanelKit::Show(WatchAdsBtn, false);
    eng::Events::Emit("units.bonus", {{"points", points}, {"coins", golds}});
}

void UnitsReward::CloseReward() {
    if (!open_) return;
    // While an ad is on screen the panel stays open and unpaid, so a bonus still to come is not
    // lost to an early close.
    if (RewardPanelKit::AdOnScreen()) return;
    // Cleared before paying, so a second close request returns at the top and cannot pay twice.
    open_ = false;
    HideCountdown();
    // Closing mid-count pays the whole amount; the count and its sound end here.
    StopCount();
    if (rewardPoint) rewardPoint->SetText(std::to_string(points));
    if (rewardGold) rewardGold->SetText(std::to_string(golds));
    // The stock is raised and the bank emptied before the one save, so the stored record does not
    // hold a reward that is both paid and still banked. The event goes out before points and golds
    // are zeroed because it reports them. Without a save record nothing is paid, but the panel
    // still closes.
    if (saveManager && saveManager->playerData) {
        saveManager->UpdatePoint(points);
        saveManager->UpdateCoins(golds);
        eng::Events::Emit("payout", {{"kind", "units"}, {"points", points}, {"coins", golds}});
        points = golds = 0;
        saveManager->ResetRewardPoint();
        saveManager->ResetRewardCoins();
        saveManager->SaveData();
    }
    RewardPanelKit::Show(WatchAdsBtn, false);
    RewardPanelKit::Show(closeBtn, false);
    if (gameManager) gameManager->callback.Remove(this);
    if (completeCallback) {
        // Copied before the call, since the callback may replace or clear completeCallback while
        // it runs.
        auto fn = completeCallback;
        fn();
    }
}
