/*
 * Shows one rewarded video at a time and pays its reward when the video finishes. ShowRewardedAd
 * stores the reward and marks the showing; the service's answer comes back through
 * HandleShowResult, which empties both before acting on the outcome.
 */
#include "core/RewardedAds.h"

#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

#ifndef QUORREL_ADS_GAME_ID
#define QUORREL_ADS_GAME_ID "3716024"
#endif
#ifndef QUORREL_ADS_TEST_MODE
#define QUORREL_ADS_TEST_MODE 0
#endif

QUORREL_COMPONENT(RewardedAds);

RewardedAds::RewardedAds() : gameId(QUORREL_ADS_GAME_ID), testMode(QUORREL_ADS_TEST_MODE != 0) {}

void RewardedAds::Start() { eng::Ads::Service().Initialize(gameId, testMode); }

bool RewardedAds::ShowRewardedAd(std::function<void()> _reward) {
    auto& service = eng::Ads::Service();
    if (showing_ || service.IsShowing()) {
        eng::Log::Info("A video is already showing; its reward stays its own.");
        return false;
    }
    if (!service.IsReady(kPlacement)) return false;
    // Reward and flag are set before Show, so a result delivered during that call still finds
    // them.
    transactionCallback_ = std::move(_reward);
    showing_ = true;
    // The service may answer after this component is gone; the token is checked before `this` is
    // used.
    std::weak_ptr<bool> alive = aliveToken();
    service.Show(kPlacement, [this, alive](eng::ShowResult r) {
        if (auto a = alive.lock(); a && *a) HandleShowResult(r);
    });
    return true;
}

void RewardedAds::HandleShowResult(eng::ShowResult result) {
    // The showing is over: its reward is taken out of the slot, whatever the outcome.
    std::function<void()> reward = std::move(transactionCallback_);
    // A moved-from function has no guaranteed state, so it's emptied explicitly. Clearing the slot
    // and flag before the reward runs also lets that reward start another video.
    transactionCallback_ = nullptr;
    showing_ = false;
    eng::Events::Emit("ads.result", {{"result", eng::ShowResultName(result)}, {"granted", result == eng::ShowResult::Finished && bool(reward)}});
    switch (result) {
        case eng::ShowResult::Failed:
            eng::Log::Error("The ad failed to be shown.");
            return;
        case eng::ShowResult::Skipped:
            eng::Log::Info("The ad was skipped before reaching the end.");
            return;
        case eng::ShowResult::Finished:
            eng::Log::Info("The ad was successfully shown.");
            if (reward) reward();
            return;
    }
}
