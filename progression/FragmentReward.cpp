/*
 * Shows the banked fragments as rows, lets a video add one to each kind shown, and pays the result
 * into the save on closing. InitFragmentReward copies the bank into `fragmentAmountList`, which
 * from then on is the panel's working copy: WatchVideoAds raises it, DisplayReward draws it and
 * CloseReward pays it. The bank in the save stays untouched until that payout. `open_` and
 * `bonusTaken_` hold the order, allowing one bonus and one payout per opening.
 */
#include "progression/FragmentReward.h"

#include <algorithm>
#include <fmt/format.h>

#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/RewardedAds.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "progression/RewardPanelKit.h"

QUORREL_COMPONENT(FragmentReward);

void FragmentReward::bind(eng::Binder& b) {
    b.prefab("fragmentObject", fragmentObject);
    b.ref("fragmentPanel", fragmentPanel);
    b.ref("WatchAdsBtn", WatchAdsBtn);
    b.ref("closeBtn", closeBtn);
    b.ref("adsTimerProgressText", adsTimerProgressText);
    b.ref("adsTimerProgressImage", adsTimerProgressImage);
}

void FragmentReward::Awake() { TakeServices(); }
void FragmentReward::Start() { TakeServices(); }

void FragmentReward::OnDestroy() {
    if (GameManager::instance) GameManager::instance->callback.Remove(this);
}

void FragmentReward::TakeServices() {
    saveManager = SaveManager::instance;
    gameManager = GameManager::instance;
}

void FragmentReward::InitFragmentReward() {
    TakeServices();
    open_ = true;
    bonusTaken_ = false;
    const std::vector<int32_t>* banked =
        saveManager && saveManager->playerData && saveManager->playerData->rewardFragment
            ? &*saveManager->playerData->rewardFragment
            : nullptr;
    for (int k = 0; k < kKinds; ++k) {
        int32_t v = banked && size_t(k) < banked->size() ? (*banked)[size_t(k)] : 0;
        // A negative count is no reward; the row stays hidden and closing clears it.
        fragmentAmountList[size_t(k)] = std::max(0, v);
        // Rows are made on the first opening and reused later. A row that could not be made is
        // still stored as null, so position k in the list keeps meaning kind k.
        if (rewardFragmentList.size() < size_t(kKinds)) {
            eng::Object* row = RewardPanelKit::Instantiate(fragmentObject, fragmentPanel);
            if (row) row->SetName(fmt::format("Fragment{}", k));
            rewardFragmentList.push_back(row);
        }
        DisplayReward(k);
    }

    RewardPanelKit::OpenVideoOffer(*this);
    eng::Events::Emit("fragment.open", {{"amounts", fragmentAmountList}});
}

void FragmentReward::DisplayReward(int _index) {
    if (_index < 0 || _index >= kKinds || size_t(_index) >= rewardFragmentList.size()) return;
    eng::Object* row = rewardFragmentList[size_t(_index)];
    if (!row) return;
    const int32_t amount = fragmentAmountList[size_t(_index)];
    if (eng::Object* t = row->Find("TX_Amount"))
        if (auto* text = t->GetComponent<eng::Text>()) text->SetText(NumberFormat::Short(amount));
    if (eng::Object* i = row->Find("IMG_Item"))
        if (auto* img = i->GetComponent<eng::Image>()) {
            // Fragment pictures follow the first three of the shared reward list, which
            // AchievementSystem uses for experience, points and coins. Kind 0 takes picture 3 and
            // kind 6 takes picture 9.
            size_t pic = size_t(_index) + 3;
            if (gameManager && pic < gameManager->rewardsSpriteList.size()) img->SetPicture(gameManager->rewardsSpriteList[pic]);
        }
    RewardPanelKit::Show(row, amount != 0);
}

void FragmentReward::AdsTimer(float _value) { RewardPanelKit::WriteCountdown(adsTimerProgressText, adsTimerProgressImage, _value); }

void FragmentReward::HideCountdown() { RewardPanelKit::HideCountdown(*this); }

void FragmentReward::WatchVideoAds() {
    // Once per opening, and never for a panel that has paid already.
    if (!open_ || bonusTaken_) return;
    bonusTaken_ = true;
    eng::World* w = world();
    for (int k = 0; k < kKinds; ++k) {
        // The bonus goes only to kinds already being given: amounts 2, 0, 1 become 3, 0, 2, and
        // the hidden row stays hidden.
        if (fragmentAmountList[size_t(k)] == 0) continue;
        ++fragmentAmountList[size_t(k)];
        DisplayReward(k);
        eng::Object* row = size_t(k) < rewardFragmentList.size() ? rewardFragmentList[size_t(k)] : nullptr;
        if (w && row) {
            row->rect().localScale = {1.3f, 1.3f};
            w->tweens().Scale(row, {1, 1}, 0.35f).Ease(eng::Ease::OutBack);
        }
    }
    HideCountdown();
    RewardPanelKit::Show(WatchAdsBtn, false);
    eng::Events::Emit("fragment.bonus", {{"amounts", fragmentAmountList}});
}

void FragmentReward::CloseReward() {
    if (!open_) return;
    // The video's reward may still arrive; the panel pays once it has.
    if (RewardPanelKit::AdOnScreen()) return;
    // Cleared before paying, so a second close cannot pay again.
    open_ = false;
    if (saveManager) {
        // Pays the working copy, bonus included, and only then empties the bank. One save after
        // both steps writes the new fragments and the empty bank together; saving in between could
        // store the fragments with the bank still full.
        for (int k = 0; k < kKinds; ++k) saveManager->UpdateFragment(k, fragmentAmountList[size_t(k)]);
        saveManager->ResetRewardFragment();
        saveManager->SaveData();
        eng::Events::Emit("payout", {{"kind", "fragments"}, {"amounts", fragmentAmountList}});
    }
    HideCountdown();
    RewardPanelKit::Show(WatchAdsBtn, false);
    RewardPanelKit::Show(closeBtn, false);
    if (gameManager) gameManager->callback.Remove(this);
    if (completeCallback) {
        auto fn = completeCallback;
        fn();
    }
}
