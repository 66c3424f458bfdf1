/*
 * Plays the totem stack in a simulated world and checks the drawn sequence, the judging of
 * presses, the moving slots, the end bonus and the tower mode. A TotemStack starts the scene and
 * lets one frame build the stack; Match then presses the bottom piece's button and steps frames
 * until that piece has dropped. A right press is scored at once but moves the stack only 0.1 s
 * later, and many tests press or end the run inside that gap. ExpectStackShowsTheSequence compares
 * the slots with the sequence, so it must be called after the slides have finished.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/input/Input.h"
#include "engine/ui/Widgets.h"
#include "games/g7_totem_stack/G7.h"
#include "tests/play/PlayWorld.h"

namespace {
struct TotemStack : PlayWorld {
    G7* g = nullptr;
    explicit TotemStack(uint64_t seed = 7, GameManager::GameMode mode = GameManager::GameMode::Normal) : PlayWorld(seed) {
        Own(7);
        // The tower's data must be in place before Start, which opens the scene in that mode.
        if (mode == GameManager::GameMode::Tower) {
            // A climb of totem stacks only, on its first floor, with goal 800.
            auto t = std::make_shared<TowerData>();
            t->life = 2;
            t->goal = 800;
            t->currentFloor = 1;
            for (int f = 1; f <= 50; ++f) t->towerList.push_back(std::make_shared<TowerContain>(7, 0));
            sm->UpdateTowerData(t);
            gm->currentFloor = 1;
            gm->currentHighScore = 0;
        }
        Start(7, mode);
        Begin();
    }
    // The scene starts: the stack is built.
    void Begin() {
        // Fetched anew each time a scene starts, since a pointer from the scene before no longer
        // belongs to the running game.
        g = game<G7>();
        Frame();
    }
    int Bottom() const { return g->BottomKind(); }
    // Applied once it gives one wrong button, applied twice the other: for kind 2 these are 0 and
    // 1.
    static int Other(int kind) { return (kind + 1) % 3; }
    // The right press, then the frames until the bottom piece has dropped out.
    void Match() {
        // An empty stack reports -1, which is no button to press.
        ASSERT_GE(Bottom(), 0);
        const uint16_t before = g->curRound;
        Press(Bottom());
        // The drop comes about 6 frames after the press, so 30 frames leave ample room without
        // hanging a failed test.
        for (int i = 0; i < 30 && g->curRound == before; ++i) Frame();
        ASSERT_EQ(g->curRound, before + 1);
    }
    void Matches(int n) {
        for (int i = 0; i < n; ++i) Match();
    }
    // Both wrong buttons of the bottom piece in the same frame.
    void DoubleMiss() {
        // The two buttons are the kind plus 1 and plus 2, modulo 3, so neither can match. Pressed
        // together they give two misses in two frames, where two calls of Press would need four.
        const int a = Other(Bottom()), b = Other(a);
        eng::Input::QueueButton(eng::Input::kButtons[a], true);
        eng::Input::QueueButton(eng::Input::kButtons[b], true);
        Frame();
        eng::Input::QueueButton(eng::Input::kButtons[a], false);
        eng::Input::QueueButton(eng::Input::kButtons[b], false);
        Frame();
    }
    // Every slot still on the stack shows the next pieces of the sequence, bottom first, at its
    // slot's height, and the slots knocked out for good are hidden.
    void ExpectStackShowsTheSequence() {
        // Four slots are filled until fewer than four pieces remain: after 46 matches there are 4,
        // after 47 there are 3.
        ASSERT_EQ(g->queueList.size(), std::min<size_t>(4, g->maxRounds - g->curRound));
        for (size_t i = 0; i < g->queueList.size(); ++i) {
            eng::Image* slot = g->queueList[i];
            // curRound pieces have left the stack, so slot i shows entry curRound + i of the
            // sequence.
            EXPECT_EQ(slot->picture, g->totemSprite[size_t(g->totemIndexList[g->curRound + i])]) << "slot " << i;
            EXPECT_TRUE(slot->obj().activeSelf()) << "slot " << i;
            EXPECT_NEAR(slot->obj().rect().anchoredPosition.y, g->totemPosition[i], 1e-3) << "slot " << i;
        }
        // Counting over all slots finds a slot that left the queue but stayed visible, which the
        // loop above cannot see.
        int shown = 0;
        for (eng::Image* slot : g->totemImage) shown += slot->obj().activeSelf();
        EXPECT_EQ(shown, int(g->queueList.size()));
    }
};
}  // namespace

TEST(G7, TheRunDrawsFiftyPiecesAndStacksTheFirstFourBottomFirst) {
    TotemStack w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/50");
    ASSERT_EQ(w.g->totemIndexList.size(), 50u);
    std::set<int> kinds(w.g->totemIndexList.begin(), w.g->totemIndexList.end());
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2})) << "each kind drawn, and no other";
    EXPECT_EQ(w.g->totemIndex, 4);
    ASSERT_EQ(w.g->queueList.size(), 4u);
    // The queue must start in slot order, because its head is the piece that gets judged.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(w.g->queueList[i], w.g->totemImage[i]);
    w.ExpectStackShowsTheSequence();
    EXPECT_EQ(w.gm->gameState, GameState::NotPlaying) << "the stack is ready before play begins";
}

TEST(G7, TheSequenceFollowsTheSeed) {
    // The lambda returns a copy of the list, so it outlives the temporary world it was read from.
    auto sequence = [](uint64_t seed) { return TotemStack(seed).g->totemIndexList; };
    const auto first = sequence(7);
    EXPECT_EQ(sequence(7), first);
    EXPECT_NE(sequence(8), first);
}

TEST(G7, ARightPressDropsTheStackAfterItsWaitAndPutsTheNextPieceOnTop) {
    TotemStack w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    EXPECT_EQ(w.g->Hint(), w.Bottom());
    // Both slots are remembered by pointer, since the drop takes the first off the queue's head
    // and puts it back at the tail.
    eng::Image* bottom = w.g->queueList[0];
    eng::Image* second = w.g->queueList[1];

    w.Press(w.Bottom());
    EXPECT_EQ(w.g->ansCorrect, 1);
    EXPECT_EQ(w.g->curRound, 0) << "the piece is judged at once and drops only when the wait ends";
    EXPECT_EQ(w.g->queueList[0], bottom);
    // No hint is given while the piece is dropping, as a press would still be judged against it.
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);

    for (int i = 0; i < 10 && w.g->curRound == 0; ++i) w.Frame();
    ASSERT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->totemIndex, 5);
    EXPECT_EQ(w.g->queueList.front(), second);
    EXPECT_EQ(w.g->queueList.back(), bottom) << "the knocked-out slot comes back as the top piece";
    EXPECT_FALSE(bottom->obj().activeSelf()) << "hidden on its way up";
    EXPECT_EQ(bottom->obj().siblingIndex(), 0) << "and drawn behind the others";
    EXPECT_TRUE(w.g->flyer->obj().activeSelf()) << "the knocked-out piece flies off";
    // The flying picture must come from the sequence: by now the bottom slot already shows the
    // fifth piece.
    EXPECT_EQ(w.g->flyer->picture, w.g->totemSprite[size_t(w.g->totemIndexList[0])]);

    // Long enough for both the 0.1 s slide of the slots and the 0.35 s flight of the knocked-out
    // piece.
    w.Seconds(0.4);
    w.ExpectStackShowsTheSequence();
    EXPECT_FALSE(w.g->flyer->obj().activeSelf());
    EXPECT_EQ(w.arcade()->textTarget->text, "1/50");
    EXPECT_EQ(w.g->Hint(), w.g->totemIndexList[1]);
}

TEST(G7, AWrongPressLeavesTheStackAndTheSameBottomPieceMustStillBeMatched) {
    TotemStack w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    const int kind = w.Bottom();
    w.Press(TotemStack::Other(kind));
    w.Press(TotemStack::Other(TotemStack::Other(kind)));
    // Well past the 0.1 s wait, so a drop wrongly started by a miss would have happened by now.
    w.Seconds(0.3);
    EXPECT_EQ(w.g->ansWrong, 2);
    EXPECT_EQ(w.g->ansCorrect, 0);
    EXPECT_EQ(w.g->curRound, 0);
    EXPECT_EQ(w.g->totemIndex, 4);
    EXPECT_EQ(w.g->selectTotem, TotemStack::Other(TotemStack::Other(kind)));
    w.ExpectStackShowsTheSequence();
    EXPECT_EQ(w.g->Hint(), kind);
    w.Match();
    EXPECT_EQ(w.g->ansCorrect, 1);
}

TEST(G7, PressesDuringTheDropAreJudgedAgainstThePieceThatIsDropping) {
    TotemStack w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Up to a bottom piece whose successor is of another kind.
    while (w.g->totemIndexList[w.g->curRound] == w.g->totemIndexList[w.g->curRound + 1u]) w.Match();
    const uint16_t at = w.g->curRound;
    // Both kinds are read before any press, because BottomKind changes once the piece drops.
    const int bottom = w.Bottom(), next = w.g->totemIndexList[at + 1u];

    // The next piece's button, pressed before the bottom one has dropped: a miss.
    w.Press(bottom);
    // A press takes two frames, so this one falls well inside the 6-frame wait.
    w.Press(next);
    EXPECT_EQ(w.g->ansWrong, 1);
    for (int i = 0; i < 10 && w.g->curRound == at; ++i) w.Frame();
    EXPECT_EQ(w.g->curRound, at + 1);

    // The bottom piece's button twice before it drops: one piece knocked out, scored once.
    while (w.g->totemIndexList[w.g->curRound] == w.g->totemIndexList[w.g->curRound + 1u]) w.Match();
    const uint16_t round = w.g->curRound;
    const int32_t right = w.g->ansCorrect, wrong = w.g->ansWrong;
    w.Press(w.Bottom());
    // The repeated press is still a right one, so it counts no miss, but it neither adds to
    // ansCorrect nor starts a second drop.
    w.Press(w.Bottom());
    w.Seconds(0.4);
    EXPECT_EQ(w.g->curRound, round + 1) << "the piece after it was not matched";
    EXPECT_EQ(w.g->ansCorrect, right + 1);
    EXPECT_EQ(w.g->ansWrong, wrong);
    // One press for each of the pieces matched before, one miss, and the two presses just made.
    EXPECT_EQ(w.g->tappingCount, uint32_t(round + 3)) << "every press is a tap";
    w.ExpectStackShowsTheSequence();
}

TEST(G7, FromThe47thPieceOnTheStackShrinksAndTheLastOneEndsTheRun) {
    TotemStack w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Matches(46);
    w.Seconds(0.2);
    // Four pieces are laid out at the start and each match adds one, so the 46th puts on the last.
    EXPECT_EQ(w.g->totemIndex, 50) << "the whole sequence is on the stack";
    w.ExpectStackShowsTheSequence();
    for (size_t left : {3u, 2u, 1u}) {
        w.Match();
        // The slots slide for 0.1 s after a drop, and their heights are exact only once that is
        // over.
        w.Seconds(0.2);
        EXPECT_EQ(w.g->queueList.size(), left);
        EXPECT_EQ(w.g->totemIndex, 50);
        w.ExpectStackShowsTheSequence();
        EXPECT_EQ(w.gm->gameState, GameState::Playing);
    }
    EXPECT_EQ(w.arcade()->textTarget->text, "49/50");
    w.Match();
    // The goal is seen one frame after the last drop.
    w.Frame();
    EXPECT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_EQ(w.arcade()->endGameState, 2);
    EXPECT_TRUE(w.g->queueList.empty());
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    w.Seconds(0.3);
    // With no pieces left this expects an empty queue and all slots hidden.
    w.ExpectStackShowsTheSequence();
}

TEST(G7, MashingTheLastPieceKnocksItOutOnceAndScoresNoMoreThanTheSequence) {
    TotemStack w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Matches(49);
    const int kind = w.Bottom();
    // Three presses take 6 frames and the third goes down in the fifth, before the piece has
    // dropped.
    for (int i = 0; i < 3; ++i) w.Press(kind);
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.g->curRound, 50);
    EXPECT_EQ(w.g->ansCorrect, 50);
    // 50 pieces at 16 are the whole 800, so a piece scored twice would exceed it.
    EXPECT_EQ(w.g->scoreBonus, 800);
}

TEST(G7, TheEndBonusIsSixteenAPieceLessTwentyAMissAndOneAPer25MsLeft) {
    struct Case {
        int misses, pieces;
        float msLeft;  // at the goal; with fewer pieces the run ends by time
        int scoreBonus, timeBonus, score;
    };
    // A piece is worth 800 / 50 = 16. Three misses take 60 off 800 and leave 740; 37 pieces less
    // two misses are 592 - 40 = 552. Time is rounded up: 4976 / 25 is 199.04 and gives 200, 2001
    // gives 81, and 1 ms still gives a point.
    const Case cases[] = {
        {0, 50, 8000, 800, 200, 1000},
        {3, 50, 2000, 740, 80, 820},
        {0, 50, 4976, 800, 200, 1000},  // rounded up to the cap
        {0, 50, 4975, 800, 199, 999},
        {0, 50, 2001, 800, 81, 881},
        {0, 50, 1, 800, 1, 801},
        {0, 50, 0, 800, 0, 800},  // goal and clock in one frame: the goal counts
        {9, 10, -1, 0, 0, 0},     // 160 - 180: nothing, and no time left
        {4, 5, -1, 0, 0, 0},      // gain and penalty equal
        {2, 37, -1, 552, 0, 552},
        {0, 1, -1, 16, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pieces << " pieces, " << c.misses << " misses, " << c.msLeft << " ms");
        TotemStack w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        w.arcade()->ToggleTimer(false);  // the presses take what time they take
        // Misses come first, while the bottom piece stays put; a drop still under way plays no
        // part in them.
        for (int i = 0; i < c.misses; ++i) w.Press(TotemStack::Other(w.Bottom()));
        w.Matches(c.pieces);
        ASSERT_EQ(w.gm->gameState, GameState::Playing) << "the goal is seen in the frame after the last drop";
        // A negative time in a case stands for an empty clock, which ends a run that has not
        // reached the goal.
        w.arcade()->currentTime = c.msLeft < 0 ? 0 : c.msLeft;
        w.Frame();
        EXPECT_EQ(w.arcade()->endGameState, c.pieces == 50 ? 2 : 1);
        ASSERT_TRUE(w.Until(GameState::Result, 5));
        EXPECT_EQ(w.g->ansWrong, c.misses);
        EXPECT_EQ(w.g->scoreBonus, c.scoreBonus);
        EXPECT_EQ(w.g->timeBonus, c.timeBonus);
        EXPECT_EQ(w.Last("run.result")["score"], c.score);
        EXPECT_EQ(w.Count("run.ended"), 1);
    }
}

TEST(G7, AFloodOfMissesNeverWrapsIntoPoints) {
    TotemStack w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.arcade()->ToggleTimer(false);
    // 3277 misses weigh 65540: cut to 16 bits they would be a penalty of 4 against the 800.
    for (int i = 0; i < 1639; ++i) w.DoubleMiss();
    // These weigh 65560, which 16 bits would cut to 24, leaving 776 of the 800 points instead of
    // none.
    ASSERT_EQ(w.g->ansWrong, 3278);
    w.Matches(50);
    ASSERT_TRUE(w.Until(GameState::Ending, 1));
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.g->scoreBonus, 0);
    EXPECT_EQ(w.Last("run.result")["score"], w.g->timeBonus);
}

TEST(G7, PressesOutsidePlayAreNeitherCountedNorJudged) {
    TotemStack w;
    for (int k = 0; k < 3; ++k) w.Press(k);  // during the count-in
    EXPECT_EQ(w.gm->gameState, GameState::NotPlaying);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_EQ(w.g->ansCorrect + w.g->ansWrong, 0);
    // Still the initial value, so the presses never got as far as OnPress.
    EXPECT_EQ(w.g->selectTotem, -1);

    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Matches(3);
    w.arcade()->currentTime = 0;
    w.Frame();
    ASSERT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_EQ(w.arcade()->endGameState, 1);
    const uint32_t taps = w.g->tappingCount;
    // All three kinds are pressed, so one of them would match the bottom piece and the other two
    // would miss if they were judged.
    for (int k = 0; k < 3; ++k) w.Press(k);
    // Gives a drop started by one of these presses the time to move curRound, which must stay at
    // 3.
    w.Seconds(0.3);
    EXPECT_EQ(w.g->tappingCount, taps);
    EXPECT_EQ(w.g->ansCorrect, 3);
    EXPECT_EQ(w.g->ansWrong, 0);
    EXPECT_EQ(w.g->curRound, 3);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.Last("run.result")["score"], 48);
}

TEST(G7, ARightPressJustBeforeTheClockRunsOutCountsAndItsPieceStillDrops) {
    TotemStack w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Matches(2);
    w.Press(w.Bottom());
    w.arcade()->currentTime = 0;
    // The clock ends the run three frames after the press, with the 6-frame wait still going.
    w.Frame();
    ASSERT_EQ(w.arcade()->endGameState, 1);
    w.Seconds(0.3);
    // The waiting routine goes on after the end of play, so the piece scored by the press also
    // leaves the stack.
    EXPECT_EQ(w.g->curRound, 3);
    w.ExpectStackShowsTheSequence();
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    // Three pieces at 16, the last counted at its press and not at its drop.
    EXPECT_EQ(w.Last("run.result")["score"], 48);
}

TEST(G7, AsATowerFloorAClearedRunGoesOnToTheNextFloorAndAFailedOneIsReplayed) {
    TotemStack w(7, GameManager::GameMode::Tower);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.arcade()->ToggleTimer(false);
    // One miss leaves 780 for the pieces, below the floor's goal of 800, so the time bonus has to
    // bring the rest; the stopped clock keeps it.
    w.Press(TotemStack::Other(w.Bottom()));
    w.Matches(50);
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_TRUE(w.arcade()->clearTower) << w.Last("run.result").dump();
    EXPECT_FALSE(w.ButtonObject(1)->activeSelf()) << "no replay after a cleared floor";
    // Copied now, because the game it is read from goes away with its scene.
    const auto first = w.g->totemIndexList;

    w.Press(2);  // next floor
    // The new scene needs frames to come up before Begin can fetch its game.
    w.Frames(2);
    w.Begin();
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.gm->currentFloor, 2);
    EXPECT_EQ(w.g->curRound, 0) << "a fresh run";
    EXPECT_EQ(w.arcade()->textTarget->text, "0/50");
    EXPECT_NE(w.g->totemIndexList, first) << "with a sequence of its own";

    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Matches(10);
    w.arcade()->currentTime = 0;
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_FALSE(w.arcade()->clearTower);
    // Ten pieces at 16 and no time left, far below the goal of 800.
    EXPECT_EQ(w.Last("run.result")["score"], 160);
    w.Press(1);  // replay the floor
    w.Frames(2);
    w.Begin();
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.gm->currentFloor, 2);
    // The tower began with 2 lives; the failed floor cost one, and the cleared floor before it
    // none.
    EXPECT_EQ(w.sm->GetTowerData()->life, 1);
    EXPECT_TRUE(w.Until(GameState::Playing, 5));
    EXPECT_EQ(w.g->Hint(), w.g->totemIndexList[0]);
}
