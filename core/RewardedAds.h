#pragma once
#include <functional>
#include <string>

#include "engine/ads/Ads.h"
#include "engine/scene/Component.h"

// The game's one wrapper around the rewarded video service. Whoever shows a video hands its reward
// to ShowRewardedAd; the reward belongs to that showing alone and runs once, only if the video is
// watched to the end. While a video is on screen nobody else can show one or replace its reward.
class RewardedAds : public eng::Component {
public:
    static constexpr const char* kPlacement = "rewardedVideo";

    std::string gameId;  // the service's identifier of this game, from the build
    bool testMode;       // from the build; off for players

    RewardedAds();
    void Start() override;
    // False, with nothing shown and nothing kept, when no video is ready or one is already showing.
    bool ShowRewardedAd(std::function<void()> _reward);
    void HandleShowResult(eng::ShowResult result);
    // The reward of the video now showing (empty when none is).
    bool rewardPending() const { return bool(transactionCallback_); }

private:
    std::function<void()> transactionCallback_;
    bool showing_ = false;
};
