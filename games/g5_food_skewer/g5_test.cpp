/*
 * Plays the skewer game in a simulated world and checks its rounds, thrusts, scoring and loading
 * through G5's public run state. FoodSkewer starts the game, and its helpers build on each other:
 * run frames until a round is set up, run on until Hint() names a lane, then press and wait for
 * the touched pieces to be counted. That order matters, because a press before canStick is set is
 * ignored and the count follows the press by a few frames. One test instead alters copies of the
 * real template and looks for the binder's error text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/ui/Widgets.h"
#include "games/g5_food_skewer/G5.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
constexpr int kMiddle = 1;

struct FoodSkewer : PlayWorld {
    // Set once the game has started. The helpers dereference it unchecked, so they need a game
    // that loaded.
    G5* g = nullptr;
    explicit FoodSkewer(uint64_t seed = 7) : PlayWorld(seed) {
        Own(5);
        Start(5);
        g = game<G5>();
        Frame();
    }
    // Frames until a round is set up and may be thrust at.
    void UntilRound() {
        // The cap of 600 frames turns a round that never comes into a failed assertion instead of
        // a hang. That assertion leaves only this helper; the calling test carries on.
        for (int i = 0; i < 600 && !g->canStick; ++i) Frame();
        ASSERT_TRUE(g->canStick);
    }
    // Frames until the pieces are about to meet over their lane: the lane's button then.
    int UntilMeeting() {
        UntilRound();
        for (int i = 0; i < 600 && g->Hint() == GameSystem::kHintNone; ++i) Frame();
        // A fatal assertion needs a void function, so this one can only record the failure, and
        // the caller then receives kHintNone.
        EXPECT_NE(g->Hint(), GameSystem::kHintNone);
        return g->Hint();
    }
    // One thrust in `lane` when the pieces meet (or in the lane beside theirs), then the frames
    // until the skewer has been asked what it touched.
    void Thrust(bool right) {
        const int lane = UntilMeeting();
        // A deliberate miss for lanes 0, 1 and 2 goes to lanes 1, 2 and 0.
        const int press = right ? lane : (lane + 1) % 3;
        const uint16_t before = g->curRound;
        Press(press);
        // OnPress raises curRound at once, but StickUp waits stickSpeed + 0.01 = 0.03 s before it
        // counts, hence the extra frames below. They have to stay well inside the 0.5 s after
        // which the next round is set up.
        ASSERT_EQ(g->curRound, before + 1);
        Frames(3);
    }
    // Gives the index of the first stock picture equal to the piece's own, as text, so that a
    // mismatch reads clearly in a failed comparison.
    std::string Stock(const eng::Image* f) const {
        for (size_t s = 0; s < g->stocks.size(); ++s)
            if (f->picture == g->stocks[s]) return std::to_string(s);
        return "?";
    }
    // Meaningful only between a thrust's count and the next set-up, since SetPosition turns every
    // piece dark again.
    int Lit() const {
        int n = 0;
        for (size_t i = 0; i < g->inPlay(); ++i) n += g->foods[i]->color == eng::Color::White();
        return n;
    }
};
}  // namespace

TEST(G5, TheFirstRoundIsSetUpAfterTheCountInWithTwoSilhouettesSwingingAboutTheGroup) {
    FoodSkewer w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/15");
    EXPECT_EQ(w.g->maxScoreBonus, 825);
    EXPECT_EQ(w.g->maxTimeBonus, 175);
    // Stops just short of the end of the count-in, to show that the round does not open early.
    w.Seconds(G5::kCountIn - 0.1);
    EXPECT_FALSE(w.g->canStick);
    w.UntilRound();
    EXPECT_NEAR(eng::Time::time(), G5::kCountIn, 0.05);
    EXPECT_EQ(w.g->inPlay(), 2);
    // moveSpeed is the seconds one swing takes. MoveOver takes speedRate off before the swing
    // starts, so even round 1 runs at 4.2 - 0.24 = 3.96.
    EXPECT_FLOAT_EQ(w.g->moveSpeed, 3.96f);
    EXPECT_FLOAT_EQ(w.g->root->rect().anchoredPosition.x, G5::kLaneGap * float(w.g->alignment()));
    EXPECT_FLOAT_EQ(w.g->stick->obj().rect().anchoredPosition.y, G5::kStickRest);
    for (size_t i = 0; i < w.g->foods.size(); ++i) {
        SCOPED_TRACE(i);
        const eng::Image* f = w.g->foods[i];
        EXPECT_FALSE(f->color == eng::Color::White()) << "a silhouette";
        if (i >= w.g->inPlay()) {
            EXPECT_FLOAT_EQ(f->obj().rect().anchoredPosition.x, G5::kParked);
            continue;
        }
        const float x0 = w.g->startX(i);
        EXPECT_GE(std::abs(x0), w.g->minPos);
        EXPECT_LE(std::abs(x0), w.g->maxPos);
    }

    // Each piece swings to its mirror image in one swing and back in the next, and every piece
    // passes the group's middle halfway through.
    const float swing = w.g->moveSpeed;
    const float step = eng::kPhysicsStep;
    struct Mark {
        // The share is the expected x as a fraction of the starting x.
        float t, share;
    };
    float t = 0;
    // For a piece starting at 1000, SwingX gives 0 at 1.98 s, -1000 at 3.96 s, 0 at 5.94 s and
    // 1000 again at 7.92 s.
    for (Mark m : {Mark{swing / 2, 0}, Mark{swing, -1}, Mark{swing * 1.5f, 0}, Mark{swing * 2, 1}}) {
        w.Seconds(m.t - t);
        t = m.t;
        for (size_t i = 0; i < w.g->inPlay(); ++i) {
            const float x0 = w.g->startX(i);
            // A swing covers twice the starting distance, so a start at 1000 means about 505 units
            // a second. The tolerance is one and a half physics steps of that travel, because a
            // mark need not fall exactly on a step.
            const float speed = 2 * std::abs(x0) / swing;
            EXPECT_NEAR(w.g->foods[i]->obj().rect().anchoredPosition.x, x0 * m.share, speed * step * 1.5f)
                << "piece " << i << " at " << m.t << " s";
        }
    }
}

TEST(G5, TheRoundsBringMorePiecesNewFoodsAndFasterSwingsWithABigPieceLast) {
    struct Round {
        int pieces;
        size_t stock;
        eng::Vec2 size;
    };
    const eng::Vec2 lng{350, 175}, small{300, 300}, tiny{250, 250}, big{600, 600};
    // Spelled out rather than derived from G5, so a shifted threshold there fails here. Piece
    // counts change after rounds 2, 5, 9 and 14, foods after rounds 5, 9, 12 and 14.
    const Round rounds[15] = {
        {2, 3, lng},   {2, 3, lng},   {3, 3, lng},   {3, 3, lng},   {3, 3, lng},
        {4, 2, small}, {4, 2, small}, {4, 2, small}, {4, 2, small}, {5, 0, small},
        {5, 0, small}, {5, 0, small}, {5, 1, tiny},  {5, 1, tiny},  {1, 4, big},
    };
    FoodSkewer w;
    for (int k = 0; k < 15; ++k) {
        SCOPED_TRACE(testing::Message() << "round " << k + 1);
        w.UntilRound();
        const Round& r = rounds[k];
        EXPECT_EQ(w.g->curRound, k);
        EXPECT_EQ(w.g->inPlay(), r.pieces);
        // The game subtracts speedRate once a round, so float error builds up and an exact
        // comparison would be too strict. The last round swings in 4.2 - 15 * 0.24 = 0.6 s.
        EXPECT_NEAR(w.g->moveSpeed, 4.2f - 0.24f * float(k + 1), 1e-4f);
        // RandomFood dresses the hidden pieces too, so picture, size and collider are checked on
        // all of them.
        for (size_t i = 0; i < w.g->foods.size(); ++i) {
            const eng::Image* f = w.g->foods[i];
            EXPECT_EQ(w.Stock(f), std::to_string(r.stock)) << "piece " << i;
            EXPECT_EQ(f->obj().rect().sizeDelta, r.size) << "piece " << i;
            const auto* box = f->obj().GetComponent<eng::BoxCollider>();
            // The collider is six sevenths of the picture's width: 350 gives 300, and 600 gives
            // about 514.
            EXPECT_NEAR(box->size.x, r.size.x / 7 * 6, 1e-3f) << "piece " << i;
            EXPECT_FLOAT_EQ(box->size.y, 50) << "piece " << i;
            EXPECT_EQ(f->enabled(), i < size_t(r.pieces)) << "only the round's pieces are shown";
        }
        if (r.pieces == 1) {
            // A lone piece skips the random distance of 750 to 1500 and starts at 2000 on either
            // side.
            EXPECT_FLOAT_EQ(std::abs(w.g->startX(0)), 2000);
            EXPECT_FLOAT_EQ(w.g->foods[0]->obj().rect().anchoredPosition.y, 0) << "the big piece swings at the middle";
        }
        w.Thrust(true);
        EXPECT_EQ(w.arcade()->textTarget->text, std::to_string(k + 1) + "/15");
    }
}

TEST(G5, AThrustInTheLaneWherePiecesMeetSkewersThemAllAndOneBesideTouchesNothing) {
    FoodSkewer w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Thrust(true);
    EXPECT_EQ(w.g->stickedFoods, 2);
    EXPECT_EQ(w.Lit(), 2) << "skewered pieces show their colours";
    EXPECT_FALSE(w.g->swinging()) << "the thrust stops the swinging";
    std::vector<float> held;
    for (size_t i = 0; i < w.g->inPlay(); ++i) held.push_back(w.g->foods[i]->obj().rect().anchoredPosition.x);
    // Together with the frames of the thrust this stays within the 0.5 s pause; the next set-up
    // would move the pieces.
    w.Seconds(0.3);
    for (size_t i = 0; i < held.size(); ++i) EXPECT_FLOAT_EQ(w.g->foods[i]->obj().rect().anchoredPosition.x, held[i]);

    // A long piece's collider is 300 wide, so at the meeting it reaches 150 from its lane, short
    // of the neighbouring lane 200 away.
    w.Thrust(false);
    EXPECT_EQ(w.g->curRound, 2) << "a thrust that touches nothing still uses up a round";
    EXPECT_EQ(w.g->stickedFoods, 2);
    EXPECT_EQ(w.Lit(), 0);

    w.Thrust(true);
    // Two from the first round, none from the missed second and three from the third.
    EXPECT_EQ(w.g->stickedFoods, 5);
    EXPECT_EQ(w.Lit(), 3);
    EXPECT_EQ(w.gm->gameState, GameState::Playing);
    EXPECT_EQ(w.Count("run.bonus"), 0) << "points come only at the end";
    EXPECT_EQ(w.arcade()->currentScore, 0);
}

TEST(G5, ThrustingAtTheWrongMomentMissesThePiecesStillApart) {
    FoodSkewer w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.UntilRound();
    // Straight away the pieces are still off at the sides, whichever lane is pressed.
    const int lane = w.g->alignment() + 1;
    // The pieces start at least 750 from the group's middle and their colliders reach only 150, so
    // even the group's own lane is still empty.
    w.Press(lane);
    w.Frames(3);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->stickedFoods, 0);
}

TEST(G5, EachButtonThrustsInItsOwnLaneWhereverThePiecesStand) {
    // Indexed by alignment plus one. The four seeds together have to cover all three lanes for the
    // last check to hold.
    bool stood[3] = {};
    for (int button = 0; button < 3; ++button) {
        for (uint64_t seed : {3u, 8u, 21u, 34u}) {
            SCOPED_TRACE(testing::Message() << "button " << button << ", seed " << seed);
            FoodSkewer w(seed);
            w.UntilRound();
            stood[w.g->alignment() + 1] = true;
            w.Press(button);
            w.Frames(3);
            // Buttons 0, 1 and 2 put the skewer at -200, 0 and 200, whatever the group's
            // alignment.
            EXPECT_FLOAT_EQ(w.g->stick->obj().rect().anchoredPosition.x, G5::kLaneGap * float(button - 1));
            EXPECT_FLOAT_EQ(w.g->stick->obj().rect().anchoredPosition.y, 0) << "thrust all the way up";
            EXPECT_FLOAT_EQ(w.g->shining->rect().anchoredPosition.y, 0) << "the flash shows";
            // The press cleared canStick, so this waits for the next set-up instead of returning
            // at once.
            w.UntilRound();
            EXPECT_FLOAT_EQ(w.g->stick->obj().rect().anchoredPosition.x, 0) << "back to rest for the next round";
            EXPECT_FLOAT_EQ(w.g->stick->obj().rect().anchoredPosition.y, G5::kStickRest);
            EXPECT_FLOAT_EQ(w.g->shining->rect().anchoredPosition.y, G5::kHiddenFlash);
        }
    }
    EXPECT_TRUE(stood[0] && stood[1] && stood[2]) << "the group stood in every lane";
}

TEST(G5, TheGroupStandsInEachLaneAndTheMeetingAlwaysHintsItsLane) {
    // Over a few runs the group stands left, centred and right, and the pieces always meet over
    // the lane the hint names.
    bool seen[3] = {};
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        FoodSkewer w(seed);
        for (int k = 0; k < 3; ++k) {
            const int hint = w.UntilMeeting();
            const int a = w.g->alignment();
            ASSERT_GE(a, -1);
            ASSERT_LE(a, 1);
            seen[a + 1] = true;
            EXPECT_EQ(hint, a + 1);
            w.Press(hint);
            w.Frames(3);
            // Has to be read before the next set-up, which changes both the colours and the number
            // in play.
            EXPECT_EQ(w.Lit(), w.g->inPlay()) << "seed " << seed << ", round " << k + 1;
        }
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST(G5, PressesOutsideARoundAreOnlyTaps) {
    FoodSkewer w;
    // The count-in: no thrust, no round used.
    w.Seconds(1);
    w.Press(kMiddle);
    EXPECT_EQ(w.g->curRound, 0);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Taken after the count-in press, so the three taps expected below are the thrust and the two
    // ignored presses.
    const uint32_t tapsBefore = w.g->tappingCount;
    w.Thrust(true);
    // Between a thrust and the next round's set-up, presses are counted but ignored.
    w.Seconds(0.2);
    ASSERT_FALSE(w.g->canStick);
    w.Press(0);
    w.Press(2);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->tappingCount, tapsBefore + 3);
    EXPECT_EQ(w.g->stickedFoods, 2);
}

TEST(G5, TheFifteenthThrustEndsTheRunAndItsBigPieceLightsUpButAddsNoPoints) {
    FoodSkewer w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    for (int k = 0; k < 14; ++k) w.Thrust(true);
    // Rounds 1 to 5 hold 13 pieces, 6 to 9 hold 16 and 10 to 14 hold 25, which makes 54.
    EXPECT_EQ(w.g->stickedFoods, 54);
    w.UntilMeeting();
    // The clock is stopped before it is set, so none of the 5000 ms drains away. 5000 / 28.5 is
    // about 175.4, which the cap brings to 175.
    w.arcade()->ToggleTimer(false);
    w.arcade()->currentTime = 5000;
    w.Press(w.g->Hint());
    EXPECT_EQ(w.gm->gameState, GameState::Ending) << "at once, in the frame of the thrust";
    EXPECT_EQ(w.arcade()->endGameState, 2);
    // Raising curRound to 15 already meets the goal, so Bonus() sees 54 pieces, 54 * 15 = 810,
    // before StickUp has counted the last one.
    EXPECT_EQ(w.g->scoreBonus, 810);
    EXPECT_EQ(w.g->timeBonus, 175);
    w.Frames(3);
    EXPECT_EQ(w.g->stickedFoods, 55) << "counted after the bonus";
    EXPECT_EQ(w.Lit(), 1);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.Last("run.result")["score"], 985);
    EXPECT_EQ(w.Count("run.bonus"), 1);
}

TEST(G5, TheEndBonusIsFifteenAPieceAndOneAPer28Point5MsLeftAtMost175) {
    struct Case {
        int misses;   // thrusts beside the pieces, from the first round on
        float msLeft; // when the last thrust ends the run
        int pieces, timeBonus, score;
    };
    // Part of a point rounds up, so 1 ms still earns one, and 4987.6 / 28.5 = 175.004 would give
    // 176 without the cap. Missing round 1 loses 2 pieces; missing rounds 1 to 3 loses 2 + 2 + 3 =
    // 7.
    const Case cases[] = {
        {0, 20000, 54, 175, 985},
        {0, 4987.6f, 54, 175, 985},
        {0, 4960, 54, 175, 985},     // 174.04: rounded up to the cap
        {0, 4959, 54, 174, 984},     // 174 exactly
        {0, 28.6f, 54, 2, 812},
        {0, 28.5f, 54, 1, 811},
        {0, 1, 54, 1, 811},
        {1, 3000, 52, 106, 886},     // 105.26 rounded up
        {3, 3000, 47, 106, 811},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.misses << " misses, " << c.msLeft << " ms");
        FoodSkewer w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        for (int k = 0; k < 14; ++k) w.Thrust(k >= c.misses);
        ASSERT_EQ(w.g->stickedFoods, c.pieces);
        // Waiting for the meeting uses up time, so the clock is set only afterwards, right before
        // the press.
        w.UntilMeeting();
        w.arcade()->ToggleTimer(false);
        w.arcade()->currentTime = c.msLeft;
        w.Press(w.g->Hint());
        ASSERT_TRUE(w.Until(GameState::Result, 10));
        EXPECT_EQ(w.g->scoreBonus, 15 * c.pieces);
        EXPECT_EQ(w.g->timeBonus, c.timeBonus);
        EXPECT_EQ(w.Last("run.result")["score"], c.score);
    }
}

TEST(G5, TimeUpAfterTenThrustsWithThirtyPiecesIs450AndNoTrophy) {
    FoodSkewer w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Rounds 1 to 10 hold 34 pieces; the four of round 6 are missed.
    for (int k = 0; k < 10; ++k) w.Thrust(k != 5);
    ASSERT_EQ(w.g->stickedFoods, 30);
    // With no further press the clock runs out during a later round, leaving 30 * 15 = 450 and
    // nothing for time.
    ASSERT_TRUE(w.Until(GameState::Ending, 60));
    // Running out of time ends with 1, finishing all fifteen rounds with 2.
    EXPECT_EQ(w.arcade()->endGameState, 1);
    EXPECT_EQ(w.g->curRound, 10);
    EXPECT_EQ(w.g->timeBonus, 0);
    const uint32_t taps = w.g->tappingCount;
    w.Press(kMiddle);
    EXPECT_EQ(w.g->tappingCount, taps) << "no press counts once the run is over";
    EXPECT_EQ(w.g->curRound, 10);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.Last("run.result")["score"], 450);
    EXPECT_EQ(w.arcade()->TrophyTier(450), 0);
}

TEST(G5, OnlyThePiecesCarryCollidersTheSkewerCanTouch) {
    // Every collider the skewer might meet is counted as a piece, so none but the pieces may
    // have one.
    FoodSkewer w;
    // StickUp adds the whole overlap count to stickedFoods and uses the name only to choose what
    // lights up, so a stray collider would score.
    std::vector<eng::Collider*> colliders;
    w.g->obj().GetComponentsInChildren<eng::Collider>(colliders, true);
    ASSERT_FALSE(colliders.empty());
    for (eng::Collider* c : colliders) {
        if (c == w.g->stick) continue;
        const bool piece = std::any_of(w.g->foods.begin(), w.g->foods.end(),
                                       [&](const eng::Image* f) { return &f->obj() == c->object(); });
        EXPECT_TRUE(piece) << c->object()->Path();
    }
}

TEST(G5, ATemplateWithTooFewPiecesOrAPieceWithoutItsColliderDoesNotLoad) {
    std::ifstream in(std::string(QUORREL_CONTENT_SOURCE_DIR) + "/games/g5_food_skewer/template.json");
    const nlohmann::json real = nlohmann::json::parse(in);
    // Finds the piece by the names Stage, Root and Slot and returns a reference into the given
    // template, so edits through it change that copy. A layout without the slot throws rather than
    // letting a case test the wrong object.
    auto slot = [](nlohmann::json& t, int i) -> nlohmann::json& {
        for (auto& stage : t["children"])
            if (stage["name"] == "Stage")
                for (auto& root : stage["children"])
                    if (root["name"] == "Root")
                        for (auto& s : root["children"])
                            if (s["name"] == "Slot" + std::to_string(i)) return s["children"][0];
        throw std::runtime_error("no slot");
    };
    struct Case {
        const char* what;
        // Receives the whole template and the piece in slot 2; a case uses whichever it needs. The
        // lambdas capture nothing, so they convert to this plain pointer.
        void (*change)(nlohmann::json& t, nlohmann::json& piece);
        const char* error;  // a part of the load error; none when empty
    };
    const Case cases[] = {
        {"as authored", [](nlohmann::json&, nlohmann::json&) {}, ""},
        {"four pieces", [](nlohmann::json& t, nlohmann::json&) { t["components"][0]["foods"].erase(4); }, "at least 5"},
        {"a piece without its collider",
         [](nlohmann::json&, nlohmann::json& piece) {
             auto& cs = piece["components"];
             for (size_t k = 0; k < cs.size(); ++k)
                 if (cs[k]["type"] == "BoxCollider") cs.erase(k);
         },
         "foods[2]: the piece needs a box collider"},
        {"a piece of another name",
         [](nlohmann::json& t, nlohmann::json& piece) {
             piece["name"] = "Bun";
             // The entry is a path containing the object's name, so it changes along with it. The
             // reference then still resolves, and the name check is what fails.
             t["components"][0]["foods"][2] = "Stage/Root/Slot2/Bun";
         },
         "foods[2]: the piece's object must be named Food"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one change from leaking into the next.
        nlohmann::json t = real;
        c.change(t, slot(t, 2));
        PlayWorld w;
        w.Write("layouts/games/G5Fixture.json", t.dump());
        // The altered layout gets an id of its own, and has to be written and defined before the
        // game starts.
        w.Define(95, "G5", "games/G5Fixture");
        w.Own(95);
        w.Start(95);
        w.Frames(3);
        const nlohmann::json failed = w.Last("run.failed");
        if (std::string(c.error).empty()) {
            EXPECT_NE(w.game<G5>(), nullptr) << failed.dump();
        } else {
            EXPECT_EQ(w.game<G5>(), nullptr);
            ASSERT_FALSE(failed.is_null());
            EXPECT_NE(failed["error"].get<std::string>().find(c.error), std::string::npos) << failed.dump();
        }
    }
}

TEST(G5, TheDemoPlayerSkewersEveryPieceItCanCountAndScores985) {
    FoodSkewer w(13);
    w.AddDemoPlayer(1, 5);
    // A time bonus of 175 takes more than 174 * 28.5 = 4959 ms left, so the demo player must
    // finish with about five seconds in hand.
    ASSERT_TRUE(w.Until(GameState::Ending, 60));
    EXPECT_EQ(w.arcade()->endGameState, 2);
    EXPECT_EQ(w.g->scoreBonus, 810);
    EXPECT_EQ(w.g->timeBonus, 175);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    // By the result the fifteenth round's piece is counted too, yet the score keeps the 54 pieces
    // of the bonus.
    EXPECT_EQ(w.g->stickedFoods, 55);
    EXPECT_EQ(w.Last("run.result")["score"], 985);
}
