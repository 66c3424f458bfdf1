/*
 * Plays the press-counting game in a simulated world and checks the stone, the counters, the way
 * the run ended and the score. The fixture starts the game, but it begins in a count-in that
 * ignores presses, so tests that press for themselves wait for Playing first. Final scores are
 * read from the last run.result message once the state is Result.
 */
#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "games/g1_stone_lift/G1.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
struct StoneLift : PlayWorld {
    G1* g = nullptr;
    StoneLift() {
        Own(1);
        Start(1);
        g = game<G1>();
    }
    // Alternates buttons 0 and 1 and starts again at 0 on every call.
    void Taps(int n) {
        for (int i = 0; i < n; ++i) Press(i % 2);
    }
};
}  // namespace

TEST(G1, EveryPressLiftsTheStoneInEqualStepsAndShakesTheScene) {
    StoneLift w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/500");
    EXPECT_EQ(w.g->stone->rect().anchoredPosition.y, -420);
    w.Taps(3);  // during the count-in
    EXPECT_EQ(w.g->tapCount, 0);
    EXPECT_EQ(w.g->stone->rect().anchoredPosition.y, -420);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));

    w.Press(0);
    EXPECT_TRUE(w.world.tweens().IsTweening(w.g->bg));
    EXPECT_TRUE(w.world.tweens().IsTweening(w.g->fg));
    EXPECT_NEAR(w.g->stone->rect().anchoredPosition.y, 420.f / 500 - 420, 1e-3);
    // Together with the press above, 1 + 124 + 1 + 125 = 251: button presses and touches count
    // alike.
    w.Taps(124);
    w.Touch(0);  // a touch on the left button
    for (int i = 0; i < 125; ++i) w.Touch(1);
    EXPECT_EQ(w.g->tapCount, 251);
    EXPECT_EQ(w.g->tappingCount, 251u);
    w.Taps(0);
    EXPECT_EQ(w.arcade()->textTarget->text, "251/500");
    EXPECT_NEAR(w.g->stone->rect().anchoredPosition.y, 420.f / 500 * 251 - 420, 1e-3);
    EXPECT_EQ(w.g->redClick + w.g->greenClick, 251u);
    EXPECT_EQ(w.g->blueClick, 0u);
}

TEST(G1, ATwoButtonGameHidesTheThirdAndIgnoresBlue) {
    StoneLift w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    EXPECT_TRUE(w.ButtonObject(0)->activeSelf());
    EXPECT_TRUE(w.ButtonObject(1)->activeSelf());
    EXPECT_FALSE(w.ButtonObject(2)->activeSelf());
    w.Press(2);
    w.Touch(0, 1);  // a right-button press on a game button
    EXPECT_EQ(w.g->tapCount, 0);
    EXPECT_EQ(w.g->tappingCount, 0u);
}

TEST(G1, TheEndBonusIsPressesAndTimeLeft) {
    struct Case {
        int presses;
        float msLeftAtGoal;  // < 0: the run ends by time
        int score, trophy;
    };
    // 3010 ms left is 120.4 steps of 25 ms, rounded up; 312 presses are 499.2 points, cut.
    const Case cases[] = {{500, 10000, 1000, 5}, {500, 3000, 920, 4}, {500, 3010, 921, 4}, {400, -1, 640, 2}, {312, -1, 499, 0}};
    // With 500 presses and 3000 ms left, 800 points and 3000 / 25 = 120 make 920.
    for (const Case& c : cases) {
        StoneLift w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        // Stops one press short, so that the clock can be set just before the press that may end
        // the run.
        w.Taps(c.presses - 1);
        if (c.msLeftAtGoal >= 0) w.arcade()->currentTime = c.msLeftAtGoal;
        w.Press(0);
        if (c.msLeftAtGoal >= 0) {
            EXPECT_EQ(w.gm->gameState, GameState::Ending) << "the last press ends the run at once";
            EXPECT_EQ(w.arcade()->endGameState, 2);
            EXPECT_EQ(w.g->stone->rect().sizeDelta.x, 400);
            // The height formula would give 0 at press 500, so 125 proves that the lifted pose
            // replaced it.
            EXPECT_EQ(w.g->stone->rect().anchoredPosition.y, 125);
            EXPECT_EQ(w.g->muscle->rect().anchoredPosition.y, -90);
        }
        ASSERT_TRUE(w.Until(GameState::Result, 70));
        EXPECT_EQ(w.arcade()->endGameState, c.msLeftAtGoal >= 0 ? 2 : 1) << c.presses;
        // 8 / 5 is 1.6 points a press in whole numbers: 312 * 8 = 2496, and 2496 / 5 cuts to 499.
        EXPECT_EQ(w.g->scoreBonus, c.presses * 8 / 5) << c.presses;
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << c.presses;
        EXPECT_EQ(w.Last("run.result")["trophy"], c.trophy) << c.presses;
        // Presses after the end lift nothing.
        EXPECT_EQ(w.g->tapCount, c.presses);
    }
}

TEST(G1, TheDemoPlayerLiftsItAllAtAccuracyOneAndNothingAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        StoneLift w;
        w.AddDemoPlayer(accuracy, 11);
        ASSERT_TRUE(w.Until(GameState::Result, 80));
        auto result = w.Last("run.result");
        if (accuracy == 1) {
            EXPECT_EQ(w.arcade()->endGameState, 2);
            EXPECT_EQ(result["score"], 1000) << "500 presses with more than 5 s to spare";
            EXPECT_EQ(result["trophy"], 5);
        } else {
            EXPECT_EQ(w.arcade()->endGameState, 1);
            // The clock ran out with nothing pressed, so neither part of the bonus pays.
            EXPECT_EQ(result["score"], 0);
            EXPECT_EQ(result["trophy"], 0);
        }
    }
}
