/*
 * Plays the cannon game frame by frame in a test world and checks its swings, shots, scoring and
 * ending. The Cannon fixture starts the game and offers the moves the tests are built from: Ready
 * waits for a column at rest, FireWhen presses at a moment ShotHits is sure about, and Land waits
 * for the flight to end. Many tests lean on ShotHits to pick their shots, so one test sets its
 * forecasts against the physics. The end values of endGameState tell the outcomes apart: 2 for the
 * goal reached, 1 for the clock run out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/AudioManager.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "games/g12_barrel_cannon/G12.h"
#include "tests/play/PlayWorld.h"

namespace {
// The aim has to be asked with the same frame length the world runs at, or its steps would not
// match the flight.
constexpr float kDt = 1.f / 60.f;

// A silent audio device that still keeps which voice plays what, so a test can tell the sounds.
struct SilentAudio {
    SilentAudio() { eng::AudioDevice::Open(eng::AudioBackend::Null); }
    ~SilentAudio() { eng::AudioDevice::Close(); }
};

// SilentAudio comes first among the bases, so the audio device is open before the world is built
// and closes only after the world is gone.
struct Cannon : SilentAudio, PlayWorld {
    G12* g = nullptr;
    explicit Cannon(uint64_t seed = 7, float canvasHeight = 1140) : PlayWorld(seed) {
        gm->audioManager = gm->obj().AddComponent<AudioManager>();
        eng::AudioDevice::WaitForLoads();
        // Set before the game starts, because G12 takes its speed scale from the screen once, in
        // OnAwake.
        world.SetCanvasSize({600, canvasHeight});
        Own(12);
        Start(12);
        g = game<G12>();
    }
    eng::Object& Ball() const { return g->cannon->obj(); }
    eng::Vec2 BallAt() const { return Ball().rect().anchoredPosition; }
    // The place is kParked, written out here because that constant is local to G12.cpp.
    bool Parked() const { return !g->cannonMove && BallAt().x == 500 && BallAt().y == 0; }
    // Frames until a shot may be fired from a column at rest; false if that never comes.
    bool Ready(double limit = 5) {
        // canShoot alone is not enough: it comes back 0.1 s after a hit, while the map scrolls for
        // 0.2 s and ShotHits takes the map where it stands.
        auto ready = [&] {
            return g->canShoot && gm->gameState == GameState::Playing && !arcade()->Tweens().IsTweening(g->map);
        };
        for (int i = 0; i < int(limit * 60) && !ready(); ++i) Frame();
        return ready();
    }
    // Frames until a press now would surely land in the next barrel (or surely fly past it),
    // then the press.
    bool FireWhen(bool hits, double limit = 10) {
        if (!Ready()) return false;
        for (int i = 0; i < int(limit * 60); ++i) {
            // A hit must come 4 units closer than touching, and a miss must stay more than 4 units
            // clear. Grazing shots fit neither, so the loop waits for a better moment.
            if (hits ? g->ShotHits(1, kDt, 4) : !g->ShotHits(1, kDt, -4)) {
                // Press runs two frames, so the ball has already climbed two steps when this
                // returns.
                Press(0);
                return true;
            }
            Frame();
        }
        return false;
    }
    // Frames until the ball is back out of play.
    void Land() {
        // A flight takes about nine frames on the default canvas, so 60 is only a guard against a
        // ball that never comes down.
        for (int i = 0; i < 60 && g->cannonMove; ++i) Frame();
    }
    // A failed ASSERT leaves this helper but not the test that called it, so callers check
    // curRound themselves.
    void Climb(int barrels) {
        for (int i = 0; i < barrels; ++i) {
            ASSERT_TRUE(FireWhen(true)) << "barrel " << g->curRound;
            Land();
        }
    }
};
}  // namespace

TEST(G12, TheColumnSwingsWiderHigherUpEachBarrelAtItsOwnPace) {
    Cannon w;
    ASSERT_NE(w.g, nullptr);
    ASSERT_EQ(w.g->barrels.size(), 20u);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/20");
    std::vector<float> widest(20, 0.f);
    // 180 frames are three seconds, and the slowest barrel needs two for a swing out and back.
    for (int f = 0; f < 180; ++f) {
        w.Frame();
        for (size_t i = 0; i < 20; ++i) {
            const eng::Vec2 at = w.g->barrels[i]->rect().anchoredPosition;
            widest[i] = std::max(widest[i], std::fabs(at.x));
            // ShotHits forecasts with BarrelX while the tweens move the real barrels, so the
            // formula and the tweens have to agree in every frame.
            ASSERT_NEAR(at.x, w.g->BarrelX(i, w.g->swingTime()), 0.05) << "barrel " << i << " frame " << f;
            ASSERT_EQ(at.y, 400.f * float(i)) << "barrels swing only across";
        }
    }
    // One barrel that differs from the bottom one is enough to show that the barrels do not all
    // share a single draw.
    bool paces = false;
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_GE(w.g->halfSwing(i), 0.25f);
        EXPECT_LE(w.g->halfSwing(i), 1.f);
        paces |= w.g->halfSwing(i) != w.g->halfSwing(0);
        // Three seconds hold at least one whole swing, out to the edge and back.
        EXPECT_NEAR(widest[i], 10.5f * float(i), 0.05f) << "barrel " << i;
    }
    EXPECT_TRUE(paces);
    EXPECT_EQ(widest[0], 0.f) << "the bottom barrel stands still";
}

TEST(G12, TheFirstShotWaitsForTheCountInAndOnlyTheCurrentBarrelIsOpen) {
    Cannon w;
    w.Frame();
    // Open here means that the collider is off, so the ball can leave the barrel without touching
    // it.
    auto* open = w.g->barrels[0]->GetComponent<eng::BoxCollider>();
    EXPECT_FALSE(open->enabled());
    for (size_t i = 1; i < 20; ++i) EXPECT_TRUE(w.g->barrels[i]->GetComponent<eng::BoxCollider>()->enabled()) << i;
    EXPECT_EQ(w.g->activeBarrel, w.g->barrels[0]);
    EXPECT_TRUE(w.Parked());
    // Presses of the count-in are neither counted nor fired.
    w.Seconds(1);
    w.Press(0);
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_TRUE(w.Parked());
    EXPECT_FALSE(w.g->canShoot);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_TRUE(w.Ready(0.1)) << "aiming from the go";
    EXPECT_TRUE(w.g->barrels[0]->Find("Loaded")->activeSelf()) << "the ball is seen waiting in its barrel";
}

TEST(G12, TheBallFliesStraightUpAtASpeedScaledToTheScreen) {
    struct Case {
        float height, speed;
    };
    // The speed is 2500 * height / 1024 units a second: 1140 gives about 2783, and 2048 gives
    // 5000, or 83.3 units a frame.
    const Case cases[] = {{1024, 2500}, {1140, 2500 * 1140 / 1024.f}, {2048, 5000}};
    for (const Case& c : cases) {
        Cannon w(7, c.height);
        ASSERT_TRUE(w.Ready(5));
        w.Press(0);  // fired in the first of its two frames, then flown in both
        ASSERT_TRUE(w.g->cannonMove) << c.height;
        const float x = w.BallAt().x;
        // The bottom barrel has a swing of zero width, so the start is the same whenever the press
        // comes.
        EXPECT_NEAR(x, 0.f, 1e-3) << "from the bottom barrel's place";
        EXPECT_NEAR(w.BallAt().y, 2 * c.speed * kDt, 0.01) << c.height;
        const float before = w.BallAt().y;
        w.Frame();
        // On a tall canvas the ball may have landed by the third frame, and then there is no step
        // left to measure.
        if (!w.g->cannonMove) continue;
        EXPECT_NEAR(w.BallAt().y - before, c.speed * kDt, 0.01) << c.height;
        EXPECT_EQ(w.BallAt().x, x);
    }
}

TEST(G12, AHitLandsTheBallStepsTheColumnDownAndAimsAgainAfterATenthOfASecond) {
    Cannon w;
    ASSERT_TRUE(w.Ready());
    w.Press(0);
    int frames = 0;
    // The count of 30 frames keeps a shot that never lands from hanging the test; the assertion
    // after the loop then reports it.
    while (w.g->curRound == 0 && frames++ < 30) {
        EXPECT_EQ(w.g->conCount, 0) << "the barrel it leaves never stops it";
        w.Frame();
    }
    ASSERT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->conCount, 1);
    EXPECT_EQ(w.g->conPoint[0].other, w.g->barrels[1]->GetComponent<eng::BoxCollider>());
    EXPECT_TRUE(w.Parked());
    EXPECT_EQ(w.g->activeBarrel, w.g->barrels[1]);
    EXPECT_FALSE(w.g->barrels[1]->GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_TRUE(w.g->barrels[1]->Find("Loaded")->activeSelf());
    EXPECT_FALSE(w.g->barrels[0]->Find("Loaded")->activeSelf());
    EXPECT_EQ(w.arcade()->textTarget->text, "1/20");
    EXPECT_TRUE(w.Sounding("barrel_clunk"));
    EXPECT_FALSE(w.Sounding("right")) << "a hit is never reported as a right answer";
    // Points are given only by the end bonus, so a hit leaves the score alone.
    EXPECT_EQ(w.arcade()->currentScore, 0);
    EXPECT_EQ(w.g->missed, 0);

    // Five frames (0.083 s) still closed, the seventh (0.117 s) open; the step takes 0.2 s.
    w.Frames(5);
    EXPECT_FALSE(w.g->canShoot);
    // The press falls in the sixth frame, when the cannon is still closed, and its second frame is
    // the seventh, by which time it is open.
    w.Press(0);
    EXPECT_FALSE(w.g->cannonMove) << "a press before the tenth of a second fires nothing";
    EXPECT_TRUE(w.g->canShoot);
    // The scroll lasts 12 frames and took its first step in the frame of the hit: 1 + 5 + 2 = 8
    // steps, so the map stands near -266.7.
    EXPECT_NEAR(w.g->map->rect().anchoredPosition.y, -400.f * 8 / 12, 0.5);
    w.Frames(5);
    EXPECT_EQ(w.g->map->rect().anchoredPosition.y, -400);
}

TEST(G12, AMissIsAWrongAnswerAndTheSameBarrelFiresAgainAtOnce) {
    Cannon w(11);
    // Low in the column every shot lands; from the fifth barrel up the swings outreach the ball.
    w.Climb(5);
    ASSERT_EQ(w.g->curRound, 5);
    // Barrel 5 swings 52.5 units to each side and barrel 6 swings 63, enough for moments at which
    // a straight shot passes by.
    ASSERT_TRUE(w.FireWhen(false));
    int frames = 0;
    while (w.g->missed == 0 && frames++ < 30) w.Frame();
    ASSERT_EQ(w.g->missed, 1);
    EXPECT_TRUE(w.Sounding("wrong"));
    // Checked in the very frame of the miss, so even a short wait before the next shot would fail
    // here.
    EXPECT_TRUE(w.g->canShoot) << "at once";
    EXPECT_TRUE(w.Parked());
    EXPECT_EQ(w.g->curRound, 5);
    EXPECT_EQ(w.g->activeBarrel, w.g->barrels[5]);
    EXPECT_EQ(w.arcade()->textTarget->text, "5/20");
    EXPECT_EQ(w.arcade()->currentScore, 0);
    w.Press(0);
    EXPECT_TRUE(w.g->cannonMove) << "fired again from the same barrel";
    w.Land();
    // The second shot is fired without aiming, so it may land or miss; either way it has to be
    // judged.
    EXPECT_TRUE(w.g->curRound == 6 || w.g->missed == 2);
}

TEST(G12, APressWhileTheBallFliesIsATapThatFiresNothing) {
    Cannon w;
    ASSERT_TRUE(w.Ready());
    w.Press(0);
    ASSERT_TRUE(w.g->cannonMove);
    const float y = w.BallAt().y;
    const uint32_t taps = w.g->tappingCount;
    // The button is queued by hand because Press runs two frames, and the ball is to be looked at
    // after exactly one.
    eng::Input::QueueButton(eng::Input::kButtons[0], true);
    w.Frame();
    EXPECT_EQ(w.g->tappingCount, taps + 1);
    EXPECT_TRUE(w.Sounding("tap"));
    // The ball was two steps up, at about 93 units. Had the press fired again, it would have gone
    // back to the barrel and stood one step up, at about 46.
    EXPECT_GT(w.BallAt().y, y) << "still on its way, not put back in the barrel";
    eng::Input::QueueButton(eng::Input::kButtons[0], false);
    w.Land();
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->missed, 0);
}

TEST(G12, EveryShotLandsOrMissesAsTheAimForeseesIt) {
    // The demo player's eye against the physics: shots at scattered moments over the column.
    for (uint64_t seed : {3u, 7u, 19u}) {
        Cannon w(seed);
        eng::Random pick(seed);
        int hits = 0, misses = 0;
        while (w.gm->gameState == GameState::Playing || w.gm->gameState == GameState::NotPlaying) {
            // The shot from barrel 19 is aimed at the octopus, which spans the column, so it could
            // add no misses to the sample.
            if (!w.Ready(10) || w.g->curRound >= 19) break;
            w.Frames(pick.Range(0, 40));
            // Asked again because the run may have ended during the random pause.
            if (!w.Ready(1)) break;
            const bool foreseen = w.g->ShotHits(1, kDt, 0);
            // A shot that only grazes its barrel is left out: the solver's shapes carry a skin.
            if (foreseen != w.g->ShotHits(1, kDt, 2) || foreseen != w.g->ShotHits(1, kDt, -2)) continue;
            // Kept from before the shot, so that it can be shown to raise exactly one of the two
            // counters.
            const uint16_t round = w.g->curRound, missed = w.g->missed;
            w.Press(0);
            w.Land();
            ASSERT_FALSE(w.g->cannonMove);
            const bool landed = w.g->curRound == round + 1;
            ASSERT_EQ(landed, foreseen) << "seed " << seed << " barrel " << round;
            ASSERT_EQ(w.g->missed, missed + (landed ? 0 : 1));
            (landed ? hits : misses)++;
        }
        // Without enough shots of both kinds, a forecast that always gives the same answer could
        // pass.
        EXPECT_GT(hits, 5) << seed;
        EXPECT_GT(misses, 2) << seed;
    }
}

TEST(G12, TheTwentiethHitBeatsTheOctopusAndEndsTheRunInThatFrame) {
    Cannon w(5);
    auto* boom = w.g->explosion->obj().GetComponent<eng::Image>();
    EXPECT_EQ(boom->color.a, 0.f) << "no explosion before the end";
    // Nineteen hits bring the ball to index 19, the top barrel, with only the octopus left above
    // it.
    w.Climb(19);
    ASSERT_EQ(w.g->curRound, 19);
    EXPECT_EQ(w.g->missed, 0);
    ASSERT_TRUE(w.Ready());
    // The octopus spans the column: the last shot cannot miss.
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(w.g->ShotHits(1, kDt)) << i;
        w.Frame();
    }
    w.Press(0);
    int frames = 0;
    while (w.g->curRound == 19 && frames++ < 30) {
        EXPECT_EQ(w.arcade()->endGameState, 0);
        w.Frame();
    }
    ASSERT_EQ(w.g->curRound, 20);
    EXPECT_EQ(w.g->conPoint[0].other, w.g->monster->GetComponent<eng::BoxCollider>());
    // Read before another frame runs, so an end that came one frame late would fail.
    EXPECT_EQ(w.arcade()->endGameState, 2) << "goal reached in the frame of the hit";
    // The sound is only marked as due in BeatOctopus and played in LateUpdate of the same frame;
    // played at once, it would be silenced by the end of the run.
    EXPECT_TRUE(w.Sounding("boom"));
    EXPECT_EQ(w.g->explosion->currentState(), "ANIM_Explosion_1");
    EXPECT_EQ(boom->color.r, 1.f);
    EXPECT_EQ(boom->color.g, 1.f);
    EXPECT_EQ(boom->color.b, 1.f);
    EXPECT_GT(boom->color.a, 0.9f);
    EXPECT_EQ(w.g->monster->rect().anchoredPosition, (eng::Vec2{0, -800}));
    EXPECT_TRUE(w.Parked());
    EXPECT_EQ(w.arcade()->textTarget->text, "20/20");
    // Read before the wait for the result page, so it is the time left at the hit.
    const float left = w.arcade()->currentTime;
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    // 4987.5 ms are exactly 399 points at 12.5 ms each; anything more is rounded up to the full
    // 400.
    EXPECT_GT(left, 4987.5f);
    EXPECT_EQ(w.g->scoreBonus, 600);
    EXPECT_EQ(w.g->timeBonus, 400);
    EXPECT_EQ(w.Last("run.result")["score"], 1000);
    EXPECT_EQ(w.Count("run.bonus"), 1);
}

TEST(G12, TheEndBonusIsThirtyABarrelAPointPer12AndAHalfMsLessTenAMiss) {
    struct Case {
        uint16_t barrels, misses;
        float msLeft;  // with the clock held at the end; < 0: the clock runs out
        int scoreBonus, timeBonus, score;
    };
    // Misses are put in place by hand: low in this column every shot lands.
    const Case cases[] = {
        {2, 8, -1, 60, 0, 0},              // 60 - 80 stops at zero, not a wrapped number
        {20, 0, 20000, 600, 400, 1000},    // the time bonus stops at 400
        {20, 0, 4988, 600, 400, 1000},     // 399.04, rounded up
        {20, 0, 4987.5f, 600, 399, 999},   // exactly 399
        {20, 0, 1001, 600, 81, 681},       // 80.08, rounded up
        {20, 3, 12.5f, 600, 1, 571},
        {7, 1, -1, 210, 0, 200},
        {19, 0, -1, 570, 0, 570},
        {0, 0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Cannon w;
        ASSERT_TRUE(w.Ready());
        // The bonus reads only curRound, missed and the time left, so setting these stands in for
        // playing the shots.
        w.g->missed = c.misses;
        if (c.msLeft >= 0) {
            // The clock is stopped before its time is set, so the bonus is worked out from exactly
            // that many milliseconds. The full barrel count then ends the run as a goal reached.
            w.arcade()->ToggleTimer(false);
            w.arcade()->currentTime = c.msLeft;
            w.g->curRound = c.barrels;
        } else {
            w.g->curRound = c.barrels;
            // The time is in milliseconds: 20 is a little more than one frame of 16.7, so the
            // clock runs out almost at once, short of the goal.
            w.arcade()->currentTime = 20;
        }
        ASSERT_TRUE(w.Until(GameState::Result, 10)) << c.barrels;
        EXPECT_EQ(w.arcade()->endGameState, c.msLeft >= 0 ? 2 : 1) << c.barrels;
        EXPECT_EQ(w.g->scoreBonus, c.scoreBonus) << c.barrels << " barrels, " << c.msLeft << " ms";
        EXPECT_EQ(w.g->timeBonus, c.timeBonus) << c.barrels << " barrels, " << c.msLeft << " ms";
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << c.barrels << " barrels, " << c.misses << " misses";
        EXPECT_EQ(w.Count("run.bonus"), 1);
    }
}

TEST(G12, TheClockRunningOutMidFlightEndsTheRunAndJudgesNoMore) {
    Cannon w(11);
    w.Climb(5);
    ASSERT_TRUE(w.FireWhen(false));
    // The ball has climbed two steps by now and takes about nine to reach the miss line, so the
    // clock ends the run well before the shot could be judged.
    w.arcade()->currentTime = 20;
    ASSERT_TRUE(w.Until(GameState::Ending, 0.1));
    ASSERT_EQ(w.arcade()->endGameState, 1);
    ASSERT_TRUE(w.g->cannonMove) << "the run ended with the ball in the air";
    // From here on LateUpdate flies the ball, since OnPlaying no longer runs; it puts the ball
    // away at the miss line without counting anything.
    w.Land();
    EXPECT_EQ(w.g->missed, 0) << "the shot under way is not judged after the end";
    EXPECT_FALSE(w.g->cannonMove) << "it flew out of the picture and was put away";
    EXPECT_EQ(w.g->curRound, 5);
    w.Press(0);
    EXPECT_TRUE(w.Parked()) << "a press after the end fires nothing";
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    // Five barrels at 30 points, with no time left and no miss taken off.
    EXPECT_EQ(w.Last("run.result")["score"], 150);
    // The sea and the barrels keep moving on the result page.
    const float v = w.g->sea->uvRect.y, x = w.g->barrels[19]->rect().anchoredPosition.x;
    w.Frames(3);
    // The offset is 0.2 times the time, so three frames add 0.01.
    EXPECT_NEAR(w.g->sea->uvRect.y - v, 0.2f * 3 * kDt, 1e-4);
    EXPECT_NE(w.g->barrels[19]->rect().anchoredPosition.x, x);
}

TEST(G12, TheDemoPlayerClimbsTheWholeColumnAtAccuracyOneAndNothingAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        Cannon w(13);
        w.AddDemoPlayer(accuracy, 5);
        // The limit has to hold the whole run: at accuracy 0 the goal is never reached, so that
        // run goes on until the clock is out.
        ASSERT_TRUE(w.Until(GameState::Result, 80));
        auto result = w.Last("run.result");
        if (accuracy == 1) {
            EXPECT_EQ(w.g->curRound, 20);
            EXPECT_EQ(w.g->missed, 0);
            EXPECT_EQ(result["score"], 1000);
            EXPECT_EQ(result["trophy"], 5);
        } else {
            // A score of zero alone would prove little, since misses can eat up the points and the
            // total stops at zero, so the barrel count is checked as well.
            EXPECT_EQ(w.g->curRound, 0);
            EXPECT_EQ(result["score"], 0);
            EXPECT_EQ(result["trophy"], 0);
        }
    }
}
