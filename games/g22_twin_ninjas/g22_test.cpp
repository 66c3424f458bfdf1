#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/tween/Tween.h"
#include "games/g22_twin_ninjas/G22.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
constexpr float kFrame = 1.0f / 60.0f;

struct TwinNinjas : PlayWorld {
    G22* g = nullptr;
    explicit TwinNinjas(float canvasHeight = 1140, uint64_t seed = 7) : PlayWorld(seed) {
        world.SetCanvasSize({600, canvasHeight});
        Own(22);
        Start(22);
        g = game<G22>();
    }
    // Into play, with the first row let go.
    void Play() {
        ASSERT_TRUE(Until(GameState::Playing, 5));
        for (int i = 0; i < 5 && !g->bgScroll; ++i) Frame();
        ASSERT_TRUE(g->bgScroll);
    }
    static float X(const eng::Object* o) { return o->rect().anchoredPosition.x; }
    static float Y(const eng::Object* o) { return o->rect().anchoredPosition.y; }
    float RowY() const { return Y(g->spikes); }
    float NinjaY() const { return Y(g->ninjaL); }
    // The row with `pattern`, its spikes `above` units above the ninjas' middle.
    void Lay(int pattern, float above) {
        g->LayPattern(pattern);
        g->spikes->rect().anchoredPosition = {0, NinjaY() + above};
    }
    // Frames until the row has passed below, at most `limit` seconds.
    void UntilPassed(uint16_t before, double limit = 10) {
        for (int i = 0; i < int(limit * 60) && g->curRound == before; ++i) Frame();
        ASSERT_EQ(g->curRound, before + 1);
    }
};
}  // namespace

TEST(G22, NothingMovesOrJumpsBeforePlayAndTheFirstRowIsTheAuthoredOne) {
    TwinNinjas w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/30");
    EXPECT_FLOAT_EQ(w.g->constantSpeed, 1140.f / 1024.f);
    const float row = w.RowY(), bg = TwinNinjas::Y(w.g->bg);
    // The first row lies in view: a spike by the pillar on the left, nothing on the right.
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->spikeLG), -80);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->spikeLU), -1000);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->spikeRG), 1000);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->spikeRU), 1000);
    for (int i = 0; i < 4; ++i) {
        w.Press(0);  // during the count-in
        w.Press(1);
    }
    w.Seconds(1);
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->ninjaL), -70);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->ninjaR), 70);
    EXPECT_FLOAT_EQ(w.RowY(), row);
    EXPECT_FLOAT_EQ(TwinNinjas::Y(w.g->bg), bg);
    EXPECT_FALSE(w.g->canJumpL || w.g->canJumpR || w.g->bgScroll);
    w.Play();
    EXPECT_TRUE(w.g->canJumpL && w.g->canJumpR);
    EXPECT_GE(w.g->spikeSpd, 450) << "play starts sliding, not with a recoil";
    EXPECT_LE(w.RowY(), row);
    w.Frame();
    EXPECT_LT(w.RowY(), row);
    EXPECT_LT(TwinNinjas::Y(w.g->bg), bg);
}

TEST(G22, AJumpGoesOutHoldsAndComesBackAndAPressMeanwhileDoesNothing) {
    TwinNinjas w;
    w.Play();
    w.Lay(6, 900);  // far off: nothing to touch
    w.Press(0);     // handled in the first of its two frames
    EXPECT_FALSE(w.g->canJumpL);
    EXPECT_TRUE(w.g->canJumpR);
    w.Seconds(0.25 - 2 * kFrame);
    EXPECT_NEAR(TwinNinjas::X(w.g->ninjaL), -220, 0.5);
    w.Press(0);  // while out: nothing, and the return is not put off
    w.Frames(2);
    EXPECT_NEAR(TwinNinjas::X(w.g->ninjaL), -220, 0.5) << "held out for 0.1 s";
    w.Seconds(0.25);  // 0.57 s after the press: on the way back
    const float coming = TwinNinjas::X(w.g->ninjaL);
    EXPECT_GT(coming, -220);
    EXPECT_LT(coming, -70);
    EXPECT_FALSE(w.g->canJumpL);
    w.Frames(4);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->ninjaL), -70);
    EXPECT_TRUE(w.g->canJumpL) << "home again 0.6 s after the press";
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->ninjaR), 70) << "the right ninja never moved";
    EXPECT_EQ(w.g->tappingCount, 2u) << "both presses are counted";

    w.Press(1);
    w.Seconds(0.25);
    EXPECT_NEAR(TwinNinjas::X(w.g->ninjaR), 220, 0.5);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->ninjaL), -70);
    // The third button is not the game's; a jump of any other side does nothing.
    w.Press(2);
    w.g->StartRoutine(w.g->Jump(2));
    w.g->StartRoutine(w.g->Jump(-1));
    w.Seconds(0.5);
    EXPECT_EQ(w.g->tappingCount, 3u);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->ninjaL), -70);
    EXPECT_TRUE(w.g->canJumpL && w.g->canJumpR);
}

TEST(G22, TheRowSpeedsUpByOneAFrameToItsCapAndEverySpeedFollowsTheScreenHeight) {
    for (float height : {1024.f, 2048.f}) {
        SCOPED_TRACE(height);
        TwinNinjas w(height);
        w.Play();
        w.arcade()->ToggleTimer(false);
        w.Lay(6, 900);
        const float speed = w.g->spikeSpd, row = w.RowY(), bg = TwinNinjas::Y(w.g->bg);
        w.Frames(10);
        EXPECT_FLOAT_EQ(w.g->spikeSpd, speed + 10);
        const float k = height / 1024.f;
        // Ten frames at speed + 1 .. speed + 10.
        EXPECT_NEAR(row - w.RowY(), k * (10 * speed + 55) * kFrame, 0.05);
        EXPECT_NEAR(bg - TwinNinjas::Y(w.g->bg), k * 15 * 10 * kFrame, 1e-3);
        w.g->spikeSpd = 1499.5f;
        w.Lay(6, 900);
        w.Frames(3);
        EXPECT_FLOAT_EQ(w.g->spikeSpd, 1500.5f) << "grows only while below 1500";
    }
}

TEST(G22, TheSkyScrollsDownOnlyDownToItsLimit) {
    TwinNinjas w;
    w.Play();
    w.arcade()->ToggleTimer(false);
    w.g->bg->rect().anchoredPosition.y = -374.9f;
    w.Frames(3);
    const float stopped = TwinNinjas::Y(w.g->bg);
    EXPECT_LE(stopped, -375);
    w.Frames(30);
    EXPECT_FLOAT_EQ(TwinNinjas::Y(w.g->bg), stopped);
}

TEST(G22, ATouchedSpikeRecoilsTheRowForHalfASecondSlowsItAndLeavesPlay) {
    TwinNinjas w;
    w.Play();
    w.arcade()->ToggleTimer(false);
    w.Lay(1, 30);  // the left pillar spike over the left ninja's head
    for (int i = 0; i < 30 && w.g->hitSpike == 0; ++i) w.Frame();
    ASSERT_EQ(w.g->hitSpike, 1);
    EXPECT_EQ(w.Count("g22.hit"), 1);
    EXPECT_EQ(w.Last("g22.hit")["side"], 0);
    EXPECT_FALSE(w.g->bgScroll);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->spikeLG), -1000);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->spikeLU), -1000);
    EXPECT_EQ(w.g->conCountL, 1);
    EXPECT_EQ(w.g->conCountR, 0);

    // The recoil: the row and the sky go back up, the row 10 slower every frame.
    const float speed = w.g->spikeSpd, row = w.RowY(), bg = TwinNinjas::Y(w.g->bg);
    w.Frame();
    EXPECT_FLOAT_EQ(w.g->spikeSpd, speed - 10);
    EXPECT_NEAR(w.RowY() - row, w.g->constantSpeed * (speed - 10) * kFrame, 1e-3);
    EXPECT_NEAR(TwinNinjas::Y(w.g->bg) - bg, w.g->constantSpeed * 15 * 0.5f * kFrame, 1e-4);
    w.Seconds(0.45);
    EXPECT_FALSE(w.g->bgScroll);
    w.Seconds(0.1);
    EXPECT_TRUE(w.g->bgScroll) << "the recoil is over after half a second";
    EXPECT_LT(w.g->spikeSpd, speed - 250);
    EXPECT_EQ(w.g->hitSpike, 1) << "the spike that hit is out of play and hits no more";
    EXPECT_EQ(w.g->curRound, 0);

    // The row that hit still counts when it leaves the bottom; the next one gets a drawn pattern.
    w.UntilPassed(0);
    EXPECT_FLOAT_EQ(w.RowY(), w.g->initPos);
    EXPECT_GE(w.g->lastPattern, 1);
    EXPECT_LE(w.g->lastPattern, 4);
    EXPECT_EQ(w.arcade()->textTarget->text, "1/30");
}

TEST(G22, ALeftAndALaterRightHitInOneRowAreTwoHitsAndASlowRowStopsRatherThanTurning) {
    TwinNinjas w;
    w.Play();
    w.arcade()->ToggleTimer(false);
    // Left: a pillar spike on the resting ninja; right: a wall spike the right ninja jumps into.
    w.Lay(7, 0);
    w.g->spikeSpd = 40;  // slow enough that the recoil stops the row within the ninjas' reach
    for (int i = 0; i < 5 && w.g->hitSpike == 0; ++i) w.Frame();
    ASSERT_EQ(w.g->hitSpike, 1);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->spikeRU), 230) << "the right side is untouched";
    w.Frames(5);
    EXPECT_FLOAT_EQ(w.g->spikeSpd, 0) << "slowed to a stop, not below";
    const float stopped = w.RowY();
    w.Press(1);
    for (int i = 0; i < 30 && w.g->hitSpike == 1; ++i) w.Frame();
    EXPECT_EQ(w.g->hitSpike, 2);
    EXPECT_EQ(w.Last("g22.hit")["side"], 1);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->spikeRU), 1000);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->spikeRG), 1000);
    EXPECT_FLOAT_EQ(w.RowY(), stopped) << "a row at a stop does not creep down while it recoils";
    w.Seconds(1);
    EXPECT_EQ(w.g->hitSpike, 2);
}

TEST(G22, AJumpClearsThePillarSpikeAndStayingClearsTheWallSpike) {
    // Each side's lane against the ninja's choice: jumping out meets the wall spikes, staying in
    // the pillar's.
    struct Case {
        int pattern;
        bool jumpL, jumpR;
        int hits;
    };
    const Case cases[] = {
        {1, true, false, 0}, {1, false, false, 1}, {2, false, true, 0}, {3, false, false, 0}, {3, true, false, 1},
        {5, true, true, 0},  {5, true, false, 2},  {6, false, false, 0}, {6, true, true, 1}, {8, false, true, 0},
    };
    // Pattern 5 with only the left ninja out: the right one is hit, the recoil lifts the row, and
    // its left spike comes down again on the ninja that is home by then. Both ninjas hit in one
    // frame (pattern 6, both out) are one hit.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << " jumps " << c.jumpL << c.jumpR);
        TwinNinjas w;
        w.Play();
        w.arcade()->ToggleTimer(false);
        // Pressed as the demo player presses: the spike reaches the ninjas a lead time later.
        w.Lay(c.pattern, w.g->constantSpeed * w.g->spikeSpd * G22::kJumpLead);
        if (c.jumpL) w.Press(0);
        if (c.jumpR) w.Press(1);
        w.UntilPassed(0);
        EXPECT_EQ(w.g->hitSpike, c.hits);
    }
}

TEST(G22, DrawnPatternsFollowTheTableAndGrowFromOneSideToBothSides) {
    // Where each pattern puts the four spikes: left far, left near, right near, right far.
    const float lay[8][4] = {
        {-1000, -80, 1000, 1000}, {-1000, -1000, 80, 1000}, {-230, -1000, 1000, 1000}, {-1000, -1000, 1000, 230},
        {-1000, -80, 80, 1000},   {-230, -1000, 1000, 230}, {-1000, -80, 1000, 230},   {-230, -1000, 80, 1000},
    };
    TwinNinjas w;
    w.Play();
    for (int p = 1; p <= 8; ++p) {
        w.g->LayPattern(p);
        const float got[4] = {TwinNinjas::X(w.g->spikeLU), TwinNinjas::X(w.g->spikeLG), TwinNinjas::X(w.g->spikeRG),
                              TwinNinjas::X(w.g->spikeRU)};
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(got[k], lay[p - 1][k]) << "pattern " << p << " spike " << k;
    }
    struct Case {
        uint16_t rows;  // rows passed when the pattern is drawn
        int low, high;
    };
    const Case cases[] = {{0, 1, 4}, {6, 1, 4}, {7, 1, 6}, {15, 1, 6}, {16, 5, 8}, {29, 5, 8}};
    for (const Case& c : cases) {
        std::set<int> seen;
        w.g->curRound = c.rows;
        for (int i = 0; i < 300; ++i) {
            w.g->SpikePattern();
            seen.insert(w.g->lastPattern);
        }
        EXPECT_EQ(*seen.begin(), c.low) << c.rows;
        EXPECT_EQ(*seen.rbegin(), c.high) << c.rows;
        EXPECT_EQ(int(seen.size()), c.high - c.low + 1) << c.rows;
    }
}

TEST(G22, TheEndBonusIsRowsAndTimeLessHitsNeverBelowZero) {
    struct Case {
        uint16_t rows;
        int8_t hits;
        float msLeft;  // when the last row passes; < 0: the run ends by time
        int score, trophy;
    };
    // 4990 ms are 99.8 steps of 50 ms, rounded up; 127 hits is as far as the count goes.
    const Case cases[] = {
        {30, 0, 5000, 1000, 5}, {30, 0, 20000, 1000, 5}, {30, 0, 4990, 1000, 5}, {30, 0, 4949, 999, 5},
        {30, 6, 3000, 900, 4},  {29, 0, -1, 870, 4},     {12, 1, -1, 350, 0},    {2, 20, -1, 0, 0},
        {0, 127, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << int(c.hits) << " hits, " << c.msLeft << " ms");
        TwinNinjas w;
        w.Play();
        w.g->hitSpike = c.hits;
        if (c.msLeft >= 0) {
            w.g->curRound = uint16_t(c.rows - 1);
            w.arcade()->currentTime = c.msLeft;
            w.arcade()->ToggleTimer(false);
            w.Lay(6, w.g->offLimit - w.NinjaY() + 1);  // about to pass, touching nothing
            w.UntilPassed(uint16_t(c.rows - 1), 1);
            EXPECT_EQ(w.gm->gameState, GameState::Ending) << "the last row ends the run at once";
        } else {
            w.g->curRound = c.rows;
            w.g->spikeSpd = 0;
            w.g->incSpd = 0;  // no more rows pass
            w.arcade()->currentTime = 1;
        }
        ASSERT_TRUE(w.Until(GameState::Result, 20));
        EXPECT_EQ(w.arcade()->endGameState, c.msLeft >= 0 ? 2 : 1);
        EXPECT_EQ(w.g->scoreBonus, std::min(900, 30 * c.rows));
        EXPECT_EQ(w.Last("run.result")["score"], c.score);
        EXPECT_EQ(w.Last("run.result")["trophy"], c.trophy);
        EXPECT_EQ(w.Count("run.bonus"), 1);
    }
}

TEST(G22, TheHitCountStopsAtItsLimitRatherThanWrapping) {
    TwinNinjas w;
    w.Play();
    w.arcade()->ToggleTimer(false);
    w.g->hitSpike = 127;
    w.Lay(1, 0);
    w.Frames(3);
    EXPECT_EQ(w.Count("g22.hit"), 1);
    EXPECT_EQ(w.g->hitSpike, 127);
}

TEST(G22, PressesAfterTheRunHasEndedMoveNoNinja) {
    TwinNinjas w;
    w.Play();
    w.arcade()->currentTime = 0;
    ASSERT_TRUE(w.Until(GameState::Ending, 1));
    const float row = w.RowY();
    w.Press(0);
    w.Frames(20);
    EXPECT_FLOAT_EQ(TwinNinjas::X(w.g->ninjaL), -70);
    EXPECT_FLOAT_EQ(w.RowY(), row) << "the row stops with the run";
    EXPECT_EQ(w.g->tappingCount, 0u);
}

TEST(G22, TheDemoPlayerClearsEveryRowAtAccuracyOneAndEarnsNoTrophyAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        SCOPED_TRACE(accuracy);
        TwinNinjas w;
        w.AddDemoPlayer(accuracy, 5);
        ASSERT_TRUE(w.Until(GameState::Result, 80));
        auto result = w.Last("run.result");
        if (accuracy == 1) {
            EXPECT_EQ(w.arcade()->endGameState, 2);
            EXPECT_EQ(w.g->hitSpike, 0);
            EXPECT_EQ(result["score"], 1000) << "thirty rows with more than 5 s to spare";
            EXPECT_EQ(result["trophy"], 5);
        } else {
            EXPECT_GT(w.g->hitSpike, 5);
            EXPECT_LT(result["score"], 500);
            EXPECT_EQ(result["trophy"], 0);
        }
        // Rows drawn in a played run: one side only at first, both sides from the seventeenth on.
        int rows = 0;
        for (auto& e : w.events) {
            if (e["event"] != "g22.row") continue;
            const int round = e["round"], pattern = e["pattern"];
            ++rows;
            EXPECT_EQ(round, rows);
            EXPECT_TRUE(round > 7 || pattern <= 4) << round;
            EXPECT_TRUE(round < 17 || pattern >= 5) << round;
        }
        EXPECT_EQ(rows, w.g->curRound);
    }
}
