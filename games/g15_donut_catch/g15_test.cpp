/*
 * Plays donut catch frame by frame in a test world and checks the fall, the catch window, the
 * clap, the hands' drift, the end bonus and the demo player's run. The fixture starts the game and
 * offers a chain of steps: wait for a donut that may be clapped for, press, then wait until
 * curRound shows that the clap was judged. The tests read the game's public run state, and set its
 * clock or the donut's height where an exact moment is needed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "games/g15_donut_catch/G15.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
constexpr float kFrame = 1.0f / 60.0f;

struct DonutCatch : PlayWorld {
    G15* g = nullptr;
    // The height sets the catch window's scale: 1024 gives 1, and the default 1140 gives 1140 /
    // 1024, about 1.113.
    explicit DonutCatch(float canvasHeight = 1140, uint64_t seed = 7) : PlayWorld(seed) {
        world.SetCanvasSize({600, canvasHeight});
        Own(15);
        Start(15);
        Begin();
    }
    void Begin() {
        g = game<G15>();
        Frame();
    }
    float DonutY() const { return g->DonutY(); }
    float HandGroupY() const { return g->handLG->rect().anchoredPosition.y; }
    // Frames until a donut is falling and may be clapped for.
    void UntilDrop() {
        for (int i = 0; i < 600 && !g->canCatch; ++i) Frame();
        ASSERT_TRUE(g->canCatch);
        Frame();  // the fall has begun
    }
    // Takes curRound as it was before the press and waits up to a second for the judged clap to
    // raise it. A rise of two would mean that one press used two donuts, so exactly one is asked
    // for.
    void UntilClapped(uint16_t before) {
        for (int i = 0; i < 60 && g->curRound == before; ++i) Frame();
        ASSERT_EQ(g->curRound, before + 1);
    }
    // A clap timed as the demo player times it: it sees the moment in one frame, and its press
    // is handled in the next.
    void Catch() {
        UntilDrop();
        const uint16_t before = g->curRound;
        const uint8_t caught = g->caught;
        // Waits for the hint rather than a fixed time, as each donut falls faster than the last
        // and, from the sixteenth on, the hands move too.
        for (int i = 0; i < 600 && g->Hint() != GameSystem::kHintAny; ++i) Frame();
        ASSERT_EQ(g->Hint(), GameSystem::kHintAny);
        Frame();
        Press(0);
        UntilClapped(before);
        ASSERT_EQ(g->caught, caught + 1) << "distance " << g->distance << " window " << g->accuracy;
    }
    // A clap while the donut is still up at the top.
    void Miss() {
        // The press comes as the fall begins, about 600 above the middle. Even the last donut,
        // 1200 units in 0.65 s, covers only some 185 in the 0.1 s the hands take to close, so it
        // is still far outside the window when judged.
        UntilDrop();
        const uint16_t before = g->curRound;
        const uint8_t missed = g->missed;
        Press(0);
        UntilClapped(before);
        ASSERT_EQ(g->missed, missed + 1);
    }
    // Freezes the current donut (it has just started to fall) this far above the left hand's
    // judged height, then claps.
    void ClapAt(float offset) {
        UntilDrop();
        // The fall must be cancelled before the donut is moved, or its tween would write over the
        // new height in the next frame.
        world.tweens().Cancel(&g->donut->obj());
        const float target = g->HandY() + 2 + offset;
        // DonutY() is a canvas height and the anchored position is relative to the parent, so the
        // donut is moved by the difference. With the target at -30 and the donut at 590, its
        // position changes by -620.
        g->donut->obj().rect().anchoredPosition.y += target - g->DonutY();
        const uint16_t before = g->curRound;
        Press(0);
        UntilClapped(before);
    }
};
}  // namespace

TEST(G15, TheFirstDonutWaitsAtTheTopThroughTheCountInThenFallsIn2Point1Seconds) {
    DonutCatch w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/30");
    EXPECT_EQ(w.g->maxScoreBonus, 600);
    EXPECT_EQ(w.g->maxTimeBonus, 400);
    EXPECT_EQ(w.g->donut->picture, w.g->donuts[0]);
    EXPECT_FLOAT_EQ(w.DonutY() - w.g->donut->obj().parent()->WorldCenter().y, G15::kDonutTop);

    // Presses in the count-in are neither counted nor clapped.
    w.Press(0);
    w.Seconds(1.5);
    w.Press(0);
    EXPECT_EQ(w.gm->gameState, GameState::NotPlaying);
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_FALSE(w.g->canCatch);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    EXPECT_EQ(w.DonutY() - w.g->donut->obj().parent()->WorldCenter().y, G15::kDonutTop) << "still at the top";

    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.UntilDrop();
    EXPECT_FLOAT_EQ(w.g->fallTime, 2.1f);
    const float top = w.g->donut->obj().rect().anchoredPosition.y;
    // Half of the 2.1 s fall, less the frame UntilDrop() has already let pass. The donut should
    // now be at the middle, give or take one frame's travel: 1200 / 2.1 / 60 is about 9.5 units.
    w.Seconds(1.05 - kFrame);
    EXPECT_NEAR(w.g->donut->obj().rect().anchoredPosition.y, 0, 1200 / 2.1 * kFrame + 0.5) << "from " << top;
    w.Seconds(1.0);
    const float low = w.g->donut->obj().rect().anchoredPosition.y;
    EXPECT_LT(low, -500);
    // 0.05 s past the end of the fall a new one has begun, and the donut is near 571. No donut was
    // used up: curRound stays 0 and a clap is still open.
    w.Seconds(0.1);
    EXPECT_GT(w.g->donut->obj().rect().anchoredPosition.y, 500) << "an unclapped donut falls again from the top";
    EXPECT_EQ(w.g->curRound, 0);
    EXPECT_TRUE(w.g->canCatch);
}

TEST(G15, EachDonutFallsFasterAndTheWindowNarrowsAtTheSecondAndLastThird) {
    struct Case {
        uint16_t donut;  // 0-based
        int look;
        float window;    // on a 1024-unit screen
        float fallTime;
    };
    // The first donut of each third and the last one before the next step, so an early or late
    // change shows. The fall shortens by 0.05 s a donut: 2.1 - 9 * 0.05 = 1.65, and 2.1 - 29 *
    // 0.05 = 0.65.
    const Case cases[] = {
        {0, 0, 68, 2.1f}, {9, 0, 68, 1.65f}, {10, 1, 61, 1.6f}, {19, 1, 61, 1.15f}, {20, 2, 33, 1.1f}, {29, 2, 33, 0.65f},
    };
    DonutCatch w(1140);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.arcade()->ToggleTimer(false);
    const float scale = 1140.f / 1024.f;
    EXPECT_FLOAT_EQ(w.g->constantSpeed, scale);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "donut " << c.donut + 1);
        while (w.g->curRound < c.donut) w.Miss();
        w.UntilDrop();
        EXPECT_EQ(w.g->donut->picture, w.g->donuts[size_t(c.look)]);
        EXPECT_FLOAT_EQ(w.g->accuracy, c.window * scale);
        EXPECT_NEAR(w.g->fallTime, c.fallTime, 1e-5);
        // The speed it really falls at.
        const float y0 = w.g->donut->obj().rect().anchoredPosition.y;
        // Measures the movement itself, not just the fallTime field: at 2.1 s the donut drops
        // about 28.6 units in three frames, which is 571 a second.
        w.Frames(3);
        const float y1 = w.g->donut->obj().rect().anchoredPosition.y;
        EXPECT_NEAR((y0 - y1) / (3 * kFrame), 1200 / c.fallTime, 1.0);
    }
}

TEST(G15, OnA1024HighScreenTheWindowIsItsUnitsEachSideOfTheLeftHandPlusTwo) {
    struct Case {
        uint16_t donut;
        float offset;  // the donut above (+) or below (-) the judged height
        bool caught;
    };
    // The edge itself still counts as caught, half a unit beyond it does not. A distance of 64 is
    // a miss for the eleventh donut, although the first ten would have been caught there.
    const Case cases[] = {
        {0, 68, true}, {0, -68, true}, {0, 68.5f, false}, {0, -68.5f, false}, {0, 0, true},
        {10, 61, true}, {10, -61.5f, false}, {10, 64, false},
        {20, 33, true}, {20, -33, true}, {20, 33.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "donut " << c.donut + 1 << " at " << c.offset);
        DonutCatch w(1024);
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        w.arcade()->ToggleTimer(false);
        EXPECT_FLOAT_EQ(w.g->constantSpeed, 1);
        while (w.g->curRound < c.donut) w.Miss();
        const uint8_t caught = w.g->caught, missed = w.g->missed;
        w.ClapAt(c.offset);
        EXPECT_NEAR(w.g->distance, std::abs(c.offset), 1e-3);
        EXPECT_EQ(w.g->caught, caught + (c.caught ? 1 : 0));
        EXPECT_EQ(w.g->missed, missed + (c.caught ? 0 : 1));
    }
}

TEST(G15, AClapClosesTheHandsFlashesAndOpensThemAndAPressMeanwhileIsOnlyATap) {
    DonutCatch w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.UntilDrop();
    EXPECT_FLOAT_EQ(w.g->handL->rect().anchoredPosition.x, -G15::kHandOpen);
    EXPECT_FLOAT_EQ(w.g->handR->rect().anchoredPosition.x, G15::kHandOpen);
    w.Press(0);
    // The press shuts canCatch at once, before the clap is judged. The two presses that follow
    // must not start claps of their own.
    EXPECT_FALSE(w.g->canCatch);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    w.Press(0);  // while the hands close
    w.Frames(3);
    EXPECT_FLOAT_EQ(w.g->handL->rect().anchoredPosition.x, -G15::kHandClosed);
    EXPECT_FLOAT_EQ(w.g->handR->rect().anchoredPosition.x, G15::kHandClosed);
    EXPECT_FLOAT_EQ(w.g->shining->rect().anchoredPosition.y, 0) << "the flash shows while the hands are closed";
    EXPECT_EQ(w.g->missed, 1);
    const float stopped = w.DonutY();
    w.Press(0);  // while they open
    EXPECT_FLOAT_EQ(w.DonutY(), stopped) << "the donut stops where the clap found it";
    w.Seconds(0.2);
    EXPECT_FLOAT_EQ(w.g->handL->rect().anchoredPosition.x, -G15::kHandOpen);
    EXPECT_FLOAT_EQ(w.g->shining->rect().anchoredPosition.y, G15::kHiddenFlash);
    EXPECT_EQ(w.g->tappingCount, 3u) << "every press is a tap";
    EXPECT_EQ(w.g->curRound, 1) << "one donut used";
    EXPECT_EQ(w.g->caught + w.g->missed, 1);
    EXPECT_EQ(w.arcade()->textTarget->text, "1/30");
    EXPECT_TRUE(w.g->canCatch) << "the next donut falls";
    EXPECT_GT(w.DonutY(), 400);
}

TEST(G15, FromTheSixteenthDonutTheHandsDriftBetweenTheirStartAndTheMiddleAndHoldStillForAClap) {
    DonutCatch w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.arcade()->ToggleTimer(false);
    const float home = w.g->handLHome;
    ASSERT_LT(home, -50) << "the hands start below the middle";
    while (w.g->curRound < 15) {
        w.Miss();
        EXPECT_FLOAT_EQ(w.HandGroupY(), home) << "donut " << w.g->curRound;
    }
    // Let a few donuts go by unclapped and watch the drift, then clap at scattered moments: the
    // swing must keep its full height however the claps fall.
    for (int donut = 0; donut < 6; ++donut) {
        SCOPED_TRACE(testing::Message() << "donut " << w.g->curRound + 1);
        w.UntilDrop();
        float lo = 1e9f, hi = -1e9f;
        // 150 frames the first time and 23 more each pass, up to 265, so the press meets the swing
        // at a different point each time.
        for (int i = 0; i < 150 + 23 * donut; ++i) {
            w.Frame();
            const float y = w.HandGroupY();
            ASSERT_GE(y, home - 1e-3);
            ASSERT_LE(y, 1e-3);
            ASSERT_FLOAT_EQ(w.g->handRG->rect().anchoredPosition.y, y) << "both hands together";
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        // Both ends must be reached anew in every pass. If a clap made the swing start over from
        // the held height, later passes could turn short of one end.
        EXPECT_GT(hi, -2) << "up to the middle";
        EXPECT_LT(lo, home + 2) << "down to where they started";

        // A clap holds them still until the hands are open again.
        const uint16_t before = w.g->curRound;
        w.Press(0);
        const float held = w.HandGroupY();
        const float heldHand = w.g->HandY();
        for (int i = 0; i < 9; ++i) {
            w.Frame();
            ASSERT_FLOAT_EQ(w.HandGroupY(), held) << "frame " << i;
        }
        // The donut has stopped where it was judged and the hands have not moved since the press,
        // so the distance can be worked out again from both heights.
        EXPECT_NEAR(w.g->distance, std::abs(w.DonutY() - (heldHand + 2)), 1e-3);
        w.UntilClapped(before);
    }
}

TEST(G15, AQuickClapForTheNextDonutKeepsTheHandsStillUntilItIsJudged) {
    DonutCatch w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.arcade()->ToggleTimer(false);
    while (w.g->curRound < 16) w.Miss();
    // The next donut drops while the last clap still holds its flash; clap for it at once.
    const uint16_t before = w.g->curRound;
    for (int i = 0; i < 30 && !w.g->canCatch; ++i) w.Frame();
    ASSERT_TRUE(w.g->canCatch);
    w.Press(0);
    const float held = w.HandGroupY();
    // The earlier clap would come to its end around here. It must not let the hands go while a
    // newer clap is under way; clapCount_ tells which is the latest.
    for (int i = 0; i < 9; ++i) {
        w.Frame();
        ASSERT_FLOAT_EQ(w.HandGroupY(), held) << "frame " << i << ": the earlier clap let the hands drift";
    }
    EXPECT_FLOAT_EQ(w.g->shining->rect().anchoredPosition.y, 0);
    w.UntilClapped(before);
    EXPECT_EQ(w.g->missed, 17);
    w.Seconds(0.3);
    EXPECT_FLOAT_EQ(w.g->shining->rect().anchoredPosition.y, G15::kHiddenFlash);
    const float y = w.HandGroupY();
    w.Seconds(0.2);
    EXPECT_NE(w.HandGroupY(), y) << "drifting again";
}

TEST(G15, TheEndBonusIsTwentyACatchAndOneAPer12Point5MsLessTenAMissNeverBelowZero) {
    struct Case {
        int caught, missed;
        float msLeft;  // when the last clap is judged; with fewer than 30 claps the clock runs out
        int scoreBonus, timeBonus, score;
    };
    // Time points are rounded up: 4987.6 / 12.5 is 399.008 and gives 400, while 4987.5 is exactly
    // 399. The total is held at 0 only after everything is added: 20 + 8 - 290 gives 0, but 320 -
    // 300 leaves 20.
    const Case cases[] = {
        {30, 0, 8000, 600, 400, 1000},
        {30, 0, 4987.6f, 600, 400, 1000},  // rounded up to the cap
        {30, 0, 4987.5f, 600, 399, 999},
        {30, 0, 13, 600, 2, 602},
        {30, 0, 12.5f, 600, 1, 601},
        {30, 0, 0, 600, 0, 600},  // the goal and the clock in one frame: the goal counts
        {29, 1, 2000, 580, 160, 730},
        {1, 29, 100, 20, 8, 0},   // 20 + 8 - 290
        {0, 30, 4000, 0, 320, 20},
        {5, 12, -1, 100, 0, 0},   // 100 - 120: nothing, not a wrap to a large number
        {7, 3, -1, 140, 0, 110},
        {1, 0, -1, 20, 0, 20},
        {0, 0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.caught << " caught, " << c.missed << " missed, " << c.msLeft << " ms");
        DonutCatch w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        w.arcade()->ToggleTimer(false);  // the claps take what time they take
        for (int i = 0; i < c.missed; ++i) w.Miss();
        for (int i = 0; i < c.caught; ++i) w.Catch();
        if (c.caught + c.missed == 30) {
            ASSERT_EQ(w.gm->gameState, GameState::Playing) << "the goal is seen in the frame after the last clap";
        } else {
            ASSERT_EQ(w.gm->gameState, GameState::Playing);
        }
        // The stopped clock keeps the value it is given, so the bonus is worked out from exactly
        // msLeft; a value of 0 still ends the run when the goal is not reached.
        w.arcade()->currentTime = c.msLeft < 0 ? 0 : c.msLeft;
        w.Frame();
        // 2 is a run ended by its goal, 1 one ended by the clock.
        EXPECT_EQ(w.arcade()->endGameState, c.caught + c.missed == 30 ? 2 : 1);
        ASSERT_TRUE(w.Until(GameState::Result, 5));
        EXPECT_EQ(w.g->caught, c.caught);
        EXPECT_EQ(w.g->missed, c.missed);
        EXPECT_EQ(w.g->scoreBonus, c.scoreBonus);
        EXPECT_EQ(w.g->timeBonus, c.timeBonus);
        EXPECT_EQ(w.Last("run.result")["score"], c.score);
        EXPECT_EQ(w.Count("run.ended"), 1);
        EXPECT_EQ(w.Count("run.bonus"), 1);
    }
}

TEST(G15, ADonutNeverClappedForFallsUntilTheClockRunsOut) {
    DonutCatch w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_TRUE(w.Until(GameState::Ending, 50));
    EXPECT_EQ(w.arcade()->endGameState, 1);
    EXPECT_EQ(w.g->curRound, 0);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/30");
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.Last("run.result")["score"], 0);
}

TEST(G15, AClapStillClosingWhenTheClockRunsOutIsNotJudgedAndNoDonutFollows) {
    for (bool nearHands : {false, true}) {
        SCOPED_TRACE(nearHands ? "the donut at the hands" : "the donut at the top");
        DonutCatch w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        // One catch and one miss are scored first, so the final 10 is 20 - 10 with no time points.
        // Either verdict on the unfinished clap would change it: 30 if caught, 0 if missed.
        w.Catch();
        w.Miss();
        w.UntilDrop();
        if (nearHands) {
            w.world.tweens().Cancel(&w.g->donut->obj());
            w.g->donut->obj().rect().anchoredPosition.y += w.g->HandY() + 2 - w.DonutY();
        }
        w.Press(0);
        w.arcade()->currentTime = 0;
        w.Frame();
        ASSERT_EQ(w.gm->gameState, GameState::Ending);
        const uint32_t taps = w.g->tappingCount;
        w.Seconds(0.5);
        w.Press(0);
        EXPECT_EQ(w.g->caught, 1);
        EXPECT_EQ(w.g->missed, 1);
        EXPECT_EQ(w.g->curRound, 2);
        EXPECT_FALSE(w.g->canCatch);
        EXPECT_EQ(w.g->tappingCount, taps) << "presses after the end are not taps";
        EXPECT_FLOAT_EQ(w.g->handL->rect().anchoredPosition.x, -G15::kHandOpen) << "the hands open again";
        EXPECT_FLOAT_EQ(w.g->shining->rect().anchoredPosition.y, G15::kHiddenFlash);
        ASSERT_TRUE(w.Until(GameState::Result, 5));
        EXPECT_EQ(w.Last("run.result")["score"], 10);
    }
}

TEST(G15, TheDemoPlayerClapsEveryDonutNearTheMiddleOfItsWindowAndScoresTheMost) {
    DonutCatch w(1140, 11);
    w.AddDemoPlayer(1, 5);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    float worst = 0;  // the widest miss of the middle, as a share of the window
    uint16_t seen = 0;
    for (int i = 0; i < 60 * 50 && w.gm->gameState == GameState::Playing; ++i) {
        w.Frame();
        // The sum steps once for each judged clap, so each distance is measured once, against the
        // window it was judged by.
        if (w.g->caught + w.g->missed > seen) {
            seen = uint16_t(w.g->caught + w.g->missed);
            worst = std::max(worst, w.g->distance / w.g->accuracy);
        }
    }
    EXPECT_EQ(w.g->caught, 30);
    EXPECT_EQ(w.g->missed, 0);
    EXPECT_LT(worst, 0.6f);
    EXPECT_EQ(w.arcade()->endGameState, 2);
    // Above 4987.5 ms the time points round up to 400, which with 30 * 20 makes the 1000 checked
    // below.
    EXPECT_GT(w.arcade()->currentTime, 4987.5f) << "time enough left for the whole time bonus";
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.Last("run.result")["score"], 1000);
}
