/*
 * Plays the spark ladder in a simulated world, one frame at a time, and checks what the player
 * would see: the spark's trip, the bulb, the rungs, the score and the end of the run. A test
 * builds a SparkLadder from a seed, waits with Ready until input opens, then presses a pillar
 * itself or through Answer, which steps frames until the round counter moves. The right pillar is
 * worked out from the rungs now on the ladder, so the tests hold no fixed answers. Verdicts, end
 * checks and the goal text fall in different frames, which is why several tests step one extra
 * frame before they look.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/ui/Widgets.h"
#include "games/g6_spark_ladder/G6.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
struct SparkLadder : PlayWorld {
    G6* g = nullptr;
    // The seed fixes the bulb positions and the rung heights, so a test sees the same ladder each
    // time it runs. The game pointer can be fetched only after Start.
    explicit SparkLadder(uint64_t seed = 7) : PlayWorld(seed) {
        Own(6);
        Start(6);
        g = game<G6>();
    }
    eng::Vec2 Pos(eng::Object* o) const { return o->rect().anchoredPosition; }
    // Frames until a press would be judged (false if the run stopped being played first).
    bool Ready(double limit = 5) {
        // Both conditions are needed: the round must have opened for input and the run must still
        // be in play. At 60 frames a second the default limit of 5 s is 300 frames.
        for (int i = 0; i < int(limit * 60) && !(g->canAnswer && gm->gameState == GameState::Playing); ++i) Frame();
        return g->canAnswer && gm->gameState == GameState::Playing;
    }
    // The pillar that lights the bulb now, worked out from the rungs on the ladder.
    int RightPillar() const {
        // Each rung swaps the two pillars it joins, so the three starts top out on three different
        // pillars and just one of them lights the bulb.
        for (int s = 0; s < 3; ++s)
            if (g->Destination(s) == g->selectBulb) return s;
        return -1;
    }
    void Answer(bool right) {
        ASSERT_TRUE(Ready());
        const int good = RightPillar();
        ASSERT_GE(good, 0);
        // Since no two starts share a destination, the pillar next to the right one, wrapping from
        // 2 to 0, is sure to miss.
        Press(right ? good : (good + 1) % 3);
        // The verdict comes once the spark has topped out.
        const uint16_t round = g->curRound;
        // The round counter moves with the verdict, so it marks the end of the trip. The loop also
        // stops if the run ends first, and gives up after 5 s.
        for (int i = 0; i < 5 * 60 && g->curRound == round && gm->gameState == GameState::Playing; ++i) Frame();
        Frame();  // the end checks and the goal text follow in the next frame
    }
    bool Lit() const { return g->lightbulb->picture == g->bulbOn; }
};
}  // namespace

TEST(G6, TheFirstRungJoinsPillarsZeroAndOneAndTheSparkCrossesIt) {
    // From pillar 0 the spark ends on 1, from 1 on 0, from 2 it stays on 2; the way points climb
    // the foot, cross at the rung's height and end on the top of the pillar reached.
    struct Case {
        int press, lands;
    };
    // A new world for each start, because the ladder holds a single rung only in the first round.
    for (Case c : {Case{0, 1}, Case{1, 0}, Case{2, 2}}) {
        SCOPED_TRACE(c.press);
        SparkLadder w;
        ASSERT_NE(w.g, nullptr);
        EXPECT_EQ(w.arcade()->textTarget->text, "0/10");
        ASSERT_TRUE(w.Ready());
        ASSERT_EQ(w.g->connectionList.size(), 1u);
        ASSERT_EQ(w.g->rungs.size(), 1u);
        const G6::ConnectionLine rung = w.g->connectionList[0];
        EXPECT_EQ(rung.GetConnect(), 0);
        EXPECT_EQ(w.g->lightbulb->picture, w.g->bulbOff);
        const float h = float(rung.GetPoint());
        // Pillars stand 200 apart around the centre: 0 at -200, 1 at 0 and 2 at 200.
        const float fromX = float(c.press) * 200 - 200, toX = float(c.lands) * 200 - 200;

        w.Press(c.press);
        EXPECT_FALSE(w.g->canAnswer);
        // selectPillar holds the pillar the spark will top out on, not the one pressed, and it is
        // known before the spark has moved.
        EXPECT_EQ(w.g->selectPillar, c.lands);
        // The foot is at -175 and the top at 100. Rung heights run from -138 to 60, so a crossing
        // lies strictly between them. A trip without a crossing has two way points, one with a
        // crossing four.
        std::vector<eng::Vec2> expected{{fromX, -175}};
        if (c.press != c.lands) expected.insert(expected.end(), {{fromX, h}, {toX, h}});
        expected.push_back({toX, 100});
        EXPECT_EQ(w.g->path, expected);

        // The spark passes every way point in order, a tenth of a second apart, then the verdict.
        const bool right = c.lands == w.g->selectBulb;
        size_t next = 0;
        int frames = 2;  // the press took two
        for (; frames < 120 && w.g->curRound == 0; ++frames) {
            // The index moves on only when the spark is on the expected point in both axes, so a
            // skipped or swapped way point leaves it short. The loop stops at the verdict, so the
            // top must be seen in a frame before it.
            if (next < expected.size() && std::abs(w.Pos(w.g->spark).x - expected[next].x) < 0.01f &&
                std::abs(w.Pos(w.g->spark).y - expected[next].y) < 0.01f)
                ++next;
            w.Frame();
        }
        EXPECT_EQ(next, expected.size()) << "way points reached";
        // 0.1 s is 6 frames, so a trip of four way points takes about 24 frames and one of two
        // about 12.
        EXPECT_NEAR(frames, 6 * int(expected.size()), 2);
        EXPECT_EQ(w.g->curRound, 1);
        // Where the bulb hangs depends on the seed, so whether a start is right is computed and
        // not written into the cases.
        EXPECT_EQ(w.g->ansCorrect, right ? 1 : 0);
        w.Frame();
        EXPECT_EQ(w.Pos(w.g->spark), w.g->sparkRest) << "back at rest for the next trip";
        for (eng::Object* tail : w.g->sparkTrail) EXPECT_EQ(w.Pos(tail), w.g->sparkRest);
        EXPECT_TRUE(w.g->path.empty());
        EXPECT_EQ(w.arcade()->textTarget->text, "1/10");
    }
}

TEST(G6, ALitBulbShowsUntilTheNextRoundOpensAndADarkOneStaysDark) {
    SparkLadder w;
    ASSERT_TRUE(w.Ready());
    w.Press(w.RightPillar());
    // The loop stops in the very frame of the verdict, so the next line sees the bulb before
    // anything later can change it.
    for (int i = 0; i < 120 && w.g->curRound == 0; ++i) w.Frame();
    EXPECT_TRUE(w.Lit()) << "the bulb lights as the verdict is given";
    ASSERT_TRUE(w.Ready());
    EXPECT_FALSE(w.Lit()) << "and goes dark when the next round takes input";

    w.Press((w.RightPillar() + 1) % 3);
    // Checked in each frame of the trip and not just at its end, so that even a one-frame flash of
    // the lit picture would fail.
    for (int i = 0; i < 180 && w.g->curRound == 1; ++i) {
        w.Frame();
        EXPECT_FALSE(w.Lit());
    }
    EXPECT_EQ(w.g->ansCorrect, 1);
}

TEST(G6, EveryRoundAddsARungAtAFreshHeightAndTheLadderEndsFullyUsed) {
    SparkLadder w;
    const eng::Object* tmpl = w.g->connection;
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(w.Ready());
        ASSERT_EQ(w.g->rungs.size(), size_t(round + 1)) << "round n shows n + 1 rungs";
        // Even rounds join pillars 0 and 1, odd ones 1 and 2; the list stays sorted by height.
        eng::Object* rung = w.g->rungs.back();
        // rungs keeps the order of adding, so its last entry is this round's rung; in the sorted
        // connectionList the same rung can sit anywhere.
        EXPECT_EQ(rung->parent(), tmpl->parent());
        EXPECT_TRUE(rung->activeSelf());
        // The midpoint of the joined pair: -100 lies between pillars at -200 and 0, and 100
        // between those at 0 and 200.
        EXPECT_EQ(rung->rect().anchoredPosition.x, round % 2 == 0 ? -100.f : 100.f);
        EXPECT_EQ(rung->rect().localRotation, 90);
        // Turned by 90 degrees, the 200 of height becomes the width and spans the gap between two
        // pillars.
        EXPECT_EQ(rung->rect().sizeDelta, (eng::Vec2{15, 200}));
        EXPECT_TRUE(std::is_sorted(w.g->connectionList.begin(), w.g->connectionList.end(),
                                   [](auto& a, auto& b) { return a.point < b.point; }));
        // The bulb slides over the pillar drawn for it.
        w.Seconds(0.3);
        EXPECT_NEAR(w.Pos(&w.g->lightbulb->obj()).x, float(w.g->selectBulb) * 200 - 200, 1e-3);
        // Rounds 0, 3, 6 and 9 are answered wrong, which shows that the ladder grows whatever the
        // verdict.
        w.Answer(round % 3 != 0);
    }
    EXPECT_FALSE(tmpl->activeSelf()) << "the template itself is never shown";
    std::set<int32_t> heights;
    int across01 = 0;
    for (const auto& c : w.g->connectionList) {
        heights.insert(c.point);
        across01 += c.connect == 0;
    }
    std::set<int32_t> all;
    for (int k = 1; k <= 10; ++k) all.insert(k * 22 - 160);
    // A set drops duplicates, so equality proves that all heights occur; with the list's size of
    // 10 checked below, none can occur twice.
    EXPECT_EQ(heights, all) << "all ten heights, each once";
    // Rounds 0, 2, 4, 6 and 8 join pillars 0 and 1.
    EXPECT_EQ(across01, 5);
    for (eng::Object* rung : w.g->rungs) {
        const float y = rung->rect().anchoredPosition.y;
        EXPECT_TRUE(all.count(int32_t(y))) << y;
    }
    EXPECT_EQ(w.g->curRound, 10);
    // An end state of 2 means the goal was reached; 1 means the clock ran out.
    EXPECT_EQ(w.arcade()->endGameState, 2);
    // No eleventh height exists: asking for one adds nothing rather than drawing for ever.
    EXPECT_FALSE(w.g->GeneratePoint(0).has_value());
    EXPECT_EQ(w.g->connectionList.size(), 10u);
}

TEST(G6, TenAnswersRightOrWrongEndTheRunWithSixtyARightAnswerAndTheTimeBonus) {
    // The clock is held where the case puts it so that the time bonus is exact: one point per
    // 12.5 ms left, rounded up, at most 400.
    struct Case {
        int right;
        float msLeft;
        int score;
    };
    // 4988 ms is 399.04 steps of 12.5 and rounds up to 400, while 4987 is 398.96 and gives 399.
    // With 7 right, 12 ms adds one point to 420; with 3 right, 13 ms adds two to 180. 6000 ms
    // would be 480 points and is cut to 400.
    for (Case c : {Case{10, 6000, 1000}, Case{10, 4988, 1000}, Case{10, 4987, 999}, Case{7, 12, 421},
                   Case{3, 13, 182}, Case{0, 30000, 400}}) {
        SCOPED_TRACE(testing::Message() << c.right << " right, " << c.msLeft << " ms");
        SparkLadder w;
        for (int round = 0; round < 10; ++round) {
            // The clock is stopped before the last answer, so the spark's trip takes nothing off
            // the time the case sets.
            if (round == 9) {
                w.arcade()->ToggleTimer(false);
                w.arcade()->currentTime = c.msLeft;
            }
            w.Answer(round < c.right);
        }
        EXPECT_EQ(w.g->ansCorrect, c.right);
        EXPECT_EQ(w.arcade()->endGameState, 2) << "ten answers reach the goal, whatever their outcome";
        ASSERT_TRUE(w.Until(GameState::Result, 6));
        // scoreBonus holds the bulbs' share alone; the time bonus enters only in the result's
        // score.
        EXPECT_EQ(w.g->scoreBonus, 60 * c.right);
        EXPECT_EQ(w.Last("run.result")["score"], c.score);
        EXPECT_EQ(w.Count("run.bonus"), 1);
    }
}

TEST(G6, TimeRunningOutEndsTheRunAndKeepsTheAnswersGivenSoFar) {
    SparkLadder w;
    for (int round = 0; round < 7; ++round) w.Answer(true);
    ASSERT_TRUE(w.Ready());
    // 40 ms is under three frames, so the run ends while round 7 waits for a press.
    w.arcade()->currentTime = 40;
    ASSERT_TRUE(w.Until(GameState::Ending, 1));
    EXPECT_EQ(w.arcade()->endGameState, 1);
    EXPECT_EQ(w.arcade()->textTarget->text, "7/10");
    ASSERT_TRUE(w.Until(GameState::Result, 6));
    // 7 times 60, with no time left to add to it.
    EXPECT_EQ(w.Last("run.result")["score"], 420);
}

TEST(G6, TheLastVerdictInTheFrameTheClockRunsOutEndsTheRunOnceAsGoalReached) {
    SparkLadder w;
    for (int round = 0; round < 9; ++round) w.Answer(true);
    ASSERT_TRUE(w.Ready());
    w.Press(w.RightPillar());
    for (int i = 0; i < 5 * 60 && w.g->curRound == 9; ++i) w.Frame();
    ASSERT_EQ(w.g->curRound, 10);
    // The tenth verdict alone does not end the run: the goal is checked one frame later, which
    // leaves room to empty the clock in between.
    ASSERT_EQ(w.gm->gameState, GameState::Playing);
    w.arcade()->currentTime = 0;  // both end checks hold in the next frame
    w.Frame();
    EXPECT_EQ(w.arcade()->endGameState, 2);
    ASSERT_TRUE(w.Until(GameState::Result, 6));
    EXPECT_EQ(w.Count("run.ended"), 1);
    // Ten bulbs at 60 and nothing for time. The goal wins over the clock, and one end event shows
    // that the two did not both end the run.
    EXPECT_EQ(w.Last("run.result")["score"], 600);
}

TEST(G6, ATripUnderWayWhenTheClockRunsOutIsNotJudgedAndTheSparkLeavesTheLadder) {
    SparkLadder w;
    w.Answer(true);
    ASSERT_TRUE(w.Ready());
    const size_t rungs = w.g->rungs.size();
    w.Press(w.RightPillar());
    // 1 ms is gone in the next frame, while even a trip without a crossing takes 0.2 s, so the
    // spark is caught on its way.
    w.arcade()->currentTime = 1;
    ASSERT_TRUE(w.Until(GameState::Ending, 1));
    // 90 frames are 1.5 s. With two rungs a trip has at most six way points, or 0.6 s, so a move
    // still running would show up here.
    for (int i = 0; i < 90; ++i) {
        w.Frame();
        ASSERT_EQ(w.Pos(w.g->spark), w.g->sparkGone) << "frame " << i;
    }
    // Without this the loop below would pass on an empty tail and prove nothing.
    ASSERT_FALSE(w.g->sparkTrail.empty());
    for (eng::Object* tail : w.g->sparkTrail) EXPECT_EQ(w.Pos(tail), w.g->sparkGone) << "its tail with it";
    EXPECT_EQ(w.g->ansCorrect, 1);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->rungs.size(), rungs) << "no round starts after the end";
    EXPECT_FALSE(w.Lit());
    ASSERT_TRUE(w.Until(GameState::Result, 6));
    EXPECT_EQ(w.Last("run.result")["score"], 60);
}

TEST(G6, PressesAreJudgedOnlyOnceARoundAndOnlyWhilePlayed) {
    SparkLadder w;
    // During the count-in: nothing, not even a tap.
    w.Press(0);
    w.Press(2);
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_FALSE(w.g->canAnswer);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);

    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.g->Hint(), w.RightPillar());
    w.Press(w.RightPillar());
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone) << "nothing is judged during the trip";
    // Further presses during the trip count as taps but start no second trip.
    const auto path = w.g->path;
    w.Press(0);
    w.Press(1);
    // The judged press and the two during the trip.
    EXPECT_EQ(w.g->tappingCount, 3u);
    EXPECT_EQ(w.g->path, path);
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->ansCorrect, 1);

    // A press before the new rung's pause is over is not judged either.
    w.Answer(true);
    // The third rung appears before input opens; stopping at that moment puts the next press
    // inside the pause.
    for (int i = 0; i < 60 && w.g->rungs.size() < 3; ++i) w.Frame();
    ASSERT_EQ(w.g->rungs.size(), 3u);
    ASSERT_FALSE(w.g->canAnswer);
    w.Press(w.RightPillar());
    // An empty path means that no trip was started.
    EXPECT_TRUE(w.g->path.empty());
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.g->curRound, 2);
}

TEST(G6, TheSameSeedBuildsTheSameLadderAndMovesTheBulbAlike) {
    auto run = [](uint64_t seed) {
        SparkLadder w(seed);
        std::vector<int32_t> seen;
        for (int round = 0; round < 10; ++round) {
            EXPECT_TRUE(w.Ready());
            seen.push_back(w.g->selectBulb);
            w.Answer(true);
        }
        // Doubling the height leaves the lowest bit for the joined pair, so one number holds both:
        // height -138 with connect 1 gives -275.
        for (const auto& c : w.g->connectionList) seen.push_back(c.point * 2 + c.connect);
        return seen;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

TEST(G6, TheDemoPlayerLightsEveryBulbAtAccuracyOneAndNoneAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        SCOPED_TRACE(accuracy);
        SparkLadder w(11);
        w.AddDemoPlayer(accuracy, 5);
        ASSERT_TRUE(w.Until(GameState::Result, 60));
        auto result = w.Last("run.result");
        EXPECT_EQ(w.g->curRound, 10);
        if (accuracy == 1) {
            EXPECT_EQ(w.g->ansCorrect, 10);
            // 600 for the bulbs and the full 400 for time, so the demo player must finish with
            // more than 4987.5 ms left.
            EXPECT_EQ(result["score"], 1000);
            EXPECT_EQ(result["trophy"], 5);
        } else {
            EXPECT_EQ(w.g->ansCorrect, 0);
            EXPECT_EQ(result["score"], 400) << "only the time bonus";
            EXPECT_EQ(result["trophy"], 0);
        }
    }
}
