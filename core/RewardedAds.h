#pragma once
#include <functional>
#include <string>

#include "engine/ads/Ads.h"
#include "engine/scene/Component.h"

// The game's one wrapper around the rewarded video service. Whoever offers a reward stores it in
// transactionCallback right before asking for a video; only a video watched to the end runs it.
class RewardedAds : public eng::Component {
public:
    static constexpr const char* kPlacement = "rewardedVideo";

    std::function<void()> transactionCallback;
    std::string gameId;  // the service's identifier of this game, from the build
    bool testMode;       // from the build; off for players

    RewardedAds();
    void Start() override;
    void ShowRewardedAd();
    void HandleShowResult(eng::ShowResult result);
};
