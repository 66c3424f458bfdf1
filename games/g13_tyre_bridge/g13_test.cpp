#include <gtest/gtest.h>

#include <cmath>

#include "core/AudioManager.h"
#include "engine/audio/Audio.h"
#include "engine/tween/Tween.h"
#include "games/g13_tyre_bridge/G13.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
constexpr float kHigh = 100, kLow = -160;
// The hanger points as authored: 500 apart from -150, high and low by turns.
float AuthoredX(size_t k) { return -150.f + 500.f * float(k); }
float AuthoredY(size_t k) { return k % 2 == 0 ? kHigh : kLow; }

// A silent audio device that still keeps which voice plays what, open before the session loads
// its sounds.
struct SilentAudio {
    SilentAudio() { eng::AudioDevice::Open(eng::AudioBackend::Null); }
    ~SilentAudio() { eng::AudioDevice::Close(); }
};

struct TyreBridge : SilentAudio, PlayWorld {
    G13* g = nullptr;
    explicit TyreBridge(uint64_t seed = 7) : PlayWorld(seed) {
        gm->audioManager = gm->obj().AddComponent<AudioManager>();
        eng::AudioDevice::WaitForLoads();
        Own(13);
        Start(13);
        g = game<G13>();
    }
    float Y(size_t k) const { return g->hangers[k]->rect().anchoredPosition.y; }
    float X(size_t k) const { return g->hangers[k]->rect().anchoredPosition.x; }
    bool Flipped(size_t k, int flips) const { return Y(k) == ((k + size_t(flips)) % 2 == 0 ? kHigh : kLow); }
    // The tyre put at a distance and held out of the physics, so the frames read exactly that.
    void PutTyreAt(float x) {
        g->ToggleTyrePhysics(false);
        g->tyreRigid->SetSimulated(false);
        g->tyre->rect().anchoredPosition.x = x;
    }
};
}  // namespace

TEST(G13, TheCountInHoldsTheTyreOnADeckBuiltFromShiftedHangersAndPlayReleasesIt) {
    TyreBridge w;
    ASSERT_NE(w.g, nullptr);
    ASSERT_EQ(w.g->hangers.size(), 14u);
    ASSERT_EQ(w.g->metals.size(), w.g->hangers.size() - 1);
    EXPECT_EQ(w.arcade()->textTarget->text, "0m");
    EXPECT_FLOAT_EQ(w.g->tyreRigid->gravityScale, 0.7f * 1140.f / 1024.f) << "the authored scale, rescaled";
    w.Seconds(1);
    EXPECT_EQ(w.gm->gameState, GameState::NotPlaying);
    EXPECT_FALSE(w.g->canChange);
    EXPECT_EQ(w.g->tyreRigid->type(), eng::BodyType::Kinematic);
    const float heldAt = w.g->TyreX();
    w.Press(0);  // during the count-in: nothing, not even a tap
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_FALSE(w.world.tweens().IsTweening(w.g->hangers[0]));

    // The ends stay; every inner point moved sideways by at most 160, its height as authored.
    const size_t n = w.g->hangers.size();
    EXPECT_EQ(w.X(0), AuthoredX(0));
    EXPECT_EQ(w.X(n - 1), AuthoredX(n - 1));
    bool anyMoved = false;
    for (size_t k = 1; k + 1 < n; ++k) {
        const float shift = w.X(k) - AuthoredX(k);
        EXPECT_LE(std::fabs(shift), 160.f) << k;
        EXPECT_EQ(shift, std::trunc(shift)) << "a whole shift " << k;
        anyMoved |= shift != 0;
        EXPECT_EQ(w.Y(k), AuthoredY(k)) << k;
    }
    EXPECT_TRUE(anyMoved);
    // Each segment spans its two hanger points, drawn along the line between them.
    for (size_t i = 0; i + 1 < n; ++i) {
        const eng::Vec2 a = w.g->hangers[i]->rect().anchoredPosition, b = w.g->hangers[i + 1]->rect().anchoredPosition;
        const eng::RectTransform& m = w.g->metals[i]->rect();
        EXPECT_NEAR(m.anchoredPosition.x, (a.x + b.x) / 2, 1e-3) << i;
        EXPECT_NEAR(m.anchoredPosition.y, (a.y + b.y) / 2, 1e-3) << i;
        EXPECT_NEAR(m.localScale.x, std::hypot(b.x - a.x, b.y - a.y), 1e-2) << i;
        EXPECT_EQ(m.localScale.y, 50) << i;
        // Turned to point from the right hanger back to the left one.
        const float t = m.localRotation * 3.14159265f / 180.f;
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        EXPECT_NEAR(std::cos(t), (a.x - b.x) / len, 1e-3) << i;
        EXPECT_NEAR(std::sin(t), (a.y - b.y) / len, 1e-3) << i;
    }

    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    EXPECT_EQ(w.g->TyreX(), heldAt) << "held through the count-in";
    w.Frame();
    EXPECT_TRUE(w.g->canChange);
    EXPECT_EQ(w.g->tyreRigid->type(), eng::BodyType::Dynamic);
    w.Seconds(1);
    EXPECT_GT(w.g->TyreX(), heldAt + 20) << "downhill to the right";
    EXPECT_GT(w.g->distance, 0);
    // The view follows: the tyre stays put on screen while the bridge slides under it.
    EXPECT_NEAR(w.g->bridge->rect().anchoredPosition.x, -w.g->TyreX(), 30);
    EXPECT_NEAR(w.g->city->rect().anchoredPosition.x, w.g->TyreX() * 0.6167f + 1150, 30);
}

TEST(G13, APressFlipsEveryHangerButNotAgainWithinHalfASecond) {
    TyreBridge w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Frame();
    const size_t n = w.g->hangers.size();
    w.Press(0);
    EXPECT_FALSE(w.g->canChange);
    EXPECT_TRUE(w.Sounding("bridge_clank", 0.1));
    w.Seconds(0.2);
    w.Press(0);  // inside the flip: a tap, no flip
    EXPECT_EQ(w.g->tappingCount, 2u);
    EXPECT_TRUE(w.Sounding("tap", 0.1));
    w.Seconds(0.3);
    for (size_t k = 0; k < n; ++k) EXPECT_TRUE(w.Flipped(k, 1)) << "every point, the ends too: " << k;
    EXPECT_TRUE(w.g->canChange);

    w.Press(0);
    w.Seconds(0.5);
    for (size_t k = 0; k < n; ++k) EXPECT_TRUE(w.Flipped(k, 2)) << k;
    EXPECT_EQ(w.g->tappingCount, 3u);
    // The segments follow the points they hang from.
    for (size_t i = 0; i + 1 < n; ++i) {
        const float mid = (w.Y(i) + w.Y(i + 1)) / 2;
        EXPECT_NEAR(w.g->metals[i]->rect().anchoredPosition.y, mid, 1e-3) << i;
    }
}

TEST(G13, AHangerPointFlipsByWhichSideOfTheMiddleItStandsOn) {
    TyreBridge w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Frame();
    // -30 is the middle: a point exactly on it counts as low and goes high.
    const float starts[] = {-29, -30, -31, 250, -400};
    const float ends[] = {-160, 100, 100, -160, 100};
    for (size_t k = 0; k < std::size(starts); ++k) w.g->hangers[k]->rect().anchoredPosition.y = starts[k];
    w.Press(0);
    w.Seconds(0.5);
    for (size_t k = 0; k < std::size(starts); ++k) EXPECT_EQ(w.Y(k), ends[k]) << starts[k];
}

TEST(G13, TheTargetShowsWholeMetresOfTheDistanceNeverBelowZero) {
    struct Case {
        float x;
        int16_t distance;
        const char* text;
    };
    const Case cases[] = {{-250.7f, 0, "0m"}, {0.9f, 0, "0m"}, {5.f, 5, "0m"}, {6.f, 6, "1m"},
                          {2345.6f, 2345, "390m"}, {5999.9f, 5999, "999m"}, {6000.f, 6000, "1000m"}};
    TyreBridge w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    for (const Case& c : cases) {
        w.PutTyreAt(c.x);
        w.Frame();
        EXPECT_EQ(w.g->distance, c.distance) << c.x;
        EXPECT_EQ(w.arcade()->textTarget->text, c.text) << c.x;
    }
    EXPECT_EQ(w.gm->gameState, GameState::Playing) << "6000 itself is not past the end";
    EXPECT_EQ(w.g->bridge->rect().anchoredPosition.x, -6000);
}

TEST(G13, TheEndBonusIsTheDistanceAndTheTimeLeft) {
    struct Case {
        float x;          // where the tyre is on the last frame of play
        float msLeft;     // 0: the clock runs out
        RunEnd end;
        int score;
    };
    // 6000.5 is past the end; 6123 comes from one long frame's roll and is capped. 9975 ms are
    // exactly 399 steps of 25 ms, 9976 and 3010 round up.
    const Case cases[] = {
        {6000.5f, 20000, RunEnd::GoalReached, 1000}, {6000.5f, 9976, RunEnd::GoalReached, 1000},
        {6000.5f, 9975, RunEnd::GoalReached, 999},   {6123, 3010, RunEnd::GoalReached, 721},
        {2345, 0, RunEnd::TimeUp, 234},              {5999, 0, RunEnd::TimeUp, 599},
        {-80, 0, RunEnd::TimeUp, 0},                 {6001, 0, RunEnd::GoalReached, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " at " << c.msLeft << " ms");
        TyreBridge w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        w.PutTyreAt(c.x);
        // The same frame sees the distance and the clock; both at once end the run as goal reached.
        w.arcade()->currentTime = c.msLeft;
        w.Frame();
        EXPECT_EQ(w.gm->gameState, GameState::Ending);
        EXPECT_EQ(w.arcade()->endGameState, uint8_t(c.end));
        ASSERT_TRUE(w.Until(GameState::Result, 10));
        EXPECT_EQ(w.arcade()->currentScore, c.score);
        EXPECT_EQ(w.Count("run.bonus"), 1);
        EXPECT_EQ(w.g->bridge->rect().anchoredPosition.y, 2000) << "out of view on the result page";
    }
}

TEST(G13, PastTheEndTheTyreStopsAndTheClockStops) {
    TyreBridge w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Frame();
    w.g->tyre->rect().anchoredPosition.x = 6010;  // still rolling when it gets there
    w.Frame();
    EXPECT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_FALSE(w.g->canChange);
    EXPECT_EQ(w.g->tyreRigid->type(), eng::BodyType::Kinematic);
    EXPECT_EQ(w.g->tyreRigid->velocity().x, 0);
    const float clock = w.arcade()->currentTime;
    const float x = w.g->TyreX();
    w.Seconds(1);
    EXPECT_EQ(w.arcade()->currentTime, clock);
    EXPECT_EQ(w.g->TyreX(), x);
    w.Press(0);
    EXPECT_FALSE(w.world.tweens().IsTweening(w.g->hangers[0])) << "no flips once the run ends";
}

TEST(G13, AfterTimeUpTheTyreRollsOnButTheViewAndTheDistanceStay) {
    TyreBridge w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Seconds(0.3);  // rolling down the first slope
    w.arcade()->currentTime = 1;
    ASSERT_TRUE(w.Until(GameState::Ending, 0.1));
    ASSERT_EQ(w.arcade()->endGameState, 1);
    EXPECT_EQ(w.g->tyreRigid->type(), eng::BodyType::Dynamic);
    const int16_t distance = w.g->distance;
    const float bridgeX = w.g->bridge->rect().anchoredPosition.x;
    const float x = w.g->TyreX();
    w.Seconds(0.5);
    EXPECT_NE(w.g->TyreX(), x) << "not frozen";
    EXPECT_EQ(w.g->distance, distance);
    EXPECT_EQ(w.g->bridge->rect().anchoredPosition.x, bridgeX);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.arcade()->currentScore, distance / 10);
}

TEST(G13, LeftAloneTheTyreStaysInTheFirstDipAndFlipsOnTheHintCarryItToTheEnd) {
    TyreBridge w(21);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Seconds(8);
    EXPECT_GT(w.g->TyreX(), w.X(0));
    EXPECT_LT(w.g->TyreX(), w.X(2)) << "no flip, no way over the next high point";

    // Pressed on every hint: the tyre goes on from dip to dip.
    int presses = 0;
    while (w.gm->gameState == GameState::Playing && presses < 200) {
        if (w.g->Hint() == 0) {
            w.Press(0);
            ++presses;
        } else {
            w.Frame();
        }
    }
    EXPECT_EQ(w.arcade()->endGameState, 2) << "reached the end at " << w.g->TyreX();
    EXPECT_GT(w.arcade()->currentTime, 10000) << "with time to spare";
    EXPECT_GE(presses, 10) << "one flip a segment, give or take";
}

TEST(G13, TheDemoPlayerRollsToTheEndAtFullAccuracyAndStaysInTheFirstDipAtNone) {
    for (float accuracy : {1.f, 0.f}) {
        SCOPED_TRACE(accuracy);
        TyreBridge w(5);
        w.AddDemoPlayer(accuracy, 99);
        ASSERT_TRUE(w.Until(GameState::Result, 90));
        if (accuracy == 1) {
            EXPECT_EQ(w.arcade()->endGameState, 2);
            EXPECT_GE(w.arcade()->currentScore, 950);
        } else {
            EXPECT_EQ(w.arcade()->endGameState, 1);
            EXPECT_LT(w.arcade()->currentScore, 100);
            EXPECT_EQ(w.g->tappingCount, 0u);
        }
    }
}
