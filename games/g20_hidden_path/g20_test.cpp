/*
 * Plays the path game frame by frame, reading correctPath from the game to pick right or wrong
 * buttons, so the tests don't depend on which path a seed gives. The usual rhythm is Ready, a
 * press, then Ready again, because positions and counters settle only after the jump has been
 * judged and its tweens are done. Waits shorter than that look at a moment inside the jump.
 */
#include <gtest/gtest.h>

#include "games/g20_hidden_path/G20.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
struct HiddenPath : PlayWorld {
    G20* g = nullptr;
    explicit HiddenPath(uint64_t seed = 7) : PlayWorld(seed) {
        Own(20);
        Start(20);
        g = game<G20>();
    }
    float Y(eng::Object* o) const { return o->rect().anchoredPosition.y; }
    float X(eng::Object* o) const { return o->rect().anchoredPosition.x; }
    // Frames until a jump may be made (or the run is no longer played).
    bool Ready(double limit = 5) {
        // Counts 60 frames to the second, so the default limit is 300 frames.
        for (int i = 0; i < int(limit * 60) && !(g->canJump && gm->gameState == GameState::Playing); ++i) Frame();
        return g->canJump;
    }
    // Steps to the next column and wraps, so 2 becomes 0; the result is never the safe one.
    int Wrong(int row) const { return (g->correctPath[size_t(row)] + 1) % 3; }
    // The right jump onto the next row, then the frames until the next jump may be made.
    void Right() {
        ASSERT_TRUE(Ready());
        Press(g->correctPath[g->curRound]);
    }
};
}  // namespace

TEST(G20, TheFirstStageRaisesOneRowAndMarksItsSafePlatform) {
    HiddenPath w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/10");
    ASSERT_TRUE(w.Ready());
    const float col0 = w.g->correctPath[0] * 150.f - 150;
    EXPECT_NEAR(w.Y(w.g->platforms[0]), -100, 1e-3);
    EXPECT_EQ(w.Y(w.g->platforms[1]), -1400) << "rows not yet revealed stay where the template put them";
    EXPECT_EQ(w.X(w.g->indicator), col0);
    EXPECT_EQ(w.Y(w.g->indicator), 130 - 150);

    w.Press(w.g->correctPath[0]);
    // With jumpSpeed 0.15 the landing is judged after 0.15 * 1.15 = 0.1725 s, so 0.2 s is just
    // past it.
    w.Seconds(0.2);
    EXPECT_EQ(w.g->maxRow, 2);
    EXPECT_EQ(w.g->curRound, 0);
    EXPECT_EQ(w.arcade()->textTarget->text, "1/10");
    ASSERT_TRUE(w.Ready());
    EXPECT_NEAR(w.Y(w.g->platforms[1]), 30, 1e-3);
    EXPECT_EQ(w.X(w.g->indicator), w.g->correctPath[1] * 150.f - 150);
    EXPECT_EQ(w.Y(w.g->indicator), 2 * 130 - 150);
    EXPECT_NEAR(w.Y(w.g->platform), 0, 1e-3);
    EXPECT_NEAR(w.X(w.g->adventurer), 0, 1e-3);
    EXPECT_EQ(w.g->missed, 0);
}

TEST(G20, AWrongPlatformSpringsTheTrapAndPutsTheAdventurerBackOneRow) {
    HiddenPath w;
    ASSERT_TRUE(w.Ready());
    // Row 0 wrong: back to the middle of the ledge.
    w.Press(w.Wrong(0));
    // Judged at about 0.17 s, the arrows need 0.07 s to come in and then stay half a second, so
    // they are caught standing at the inner end.
    w.Seconds(0.25);  // the landing is judged after the jump's movements
    EXPECT_NEAR(w.X(w.g->platforms[0]->Find("Arrow_L")), -260, 1e-3) << "the arrows shoot in";
    EXPECT_NEAR(w.X(w.g->platforms[0]->Find("Arrow_R")), 260, 1e-3);
    ASSERT_TRUE(w.Ready());
    EXPECT_NEAR(w.X(w.g->adventurer), 0, 1e-3);
    EXPECT_NEAR(w.Y(w.g->platform), 0, 1e-3);
    EXPECT_EQ(w.g->missed, 1);
    EXPECT_EQ(w.g->curRound, 0);
    EXPECT_EQ(w.g->maxRow, 1);
    EXPECT_EQ(w.g->arrows[0], w.g->platforms[0]->Find("Arrow_L"));
    // The arrows are back out 0.57 + 0.12 = 0.69 s after the landing was judged.
    w.Seconds(0.7);
    EXPECT_NEAR(w.X(w.g->platforms[0]->Find("Arrow_L")), -460, 1e-3) << "and go back out";
    EXPECT_NEAR(w.X(w.g->platforms[0]->Find("Arrow_R")), 460, 1e-3);

    // Stages 1 and 2 right, then on stage 3 row 0 right and row 1 wrong: back on row 0's platform.
    w.Right();
    w.Right();
    w.Right();
    ASSERT_TRUE(w.Ready());
    ASSERT_EQ(w.g->maxRow, 3);
    w.Right();
    ASSERT_TRUE(w.Ready());
    ASSERT_EQ(w.g->curRound, 1);
    w.Press(w.Wrong(1));
    ASSERT_TRUE(w.Ready());
    EXPECT_NEAR(w.X(w.g->adventurer), w.g->correctPath[0] * 150.f - 150, 1e-3);
    // One row has been passed, so the field rests at -130 rather than at its start.
    EXPECT_NEAR(w.Y(w.g->platform), -130, 1e-3);
    EXPECT_EQ(w.g->curRound, 1) << "the same row is tried again";
    EXPECT_EQ(w.g->missed, 2);
}

TEST(G20, PressesDuringAJumpCountAsTapsButDoNothingElse) {
    HiddenPath w;
    ASSERT_TRUE(w.Ready());
    w.Press(w.Wrong(0));
    EXPECT_FALSE(w.g->canJump);
    // Taken after the first press, so the comparison below sees just the one made in mid-jump.
    const uint32_t taps = w.g->tappingCount;
    w.Press(w.g->correctPath[0]);
    EXPECT_EQ(w.g->tappingCount, taps + 1);
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.g->maxRow, 1) << "the press during the jump was not a jump";
    EXPECT_EQ(w.g->missed, 1);
}

TEST(G20, TheWholePathFromMemoryThenAFinalJumpWithAnyButtonScoresTheMost) {
    HiddenPath w;
    int finalButton = -1;
    // Stage n takes n jumps, so ten stages need 55, the pass without a marker 10 more, and the
    // final jump is press 66.
    while (w.gm->gameState == GameState::Playing || w.gm->gameState == GameState::NotPlaying) {
        if (!w.Ready(10)) break;
        if (w.g->curRound > 9) {
            finalButton = (w.g->correctPath[9] + 1) % 3;  // any button will do
            w.Press(finalButton);
            break;
        }
        if (w.g->maxRow == 11) {
            EXPECT_EQ(w.Y(w.g->indicator), -500) << "no marker in the last pass";
        }
        w.Press(w.g->correctPath[w.g->curRound]);
    }
    ASSERT_GE(finalButton, 0);
    EXPECT_EQ(w.g->finalJump, 1);
    EXPECT_EQ(w.g->missed, 0);
    EXPECT_EQ(w.arcade()->endGameState, 2);
    const float left = w.arcade()->currentTime;
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    // 5000 ms is 200 steps of 25 ms, the cap of the time bonus, so with more left the 200 below is
    // certain.
    EXPECT_GT(left, 5000);
    EXPECT_EQ(w.g->scoreBonus, 700);
    EXPECT_EQ(w.g->timeBonus, 200);
    EXPECT_EQ(w.Last("run.result")["score"], 1000);
    EXPECT_NEAR(w.Y(w.g->platform), -1420, 1e-3);
}

TEST(G20, TimeRunningOutDuringAJumpEndsTheRunAndNoFurtherJumpStarts) {
    HiddenPath w;
    ASSERT_TRUE(w.Ready());
    // 20 ms is little more than one frame, so the clock runs out while the jump is still moving.
    w.arcade()->currentTime = 20;
    w.Press(w.g->correctPath[0]);
    w.Seconds(0.5);
    EXPECT_EQ(w.arcade()->endGameState, 1);
    EXPECT_EQ(w.g->maxRow, 2) << "the jump under way finished";
    // Remembered after the run has ended, to show that the next press changes nothing.
    const uint16_t row = w.g->curRound;
    w.Press(w.g->correctPath[0]);
    w.Seconds(0.5);
    EXPECT_EQ(w.g->curRound, row);
    EXPECT_EQ(w.g->maxRow, 2);
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    // The bonus was counted in the first frame of the ending, before that jump landed.
    EXPECT_EQ(w.Last("run.result")["score"], 70);
}

TEST(G20, ManyMissesWithLittleProgressLeaveTheScoreAtZero) {
    HiddenPath w;
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(w.Ready());
        w.Press(w.Wrong(0));
    }
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.g->missed, 12);
    // Ends the run with no time left, so no time bonus can hide the penalty.
    w.arcade()->currentTime = 0;
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.Last("run.result")["score"], 0) << "70 for stage 1 less 120 stops at zero";
    EXPECT_EQ(w.arcade()->currentScore, 0);
}

TEST(G20, TheDemoPlayerWalksThePathAtAccuracyOneAndNowhereAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        HiddenPath w(13);
        w.AddDemoPlayer(accuracy, 5);
        ASSERT_TRUE(w.Until(GameState::Result, 80));
        auto result = w.Last("run.result");
        if (accuracy == 1) {
            EXPECT_EQ(w.g->finalJump, 1);
            EXPECT_EQ(w.g->missed, 0);
            EXPECT_EQ(result["score"], 1000);
            EXPECT_EQ(result["trophy"], 5);
        } else {
            EXPECT_EQ(w.g->maxRow, 1);
            // Seven misses already cancel the 70 points of stage 1, so more than 50 leave nothing.
            EXPECT_GT(w.g->missed, 50);
            EXPECT_EQ(result["score"], 0);
            EXPECT_EQ(result["trophy"], 0);
        }
    }
}
