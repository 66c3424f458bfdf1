#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Tween.h"
#include "games/g23_flip_ninja/G23.h"
#include "tests/play/PlayWorld.h"

namespace {
struct FlipNinja : PlayWorld {
    G23* g = nullptr;
    explicit FlipNinja(uint64_t seed = 7) : PlayWorld(seed) {
        Own(23);
        Start(23);
        g = game<G23>();
    }
    bool Playing() { return Until(GameState::Playing, 5); }
    float RowY() const { return g->spike->rect().anchoredPosition.y; }
    float ScaleX() const { return g->ninja->rect().localScale.x; }
    bool LeftInPlay() const { return g->spikeL->rect().anchoredPosition.x == 0; }
    bool RightInPlay() const { return g->spikeR->rect().anchoredPosition.x == 0; }
    // The ninja's side that the row's spike leaves free.
    bool SafeOnRight() const { return LeftInPlay(); }
    // Keeps the ninja on the free side of every row, and out of everything that falls.
    void ClearFalling() {
        for (size_t i = 0; i < g->cons.size(); ++i) {
            world.tweens().Cancel(g->cons[i]);
            g->cons[i]->rect().anchoredPosition = {0, G23::kFallFrom};
            g->falling[i] = false;
        }
        g->conTime = 100;
    }
    // Ends the run by passing rows until `rows` have passed, the ninja always on the free side.
    void PassRows(uint16_t rows) {
        for (int i = 0; i < 60 * 60 && g->curRound < rows && gm->gameState == GameState::Playing; ++i) {
            ClearFalling();
            const bool onRight = !g->curPos;
            if (g->canFlip && onRight != SafeOnRight()) Press(0);
            else Frame();
        }
    }
};
}  // namespace

TEST(G23, BeforePlayThePressesDoNothingAndTheFirstRowIsTheTemplates) {
    FlipNinja w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/30");
    EXPECT_TRUE(w.RightInPlay()) << "the first row comes with the spike laid out in the template";
    EXPECT_FALSE(w.LeftInPlay());
    w.Seconds(1);
    w.Press(0);
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_FALSE(w.g->curPos);
    EXPECT_FLOAT_EQ(w.ScaleX(), 1);
    EXPECT_FALSE(w.g->bgScroll);
    EXPECT_FLOAT_EQ(w.RowY(), 700) << "the row waits for play";
    EXPECT_NEAR(w.g->constantSpeed, 1140.f / 1024.f, 1e-5);
}

TEST(G23, APressFlipsTheNinjaOnceAndASecondPressWithinAFlipDoesNothing) {
    FlipNinja w;
    ASSERT_TRUE(w.Playing());
    w.Frames(2);
    ASSERT_TRUE(w.g->canFlip);
    w.Press(0);
    EXPECT_TRUE(w.g->curPos);
    EXPECT_FALSE(w.g->canFlip);
    w.Press(0);  // well inside the 0.25 s of the flip
    EXPECT_EQ(w.g->tappingCount, 2u) << "both presses are counted";
    EXPECT_TRUE(w.g->curPos) << "only the first one flips";
    w.Seconds(0.25);
    EXPECT_FLOAT_EQ(w.ScaleX(), -1);
    EXPECT_TRUE(w.g->canFlip);
    w.Press(0);
    EXPECT_FALSE(w.g->curPos);
    w.Seconds(0.3);
    EXPECT_FLOAT_EQ(w.ScaleX(), 1) << "and back";
}

TEST(G23, ASpikeHitsOnceRecoilsTheRowAndTheRowStillCounts) {
    FlipNinja w;
    ASSERT_TRUE(w.Playing());
    // The first row's spike is on the right, where the ninja starts: stay and be hit.
    int frames = 0;
    while (w.g->hitSpike == 0 && frames++ < 600) {
        w.ClearFalling();
        w.Frame();
    }
    ASSERT_EQ(w.g->hitSpike, 1);
    EXPECT_FALSE(w.g->bgScroll);
    EXPECT_EQ(w.g->spikeL->rect().anchoredPosition, (eng::Vec2{-500, 0})) << "both spikes leave play";
    EXPECT_EQ(w.g->spikeR->rect().anchoredPosition, (eng::Vec2{500, 0}));
    const float speed = w.g->spikeSpd, row = w.RowY(), bg = w.g->bg->rect().anchoredPosition.y;
    w.Frame();
    EXPECT_FLOAT_EQ(w.g->spikeSpd, speed - 10) << "the row slows while it recoils";
    EXPECT_GT(w.RowY(), row) << "and goes back up";
    EXPECT_GT(w.g->bg->rect().anchoredPosition.y, bg) << "with the background";
    w.Seconds(0.3);
    EXPECT_TRUE(w.g->bgScroll) << "a quarter of a second later it slides again";
    while (w.g->curRound == 0 && frames++ < 900) {
        w.ClearFalling();
        w.Frame();
    }
    EXPECT_EQ(w.g->curRound, 1) << "a row that hit still passes";
    EXPECT_EQ(w.g->hitSpike, 1) << "its spikes were out of play: one hit for the row";
    EXPECT_GT(w.RowY(), 650) << "back at the top";
    EXPECT_NE(w.LeftInPlay(), w.RightInPlay()) << "the new row has one spike";
    EXPECT_EQ(w.arcade()->textTarget->text, "1/30");
}

TEST(G23, EveryPassedRowGetsOneSpikeOnEitherSide) {
    FlipNinja w;
    ASSERT_TRUE(w.Playing());
    int left = 0, right = 0;
    uint16_t seen = 0;
    for (int i = 0; i < 60 * 40 && w.g->curRound < 20; ++i) {
        w.ClearFalling();
        const bool onRight = !w.g->curPos;
        if (w.g->canFlip && onRight != w.SafeOnRight()) w.Press(0);
        else w.Frame();
        if (w.g->curRound != seen) {
            seen = w.g->curRound;
            ASSERT_NE(w.LeftInPlay(), w.RightInPlay()) << "row " << seen;
            (w.LeftInPlay() ? left : right)++;
        }
    }
    EXPECT_EQ(w.g->curRound, 20);
    EXPECT_EQ(w.g->hitSpike, 0) << "the free side is always free";
    EXPECT_GT(left, 3);
    EXPECT_GT(right, 3);
}

TEST(G23, FallingObjectsComeByHowFarTheRunHasGot) {
    FlipNinja w;
    ASSERT_TRUE(w.Playing());
    // The first one after 1.2 s of play, from the early set.
    w.Seconds(1.1);
    for (bool f : w.g->falling) EXPECT_FALSE(f);
    w.Seconds(0.2);
    EXPECT_TRUE(w.g->falling[6]);
    eng::Object* early = w.g->cons[6];
    w.Seconds(0.85);
    EXPECT_FLOAT_EQ(early->rect().anchoredPosition.y, G23::kFallTo) << "dropped past in 0.8 s";
    EXPECT_FALSE(w.g->falling[6]);

    struct Case {
        uint16_t round;
        size_t from, to;  // the entries it may take, to exclusive
    };
    for (Case c : {Case{6, 6, 7}, Case{7, 0, 3}, Case{17, 0, 3}, Case{18, 2, 6}, Case{29, 2, 6}}) {
        SCOPED_TRACE(c.round);
        for (int k = 0; k < 12; ++k) {
            w.ClearFalling();
            w.g->curRound = c.round;
            w.g->ConstructFall();
            int dropped = -1;
            for (size_t i = 0; i < w.g->falling.size(); ++i)
                if (w.g->falling[i]) dropped = int(i);
            ASSERT_GE(dropped, int(c.from));
            ASSERT_LT(dropped, int(c.to));
            EXPECT_FLOAT_EQ(w.g->cons[size_t(dropped)]->rect().anchoredPosition.y, G23::kFallFrom);
        }
    }
}

TEST(G23, AContactThatLastsCountsAHitInEachOfItsFramesButNeverWrapsTheCount) {
    FlipNinja w;
    ASSERT_TRUE(w.Playing());
    w.ClearFalling();
    // The boulder held on the ninja's resting place on the right.
    eng::Object* boulder = w.g->cons[6];
    const eng::Vec2 onNinja = boulder->parent()->WorldTransform().Inverse()->Apply(
        {w.g->ninja->WorldTransform().tx + 105 * 0.6f, w.g->ninja->WorldTransform().ty});
    boulder->rect().anchoredPosition = onNinja;
    w.Frames(2);  // the physics sees it from its next step
    const uint8_t before = w.g->hitSpike;
    ASSERT_GT(before, 0);
    w.Frames(10);
    EXPECT_EQ(w.g->hitSpike, before + 10);
    w.Frames(300);
    EXPECT_EQ(w.g->hitSpike, 255) << "held at its top";
    EXPECT_GE(w.g->spikeSpd, 0) << "hit after hit, the row stands still rather than running backwards";
    // Off the ninja: no more hits.
    boulder->rect().anchoredPosition = {0, G23::kFallFrom};
    w.Frames(2);
    w.g->hitSpike = 3;
    w.Frames(5);
    EXPECT_EQ(w.g->hitSpike, 3);
}

TEST(G23, TheEndBonusIsThirtyARowTheTimeLeftAndTwentyOffAHit) {
    struct Case {
        uint16_t rows;
        uint8_t hits;
        float msLeft;
        int score;
    };
    // Thirty rows with 5 s left: 900 + 100; the time bonus one point per started 50 ms; hits off
    // the total, which stops at 0; a run that times out has no time left.
    for (Case c : {Case{30, 0, 5000, 1000}, Case{30, 0, 4951, 1000}, Case{30, 0, 4949, 999}, Case{30, 0, 1020, 921},
                   Case{30, 2, 20000, 960}, Case{30, 255, 20000, 0}, Case{12, 0, 0, 360}, Case{12, 17, 0, 20},
                   Case{3, 40, 0, 0}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << int(c.hits) << " hits, " << c.msLeft << " ms");
        FlipNinja w;
        ASSERT_TRUE(w.Playing());
        w.Frames(2);
        w.ClearFalling();
        w.g->hitSpike = c.hits;
        w.g->curRound = c.rows;
        w.arcade()->currentTime = c.rows == 30 ? c.msLeft : 0;
        w.arcade()->ToggleTimer(false);
        ASSERT_TRUE(w.Until(GameState::Result, 10));
        EXPECT_EQ(w.arcade()->endGameState, c.rows == 30 ? 2 : 1);
        EXPECT_EQ(w.Last("run.result")["score"], c.score);
    }
}

TEST(G23, TheThirtiethRowEndsTheRunAndStopsWhatFalls) {
    FlipNinja w;
    ASSERT_TRUE(w.Playing());
    w.g->curRound = 29;
    w.PassRows(29);
    w.g->conTime = 0;
    w.Frame();
    size_t live = 7;
    for (size_t i = 0; i < w.g->falling.size(); ++i)
        if (w.g->falling[i]) live = i;
    ASSERT_LT(live, 7u);
    w.g->conTime = 100;
    w.g->spike->rect().anchoredPosition.y = -499;
    w.g->spikeL->rect().anchoredPosition.x = -500;
    w.g->spikeR->rect().anchoredPosition.x = 500;
    w.Frames(2);
    EXPECT_EQ(w.g->curRound, 30);
    EXPECT_EQ(w.arcade()->endGameState, 2);
    const float y = w.g->cons[live]->rect().anchoredPosition.y;
    w.Seconds(0.5);
    EXPECT_FLOAT_EQ(w.g->cons[live]->rect().anchoredPosition.y, y) << "the falling object stopped where it was";
    const float row = w.RowY();
    w.Press(0);
    w.Seconds(0.5);
    EXPECT_FLOAT_EQ(w.RowY(), row) << "nothing moves once the run ends";
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.Count("run.bonus"), 1);
}

TEST(G23, ATemplateWithTooFewFallingObjectsIsALoadError) {
    PlayWorld w;
    w.Write("layouts/games/FewCons.json", R"({"name": "G23", "components": [{"type": "G23",
        "cons": ["A", "B", "C", "D", "E", "F"]}], "children": [
        {"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"}, {"name": "E"}, {"name": "F"}]})");
    w.Define(93, "G23", "games/FewCons", 1, 45);
    w.Own(93);
    w.Start(93);
    w.Frames(3);
    ASSERT_EQ(w.Count("run.failed"), 1);
    const std::string why = w.Last("run.failed")["error"];
    EXPECT_NE(why.find("cons"), std::string::npos) << why;
    EXPECT_NE(why.find("at least 7"), std::string::npos) << why;
}

TEST(G23, TheDemoPlayerIsToldToFlipOnlyWhenTheComingRowAsksForIt) {
    FlipNinja w;
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone) << "nothing before play";
    ASSERT_TRUE(w.Playing());
    w.Frames(2);
    w.ClearFalling();
    w.Frame();
    // The first row's spike is on the right, where the ninja is.
    EXPECT_EQ(w.g->Hint(), 0);
    w.Press(0);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone) << "mid-flip, and then on the free side";
    w.Seconds(0.3);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
}

TEST(G23, AFlipWaitsForWhatFallsDownTheMiddleToPassTheNinjaWhichItNeverHitsAtRest) {
    struct Case {
        size_t con;
        float above;  // the object's height over the ninja, canvas units
        bool held;
    };
    // Level with the ninja or about to be, a flip now would sweep the figure into it; well above
    // or already below, the flip goes ahead. The boulder's lane is slower, so it is held back longer.
    for (Case c : {Case{0, 0, true}, Case{0, 100, true}, Case{0, 500, false}, Case{0, -100, false},
                   Case{5, 0, true}, Case{6, 0, true}, Case{6, 120, true}, Case{6, 500, false}}) {
        SCOPED_TRACE(testing::Message() << "object " << c.con << ", " << c.above << " above");
        FlipNinja w;
        ASSERT_TRUE(w.Playing());
        w.Frames(2);
        w.ClearFalling();
        w.Frame();
        ASSERT_EQ(w.g->Hint(), 0) << "the row asks for the left";
        eng::Object* o = w.g->cons[c.con];
        const eng::Affine n = w.g->ninja->WorldTransform();
        o->rect().anchoredPosition = o->parent()->WorldTransform().Inverse()->Apply({n.tx, n.ty + c.above});
        w.g->falling[c.con] = true;
        w.Frames(2);
        EXPECT_EQ(w.g->Hint(), c.held ? GameSystem::kHintNone : 0);
        EXPECT_EQ(w.g->hitSpike, 0) << "a ninja at rest is beside the middle, never under it";
        if (c.held) {
            // Gone past, the flip that waited for it is pressed at once.
            o->rect().anchoredPosition = {0, G23::kFallTo};
            w.Frame();
            EXPECT_EQ(w.g->Hint(), 0);
            EXPECT_EQ(w.g->Pace(), GameSystem::HintPace::SeenAhead);
        }
    }
}

TEST(G23, ADropFallsDownTheFaceOfTheRowsSpikeOnlyWhenItPassesTheNinjaWithThatRow) {
    struct Case {
        uint16_t round;  // below 7 the slow boulder, else a quick pot, star or stone
        float rowY, speed, age;
        int side;  // the row's spike
        bool face;
    };
    // Down the face when it reaches the ninja late enough for a flip away from the row and is past
    // it before the next row can ask for that face; beside the climb otherwise. The quick ones need
    // a moment of the row first; the boulder, slower, is past later.
    for (Case c : {Case{10, 600, 600, 1, 1, true}, Case{10, 600, 600, 1, -1, true}, Case{10, 700, 600, 0, 1, false},
                   Case{10, 650, 600, 0.25f, 1, true}, Case{10, -420, 600, 1, 1, false}, Case{10, -300, 600, 1, 1, true},
                   Case{10, -460, 0, 1, 1, true}, Case{3, 700, 600, 0, 1, true}, Case{3, -300, 600, 1, -1, false},
                   Case{3, -420, 1500, 1, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "round " << c.round << ", row at " << c.rowY << " going " << c.speed
                                        << ", " << c.age << " s old, spike side " << c.side);
        FlipNinja w;
        ASSERT_TRUE(w.Playing());
        w.Frames(2);
        w.ClearFalling();
        w.g->spikeL->rect().anchoredPosition = {-500, 0};
        w.g->spikeR->rect().anchoredPosition = {500, 0};
        w.g->curRound = c.round;
        w.g->spike->rect().anchoredPosition.y = c.rowY;
        w.g->spikeSpd = c.speed;
        w.g->rowAge = c.age;
        w.g->rowSide = c.side;
        w.g->ConstructFall();
        size_t i = 0;
        while (i < w.g->falling.size() && !w.g->falling[i]) ++i;
        ASSERT_LT(i, w.g->falling.size());
        const float x = w.g->cons[i]->parent()->rect().anchoredPosition.x;
        if (c.face) EXPECT_FLOAT_EQ(x, 105.f * float(c.side)) << "over the ninja's resting place";
        else EXPECT_GT(x * float(c.side), 105.f) << "beside the climb, by the spike";
        // Let it fall past the ninja resting on the right, the row held out of the way.
        w.g->spike->rect().anchoredPosition.y = 600;
        w.g->spikeSpd = 0;
        w.Seconds(0.9);
        EXPECT_FALSE(w.g->falling[i]);
        if (c.face && c.side == 1) EXPECT_GE(w.g->hitSpike, 3) << "a hit in every frame it touches";
        else EXPECT_EQ(w.g->hitSpike, 0) << "it passes beside the ninja";
    }
}

TEST(G23, AFlipToAFaceWaitsForWhatFallsDownItAndFlipsAwayFromWhatFallsOnTheNinja) {
    struct Case {
        float lane;   // the object's lane from the middle of the climb, in the climb's units
        float above;  // the object's height over the ninja, canvas units
        bool held;
    };
    // The first row asks for the left. Down the left face, coming, a flip waits; one about to pass
    // the ninja's feet before the turning figure gets there, or already past, lets it go ahead.
    // Down the right face, over the ninja, flipping away is right.
    for (Case c : {Case{-105, 100, true}, Case{-105, 250, true}, Case{-105, 10, false}, Case{-105, -120, false},
                   Case{105, 150, false}}) {
        SCOPED_TRACE(testing::Message() << "lane " << c.lane << ", " << c.above << " above");
        FlipNinja w;
        ASSERT_TRUE(w.Playing());
        w.Frames(2);
        w.ClearFalling();
        w.Frame();
        ASSERT_EQ(w.g->Hint(), 0);
        eng::Object* o = w.g->cons[0];
        const eng::Affine n = w.g->ninja->WorldTransform(), f = o->parent()->parent()->WorldTransform();
        o->rect().anchoredPosition =
            o->parent()->WorldTransform().Inverse()->Apply({n.tx + c.lane * f.a, n.ty + c.above});
        w.g->falling[0] = true;
        w.Frame();
        EXPECT_EQ(w.g->Hint(), c.held ? GameSystem::kHintNone : 0);
        if (c.held) {
            o->rect().anchoredPosition.y = G23::kFallTo;
            w.Frame();
            EXPECT_EQ(w.g->Hint(), 0);
            EXPECT_EQ(w.g->Pace(), GameSystem::HintPace::SeenAhead) << "the flip was seen coming";
        }
    }
}
