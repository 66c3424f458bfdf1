/*
 * Plays whole runs of the jelly game in a simulated world, sixty frames a second, and checks what
 * shows on screen and what the run scores. The fixture starts a run from a seed; the tests then
 * send button presses and read back the game's public state, the height of the jellies, the places
 * of the plates and the recorded run events. A test waits for Playing to get past the count-in and
 * for Ready to get past the pop-up, since an earlier press is not judged. Draws depend on the
 * seed, so the tests about chance go through several seeds and gather what turned up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/anim/Animator.h"
#include "games/g10_jelly_smash/G10.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
// A world with one run of the game already started. The pointer g belongs to that run, so a test
// that starts another must fetch it again.
struct JellySmash : PlayWorld {
    G10* g = nullptr;
    explicit JellySmash(uint64_t seed = 7) : PlayWorld(seed) {
        Own(10);
        Start(10);
        g = game<G10>();
    }
    // Repeats G10's own lookup, which is private. Here an index other than 0 or 1 means blue, not
    // null.
    eng::Object* Jelly(int i) const { return i == 0 ? g->jellyR : i == 1 ? g->jellyG : g->jellyB; }
    eng::Object* Plate(int i) const { return i == 0 ? g->plateR : i == 1 ? g->plateG : g->plateB; }
    float Height(int i) const { return Jelly(i)->rect().localScale.y; }
    eng::Vec2 At(int i) const { return Plate(i)->rect().anchoredPosition; }
    // The jellies of this round as bits: 1 red, 2 green, 4 blue.
    int Standing() const { return g->appearList[0] | g->appearList[1] << 1 | g->appearList[2] << 2; }
    // Frames until presses are judged.
    bool Ready(double limit = 5) {
        // Both conditions count: canAnswer stays true when the clock runs out over a standing
        // jelly, and then presses are no longer judged. The default limit of 5 s is 300 frames; if
        // the round is already open, no frame passes.
        for (int i = 0; i < int(limit * 60) && !(g->canAnswer && gm->gameState == GameState::Playing); ++i) Frame();
        return g->canAnswer && gm->gameState == GameState::Playing;
    }
    // Smashes every jelly of the round, red first.
    void ClearRound() {
        // A failed assertion returns from this helper only; the calling test carries on.
        ASSERT_TRUE(Ready());
        // The list is read again before each press, because a smash clears its entry. The last
        // smash leaves it all zero until the next round is drawn, at least 0.1 s later.
        for (int i = 0; i < 3; ++i)
            if (g->appearList[size_t(i)]) Press(i);
    }
    // Whether the wrong-answer feedback has just begun.
    bool WrongShown() const {
        auto* wrong = arcade()->animWrong;
        // The age limit keeps feedback left over from an earlier press from counting as new.
        return wrong && wrong->IsPlaying("Wrong") && wrong->stateTime() < 0.1f;
    }
    // Both presses are queued before the frame runs, so the game handles them within one frame.
    // The releases follow in the next.
    void Together(int a, int b) {
        eng::Input::QueueButton(eng::Input::kButtons[a], true);
        eng::Input::QueueButton(eng::Input::kButtons[b], true);
        Frame();
        eng::Input::QueueButton(eng::Input::kButtons[a], false);
        eng::Input::QueueButton(eng::Input::kButtons[b], false);
        Frame();
    }
};
constexpr int kRed = 1, kGreen = 2, kBlue = 4;
}  // namespace

TEST(G10, TheFirstJellyPopsUpAsPlayBeginsAndIsJudgedOnlyOnceStanding) {
    JellySmash w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/20");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Height(i), 0) << "the jellies start flat";
    for (int i = 0; i < 3; ++i) w.Press(i);  // during the count-in: neither counted nor judged
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_FALSE(w.g->canAnswer);

    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Frames(6);  // a tenth into the pop-up
    const int first = w.Standing();
    // The list starts as all ones, which would read 7, so a single bit also proves that the round
    // has been drawn.
    ASSERT_TRUE(first == kRed || first == kGreen || first == kBlue) << first;
    const int i = first == kRed ? 0 : first == kGreen ? 1 : 2;
    // Six frames are 0.1 s of a linear 0.3 s rise, so the height should be near a third; the wide
    // bounds forgive a frame either way.
    EXPECT_GT(w.Height(i), 0.1f);
    EXPECT_LT(w.Height(i), 0.9f);
    EXPECT_FALSE(w.g->canAnswer);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    w.Press(i);  // still rising: a tap, not a smash
    // The tap is counted before the game decides whether to judge it: OnPress itself returns at
    // once while canAnswer is false.
    EXPECT_EQ(w.g->tappingCount, 1u);
    EXPECT_EQ(w.Standing(), first);

    ASSERT_TRUE(w.Ready());
    for (int j = 0; j < 3; ++j) EXPECT_EQ(w.Height(j), j == i ? 1.f : 0.f) << j;
    EXPECT_EQ(w.g->Hint(), i);
}

TEST(G10, AWrongColourShowsTheWrongFeedbackCostsNothingAndTheJellyStands) {
    JellySmash w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_TRUE(w.Ready());
    const int standing = w.Standing();
    const int right = standing == kRed ? 0 : standing == kGreen ? 1 : 2;
    // The first round brings a single jelly, so the next plate round is sure to be empty: for
    // blue, 2, this gives red, 0.
    const int wrong = (right + 1) % 3;
    w.Press(wrong);
    EXPECT_TRUE(w.WrongShown());
    // Longer than the 0.1 s a squash takes, so a jelly smashed by mistake would be flat by now.
    w.Seconds(0.2);
    EXPECT_EQ(w.Standing(), standing);
    EXPECT_NEAR(w.Height(right), 1, 1e-4);
    EXPECT_EQ(w.Height(wrong), 0) << "the empty plate stays empty";
    EXPECT_EQ(w.g->curRound, 0);
    EXPECT_TRUE(w.g->canAnswer) << "the round goes on";
    EXPECT_EQ(w.arcade()->currentScore, 0);
    EXPECT_EQ(w.g->tappingCount, 1u);
}

TEST(G10, SmashingTheLastJellyClearsTheRoundAndTheNextPopsUpATenthLater) {
    JellySmash w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_TRUE(w.Ready());
    const int i = w.g->Hint();
    eng::Animator* burst = w.g->starBurst[size_t(i)];
    EXPECT_FALSE(burst->IsPlaying("Burst"));

    // Queued by hand, so that the state can be read at the end of the very frame that takes the
    // press.
    eng::Input::QueueButton(eng::Input::kButtons[i], true);
    w.Frame();
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_FALSE(w.g->canAnswer) << "closed the moment the round is cleared";
    EXPECT_FALSE(w.WrongShown());
    eng::Input::QueueButton(eng::Input::kButtons[i], false);
    w.Frame();
    EXPECT_TRUE(burst->IsPlaying("Burst"));
    EXPECT_EQ(w.arcade()->currentScore, 0) << "points come only at the end";
    EXPECT_EQ(w.arcade()->textTarget->text, "1/20");
    w.Frames(2);
    // Four frames have run since the press was queued, and the squash lasts six, so the jelly is
    // past halfway but not yet flat.
    EXPECT_GT(w.Height(i), 0);
    EXPECT_LT(w.Height(i), 0.5f) << "squashed within a tenth of a second";

    // 0.1 s gap, 0.3 s rise: judged again about 0.4 s after the smash.
    int frames = 2 + 2;
    // The count starts at the four frames already run. The cap of 60 ends the wait if the round
    // never opens, and the check below then fails at 1 s instead of 0.4 s.
    while (!w.g->canAnswer && frames < 60) {
        w.Frame();
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 0.4, 0.05);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_NE(w.Standing(), 0);
}

TEST(G10, ASecondPressOfTheSameColourInARoundIsWrong) {
    JellySmash w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Rounds with red and green come once six are cleared.
    while (w.g->curRound < 19) {
        ASSERT_TRUE(w.Ready());
        if (w.Standing() == (kRed | kGreen)) break;
        w.ClearRound();
    }
    ASSERT_EQ(w.Standing(), kRed | kGreen) << "no red and green round in this run";
    const uint16_t round = w.g->curRound;
    w.Press(0);
    EXPECT_FALSE(w.WrongShown());
    EXPECT_EQ(w.Standing(), kGreen);
    w.Seconds(0.2);
    w.Press(0);
    // Red's entry was cleared by the first smash, so the same button now counts as pressed on an
    // empty plate.
    EXPECT_TRUE(w.WrongShown());
    EXPECT_EQ(w.Standing(), kGreen);
    EXPECT_EQ(w.g->curRound, round);
    w.Press(1);
    EXPECT_EQ(w.g->curRound, round + 1);
}

TEST(G10, EachPartOfTheRunBringsItsOwnJellies) {
    // Which sets of jellies each part of the run may bring, by the rounds already cleared.
    struct Stage {
        // Counted in rounds already cleared, from included and to excluded. The bounds 6 and 12
        // are 0.3 and 0.6 of the twenty rounds, where PairsFrom and TriplesFrom switch the draw.
        uint16_t from, to;
        std::set<int> cases;
    };
    const Stage stages[] = {
        {0, 6, {kRed, kGreen, kBlue}},
        {6, 12, {kRed, kGreen, kBlue, kRed | kGreen, kGreen | kBlue, kRed | kBlue}},
        {12, 20, {kRed | kGreen, kGreen | kBlue, kRed | kBlue, kRed | kGreen | kBlue}},
    };
    std::set<int> seen[3];
    // Twelve runs give 72 draws in each of the first two parts and 96 in the last, enough for each
    // set to turn up. The seeds are fixed, so the outcome repeats.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        JellySmash w(seed);
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        while (w.g->curRound < 20) {
            ASSERT_TRUE(w.Ready()) << "seed " << seed << " round " << w.g->curRound;
            for (size_t s = 0; s < 3; ++s)
                if (w.g->curRound >= stages[s].from && w.g->curRound < stages[s].to) {
                    EXPECT_TRUE(stages[s].cases.count(w.Standing()))
                        << "seed " << seed << " round " << w.g->curRound << " jellies " << w.Standing();
                    seen[s].insert(w.Standing());
                }
            // An entry of 1 must match a jelly at full height and 0 a flat one, so the list and
            // the picture agree.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(w.Height(i), w.g->appearList[size_t(i)], 1e-4);
            w.ClearRound();
        }
        // The end state is 2 when the rounds are all cleared and 1 when the clock runs out.
        EXPECT_EQ(w.arcade()->endGameState, 2);
    }
    for (size_t s = 0; s < 3; ++s) EXPECT_EQ(seen[s], stages[s].cases) << "every case of part " << s << " turns up";
}

TEST(G10, ThePlatesMayTradePlacesOnlyAfterEightAndFourteenRounds) {
    const eng::Vec2 start[3] = {{-140, -90}, {0, 80}, {140, -90}};
    int movedAt14 = 0;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        JellySmash w(seed);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w.At(i), start[i]) << "red left, green at the top, blue right";
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        eng::Vec2 before[3] = {w.At(0), w.At(1), w.At(2)};
        while (w.g->curRound < 20) {
            ASSERT_TRUE(w.Ready());
            w.Seconds(0.2);  // a trade takes 0.45 s, longer than the gap and the rise
            // 0.4 and 0.7 of twenty rounds, as in FirstSwapRound and SecondSwapRound.
            const bool mayMove = w.g->curRound == 8 || w.g->curRound == 14;
            bool moved = false;
            std::set<std::pair<float, float>> places;
            for (int i = 0; i < 3; ++i) {
                // One moved plate is enough. Watching red alone could miss a trade: the second and
                // third arrangements both put it on the right.
                moved |= !(w.At(i) == before[i]);
                places.insert({w.At(i).x, w.At(i).y});
            }
            if (!mayMove) {
                EXPECT_FALSE(moved) << "seed " << seed << " round " << w.g->curRound;
            }
            // No arrangement leaves the plates in their starting places, so the first trade always shows.
            if (w.g->curRound == 8) {
                EXPECT_TRUE(moved) << "seed " << seed;
            }
            if (w.g->curRound == 14) movedAt14 += moved;
            // A set drops duplicates, so two plates sharing a place would leave two entries and
            // fail here.
            EXPECT_EQ(places, (std::set<std::pair<float, float>>{{-140, -90}, {0, 80}, {140, -90}}));
            for (int i = 0; i < 3; ++i) before[i] = w.At(i);
            w.ClearRound();  // by colour, wherever the plates stand
        }
        EXPECT_EQ(w.arcade()->endGameState, 2);
    }
    // The second draw repeats the first about one time in three, so among eight runs some should
    // move and some should not.
    EXPECT_GT(movedAt14, 0);
    EXPECT_LT(movedAt14, 8) << "the second trade may draw the arrangement already standing";
}

TEST(G10, EachArrangementPutsEveryColourInItsPlace) {
    const eng::Vec2 L{-140, -90}, C{0, 80}, R{140, -90};
    const eng::Vec2 expected[3][3] = {{C, R, L}, {R, L, C}, {R, C, L}};
    // A new world each time, so that each arrangement is reached from the starting places.
    for (uint8_t s = 0; s < 3; ++s) {
        JellySmash w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        const eng::Vec2 from = w.At(0);
        // Called directly in the first round, which has no trade of its own to interfere.
        w.g->SwapPlate(s);
        w.Seconds(0.2);
        // After 0.2 s of a linear 0.45 s move the plate is about four ninths of the way; the 0.3 s
        // below takes it past the end.
        EXPECT_GT(std::abs(w.At(0).x - from.x) + std::abs(w.At(0).y - from.y), 1) << "on its way";
        EXPECT_FALSE(w.At(0) == expected[s][0]) << "not there yet";
        w.Seconds(0.3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(w.At(i).x, expected[s][i].x, 1e-3) << int(s) << " plate " << i;
            EXPECT_NEAR(w.At(i).y, expected[s][i].y, 1e-3) << int(s) << " plate " << i;
        }
    }
}

TEST(G10, TheEndBonusIsFortyARoundClearedAndAPointPer25MsLeft) {
    struct Case {
        int rounds;
        float msLeft;  // at the last smash, with the clock held; < 0: the clock runs out
        int scoreBonus, timeBonus, score;
    };
    // Time points are the milliseconds left over 25, rounded up and capped at 200: 4976 gives
    // 199.04, so 200, while 4975 gives exactly 199. Even 0.5 ms earns one. A run ended by the
    // clock earns none, so 13 rounds score 13 * 40 = 520.
    const Case cases[] = {
        {20, 10000, 800, 200, 1000}, {20, 4976, 800, 200, 1000}, {20, 4975, 800, 199, 999},
        {20, 3010, 800, 121, 921},   {20, 0.5f, 800, 1, 801},    {13, -1, 520, 0, 520},
        {7, -1, 280, 0, 280},        {0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        JellySmash w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        // With time left to set, the last round is kept back for the block below; when the clock
        // is to run out, all the rounds are cleared here.
        for (int r = 0; r < c.rounds - 1 || (c.msLeft < 0 && r < c.rounds); ++r) w.ClearRound();
        if (c.msLeft >= 0) {
            ASSERT_TRUE(w.Ready());
            // Held before the time is set: a single frame takes nearly 17 ms, which would spoil
            // the exact values and use up the 0.5 ms case altogether.
            w.arcade()->ToggleTimer(false);
            w.arcade()->currentTime = c.msLeft;
            w.ClearRound();
            EXPECT_EQ(w.arcade()->endGameState, 2) << c.msLeft;
        } else {
            // 20 ms is little more than one frame, so the clock runs out by itself almost at once.
            w.arcade()->currentTime = 20;
        }
        ASSERT_TRUE(w.Until(GameState::Result, 10)) << c.rounds;
        EXPECT_EQ(w.arcade()->endGameState, c.msLeft >= 0 ? 2 : 1) << c.rounds;
        EXPECT_EQ(w.g->curRound, c.rounds);
        EXPECT_EQ(w.g->scoreBonus, c.scoreBonus) << c.rounds << " rounds, " << c.msLeft << " ms";
        EXPECT_EQ(w.g->timeBonus, c.timeBonus) << c.rounds << " rounds, " << c.msLeft << " ms";
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << c.rounds << " rounds, " << c.msLeft << " ms";
        EXPECT_EQ(w.Count("run.bonus"), 1);
    }
}

TEST(G10, PressesAfterTheClockRunsOutAreNotJudged) {
    JellySmash w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.ClearRound();
    w.ClearRound();
    ASSERT_TRUE(w.Ready());
    const int standing = w.Standing();
    w.arcade()->currentTime = 20;
    ASSERT_TRUE(w.Until(GameState::Ending, 1));
    // One of these matches a standing jelly, and canAnswer is still true, so it is the end of play
    // that must keep the presses from OnPress.
    for (int i = 0; i < 3; ++i) w.Press(i);
    EXPECT_EQ(w.Standing(), standing);
    EXPECT_EQ(w.g->curRound, 2);
    EXPECT_FALSE(w.WrongShown());
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.Last("run.result")["score"], 80);
}

TEST(G10, TwoButtonsInOneFrameClearARoundOnlyOnce) {
    JellySmash w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // The buttons of one frame are taken left to right, so the stray press is the blue one,
    // after the smash that cleared the round.
    ASSERT_TRUE(w.Ready());
    // A blue jelly would make the stray press a proper smash, so rounds are cleared until another
    // colour stands.
    while (w.g->Hint() == 2) {
        w.ClearRound();
        ASSERT_TRUE(w.Ready());
    }
    ASSERT_LT(w.g->curRound, 6) << "a round of one jelly";
    const uint16_t round = w.g->curRound;
    const uint32_t taps = w.g->tappingCount;
    // The first press empties the list. Were the round still open, the blue press would find it
    // empty too and count the round a second time.
    w.Together(w.g->Hint(), 2);
    EXPECT_EQ(w.g->curRound, round + 1);
    EXPECT_FALSE(w.WrongShown());
    EXPECT_EQ(w.g->tappingCount, taps + 2);

    // The last jelly of the last round and blue in the same frame: the run ends on 20, once.
    while (w.g->curRound < 19) w.ClearRound();
    ASSERT_TRUE(w.Ready());
    // From twelve cleared rounds on, each round brings at least two jellies.
    ASSERT_GE(w.g->appearList[0] + w.g->appearList[1] + w.g->appearList[2], 2);
    // Leaves one jelly that is not blue: with all three standing, blue and then green go and red
    // remains.
    if (w.g->appearList[2]) w.Press(2);
    if (w.g->appearList[1] && w.g->appearList[0]) w.Press(1);
    const int last = w.g->Hint();
    ASSERT_LT(last, 2);
    w.Together(last, 2);
    // The count is what tells here: Bonus caps the score at 800, so a round counted twice would
    // not show in the points.
    EXPECT_EQ(w.g->curRound, 20);
    EXPECT_EQ(w.arcade()->endGameState, 2);
    EXPECT_FALSE(w.WrongShown());
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.g->scoreBonus, 800);
}

TEST(G10, TheDemoPlayerClearsEveryRoundAtAccuracyOneAndNoneAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        JellySmash w;
        w.AddDemoPlayer(accuracy, 5);
        ASSERT_TRUE(w.Until(GameState::Result, 60));
        if (accuracy == 1) {
            EXPECT_EQ(w.arcade()->endGameState, 2);
            EXPECT_EQ(w.g->curRound, 20);
            EXPECT_EQ(w.Last("run.result")["score"], 1000) << "twenty rounds with more than 5 s to spare";
        } else {
            EXPECT_EQ(w.arcade()->endGameState, 1);
            EXPECT_EQ(w.g->curRound, 0);
            // Wrong presses take nothing off, and a run that ends by the clock has no time left to
            // reward.
            EXPECT_EQ(w.Last("run.result")["score"], 0);
        }
    }
}

TEST(G10, AClearedTowerFloorLeadsToTheNextFloorsFreshRun) {
    JellySmash w;  // loads a normal run first; the climb below replaces it
    auto t = std::make_shared<TowerData>();
    t->life = 2;
    t->goal = 800;
    t->currentFloor = 1;
    // The same game on each floor, so the next one can be fetched as G10 again.
    for (int f = 1; f <= 50; ++f) t->towerList.push_back(std::make_shared<TowerContain>(10, 0));
    w.sm->UpdateTowerData(t);
    w.gm->currentFloor = 1;
    w.Start(10, GameManager::GameMode::Tower);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // The pointer from the constructor belongs to the run just replaced. The same holds after the
    // step to the next floor below.
    w.g = w.game<G10>();
    ASSERT_NE(w.g, nullptr);
    while (w.g->curRound < 20) w.ClearRound();
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_TRUE(w.arcade()->clearTower);
    EXPECT_FALSE(w.ButtonObject(1)->activeSelf()) << "no replay after a cleared floor";
    w.Press(2);  // next
    ASSERT_TRUE(w.Until(GameState::Playing, 10));
    EXPECT_EQ(w.gm->currentFloor, 2);
    w.g = w.game<G10>();
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.g->curRound, 0);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/20");
}
