/*
 * Runs the duel in a simulated play world and checks its rules: hand moves, contact turns, serves,
 * points and losses, crabs, the opponent, the end score and the demo player. A Duel starts the
 * game; a test then steps frames to a state or to the first serve, overwrites public run state
 * such as the ball, the points or the clock, and steps on to compare the outcome. Tests that place
 * the ball wait for the serve first, because a serve still pending would replace the direction
 * they set. A fresh Duel carries nothing over from the one before; the contact test calls a static
 * function and needs no world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/ui/Widgets.h"
#include "games/g24_beach_ball_duel/G24.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
// The game multiplies its speeds by the screen scale, so expected speeds carry the same factor:
// 400 becomes about 445.3 units a second.
constexpr float kScale = 1140.f / 1024.f;  // the test canvas is 1140 high

// A play world with the duel already started. The game pointer is fetched only after Start, and
// the tests use it to read and overwrite the run's public fields.
struct Duel : PlayWorld {
    G24* g = nullptr;
    explicit Duel(uint64_t seed = 7) : PlayWorld(seed) {
        Own(24);
        Start(24);
        g = game<G24>();
    }
    eng::Vec2 Ball() const { return g->ballT->rect().anchoredPosition; }
    static float X(const eng::Object* o) { return o->rect().anchoredPosition.x; }
    static float Y(const eng::Object* o) { return o->rect().anchoredPosition.y; }
    // Frames until the first serve has set the ball moving.
    bool UntilServed(double limit = 6) {
        // Direction 0 marks a ball waiting for its serve. The limit is turned into frames at 60 a
        // second, so 6 seconds give at most 360 frames and a serve that never comes fails the
        // caller instead of looping forever.
        for (int i = 0; i < int(limit * 60) && g->moveDir == 0; ++i) Frame();
        return g->moveDir != 0;
    }
    // The ball put somewhere by hand, flying along `dir` from the next physics step on.
    void Fly(eng::Vec2 at, uint8_t dir) {
        g->ballT->rect().anchoredPosition = at;
        // The direction must be set before BallMove, which derives the velocity from it. Direction
        // 0 parks the ball in place. The speed is left as it was, so the ball flies at whatever
        // ballSpeed the run has reached.
        g->moveDir = dir;
        g->BallMove();
    }
    int Serves() const { return Count("g24.serve"); }
};
}  // namespace

TEST(G24, TheHandMovesBetweenThreePlacesAndNoFurther) {
    struct Case {
        std::vector<int> presses;  // 0 left, 1 right
        int place;
    };
    // A press towards a side the hand already stands on changes nothing. For 0, 0, 1, 1, 1 the
    // place goes -1, -1, 0, 1, 1.
    const Case cases[] = {
        {{0}, -1}, {{0, 0}, -1}, {{0, 0, 0}, -1}, {{1, 1, 1}, 1}, {{0, 1}, 0}, {{0, 0, 1, 1, 1}, 1}, {{1, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        Duel w;
        // Presses during the count-in move nothing.
        w.Seconds(1);
        w.Press(0);
        EXPECT_EQ(w.g->handPos, 0);
        EXPECT_EQ(w.g->tappingCount, 0u);
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        for (int p : c.presses) w.Press(p);
        EXPECT_EQ(w.g->handPos, c.place) << c.presses.size() << " presses";
        // Longer than the 0.2 second move, so the hand has arrived; a later press cancels the
        // earlier move, so only the last target counts.
        w.Seconds(0.25);
        EXPECT_NEAR(Duel::X(w.g->h1), c.place * 180.f, 1e-3);
        // Presses that could not move the hand are counted too: three presses to the left count 3
        // although the hand moved one place.
        EXPECT_EQ(w.g->tappingCount, c.presses.size());
    }
}

TEST(G24, ThePlayersHandGetsToItsPlaceInAFifthOfASecondEasingOut) {
    Duel w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Press(1);
    // The press is handled in the first of its two frames; the move eases out, so it is more than
    // halfway after a third of its time.
    w.Seconds(0.1 - 1.0 / 60);
    // Half of the 0.2 seconds with cubic easing out covers 1 - 0.5 cubed = 0.875 of the way, or
    // 157.5 of 180. An even move would only be at 90 and fail here.
    EXPECT_GT(Duel::X(w.g->h1), 150);
    EXPECT_LT(Duel::X(w.g->h1), 180);
    w.Seconds(0.12);
    EXPECT_NEAR(Duel::X(w.g->h1), 180, 1e-3);
}

TEST(G24, AContactTurnsTheBallByTheSideOfTheBallItLiesOn) {
    struct Case {
        float px, py;  // the contact, for a ball at (100, 200)
        uint8_t dir, turned;
    };
    // The tolerance is compared strictly: at x 120 the contact is not beyond 100 + 20, so it
    // counts as straight below and 6 becomes 2, while 121 makes it lower right and 6 becomes 5. A
    // zero in the turn table leaves the direction unchanged, as for a contact below a ball flying
    // along 1.
    const Case cases[] = {
        {100, 170, 5, 1}, {100, 170, 8, 4}, {100, 170, 1, 1},  // below; a ball going up keeps going
        {120, 170, 6, 2}, {121, 170, 6, 5},                    // the band is 20 each side, inclusive
        {100, 230, 3, 7}, {100, 230, 7, 7},                    // above
        {60, 200, 2, 3}, {60, 200, 6, 7}, {60, 200, 4, 4},     // left
        {140, 200, 4, 1}, {140, 200, 8, 5},                    // right
        {70, 170, 5, 3}, {70, 170, 7, 8},                      // lower left
        {70, 230, 1, 7}, {70, 230, 3, 4},                      // upper left
        {130, 170, 7, 1}, {130, 170, 6, 5},                    // lower right
        {130, 230, 3, 5}, {130, 230, 8, 7},                    // upper right
        {110, 190, 5, 5}, {100, 180, 6, 6},                    // within the ball's middle: no side
        {100, 170, 0, 0},                                      // a stopped ball stays stopped
    };
    for (const Case& c : cases)
        EXPECT_EQ(G24::TurnAt(c.dir, {100, 200}, {c.px, c.py}, 20), c.turned)
            << "direction " << int(c.dir) << " at (" << c.px << ", " << c.py << ")";
}

TEST(G24, TheServeComesFromTheMiddleOneSecondIntoPlayInOneOfTheEightDirections) {
    // Nine slots let directions 1 to 8 index the counts directly; slot 0 stays empty.
    std::vector<int> seen(9, 0);
    for (uint64_t seed : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        Duel w(seed);
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        EXPECT_EQ(w.Ball(), (eng::Vec2{0, 10}));
        // Just short of the one second serve delay. The ball already lies at its serving place,
        // because ResetBall puts it there before it starts waiting.
        w.Seconds(0.95);
        EXPECT_EQ(w.g->moveDir, 0) << "still waiting";
        ASSERT_TRUE(w.UntilServed(0.1));
        ASSERT_GE(w.g->moveDir, 1);
        ASSERT_LE(w.g->moveDir, 8);
        ++seen[w.g->moveDir];
        const eng::Vec2 d = G24::Direction(w.g->moveDir);
        const eng::Vec2 v = w.g->ball->velocity();
        // The direction vectors are about 1.08 long, so this holds only because BallMove divides
        // by the length before applying the speed.
        EXPECT_NEAR(v.Length(), 400 * kScale, 0.05f);
        // The cross product is zero for parallel vectors but also for opposite ones; the dot
        // product below rules out the opposite way.
        EXPECT_NEAR(v.x * d.y - v.y * d.x, 0, 0.05f) << "along its direction";
        EXPECT_GT(v.x * d.x + v.y * d.y, 0);
        const eng::Vec2 from = w.Ball();
        // Six frames are 0.1 seconds, about 45 units of flight, which is too short to reach a side
        // wall at 220 and be turned.
        w.Frames(6);
        EXPECT_NEAR(w.Ball().x - from.x, v.x * 0.1f, 0.5f);
        EXPECT_NEAR(w.Ball().y - from.y, v.y * 0.1f, 0.5f);
    }
    int kinds = 0;
    for (int n : seen) kinds += n > 0;
    EXPECT_GE(kinds, 4) << "the direction is drawn, not fixed";
}

TEST(G24, ABallPastTheOpponentIsAPointAndPastThePlayerALoss) {
    for (bool past : {true, false}) {
        SCOPED_TRACE(past ? "past the opponent" : "past the player");
        Duel w;
        ASSERT_TRUE(w.UntilServed());
        w.g->curRound = 3;  // the next serve takes its speeds from the points won
        // 455 lies beyond the limit of 450, and the direction leads further out, so the very next
        // frame decides the point or loss.
        w.Fly({0, past ? 455.f : -455.f}, past ? 3 : 6);
        w.Frame();
        EXPECT_EQ(w.g->curRound, past ? 4 : 3);
        EXPECT_EQ(w.g->lose, past ? 0 : 1);
        EXPECT_TRUE(past ? w.arcade()->animCorrect->IsPlaying("Right") : w.arcade()->animWrong->IsPlaying("Wrong"));
        // ResetBall runs up to its wait within the same frame, so the ball is already stopped and
        // its speeds are already set for the next serve.
        EXPECT_EQ(w.g->moveDir, 0);
        EXPECT_EQ(w.g->ball->velocity(), (eng::Vec2{0, 0}));
        EXPECT_EQ(w.g->ballSpeed, 400);
        // The point is added before the reset reads it: 4 points give 4 * 4 + 10 = 26 and a follow
        // speed of 40 * 4 + 120 = 280, while a loss leaves 3 points and gives 22 and 240.
        EXPECT_EQ(w.g->incSpeed, past ? 26 : 22);
        EXPECT_EQ(w.g->followSpeed, past ? 280 : 240);
        w.Frame();
        EXPECT_EQ(w.Ball(), (eng::Vec2{0, 10}));
        EXPECT_NE(w.g->root->rect().anchoredPosition, (eng::Vec2{0, 0})) << "the beach shakes";
        EXPECT_EQ(w.arcade()->textTarget->text, past ? "4/5" : "3/5");
        const int serves = w.Serves();
        // Covers both the serve delay and the shake, which last one second each.
        w.Seconds(1.05);
        EXPECT_EQ(w.Serves(), serves + 1) << "served again after a second";
        EXPECT_EQ(w.g->root->rect().anchoredPosition, (eng::Vec2{0, 0})) << "and the shake is over";
    }
}

TEST(G24, TheWallsTurnTheBallBackAndSpeedItUpInEveryFrameItIsBeyond) {
    struct Case {
        float x;
        uint8_t dir, turned;
    };
    // Each ball starts 10 units inside a wall. The steep directions 6 and 7 drift only about 2.8
    // units sideways a frame, so they need several frames to get beyond it.
    const Case cases[] = {{-210, 1, 4}, {-210, 6, 7}, {210, 4, 1}, {210, 7, 6}};
    for (const Case& c : cases) {
        Duel w;
        ASSERT_TRUE(w.UntilServed());
        w.Fly({c.x, 0}, c.dir);
        int beyond = 0;
        for (int i = 0; i < 30; ++i) {
            w.Frame();
            beyond += std::fabs(w.Ball().x) > 220;
        }
        EXPECT_EQ(w.g->moveDir, c.turned) << int(c.dir);
        EXPECT_GE(beyond, 1) << "the turn is decided past the wall";
        // With no point won each speed-up adds 10. Three frames beyond the wall would leave
        // ballSpeed at 430, while the velocity keeps the 410 it got at the turn, since BallMove
        // runs only when the direction changes.
        EXPECT_EQ(w.g->ballSpeed, 400 + 10 * beyond);
        const eng::Vec2 d = G24::Direction(c.turned);
        // The speed-ups after the turn wait for the next one.
        EXPECT_NEAR(w.g->ball->velocity().Length(), 410 * kScale, 0.1f) << "the speed at the turn";
        EXPECT_GT(w.g->ball->velocity().x * d.x, 0);
    }
}

TEST(G24, ABallOnThePlayersHandGoesBackUpAndOneBesideItIsLost) {
    struct Case {
        float x;
        uint8_t dir, after;
        int lost;
    };
    // The hand stands in the middle. The ball beside it is turned by the left wall and still
    // comes down out of its reach.
    const Case cases[] = {{0, 6, 2, 0}, {-40, 7, 3, 0}, {-200, 6, 7, 1}};
    // The first two balls drift about 37 units sideways on their way down and still meet the hand.
    // The third turns at the left wall and passes the hand about 200 units from the middle.
    for (const Case& c : cases) {
        Duel w;
        ASSERT_TRUE(w.UntilServed());
        w.Fly({c.x, -150}, c.dir);
        float lowest = 0;
        // A turn ends this loop as well as a loss. For the ball beside the hand that is the turn
        // at the wall, so a second loop below follows it down until it is lost.
        for (int i = 0; i < 60 && w.g->lose == 0 && w.g->moveDir == c.dir; ++i) {
            w.Frame();
            lowest = std::min(lowest, w.Ball().y);
        }
        if (c.lost) {
            for (int i = 0; i < 60 && w.g->lose == 0; ++i) w.Frame();
            EXPECT_EQ(w.g->lose, 1) << c.x;
            continue;
        }
        EXPECT_EQ(w.g->moveDir, c.after) << c.x;
        EXPECT_GT(w.g->ballSpeed, 400) << "the bounce sped it up";
        EXPECT_LT(lowest, -230);
        EXPECT_GT(lowest, -260) << "turned as it touched the fingers";
        w.Seconds(0.3);
        EXPECT_GT(w.Ball().y, lowest + 50) << "on its way back up";
        EXPECT_EQ(w.g->lose, 0);
    }
}

TEST(G24, CrabsWalkFromTheThirdPointOnAndOneHitLeavesPlayUntilItsGroupComesRound) {
    Duel w;
    ASSERT_TRUE(w.UntilServed());
    const float c1 = Duel::X(w.g->c1), c3 = Duel::X(w.g->c3);
    w.g->curRound = 2;
    w.Seconds(0.5);
    EXPECT_EQ(Duel::X(w.g->c1), c1) << "standing still before the third point";
    EXPECT_EQ(Duel::X(w.g->c3), c3);

    w.g->curRound = 3;
    w.Frames(30);
    // One frame's walk, about 1.86 units, so 30 frames move a group by about 55.7.
    const float step = 100 * kScale / 60;
    EXPECT_NEAR(Duel::X(w.g->c1), c1 - 30 * step, 0.05f) << "the lower row walks left";
    EXPECT_NEAR(Duel::X(w.g->c3), c3 + 30 * step, 0.05f) << "the upper row walks right";

    // The lower group in the middle of the field, a ball coming down onto its left crab.
    w.g->c1->rect().anchoredPosition.x = 0;
    w.Frame();
    eng::Object* crab = w.g->c1->children().front().get();
    ASSERT_EQ(crab->name(), "Crab");
    // A crab's position is relative to its group, so the two are added to get its place in the
    // field.
    const float crabX = Duel::X(w.g->c1) + Duel::X(crab);
    w.Fly({crabX, -20}, 7);
    // Stops at the frame of the turn, so the crab is looked at right after the hit and before its
    // group can come round.
    for (int i = 0; i < 30 && w.g->moveDir == 7; ++i) w.Frame();
    EXPECT_EQ(w.g->moveDir, 3) << "turned back up";
    EXPECT_EQ(Duel::Y(crab), 1000) << "out of play";
    EXPECT_EQ(Duel::Y(w.g->c1->children().back().get()), 0) << "its neighbour stays";

    // The group walks off the left end and comes back on the right with the crab in it.
    w.g->c1->rect().anchoredPosition.x = -599;
    // One step takes the group from -599 to about -600.9, past the limit of 600. It is then set to
    // exactly 600 rather than moved by the overshoot.
    w.Frame();
    EXPECT_EQ(Duel::X(w.g->c1), 600);
    EXPECT_EQ(Duel::Y(w.g->c1), -120);
    // Wrapping sets the height of the crabs in the group back to 0 and keeps their x, which brings
    // the hit crab back into its old gap.
    EXPECT_EQ(Duel::Y(crab), 0);
    // The upper groups likewise, from the right end to the left.
    w.g->c4->rect().anchoredPosition.x = 599;
    w.Frame();
    EXPECT_EQ(Duel::X(w.g->c4), -600);
    EXPECT_EQ(Duel::Y(w.g->c4), 120);
}

TEST(G24, TheOpponentFollowsTheBallOnlyWhileItIsInTheOpponentsHalf) {
    Duel w;
    ASSERT_TRUE(w.UntilServed());
    // Direction 0 holds the ball still, so the opponent's hand is the only thing moving and its
    // path can be computed exactly.
    w.Fly({150, 5}, 0);
    const float start = Duel::X(w.g->h2);
    w.Seconds(0.5);
    EXPECT_EQ(Duel::X(w.g->h2), start) << "the ball is not above 10";

    w.Fly({150, 60}, 0);
    w.Seconds(0.5);
    const float speed = 120 * kScale;  // no point won yet
    EXPECT_NEAR(Duel::X(w.g->h2), start + std::copysign(speed * 0.5f, 150 - start), 0.05f);
    w.Seconds(2);
    // Exact equality works because the last step is clamped to the remaining gap; a full step
    // would swing around 150 instead.
    EXPECT_EQ(Duel::X(w.g->h2), 150) << "on the ball's x, and still there";
    w.Fly({-100, 60}, 0);
    w.Seconds(0.25);
    EXPECT_NEAR(Duel::X(w.g->h2), 150 - speed * 0.25f, 0.05f);
}

TEST(G24, TheEndScoreIsAHundredAPointOnePerTenMillisecondsLeftLessFiftyALoss) {
    struct Case {
        uint16_t points;
        uint8_t losses;
        float msLeft;  // < 0: the clock runs out
        int score;
    };
    // A started 10 ms counts in full: 4985 gives 499 and 1 gives 1. Five points, three losses and
    // ample time make 500 + 500 - 150 = 850. Two points with nine losses would be 200 - 450, which
    // is held at 0. A run ended by the clock gets no time bonus.
    const Case cases[] = {
        {5, 0, 5000, 1000}, {5, 0, 60000, 1000}, {5, 0, 4985, 999}, {5, 0, 4991, 1000}, {5, 0, 1, 501},
        {5, 3, 20000, 850}, {3, 1, -1, 250},     {2, 9, -1, 0},     {0, 0, -1, 0},      {4, 0, -1, 400},
    };
    for (const Case& c : cases) {
        Duel w;
        ASSERT_TRUE(w.UntilServed());
        w.g->lose = c.losses;
        if (c.msLeft >= 0) {
            // The clock is stopped before it is set, so the time left stays exact until the points
            // set below end the run.
            w.arcade()->ToggleTimer(false);
            w.arcade()->currentTime = c.msLeft;
            w.g->curRound = c.points;
        } else {
            w.g->curRound = c.points;
            w.arcade()->currentTime = 1;
        }
        ASSERT_TRUE(w.Until(GameState::Result, 10));
        EXPECT_EQ(w.arcade()->endGameState, c.msLeft >= 0 ? 2 : 1);
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << c.points << " points, " << int(c.losses) << " lost, " << c.msLeft;
        // Losses are taken off separately and do not reduce this part.
        EXPECT_EQ(w.g->scoreBonus, c.points * 100);
    }
}

TEST(G24, TheFifthPointEndsTheRunOnceAndTheBallStops) {
    Duel w;
    ASSERT_TRUE(w.UntilServed());
    w.g->curRound = 4;
    w.Fly({0, 455}, 2);
    w.Frame();
    EXPECT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_EQ(w.arcade()->endGameState, 2);
    EXPECT_EQ(w.g->curRound, 5);
    const int serves = w.Serves();
    // Outlasts the serve delay. ResetBall returns at once when all points are won, without
    // stopping the ball; LateUpdate does that once the state is Ending.
    w.Seconds(1.5);
    EXPECT_EQ(w.Serves(), serves) << "no serve after the fifth point";
    EXPECT_EQ(w.g->ball->velocity(), (eng::Vec2{0, 0}));
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.Count("run.ended"), 1);
    EXPECT_EQ(w.Count("run.bonus"), 1);
    EXPECT_EQ(w.g->curRound, 5);
}

TEST(G24, TimeRunningOutWhileTheBallWaitsServesNothingMore) {
    Duel w;
    ASSERT_TRUE(w.UntilServed());
    w.Fly({0, -455}, 6);
    w.Frame();
    ASSERT_EQ(w.g->lose, 1);
    const int serves = w.Serves();
    // The clock runs out while ResetBall is waiting. After its wait it finds the game no longer
    // playing and leaves the ball at the serving place.
    w.arcade()->currentTime = 1;
    w.Seconds(1.5);
    EXPECT_EQ(w.arcade()->endGameState, 1);
    EXPECT_EQ(w.Serves(), serves);
    EXPECT_EQ(w.g->moveDir, 0);
    EXPECT_EQ(w.Ball(), (eng::Vec2{0, 10}));
    // A press under the end banner moves nothing.
    w.Press(1);
    EXPECT_EQ(w.g->handPos, 0);
}

TEST(G24, TheSeaScrollsInEveryState) {
    Duel w;
    // The states are listed in the order a run passes through them, so one world serves for both.
    for (GameState s : {GameState::NotPlaying, GameState::Playing}) {
        ASSERT_TRUE(w.Until(s, 5));
        w.Seconds(0.5);
        const float t = float(eng::Time::time());
        EXPECT_NEAR(w.g->sea->uvRect.x, -0.08f * t, 1e-4);
        EXPECT_NEAR(w.g->sea->uvRect.y, 0.08f * t, 1e-4);
        // At time 0 both offsets would be 0 and match without any scrolling.
        EXPECT_GT(t, 0);
    }
}

TEST(G24, TheDemoPlayerWinsEveryPointAtFullAccuracyAndNoTrophyAtZero) {
    for (uint64_t seed : {2, 5, 9}) {
        for (float accuracy : {1.f, 0.f}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", accuracy " << accuracy);
            Duel w(seed);
            // The demo player gets a seed of its own, derived from the world's, so a failing pair
            // can be repeated.
            w.AddDemoPlayer(accuracy, seed * 7 + 1);
            ASSERT_TRUE(w.Until(GameState::Result, 80));
            const auto result = w.Last("run.result");
            if (accuracy == 1) {
                EXPECT_EQ(w.arcade()->endGameState, 2);
                EXPECT_LE(w.g->lose, 1);
                // Five points give 500, so 950 allows either one loss with the full time bonus or
                // no loss with a time bonus of at least 450.
                EXPECT_GE(result["score"], 950);
            } else {
                EXPECT_EQ(result["trophy"], 0) << result.dump();
                EXPECT_GT(w.g->lose, w.g->curRound);
            }
        }
    }
}
