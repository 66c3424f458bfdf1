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

void RewardedAds::ShowRewardedAd() {
    auto& service = eng::Ads::Service();
    if (!service.IsReady(kPlacement)) return;
    std::weak_ptr<bool> alive = aliveToken();
    service.Show(kPlacement, [this, alive](eng::ShowResult r) {
        if (auto a = alive.lock(); a && *a) HandleShowResult(r);
    });
}

void RewardedAds::HandleShowResult(eng::ShowResult result) {
    eng::Events::Emit("ads.result", {{"result", eng::ShowResultName(result)}, {"granted", result == eng::ShowResult::Finished && bool(transactionCallback)}});
    switch (result) {
        case eng::ShowResult::Failed:
            eng::Log::Error("The ad failed to be shown.");
            return;
        case eng::ShowResult::Skipped:
            eng::Log::Info("The ad was skipped before reaching the end.");
            return;
        case eng::ShowResult::Finished:
            eng::Log::Info("The ad was successfully shown.");
            // A copy: the reward may store the next caller's reward in the slot.
            if (auto fn = transactionCallback) fn();
            return;
    }
}
