#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Tween.h"
#include "games/g26_arrow_shot/G26.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
struct ArrowShot : PlayWorld {
    G26* g = nullptr;
    ArrowShot() {
        Own(26);
        Start(26);
        g = game<G26>();
    }
    static float X(const eng::Object* o) { return o->rect().anchoredPosition.x; }
    static float Y(const eng::Object* o) { return o->rect().anchoredPosition.y; }
    // Frames until the bow stands at one end of its sweep; the frames it took, or -1.
    int ToEdge(int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (std::abs(std::abs(X(g->aimingArrow)) - G26::kSweepEdge) < 1e-3f) return i;
        }
        return -1;
    }
    // The bow held still at x, so that a shot's distance is exact.
    void HoldBow(float x) {
        world.tweens().Cancel(g->aimingArrow);
        g->aimingArrow->rect().anchoredPosition.x = x;
    }
    // A shot from x with the target `off` units across from it, flown until it has landed.
    void ShootFrom(float x, float off) {
        HoldBow(x);
        g->target->rect().anchoredPosition.x = x + off;
        Press(0);
        for (int i = 0; i < 30 && !g->canShoot; ++i) Frame();
    }
};
}  // namespace

TEST(G26, TheBowSweepsFromTheStartAndPressesBeforePlayShootNothing) {
    ArrowShot w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/1000");
    EXPECT_EQ(w.X(w.g->shootingArrow), G26::kParkX);
    // During the count-in the bow already sweeps: out to 230, and from there a full second back to
    // -230, linear, and a full second out again.
    ASSERT_GT(w.ToEdge(), 0);
    EXPECT_EQ(w.X(w.g->aimingArrow), 230);
    w.Seconds(0.25);
    EXPECT_NEAR(w.X(w.g->aimingArrow), 230 - 460 * 0.25f, 1e-2);
    EXPECT_NEAR(w.ToEdge(), 45, 1);
    EXPECT_EQ(w.X(w.g->aimingArrow), -230);
    EXPECT_NEAR(w.ToEdge(), 60, 1);
    EXPECT_EQ(w.gm->gameState, GameState::NotPlaying);
    w.Press(0);
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_TRUE(w.g->canShoot);
    EXPECT_EQ(w.X(w.g->shootingArrow), G26::kParkX);
    EXPECT_TRUE(w.g->nocked->activeSelf());
}

TEST(G26, AShotLeavesFromTheBowFliesUpAndScoresByItsDistanceAcross) {
    ArrowShot w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // The first shot followed frame by frame: it starts where the bow stands, rises for 0.2 s
    // without moving across, lands at 120 and is parked again.
    w.HoldBow(-37);
    w.g->target->rect().anchoredPosition.x = -37;
    eng::Input::QueueButton(eng::Input::kButtons[0], true);
    w.Frame();
    eng::Input::QueueButton(eng::Input::kButtons[0], false);
    EXPECT_FALSE(w.g->canShoot);
    EXPECT_FALSE(w.g->nocked->activeSelf());
    EXPECT_EQ(w.X(w.g->shootingArrow), -37);
    EXPECT_NEAR(w.Y(w.g->shootingArrow), -64 + (120 + 64) / 12.f, 0.5f) << "from the bow's height, one frame on";
    w.Frames(10);
    EXPECT_EQ(w.X(w.g->shootingArrow), -37);
    EXPECT_LT(w.Y(w.g->shootingArrow), G26::kShotTop);
    EXPECT_EQ(w.g->scoreGained, 0);
    w.Frames(2);
    EXPECT_TRUE(w.g->canShoot) << "landed after 0.2 s";
    EXPECT_EQ(w.g->lastPoints, 100);
    EXPECT_EQ(w.g->scoreGained, 100);
    EXPECT_EQ(w.X(w.g->shootingArrow), G26::kParkX);
    EXPECT_EQ(w.Y(w.g->shootingArrow), 0);
    EXPECT_TRUE(w.g->nocked->activeSelf());
    ASSERT_TRUE(w.g->mark->activeSelf());
    EXPECT_EQ(w.X(w.g->mark), -37) << "the stuck arrow shows where it hit";
    EXPECT_EQ(w.Y(w.g->mark), G26::kShotTop);
    w.Frame();
    EXPECT_EQ(w.arcade()->textTarget->text, "100/1000");

    // Half a point per unit off, rounded down; nothing below 2 but 1. Either side alike.
    struct Case {
        float from, off;
        int points;
    };
    const Case cases[] = {{0, 1, 99},    {10, -3, 98},    {-200, 100, 50}, {200, -101, 49}, {-100, 196, 2},
                          {100, -196.5f, 1}, {-230, 197, 1}, {230, -460, 1},  {0, 0.9f, 99}};
    int32_t total = w.g->scoreGained;
    for (const Case& c : cases) {
        w.ShootFrom(c.from, c.off);
        ASSERT_TRUE(w.g->canShoot) << c.off;
        EXPECT_EQ(w.g->lastPoints, c.points) << c.from << " " << c.off;
        total += c.points;
        EXPECT_EQ(w.g->scoreGained, total) << c.off;
    }
    EXPECT_EQ(w.arcade()->currentScore, 0) << "points are paid only at the end";
    EXPECT_EQ(w.gm->gameState, GameState::Playing);
}

TEST(G26, APressWhileAnArrowFliesIsATapThatShootsNothing) {
    ArrowShot w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.HoldBow(50);
    w.g->target->rect().anchoredPosition.x = 0;
    w.Press(0);
    w.HoldBow(-120);
    w.Press(0);  // four frames into the flight
    w.Press(0);
    EXPECT_EQ(w.g->tappingCount, 3u);
    EXPECT_EQ(w.X(w.g->shootingArrow), 50) << "the arrow in flight keeps its line";
    w.Seconds(0.3);
    EXPECT_EQ(w.g->scoreGained, 75) << "one shot, 50 off";
    // Once landed the next press shoots again, from where the bow is now.
    w.Press(0);
    EXPECT_EQ(w.X(w.g->shootingArrow), -120);
    w.Seconds(0.3);
    EXPECT_EQ(w.g->scoreGained, 75 + 40);
}

TEST(G26, TheSweepQuickensWithTheScoreFromItsNextTurn) {
    ArrowShot w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_GT(w.ToEdge(), 0);
    EXPECT_NEAR(w.ToEdge(), 60, 1) << "1 s a sweep at 0";
    // A 100 on 400 makes 500: the sweep under way keeps its second, the next one takes 0.6 s.
    w.g->scoreGained = 400;
    w.Seconds(0.1);
    eng::Input::QueueButton(eng::Input::kButtons[0], true);
    w.Frame();
    eng::Input::QueueButton(eng::Input::kButtons[0], false);
    w.g->target->rect().anchoredPosition.x = w.X(w.g->shootingArrow);  // right under it
    w.Seconds(0.25);
    ASSERT_EQ(w.g->scoreGained, 500);
    EXPECT_FLOAT_EQ(w.g->moveSpeed, 0.6f);
    EXPECT_NEAR(w.ToEdge(), 60 - 6 - 16, 1) << "the rest of the one-second sweep";
    EXPECT_NEAR(w.ToEdge(), 36, 1);
    EXPECT_NEAR(w.ToEdge(), 36, 1);

    // At 1000 a sweep takes 0.2 s, the quickest a run can see before its last shot.
    w.g->scoreGained = 900;
    w.ShootFrom(0, 0);
    ASSERT_EQ(w.g->scoreGained, 1000);
    EXPECT_NEAR(w.g->moveSpeed, 0.2f, 1e-6);
}

TEST(G26, TheRunEndsOnlyOncePastTheTargetAndPaysTheScoreShareAndTheTimeLeft) {
    struct Case {
        int32_t before;  // the score before the last shot
        float off;       // that shot's distance from the target; < 0: no shot, the clock runs out
        float msLeft;    // the clock, held still for the last shot
        int scoreBonus, timeBonus, result, trophy;
    };
    // 1050 / 1000 x 800 is 840 (not the 839 that binary floating point gives), 265 makes 212 (not
    // 211); 4975 ms is exactly 199 steps of 25 ms, 4976 rounds up to 200, 3010 to 121.
    const Case cases[] = {
        {950, 0, 20000, 840, 200, 1000, 5},  {901, 0, 4976, 800, 200, 1000, 5}, {901, 0, 4975, 800, 199, 999, 5},
        {902, 2, 3010, 800, 121, 921, 4},    {437, -1, 0, 349, 0, 349, 0},      {265, -1, 0, 212, 0, 212, 0},
        {1000, -1, 0, 800, 0, 800, 4},
    };
    for (const Case& c : cases) {
        ArrowShot w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        w.g->scoreGained = c.before;
        if (c.off >= 0) {
            w.arcade()->isTimerCountdown = false;
            w.arcade()->currentTime = c.msLeft;
            w.ShootFrom(0, c.off);
            w.Frame();
            ASSERT_EQ(w.gm->gameState, GameState::Ending) << c.before;
            EXPECT_EQ(w.arcade()->endGameState, 2) << c.before;
        } else {
            w.arcade()->currentTime = 1;  // at 0 on the next frame
            ASSERT_TRUE(w.Until(GameState::Ending, 1)) << c.before;
            EXPECT_EQ(w.arcade()->endGameState, 1) << c.before;
        }
        ASSERT_TRUE(w.Until(GameState::Result, 10)) << c.before;
        EXPECT_EQ(w.g->scoreBonus, c.scoreBonus) << c.before;
        EXPECT_EQ(w.g->timeBonus, c.timeBonus) << c.before;
        EXPECT_EQ(w.Last("run.result")["score"], c.result) << c.before;
        EXPECT_EQ(w.Last("run.result")["trophy"], c.trophy) << c.before;
        EXPECT_EQ(w.Count("run.ended"), 1);
    }
}

TEST(G26, AScoreOfExactlyTheTargetPlaysOnAndTheNextShotEndsIt) {
    ArrowShot w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.g->scoreGained = 950;
    w.ShootFrom(0, 100);
    ASSERT_EQ(w.g->scoreGained, 1000);
    w.Seconds(0.5);
    EXPECT_EQ(w.gm->gameState, GameState::Playing);
    EXPECT_EQ(w.arcade()->textTarget->text, "1000/1000");
    const float ms = w.arcade()->currentTime;
    w.ShootFrom(0, 300);  // even the poorest shot
    w.Frame();
    EXPECT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_EQ(w.arcade()->endGameState, 2);
    EXPECT_FALSE(w.arcade()->isTimerCountdown) << "the goal stops the clock";
    EXPECT_LT(w.arcade()->currentTime, ms);

    // A press under the end banner shoots nothing.
    w.Press(0);
    EXPECT_TRUE(w.g->canShoot);
    EXPECT_EQ(w.X(w.g->shootingArrow), G26::kParkX);
    EXPECT_EQ(w.g->scoreGained, 1001);
}

TEST(G26, GoalAndClockInOneFrameEndTheRunOnceAsGoalReached) {
    ArrowShot w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.g->scoreGained = 1020;
    w.arcade()->currentTime = 0;
    w.Frame();
    EXPECT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_EQ(w.arcade()->endGameState, 2);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.Count("run.ended"), 1);
    EXPECT_EQ(w.g->scoreBonus, 816);
    EXPECT_EQ(w.g->timeBonus, 0);
}

TEST(G26, TheDemoPlayerShootsTheGoldAtAccuracyOneAndNothingAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        ArrowShot w;
        w.AddDemoPlayer(accuracy, 26);
        ASSERT_TRUE(w.Until(GameState::Result, 60));
        auto result = w.Last("run.result");
        if (accuracy == 1) {
            EXPECT_EQ(w.arcade()->endGameState, 2);
            EXPECT_GT(w.g->scoreGained, 1000);
            // Eleven shots pass 1000 only if nearly every one lands in the gold.
            EXPECT_LE(w.g->tappingCount, 11u);
            EXPECT_EQ(result["score"], 1000);
            EXPECT_EQ(result["trophy"], 5);
        } else {
            EXPECT_EQ(w.arcade()->endGameState, 1);
            EXPECT_EQ(w.g->scoreGained, 0);
            EXPECT_EQ(result["score"], 0);
            EXPECT_EQ(result["trophy"], 0);
        }
    }
}
