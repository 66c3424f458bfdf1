/*
 * Plays runs of the fish game frame by frame in a simulated world and checks them through the
 * game's public state and the last "run.result" message. A test waits until the bubble can be
 * answered, presses a button, and reads what changed; a press made before that wait is over is not
 * judged. Rules that depend on exact clock values set the clock, and where needed the counters,
 * directly instead of playing up to them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "engine/ui/Widgets.h"
#include "games/g3_passing_fish/G3.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
struct PassingFish : PlayWorld {
    G3* g = nullptr;
    // With any id but 3 nothing is started and g stays null, so a test can first write its own
    // template and definition and then call StartOwn.
    explicit PassingFish(uint64_t seed = 7, uint16_t id = 3) : PlayWorld(seed) {
        if (id != 3) return;
        Own(3);
        Start(3);
        g = game<G3>();
    }
    void StartOwn(uint16_t id) {
        Own(id);
        Start(id);
        g = game<G3>();
    }
    static float X(eng::Object* o) { return o->rect().anchoredPosition.x; }
    static float Y(eng::Object* o) { return o->rect().anchoredPosition.y; }
    // Steps at most limit * 60 frames, 300 by default, and reports failure instead of asserting,
    // so that a loop can use it to notice the end of a run. canAnswer alone would not do: after
    // time is up the round under way can still raise its bubble while the state is already Ending.
    bool Ready(double limit = 5) {
        for (int i = 0; i < int(limit * 60) && !(g->canAnswer && gm->gameState == GameState::Playing); ++i) Frame();
        return g->canAnswer && gm->gameState == GameState::Playing;
    }
    // The next choice, wrapping round: a correct answer of 2 gives (2 + 1) % 3 = 0.
    int Wrong() const { return (g->correctAnswer + 1) % 3; }
    void Answer(bool right) {
        ASSERT_TRUE(Ready());
        Press(right ? g->correctAnswer : Wrong());
    }
    const eng::Picture& Choice(int i) const { return g->selections[size_t(i)]->picture; }
    const eng::Picture& Creature() const { return g->swimming->picture; }
    // Ends the round count at the goal with the given answers and time left, the clock stopped.
    void EndWith(uint8_t right, float msLeft) {
        ASSERT_TRUE(Ready());
        // The clock must stand still before the time is set, or the frames up to the bonus would
        // eat into it: 4981 ms gives 250 points, but one 60th of a second less, about 4964 ms,
        // gives only 249. Raising curRound to maxRounds is what makes GoalReached true.
        arcade()->isTimerCountdown = false;
        arcade()->currentTime = msLeft;
        g->ansCorrect = right;
        g->curRound = g->maxRounds;
        ASSERT_TRUE(Until(GameState::Result, 5));
    }
};
}  // namespace

TEST(G3, EveryRoundShowsThePassingCreatureOnceAmongItsChoicesAndCrossesFaster) {
    PassingFish w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/20");
    // Collects the distinct x positions where creatures end up; two entries at the end mean that
    // both -600 and 600 occurred.
    std::set<float> ends;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(w.Ready());
        EXPECT_EQ(w.arcade()->textTarget->text, std::to_string(round) + "/20");
        EXPECT_EQ(w.g->Hint(), w.g->correctAnswer);
        EXPECT_EQ(w.Choice(w.g->correctAnswer), w.Creature());
        if (round < 6) {
            // The crabs, always in the same order.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Choice(i), w.g->crabs[size_t(i)]);
        } else {
            auto isFish = [&](const eng::Picture& p) {
                return std::find(w.g->fishes.begin(), w.g->fishes.end(), p) != w.g->fishes.end();
            };
            EXPECT_TRUE(isFish(w.Creature()));
            std::set<std::string> shown;
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(isFish(w.Choice(i)));
                shown.insert(w.Choice(i).name);
            }
            EXPECT_EQ(shown.size(), 3u) << "the passing fish among two other, different fishes";
        }
        // Twenty equal steps lead from 0.6 to 0.12, so each takes off 0.48 / 20 = 0.024. The first
        // crossing is already one step down, at 0.576.
        EXPECT_NEAR(w.g->swimSpeed, 0.6f - 0.024f * float(round + 1), 1e-4);
        // The crossing is over: the creature left the view on the side it faces.
        eng::Object* fish = &w.g->swimming->obj();
        // A creature with scale 1 ends at -600 and a mirrored one, with scale -1, at 600.
        EXPECT_NEAR(w.X(fish), -600 * fish->rect().localScale.x, 1e-3);
        ends.insert(w.X(fish));
        EXPECT_NEAR(w.Y(w.g->bubble), G3::kBubbleUp, 1e-3);
        w.Press(w.g->correctAnswer);
    }
    EXPECT_EQ(ends.size(), 2u) << "creatures come from both sides";
    EXPECT_NEAR(w.g->swimSpeed, 0.12f, 1e-4);
    EXPECT_EQ(w.arcade()->endGameState, 2);
    EXPECT_EQ(w.g->ansCorrect, 20);
    // More than 5000 ms must be left for the full time bonus expected below, as 5000 / 20 is 250;
    // the right answers add 20 * 37.5 = 750.
    EXPECT_GT(w.arcade()->currentTime, 5000);
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.g->scoreBonus, 750);
    EXPECT_EQ(w.g->timeBonus, 250);
    EXPECT_EQ(w.Last("run.result")["score"], 1000);
    EXPECT_EQ(w.Last("run.result")["trophy"], 5);
}

TEST(G3, ThePillarsCloseInOnceAsTheEleventhRoundBeginsAndNeverAgain) {
    PassingFish w;
    // Right and wrong answers alternate, which shows that the pillars wait for the number of
    // rounds played and not for the number of right answers.
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(w.Ready());
        EXPECT_EQ(w.X(w.g->pillarL), -60) << round;
        EXPECT_EQ(w.X(w.g->pillarR), 60) << round;
        EXPECT_FALSE(w.g->movedPillar);
        w.Answer(round % 2 == 0);
    }
    ASSERT_TRUE(w.Ready());
    EXPECT_TRUE(w.g->movedPillar);
    EXPECT_NEAR(w.X(w.g->pillarL), 20, 1e-3);
    EXPECT_NEAR(w.X(w.g->pillarR), -20, 1e-3);
    // Put back by hand, they stay put for the rest of the run.
    w.g->pillarL->rect().anchoredPosition.x = -60;
    w.g->pillarR->rect().anchoredPosition.x = 60;
    // Ready fails once the run has left Playing, which ends the loop; the check of curRound
    // afterwards makes sure that it did not stop early.
    while (w.gm->gameState == GameState::Playing) {
        if (!w.Ready()) break;
        w.Answer(true);
    }
    EXPECT_EQ(w.g->curRound, 20);
    EXPECT_EQ(w.X(w.g->pillarL), -60);
    EXPECT_EQ(w.X(w.g->pillarR), 60);
}

TEST(G3, OnlyAPressOnARisenBubbleIsJudged) {
    PassingFish w;
    // The count-in: nothing counts.
    for (int i = 0; i < 3; ++i) w.Press(i);
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_EQ(w.g->curRound, 0);

    // While the first creature crosses: a tap, not an answer.
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    EXPECT_FALSE(w.g->canAnswer);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    w.Press(0);
    EXPECT_EQ(w.g->tappingCount, 1u);
    EXPECT_EQ(w.g->curRound, 0);

    // A wrong answer ends the round all the same; the bubble sinks out of view at once.
    ASSERT_TRUE(w.Ready());
    w.Press(w.Wrong());
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->ansCorrect, 0);
    EXPECT_FALSE(w.g->canAnswer);
    EXPECT_EQ(w.Y(w.g->bubble), G3::kBubbleDown);
    EXPECT_EQ(w.arcade()->textTarget->text, "1/20");
    // Pressed again before the next bubble has risen: not judged.
    w.Press(0);
    w.Press(1);
    EXPECT_EQ(w.g->curRound, 1);
    // The tap during the crossing, the wrong answer and the two presses after it: presses that are
    // not judged still count as taps while the game is playing.
    EXPECT_EQ(w.g->tappingCount, 4u);

    // Time up: the round under way plays out, but its bubble takes no answer.
    w.arcade()->currentTime = 0;
    w.Frame();
    ASSERT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_EQ(w.arcade()->endGameState, 1);
    // The wait is bounded, so the press follows after at most 60 frames. Unlike the early presses
    // above, it must not even raise tappingCount, because the run is no longer playing.
    for (int i = 0; i < 60 && !w.g->canAnswer; ++i) w.Frame();
    w.Press(w.g->correctAnswer);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->ansCorrect, 0);
    EXPECT_EQ(w.g->tappingCount, 4u);
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.Last("run.result")["score"], 0);
}

TEST(G3, TheEndBonusIsThirtySevenAndAHalfARightAnswerAndOneA20msLeft) {
    struct Case {
        uint8_t right;
        float msLeft;
        uint16_t score, time;
    };
    // Answer points are cut to whole points while time points are rounded up. With 3 right and 21
    // ms, 112.5 becomes 112 and 21 / 20 = 1.05 becomes 2, a score of 114.
    const Case cases[] = {
        {20, 5000, 750, 250},   // the most
        {20, 30000, 750, 250},  // the time bonus is capped
        {20, 4981, 750, 250},   // 249.05 rounds up
        {20, 4979, 750, 249},
        {19, 2000, 712, 100},   // 712.5 is cut
        {19, 1999, 712, 100},
        {13, 0, 487, 0},
        {3, 21, 112, 2},
        {1, 1, 37, 1},
        {0, 19, 0, 1},
        {20, -12, 750, 0},  // a clock a frame below zero is no time left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.right) << " right, " << c.msLeft << " ms");
        PassingFish w;
        w.EndWith(c.right, c.msLeft);
        EXPECT_EQ(w.arcade()->endGameState, 2);
        EXPECT_EQ(w.g->scoreBonus, c.score);
        EXPECT_EQ(w.g->timeBonus, c.time);
        EXPECT_EQ(w.Last("run.result")["score"], c.score + c.time);
    }
}

TEST(G3, TimeUpAfterThirteenRightAnswersWinsNoTrophy) {
    PassingFish w;
    // Thirteen right answers are worth 13 * 37.5 = 487.5, cut to 487, and a clock at zero adds
    // nothing.
    for (int i = 0; i < 13; ++i) w.Answer(true);
    ASSERT_TRUE(w.Ready());
    w.arcade()->currentTime = 0;
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.arcade()->endGameState, 1);
    EXPECT_EQ(w.g->curRound, 13);
    EXPECT_EQ(w.Last("run.result")["score"], 487);
    EXPECT_EQ(w.Last("run.result")["trophy"], 0);
}

TEST(G3, AFishListTooShortForThreeOthersStillPlaysEveryRound) {
    // The template with only three fishes: the draw of three different others cannot succeed.
    nlohmann::json t;
    std::ifstream(std::string(QUORREL_CONTENT_SOURCE_DIR) + "/games/g3_passing_fish/template.json") >> t;
    auto& fishes = t["components"][0]["fishes"];
    fishes.erase(fishes.begin() + 3, fishes.end());
    // Id 0 keeps the constructor from starting a game, since the shortened template has to be
    // written and defined before the run that loads it.
    PassingFish w(7, 0);
    w.Write("games/g903_short/template.json", t.dump());
    w.Define(903, "G3", "games/g903_short/template.json");
    w.StartOwn(903);
    ASSERT_NE(w.g, nullptr);
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(w.Ready()) << round;
        // Counts the choices that show the creature. Exactly one is required even when the draw
        // falls back; whether the other two differ from each other is left open.
        int shown = 0;
        for (int i = 0; i < 3; ++i) shown += w.Choice(i) == w.Creature();
        EXPECT_EQ(shown, 1) << round;
        w.Press(w.g->correctAnswer);
    }
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.g->ansCorrect, 20);
}

TEST(G3, TheDemoPlayerScoresTheMostAtAccuracyOneAndOnlyTheTimeBonusAtZero) {
    // Wrong answers cost nothing in this game, so accuracy 0 still plays all twenty rounds and
    // keeps the 250 time points, while accuracy 1 adds 750 to them.
    for (float accuracy : {1.f, 0.f}) {
        SCOPED_TRACE(accuracy);
        PassingFish w(11);
        w.AddDemoPlayer(accuracy, 5);
        ASSERT_TRUE(w.Until(GameState::Result, 60));
        EXPECT_EQ(w.g->curRound, 20);
        EXPECT_EQ(w.g->ansCorrect, accuracy == 1 ? 20 : 0);
        EXPECT_EQ(w.Last("run.result")["score"], accuracy == 1 ? 1000 : 250);
        EXPECT_EQ(w.Last("run.result")["trophy"], accuracy == 1 ? 5 : 0);
    }
}
