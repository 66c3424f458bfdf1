/*
 * Checks that RewardedAds pays a reward once, to the caller who showed the video, and only after
 * it was watched and closed. AdsWorld installs a LocalAdService whose Fill mode decides how a
 * video ends; tests start a showing, advance simulated frames, click the card's buttons and count
 * the grants. The service sits in the global Ads slot, so the tests keep one AdsWorld alive at a
 * time. The last test drives LocalAdService directly, without the wrapper.
 */
#include <gtest/gtest.h>

#include "core/RewardedAds.h"
#include "engine/ads/LocalAdService.h"
#include "engine/input/Input.h"
#include "engine/ui/Widgets.h"
#include "tests/engine/TestWorld.h"

using namespace eng;

namespace {
// A world with the wrapper on a persistent object and a local service in the chosen mode.
struct AdsWorld : TestWorld {
    // Borrowed: the unique_ptr goes to Ads::SetService, so this pointer is good only while that
    // service stays installed.
    LocalAdService* service;
    RewardedAds* ads;
    int granted = 0;

    explicit AdsWorld(LocalAdService::Fill fill, bool initialise = true) {
        auto s = std::make_unique<LocalAdService>(fill);
        // The raw pointer has to be taken before the move below empties s.
        service = s.get();
        Ads::SetService(std::move(s));
        Object* o = world.CreateRoot("Session");
        o->DontDestroyOnLoad();
        ads = o->AddComponent<RewardedAds>();
        if (initialise) Frames(1);  // Start initialises the service
    }
    // The callback captures this, so it must not run after the AdsWorld is gone.
    bool Show() { return ads->ShowRewardedAd([this] { ++granted; }); }
    // The destructor body runs before the TestWorld base is torn down, so the service is
    // uninstalled while the world still exists.
    ~AdsWorld() { Ads::SetService(nullptr); }

    Object* Card() const { return world.Find("~SponsorCard"); }
    // Down and Up are delivered in separate frames, each queued, made current, dispatched and then
    // stepped. A failed ASSERT returns from Click only; the calling test carries on.
    void Click(const char* path) {
        Object* o = world.Find(path);
        ASSERT_TRUE(o && o->activeInHierarchy()) << path;
        Vec2 at = o->WorldCenter();
        for (auto phase : {PointerPhase::Down, PointerPhase::Up}) {
            Input::QueuePointer({phase, at, 0, 0});
            Input::BeginFrame();
            UI::DispatchPointer(world);
            world.Step(1 / 60.f);
        }
    }
    // Adding a half rounds to the nearest frame, so a product a hair below a whole number loses
    // nothing: 4.9 s gives 294 frames, 0.2 s gives 12.
    void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }
};
}  // namespace

TEST(RewardedAds, InitialisesTheServiceWithTheBuildsGameIdOnStart) {
    AdsWorld w(LocalAdService::Fill::Fill, false);
    EXPECT_FALSE(w.service->IsInitialized());
    EXPECT_FALSE(w.service->IsReady(RewardedAds::kPlacement));
    // The first frame runs Start, so the checks above see the service untouched and those below
    // see it initialised.
    w.Frames(1);
    EXPECT_TRUE(w.service->IsInitialized());
    EXPECT_EQ(w.service->gameId(), w.ads->gameId);
    EXPECT_FALSE(w.ads->gameId.empty());
    EXPECT_EQ(w.ads->gameId.find_first_not_of("0123456789"), std::string::npos) << w.ads->gameId;
    EXPECT_TRUE(w.service->IsReady(RewardedAds::kPlacement));
    EXPECT_FALSE(w.service->IsReady("bannerTop"));
}

TEST(RewardedAds, NoVideoReadyShowsNothingAndGrantsNothing) {
    AdsWorld w(LocalAdService::Fill::NoFill);
    EXPECT_FALSE(w.Show());
    EXPECT_FALSE(w.ads->rewardPending()) << "a refused showing keeps nothing";
    EXPECT_EQ(w.Card(), nullptr);
    // Longer than the five-second count, so a grant that came late would be caught too.
    w.Seconds(7);
    EXPECT_EQ(w.granted, 0);
    EXPECT_EQ(w.service->shownCount(), 0);
}

TEST(RewardedAds, WatchedToTheEndGrantsOnceAfterTheClose) {
    AdsWorld w(LocalAdService::Fill::Fill);
    EXPECT_TRUE(w.Show());
    ASSERT_NE(w.Card(), nullptr);
    EXPECT_TRUE(w.service->IsShowing());
    EXPECT_FALSE(w.service->IsReady(RewardedAds::kPlacement));  // one video at a time
    // The two waits bracket the end of the count: Skip is still offered at 4.9 s, and Close has
    // replaced it by 5.1 s.
    w.Seconds(4.9f);
    EXPECT_FALSE(w.Card()->Find("Close")->activeSelf()) << "the close button waits for the count";
    EXPECT_TRUE(w.Card()->Find("Skip")->activeSelf());
    w.Seconds(0.2f);
    EXPECT_TRUE(w.Card()->Find("Close")->activeSelf());
    EXPECT_FALSE(w.Card()->Find("Skip")->activeSelf());
    EXPECT_EQ(w.granted, 0) << "nothing until the viewer closes the card";
    w.Click("~SponsorCard/Close");
    EXPECT_EQ(w.granted, 1);
    // Extra frames let the card disappear and would expose a second grant.
    w.Frames(2);
    EXPECT_EQ(w.Card(), nullptr);
    EXPECT_FALSE(w.service->IsShowing());
    EXPECT_EQ(w.granted, 1);
}

TEST(RewardedAds, SkippedOrFailedVideosGrantNothingAndLeaveNoRewardBehind) {
    {
        AdsWorld w(LocalAdService::Fill::Fill);
        w.Show();
        w.Seconds(2);
        w.Click("~SponsorCard/Skip");
        // Together with the two seconds before the skip, this passes the moment at which the count
        // would have ended.
        w.Seconds(5);
        EXPECT_EQ(w.granted, 0);
        EXPECT_EQ(w.Card(), nullptr);
        EXPECT_FALSE(w.ads->rewardPending()) << "the skipped showing's reward is gone with it";
        // A later video pays only its own reward, once.
        int later = 0;
        EXPECT_TRUE(w.ads->ShowRewardedAd([&] { ++later; }));
        w.Seconds(5.5f);
        w.Click("~SponsorCard/Close");
        EXPECT_EQ(w.granted, 0);
        EXPECT_EQ(later, 1);
    }
    // These modes end the video by themselves, so no button is clicked, yet a card does appear
    // first.
    for (auto fill : {LocalAdService::Fill::Skip, LocalAdService::Fill::Fail}) {
        AdsWorld w(fill);
        w.Show();
        ASSERT_NE(w.Card(), nullptr);
        w.Seconds(7);
        EXPECT_EQ(w.Card(), nullptr) << LocalAdService::FillName(fill);
        EXPECT_EQ(w.granted, 0) << LocalAdService::FillName(fill);
    }
}

TEST(RewardedAds, AFinishedVideoRunsOnlyTheRewardOfWhoeverShowedIt) {
    AdsWorld w(LocalAdService::Fill::Fill);
    ASSERT_TRUE(w.Show());
    // A second caller while the first video is on screen can neither show nor take the reward.
    int stolen = 0;
    // The refused call must also leave the first caller's stored reward in place, which the counts
    // after the close confirm.
    EXPECT_FALSE(w.ads->ShowRewardedAd([&] { ++stolen; }));
    w.Seconds(5.5f);
    w.Click("~SponsorCard/Close");
    EXPECT_EQ(w.granted, 1);
    EXPECT_EQ(stolen, 0);
    EXPECT_EQ(w.service->shownCount(), 1);
}

TEST(LocalAdService, ShowingWhileNotReadyReportsFailedFromTheFrameLoop) {
    TestWorld t;
    LocalAdService service(LocalAdService::Fill::NoFill);
    service.Initialize("42", true);
    int failed = 0;
    // Adds 1 for a Failed result and 0 for any other, so the count also reveals a callback that
    // runs twice.
    service.Show("rewardedVideo", [&](ShowResult r) { failed += r == ShowResult::Failed; });
    EXPECT_EQ(failed, 0) << "never from inside Show";
    t.Frames(1);
    EXPECT_EQ(failed, 1);
    t.Frames(3);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(LocalAdService::ParseFill("skip"), LocalAdService::Fill::Skip);
    EXPECT_FALSE(LocalAdService::ParseFill("maybe").has_value());
}
