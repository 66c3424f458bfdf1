/*
 * Plays runs of the top-number game in a test world and checks its rounds, draws, looks, scoring
 * and endings. The fixture starts game 2 and reads the round's answer straight from the game, so a
 * test can press right or wrong at will. The usual step is to run frames until a press would be
 * judged, press, then compare the game's counters or the run.result record. Tests that need an
 * exact time bonus stop the clock just before the last answer.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "games/g2_top_number/G2.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
// Construction starts a new run, so each loop pass that builds one begins at round 0. g belongs to
// that run and has to be fetched again after another Start.
struct TopNumber : PlayWorld {
    G2* g = nullptr;
    explicit TopNumber(uint64_t seed = 7) : PlayWorld(seed) {
        Own(2);
        Start(2);
        g = game<G2>();
    }
    eng::Vec2 At(eng::Image* i) const { return i->obj().rect().anchoredPosition; }
    // Frames until a press would be judged (false when the run stops being played first).
    bool Ready(double limit = 5) {
        // Both conditions are needed: canAnswer stays true when the clock runs out before a press,
        // and only the game state then tells that the round is over. The default limit of 5 allows
        // 300 frames.
        for (int i = 0; i < int(limit * 60) && !(g->canAnswer && gm->gameState == GameState::Playing); ++i) Frame();
        return g->canAnswer && gm->gameState == GameState::Playing;
    }
    int RightButton() const { return g->correctAnswer - 1; }
    // Turns the 1-based answer into a wrong 0-based button: 1 gives 1 where 0 is right, 2 gives 2
    // where 1 is right, and 3 gives 0 where 2 is right.
    int WrongButton() const { return g->correctAnswer % 3; }
    void Answer(bool right) {
        ASSERT_TRUE(Ready());
        Press(right ? RightButton() : WrongButton());
    }
    // The clock stands at `ms` from here on, so the time bonus is exact.
    void HoldClock(float ms) {
        arcade()->ToggleTimer(false);
        arcade()->currentTime = ms;
    }
};
}  // namespace

TEST(G2, ThreeDifferentDigitsBounceInAsPlayBeginsAndTheLargestNamesTheButton) {
    TopNumber w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/20");
    // Out of view through the count-in, and presses then are no answers and no taps.
    EXPECT_EQ(w.At(w.g->num1), (eng::Vec2{-190, -800}));
    EXPECT_EQ(w.At(w.g->num2), (eng::Vec2{0, 800}));
    EXPECT_EQ(w.At(w.g->num3), (eng::Vec2{190, -800}));
    w.Press(0);
    w.Press(2);
    EXPECT_EQ(w.g->ansRight + w.g->ansWrong, 0);
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);

    ASSERT_TRUE(w.Ready());
    EXPECT_LT(w.arcade()->currentTime, 20000);
    EXPECT_GT(w.arcade()->currentTime, 19700) << "the first round shows as play begins";
    EXPECT_EQ(w.At(w.g->num1), (eng::Vec2{-190, 0}));
    EXPECT_EQ(w.At(w.g->num2), (eng::Vec2{0, 0}));
    EXPECT_EQ(w.At(w.g->num3), (eng::Vec2{190, 0}));
    const std::array<uint8_t, 3> n{w.g->n1, w.g->n2, w.g->n3};
    EXPECT_EQ(std::set<uint8_t>(n.begin(), n.end()).size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_LE(n[size_t(i)], n[size_t(w.RightButton())]);
    EXPECT_EQ(w.g->Hint(), w.RightButton());
    EXPECT_EQ(w.g->num1->picture.name, "games/g2/round_" + std::to_string(w.g->n1));
    EXPECT_EQ(w.g->num2->picture.name, "games/g2/round_" + std::to_string(w.g->n2));
    EXPECT_EQ(w.g->num3->picture.name, "games/g2/round_" + std::to_string(w.g->n3));
}

TEST(G2, EveryJudgedPressEndsItsRoundAndTheDigitsLeaveUntilTheNextDropIn) {
    TopNumber w;
    w.Answer(true);
    EXPECT_EQ(w.g->ansRight, 1);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.arcade()->textTarget->text, "1/20");
    EXPECT_FALSE(w.g->canAnswer);
    // Within the drop-in the digits are on their way and a press is a tap, not an answer.
    w.Press(0);
    EXPECT_EQ(w.g->ansRight + w.g->ansWrong, 1);
    // One tap from the judged answer and one from the press during the drop-in.
    EXPECT_EQ(w.g->tappingCount, 2u);

    // A wrong press also moves on: the next digits come in afresh from below and above.
    ASSERT_TRUE(w.Ready());
    const int wrong = w.WrongButton();
    // Queued by hand so that a single frame passes before the checks. In it the round has to
    // close, the digits jump out to 800 above or below, and the new drop-in start; the bound of
    // 100 leaves room for the tween to have moved already.
    eng::Input::QueueButton(eng::Input::kButtons[wrong], true);
    w.Frame();
    EXPECT_EQ(w.g->ansWrong, 1);
    EXPECT_EQ(w.g->curRound, 2);
    EXPECT_TRUE(w.world.tweens().IsTweening(w.g->num1->object()));
    EXPECT_LT(w.At(w.g->num1).y, -100);
    EXPECT_GT(w.At(w.g->num2).y, 100);
    EXPECT_LT(w.At(w.g->num3).y, -100);
    eng::Input::QueueButton(eng::Input::kButtons[wrong], false);
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.At(w.g->num1).y, 0);
    EXPECT_EQ(w.At(w.g->num2).y, 0);

    // Touches on the on-screen buttons answer as the keys do.
    w.Touch(w.RightButton());
    EXPECT_EQ(w.g->ansRight, 2);
    ASSERT_TRUE(w.Ready());
    w.Touch(w.WrongButton());
    EXPECT_EQ(w.g->ansWrong, 2);
    EXPECT_EQ(w.g->curRound, 4);
}

TEST(G2, TwoButtonsDownInOneFrameAnswerTheRoundOnce) {
    TopNumber w;
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(w.Ready());
        const int right = w.RightButton(), other = w.WrongButton();
        eng::Input::QueueButton(eng::Input::kButtons[right], true);
        eng::Input::QueueButton(eng::Input::kButtons[other], true);
        w.Frame();
        eng::Input::QueueButton(eng::Input::kButtons[right], false);
        eng::Input::QueueButton(eng::Input::kButtons[other], false);
        w.Frame();
        EXPECT_EQ(w.g->curRound, round + 1);
    }
    // Which of the two buttons is judged is left open, so only the sum is checked. Taking both
    // presses in the last round would make it 21.
    EXPECT_EQ(w.g->ansRight + w.g->ansWrong, 20) << "the last round too takes one answer";
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_LE(w.g->scoreBonus, 600);
}

TEST(G2, TheLookChangesAfterRoundsSevenAndFourteen) {
    TopNumber w;
    const std::array<const char*, 3> looks{"round", "segment", "bulbs"};
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(w.Ready());
        // round counts from 0, so the seventh drop-in is round 6 and still has the first look,
        // while round 7 already has the second.
        const char* look = looks[round < 7 ? 0 : round < 14 ? 1 : 2];
        EXPECT_EQ(w.g->num2->picture.name, std::string("games/g2/") + look + "_" + std::to_string(w.g->n2))
            << "drop-in " << round + 1;
        w.Press(w.RightButton());
    }
}

TEST(G2, EachDrawIsThreeDifferentDigitsWithTheLargestAnywhere) {
    TopNumber w;
    ASSERT_TRUE(w.Ready());
    std::array<int, 3> topAt{};
    std::array<std::array<int, 10>, 3> seen{};
    const int draws = 6000;
    for (int i = 0; i < draws; ++i) {
        // Drawing directly needs no frames: each call refills the ten digits before taking three,
        // and leaves the pictures and the round counter alone.
        w.g->GenerateNumber();
        const std::array<uint8_t, 3> n{w.g->n1, w.g->n2, w.g->n3};
        ASSERT_TRUE(n[0] != n[1] && n[1] != n[2] && n[0] != n[2]);
        ASSERT_GE(w.g->correctAnswer, 1);
        ASSERT_LE(w.g->correctAnswer, 3);
        for (uint8_t d : n) ASSERT_LE(d, n[size_t(w.g->correctAnswer - 1)]);
        ++topAt[size_t(w.g->correctAnswer - 1)];
        for (size_t s = 0; s < 3; ++s) ++seen[s][n[s]];
    }
    // About 2000 are expected for each position and 300 either way allowed, some eight standard
    // deviations, so an even draw passes with practically any seed.
    for (int c : topAt) EXPECT_NEAR(c, draws / 3, draws / 20);
    for (auto& slot : seen)
        for (int c : slot) EXPECT_NEAR(c, draws / 10, draws / 25);
}

TEST(G2, TheEndBonusIsThirtyARightAnswerLessTenAWrongOneAndTheTimeLeft) {
    struct Case {
        int right, wrong;
        float msLeft;  // < 0: the clock runs out after these answers
        int scoreBonus, score, trophy;
    };
    // scoreBonus is 30 a right answer less 10 a wrong one, but not below 0; score adds one point
    // per 12.5 ms, up to 400. For 17 right and 3 wrong with 4000 ms left: 510 - 30 = 480, plus 320
    // makes 800.
    const Case cases[] = {
        {20, 0, 6000, 600, 1000, 5},
        {20, 0, 5000, 600, 1000, 5},  // the full time bonus from 5 s left
        {17, 3, 4000, 480, 800, 4},
        {20, 0, 1010, 600, 681, 2},   // 80.8 points of time round up
        {19, 1, 2000, 560, 720, 3},
        {2, 18, 3000, 0, 120, 0},     // the wrong answers outweigh; the time makes up for them
        {5, 15, 0, 0, 0, 0},          // the last answer as the clock runs out
        {1, 10, -1, 0, 0, 0},         // below zero: the score stays at 0
        {7, 0, -1, 210, 210, 0},
    };
    for (const Case& c : cases) {
        TopNumber w;
        const int answers = c.right + c.wrong;
        for (int i = 0; i < answers; ++i) {
            ASSERT_TRUE(w.Ready());
            if (i == answers - 1 && c.msLeft >= 0) w.HoldClock(c.msLeft);
            w.Press(i < c.right ? w.RightButton() : w.WrongButton());
        }
        // These cases stop short of the twentieth answer. The next round is awaited so that the
        // run is still in play when the clock is set to zero.
        if (c.msLeft < 0) {
            ASSERT_TRUE(w.Ready());
            w.arcade()->currentTime = 0;
        }
        ASSERT_TRUE(w.Until(GameState::Result, 10));
        const std::string what = std::to_string(c.right) + " right, " + std::to_string(c.wrong) + " wrong";
        // 2 stands for a run ended by the goal, 1 for one ended by the clock.
        EXPECT_EQ(w.arcade()->endGameState, c.msLeft >= 0 ? 2 : 1) << what;
        // With 2 right and 18 wrong this is 0, yet the score below still carries the deficit: -120
        // plus 240 for the time gives 120.
        EXPECT_EQ(w.g->scoreBonus, c.scoreBonus) << what;
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << what;
        EXPECT_EQ(w.Last("run.result")["trophy"], c.trophy) << what;
        EXPECT_EQ(w.g->ansRight, c.right) << what;
        EXPECT_EQ(w.g->ansWrong, c.wrong) << what;
    }
}

TEST(G2, AfterTheRunPressesAnswerNothingAndTheGoalEndsItBeforeTheClock) {
    {
        // The twentieth answer and the clock's zero in the same frame: the goal wins.
        TopNumber w;
        for (int i = 0; i < 19; ++i) w.Answer(true);
        ASSERT_TRUE(w.Ready());
        // Set without a frame in between, so the press meets a clock already at zero. With no time
        // left the score is the 600 for the answers alone.
        w.arcade()->currentTime = 0;
        w.Press(w.RightButton());
        EXPECT_EQ(w.arcade()->endGameState, 2);
        ASSERT_TRUE(w.Until(GameState::Result, 10));
        EXPECT_EQ(w.Last("run.result")["score"], 600);
    }
    {
        TopNumber w;
        w.Answer(true);
        ASSERT_TRUE(w.Ready());
        w.arcade()->currentTime = 0;
        w.Frame();
        EXPECT_EQ(w.gm->gameState, GameState::Ending);
        EXPECT_EQ(w.arcade()->endGameState, 1);
        // No press followed Ready, so canAnswer is still true. What keeps these presses and the
        // hint out is that the run is no longer in play.
        for (int b = 0; b < 3; ++b) w.Press(b);
        EXPECT_EQ(w.g->ansRight + w.g->ansWrong, 1);
        EXPECT_EQ(w.g->curRound, 1);
        EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
        ASSERT_TRUE(w.Until(GameState::Result, 10));
        EXPECT_EQ(w.Last("run.result")["score"], 30);
    }
}

TEST(G2, TheDemoPlayerAnswersEveryRoundRightAtAccuracyOneAndWrongAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        TopNumber w(21);
        w.AddDemoPlayer(accuracy, 3);
        ASSERT_TRUE(w.Until(GameState::Result, 40));
        auto result = w.Last("run.result");
        EXPECT_EQ(w.arcade()->endGameState, 2) << "twenty quick answers fit the twenty seconds";
        // Full time points need 400 times 12.5 = 5000 ms left, so the twenty rounds have to fit
        // into 15 seconds.
        EXPECT_EQ(w.g->timeBonus, 400);
        if (accuracy == 1) {
            EXPECT_EQ(w.g->ansRight, 20);
            EXPECT_EQ(result["score"], 1000);
            EXPECT_EQ(result["trophy"], 5);
        } else {
            EXPECT_EQ(w.g->ansWrong, 20);
            EXPECT_EQ(result["score"], 200) << "400 for the time less 200 for the misses";
            EXPECT_EQ(result["trophy"], 0);
        }
    }
}

TEST(G2, AsATowerFloorAClearedRunLeadsOnToTheNextFloor) {
    TopNumber w;
    auto climb = std::make_shared<TowerData>();
    climb->life = 2;
    climb->goal = 800;
    climb->currentFloor = 1;
    for (int i = 0; i < 50; ++i) climb->towerList.push_back(std::make_shared<TowerContain>(2, 0));
    w.sm->UpdateTowerData(climb);
    w.gm->currentFloor = 1;
    w.Start(2, GameManager::GameMode::Tower);
    // The constructor's run has given way to the tower run, so the earlier pointer must not be
    // used any more.
    w.g = w.game<G2>();
    ASSERT_NE(w.g, nullptr);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(w.Ready());
        // 8000 ms would be worth 640 points and is capped at 400, so the floor scores 1000 against
        // its goal of 800.
        if (i == 19) w.HoldClock(8000);
        w.Press(w.RightButton());
    }
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_TRUE(w.arcade()->clearTower);
    EXPECT_FALSE(w.ButtonObject(1)->activeSelf()) << "no replay after a cleared floor";
    EXPECT_TRUE(w.ButtonObject(2)->activeSelf());
    w.Press(2);
    w.Frames(3);
    EXPECT_EQ(w.gm->currentFloor, 2);
    ASSERT_NE(w.game<G2>(), nullptr) << "the next floor's game";
    // One load each for the constructor's run, the tower floor and the floor after it.
    EXPECT_EQ(w.Count("run.loaded"), 3);
    EXPECT_EQ(w.game<G2>()->curRound, 0);
}

TEST(G2, TheSameSeedDrawsTheSameRounds) {
    auto rounds = [](uint64_t seed) {
        TopNumber w(seed);
        std::vector<int> drawn;
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(w.Ready());
            // Packs the digits in order, so 4, 0, 9 becomes 409 and a swapped position shows as
            // well as a changed digit.
            drawn.push_back(w.g->n1 * 100 + w.g->n2 * 10 + w.g->n3);
            w.Press(i % 3);
        }
        return drawn;
    };
    const auto first = rounds(5);
    EXPECT_EQ(rounds(5), first);
    EXPECT_NE(rounds(6), first);
}
