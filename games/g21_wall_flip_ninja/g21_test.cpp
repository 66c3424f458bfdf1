#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "games/g21_wall_flip_ninja/G21.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
constexpr float kFrame = 1.0f / 60.0f;

struct WallFlip : PlayWorld {
    G21* g = nullptr;
    explicit WallFlip(float canvasHeight = 1140, uint64_t seed = 7) : PlayWorld(seed) {
        world.SetCanvasSize({600, canvasHeight});
        Own(21);
        Start(21);
        g = game<G21>();
    }
    eng::Vec2 NinjaAt() const { return g->ninja->obj().rect().anchoredPosition; }
    eng::Vec2 At(eng::Object* o) const { return o->rect().anchoredPosition; }
    // Play with the planks held still, so that a test puts them where it needs them.
    void PlayStill() {
        ASSERT_TRUE(Until(GameState::Playing, 5));
        g->fallSpd = 0;
        g->incSpd = 0;
    }
    // A plank's centre level with the ninja: it stands against the ninja's whole height.
    void Level(eng::Object* wood) { wood->rect().anchoredPosition.y = NinjaAt().y; }
    void UntilResting(int frames = 90) {
        for (int i = 0; i < frames && !g->Resting(); ++i) Frame();
        ASSERT_TRUE(g->Resting());
    }
};
}  // namespace

TEST(G21, DuringTheCountInTheNinjaSettlesOnTheRightWallAndPressesDoNothing) {
    WallFlip w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/50");
    const eng::Vec2 right = w.At(w.g->woodR), left = w.At(w.g->woodL);
    w.Frames(3);
    EXPECT_GT(w.g->ninja->velocity().x, 1000) << "pulled towards the right wall from the first step";
    EXPECT_EQ(w.g->Hint(), G21::kHintNone);
    w.Seconds(1);
    w.Press(0);
    EXPECT_TRUE(w.g->graDir);
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_TRUE(w.g->Resting());
    // Against the right plank's inner face, its box's half width off it; the planks wait for play.
    EXPECT_NEAR(w.NinjaAt().x, right.x - 100 - 40, 1.5);
    EXPECT_EQ(w.At(w.g->woodR).y, right.y);
    EXPECT_EQ(w.At(w.g->woodL).y, left.y);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Frame();
    EXPECT_LT(w.At(w.g->woodR).y, right.y);
}

TEST(G21, APressAtRestFlipsThePullAndASecondOneInFlightDoesNothing) {
    WallFlip w;
    w.PlayStill();
    w.Level(w.g->woodL);
    ASSERT_TRUE(w.g->Resting());
    w.Press(0);
    EXPECT_FALSE(w.g->graDir);
    EXPECT_LT(w.g->ninja->velocity().x, -1000);
    w.Press(0);  // two frames later: in flight
    EXPECT_FALSE(w.g->graDir);
    EXPECT_EQ(w.g->tappingCount, 2u) << "both presses are counted";
    EXPECT_EQ(w.g->Hint(), G21::kHintNone) << "nothing to press in flight";
    w.UntilResting();
    const float lx = w.At(w.g->woodL).x;
    EXPECT_NEAR(w.NinjaAt().x, lx + 100 + 40, 1.5) << "against the mirrored left plank's inner face";
    EXPECT_EQ(w.g->ninja->obj().rect().localScale.y, -1) << "the figure mirrored to stand on the left wall";
    EXPECT_NEAR(w.NinjaAt().y, -150, 1e-3) << "the ninja never leaves its height";

    // Back again: the figure faces the right wall once more.
    w.Level(w.g->woodR);
    w.Press(0);
    w.UntilResting();
    EXPECT_TRUE(w.g->graDir);
    EXPECT_EQ(w.g->ninja->obj().rect().localScale.y, 1);
    EXPECT_NEAR(w.NinjaAt().x, w.At(w.g->woodR).x - 100 - 40, 1.5);
}

TEST(G21, TwoPressesInOneFrameFlipOnce) {
    WallFlip w;
    w.PlayStill();
    w.Level(w.g->woodL);
    // Two thumbs on the button in the same frame, before any physics step has moved the ninja:
    // the second press must not undo the first.
    const eng::Vec2 at = w.ButtonObject(0)->WorldCenter();
    eng::Input::QueuePointer({eng::PointerPhase::Down, at, 0, 1});
    eng::Input::QueuePointer({eng::PointerPhase::Down, at + eng::Vec2{20, 0}, 0, 2});
    w.Frame();
    eng::Input::QueuePointer({eng::PointerPhase::Up, at, 0, 1});
    eng::Input::QueuePointer({eng::PointerPhase::Up, at + eng::Vec2{20, 0}, 0, 2});
    w.Frame();
    EXPECT_EQ(w.g->tappingCount, 2u);
    EXPECT_FALSE(w.g->graDir);
    w.UntilResting();
    EXPECT_LT(w.NinjaAt().x, 0);
}

TEST(G21, AStarCountsOnceUntilItsPlankComesRoundAgain) {
    for (int side : {1, 0}) {
        WallFlip w;
        w.PlayStill();
        eng::Object* wood = side ? w.g->woodR : w.g->woodL;
        eng::Object* star = side ? w.g->starR : w.g->starL;
        // The plank's star level with the resting ninja: for the left one, across a flip.
        w.Level(wood);
        if (side == 0) w.Press(0);
        w.UntilResting();
        w.Frame();
        EXPECT_EQ(w.g->curRound, 1) << side;
        EXPECT_TRUE(w.g->starTaken[size_t(side)]);
        EXPECT_EQ(w.At(star).x, side ? G21::kStarGone : -G21::kStarGone);
        EXPECT_GT(star->WorldCenter().x, 600) << "out of view; the left one mirrored with its plank";
        EXPECT_EQ(w.arcade()->textTarget->text, "1/50");
        // Put back by hand on the ninja, it is still the star already taken.
        star->rect().anchoredPosition = {G21::kStarHome, 0};
        w.Frames(10);
        EXPECT_EQ(w.g->curRound, 1) << side;

        // Round again: the plank below the bottom comes back on top, its star home and new. The
        // ninja is held meanwhile, so it does not fly off while its plank is away.
        w.g->ninja->SetSimulated(false);
        wood->rect().anchoredPosition.y = -w.g->offLimit - 1;
        w.Frame();
        EXPECT_EQ(w.At(wood).y, w.g->offLimit) << "still planks start just over the top";
        EXPECT_FALSE(w.g->starTaken[size_t(side)]);
        EXPECT_EQ(w.At(star).x, G21::kStarHome);
        EXPECT_EQ(w.g->curRound, 1) << side;
        wood->rect().anchoredPosition = {side ? 250.f : -250.f, w.NinjaAt().y};
        w.g->ninja->SetSimulated(true);
        w.UntilResting();
        w.Frame();
        EXPECT_EQ(w.g->curRound, 2) << side;
    }
}

TEST(G21, PlanksSlideEverFasterAndComeBackOverTheTopAtRandomDistances) {
    WallFlip w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Out of the simulation the ninja stays put, so the run goes on while the planks go round.
    w.g->ninja->SetSimulated(false);
    const float cs = 1140.f / 1024.f;
    EXPECT_FLOAT_EQ(w.g->constantSpeed, cs);
    int recycled[2] = {0, 0};
    float lastSpeed = w.g->fallSpd;
    for (int i = 0; i < 40 * 60; ++i) {
        const float before[2] = {w.At(w.g->woodL).y, w.At(w.g->woodR).y};
        w.Frame();
        const float spd = w.g->fallSpd;
        ASSERT_GE(spd, lastSpeed);
        lastSpeed = spd;
        eng::Object* woods[2] = {w.g->woodL, w.g->woodR};
        for (int s = 0; s < 2; ++s) {
            const eng::Vec2 p = w.At(woods[s]);
            if (p.y > before[s]) {
                ++recycled[s];
                EXPECT_FLOAT_EQ(p.y, 800 + spd * 0.12f) << "a recycled plank starts 0.12 s of fall above the top";
                const float dist = s == 0 ? -p.x : p.x;
                EXPECT_GE(dist, 200);
                EXPECT_LE(dist, 300);
                EXPECT_EQ(w.At(s == 0 ? w.g->starL : w.g->starR).x, G21::kStarHome);
            } else {
                EXPECT_NEAR(before[s] - p.y, cs * spd * kFrame, 1e-2) << "one frame's slide";
            }
        }
    }
    EXPECT_GT(recycled[0], 20);
    EXPECT_GT(recycled[1], 20);
    // 900 rising by 100 a second stops once past 3500.
    EXPECT_GE(w.g->fallSpd, 3500);
    EXPECT_LT(w.g->fallSpd, 3500 + 100 * kFrame + 1e-3f);
    EXPECT_FLOAT_EQ(w.g->gravity, cs * w.g->fallSpd / 20 + 1100);
}

TEST(G21, OnAScreenTwiceAsHighThePlanksSlideTwiceAsFast) {
    float slide[2], cross[2];
    const float heights[2] = {1024, 2048};
    for (int k = 0; k < 2; ++k) {
        WallFlip w(heights[k]);
        EXPECT_FLOAT_EQ(w.g->constantSpeed, heights[k] / 1024);
        w.Frames(2);
        cross[k] = w.g->ninja->velocity().x;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        const float y = w.At(w.g->woodR).y;
        const float spd = w.g->fallSpd;
        w.Frame();
        slide[k] = (y - w.At(w.g->woodR).y) / (spd + w.g->incSpd * kFrame);
    }
    EXPECT_NEAR(slide[1], 2 * slide[0], 1e-4);
    // The pull grows with the screen too: (cs x 900 / 20 + 1100) x cs.
    EXPECT_NEAR(cross[0], 1145, 0.05);
    EXPECT_NEAR(cross[1], 2380, 0.1);
}

TEST(G21, ANinjaFacingAGapFallsOutAndTheRunEndsFinishedWithItsTimeLeft) {
    WallFlip w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Nobody presses: the right plank slides past, and the ninja flies off through the gap.
    for (int i = 0; i < 5 * 60 && w.gm->gameState == GameState::Playing; ++i) w.Frame();
    ASSERT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_TRUE(w.g->fell);
    EXPECT_EQ(w.arcade()->endGameState, 2) << "the finished banner";
    EXPECT_FALSE(w.arcade()->isTimerCountdown) << "the clock stops with the fall";
    EXPECT_GT(std::fabs(w.NinjaAt().x), w.g->killzone);
    EXPECT_EQ(w.g->gravity, 0);
    EXPECT_EQ(w.g->ninja->velocity().x, 0);
    EXPECT_TRUE(w.g->ninja->freezeX);
    EXPECT_TRUE(w.world.tweens().IsTweening(w.g->woodL));
    EXPECT_TRUE(w.world.tweens().IsTweening(w.g->woodR));
    const float msLeft = w.arcade()->currentTime;
    EXPECT_GT(msLeft, 55000);
    const float x = w.NinjaAt().x;
    w.Press(0);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.NinjaAt().x, x) << "held where it fell";
    EXPECT_EQ(w.g->curRound, 1) << "the first plank's star passed the resting ninja";
    EXPECT_EQ(w.g->timeBonus, 100);
    EXPECT_EQ(w.Last("run.result")["score"], 18 + 100);
}

TEST(G21, TheEndBonusIsEighteenAStarAndOneFor50MsLeft) {
    struct Case {
        uint16_t stars;
        float msLeft;  // < 0: the clock runs out
        int starBonus, score;
    };
    // 4951 ms is 99.02 steps of 50 ms, rounded up to the cap; 2010 ms is 40.2, rounded up. More
    // stars than the run has (both walls touched at once) pay the full star bonus only.
    const Case cases[] = {{50, 20000, 900, 1000}, {50, 4951, 900, 1000}, {50, 4949, 900, 999}, {50, 2010, 900, 941},
                          {53, 20000, 900, 1000}, {17, -1, 306, 306},    {0, -1, 0, 0}};
    for (const Case& c : cases) {
        WallFlip w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        w.g->ninja->SetSimulated(false);
        w.g->curRound = c.stars;
        if (c.msLeft >= 0) {
            w.arcade()->ToggleTimer(false);
            w.arcade()->currentTime = c.msLeft;
        } else {
            w.arcade()->currentTime = 50;
        }
        ASSERT_TRUE(w.Until(GameState::Ending, 1)) << c.stars;
        EXPECT_EQ(w.arcade()->endGameState, c.msLeft >= 0 ? 2 : 1) << c.stars;
        ASSERT_TRUE(w.Until(GameState::Result, 10));
        EXPECT_EQ(w.g->scoreBonus, c.starBonus) << c.stars;
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << c.stars << " stars, " << c.msLeft << " ms";
    }
}

TEST(G21, TheFiftiethStarEndsTheRunAndStopsTheNinja) {
    WallFlip w;
    w.PlayStill();
    w.g->curRound = 49;
    w.Level(w.g->woodR);
    w.Frames(2);
    EXPECT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_EQ(w.arcade()->endGameState, 2);
    EXPECT_EQ(w.g->curRound, 50);
    EXPECT_EQ(w.g->ninja->velocity().x, 0);
    EXPECT_EQ(w.arcade()->textTarget->text, "50/50");
    // The pull is off once the run ends: the ninja stays where it stopped.
    const eng::Vec2 at = w.NinjaAt();
    w.g->woodR->rect().anchoredPosition.y = 2000;
    w.Frames(30);
    EXPECT_EQ(w.NinjaAt().x, at.x);
    EXPECT_FALSE(w.g->fell);
}

TEST(G21, TheDemoPlayerCollectsEveryStarAtAccuracyOneAndFallsAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        WallFlip w;
        w.AddDemoPlayer(accuracy, 11);
        ASSERT_TRUE(w.Until(GameState::Result, 80));
        auto result = w.Last("run.result");
        EXPECT_EQ(w.arcade()->endGameState, 2);
        if (accuracy == 1) {
            EXPECT_FALSE(w.g->fell) << "after " << w.g->curRound << " stars";
            EXPECT_EQ(w.g->curRound, 50);
            EXPECT_EQ(result["score"], 1000);
            EXPECT_EQ(result["trophy"], 5);
        } else {
            EXPECT_TRUE(w.g->fell);
            EXPECT_LT(result["score"].get<int>(), 500);
            EXPECT_EQ(result["trophy"], 0);
        }
    }
}
