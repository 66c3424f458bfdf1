/*
 * The game is played here from outside: a simulated world is stepped frame by frame, buttons are
 * pressed, and the public state of G14 and the recorded run events are compared with what the
 * rules give. The fixture's helpers wait until a press would count, then leaf to the right key,
 * open a lock or miss on purpose. On top of them the tests check the order of rings, turning,
 * locked presses, scoring, the key table and repeatable draws. Seeds are fixed, so the drawn locks
 * and keys are the same on every run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "games/g14_key_and_lock/G14.h"
#include "tests/play/PlayWorld.h"

namespace {
// With start set to false the world is built but the game is not begun, so a test can first write
// its own key table and then call Begin.
struct KeyAndLock : PlayWorld {
    G14* g = nullptr;
    explicit KeyAndLock(uint64_t seed = 7, bool start = true) : PlayWorld(seed) {
        Own(14);
        if (start) Begin();
    }
    void Begin() {
        Start(14);
        // Stays null when the game refused to start, which the test of faulty tables relies on.
        g = game<G14>();
    }
    // Frames until a press is acted on; false if that never comes.
    bool Ready(double limit = 5) {
        for (int i = 0; i < int(limit * 60) && !(g->canChange && gm->gameState == GameState::Playing); ++i) Frame();
        // Asked again because the loop also ends when the limit is used up, 300 frames for the
        // default of 5 seconds.
        return g->canChange && gm->gameState == GameState::Playing;
    }
    // Leafs to the key that opens the lock, the shorter way round.
    void Find() {
        // Going the shorter way, a ring of 8 needs at most 4 turns, so eight passes leave room to
        // spare.
        for (int turns = 0; turns < 8; ++turns) {
            ASSERT_TRUE(Ready());
            if (g->selectedKey == g->correctKey) return;
            // The key in view is wrong at this point, so the hint is a turn, never the middle
            // button.
            Press(g->Hint());
        }
        FAIL() << "the ring never brought the right key";
    }
    void Open() {
        Find();
        // A fatal assertion inside Find ends only Find, so readiness is checked again here before
        // the press.
        ASSERT_TRUE(Ready());
        // Returns before the verdict: curRound rises only 0.3 s later, so callers that read it
        // must wait first.
        Press(1);
    }
    // Tries a key that does not fit, and waits until it is out again.
    void Miss() {
        ASSERT_TRUE(Ready());
        // One step on from the right key is a wrong one, provided the ring holds at least two
        // keys.
        if (g->selectedKey == g->correctKey) {
            Press(2);
            ASSERT_TRUE(Ready());
        }
        Press(1);
        // canChange returns only after the wrong key has been counted, so wrongKey is up to date
        // when this passes.
        ASSERT_TRUE(Ready());
    }
    float Y(eng::Object* o) const { return o->rect().anchoredPosition.y; }
    eng::Object* Holder(int entry) const { return g->keys[size_t(entry)]->obj().parent(); }
    // Empty when no failure was recorded.
    std::string Failure() const {
        auto failed = Last("run.failed");
        return failed.is_null() ? std::string() : failed["error"].get<std::string>();
    }
};
}  // namespace

TEST(G14, EachLockComesWithTheRingOfItsStageAndTheTwentiethEndsTheRun) {
    struct Stage {
        int first, size;
    };
    // The expected ring for each lock: three locks on each of four rings of 4, then four locks on
    // each of two rings of 8, 12 + 8 = 20.
    const Stage stages[] = {{0, 4}, {0, 4}, {0, 4}, {4, 4}, {4, 4}, {4, 4}, {8, 4}, {8, 4}, {8, 4}, {12, 4},
                            {12, 4}, {12, 4}, {0, 8}, {0, 8}, {0, 8}, {0, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 8}};
    KeyAndLock w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/20");
    w.Press(1);  // during the count-in: neither counted nor acted on
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_FALSE(w.g->canChange);
    std::set<int> locks;
    // Counts the rounds that begin with the right key already in view. Fewer than 20 shows that
    // the starting key is not simply set to the answer.
    int startsOnTheRightKey = 0;
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(w.Ready()) << round;
        const Stage& s = stages[round];
        ASSERT_EQ(w.g->keySelection.size(), size_t(s.size)) << round;
        for (int k = 0; k < s.size; ++k) EXPECT_EQ(w.g->keySelection[size_t(k)], w.g->keyList[size_t(s.first + k)]);
        EXPECT_GE(w.g->randomLock, s.first) << round;
        EXPECT_LT(w.g->randomLock, s.first + s.size) << round;
        EXPECT_EQ(w.g->correctKey, w.g->randomLock - s.first) << "lock i is opened by key i";
        EXPECT_EQ(w.g->locker->picture, w.g->lockerList[w.g->randomLock]);
        EXPECT_EQ(w.g->keys[0]->picture, w.g->keySelection[w.g->selectedKey]);
        EXPECT_EQ(w.arcade()->textTarget->text, std::to_string(round) + "/20");
        locks.insert(w.g->randomLock);
        startsOnTheRightKey += w.g->selectedKey == w.g->correctKey;
        // Ready passes as the slide in begins. A quarter second outlasts its 0.2 s, so the heights
        // can be compared exactly.
        w.Seconds(0.25);
        EXPECT_EQ(w.Y(w.g->padlock), 150) << "in view";
        EXPECT_EQ(w.Y(w.Holder(0)), -1500);
        EXPECT_EQ(w.Y(w.g->metal), 125) << "closed";
        w.Open();
        // After the twentieth lock canChange stays false, so waiting for readiness would fail.
        if (round < 19) {
            ASSERT_TRUE(w.Ready()) << round;
            EXPECT_EQ(w.g->curRound, round + 1);
        }
    }
    EXPECT_GT(locks.size(), 10u);
    EXPECT_LT(startsOnTheRightKey, 20);
    // Covers the 0.3 s until the verdict and the 0.2 s in which the metal opens.
    w.Seconds(0.6);
    EXPECT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_EQ(w.arcade()->endGameState, 2);
    EXPECT_EQ(w.g->curRound, 20);
    EXPECT_EQ(w.Y(w.g->metal), 235) << "the last lock springs open";
    EXPECT_EQ(w.Y(w.g->padlock), 150) << "and no twenty-first lock is brought";
    EXPECT_FALSE(w.g->canChange);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
}

TEST(G14, TheRingTurnsRoundBothWays) {
    for (int ring : {4, 8}) {
        KeyAndLock w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        while (w.g->keySelection.size() != size_t(ring)) w.Open();
        // Right after a press the loop above still sees the ring of the lock just tried. To reach
        // a ring of 8 it therefore opens thirteen locks, the last of them already from such a
        // ring, and the lock awaited here has the same size.
        ASSERT_TRUE(w.Ready());
        const uint8_t start = w.g->selectedKey;
        for (int i = 1; i <= ring; ++i) {
            w.Press(2);
            ASSERT_TRUE(w.Ready());
            EXPECT_EQ(w.g->selectedKey, (start + i) % ring) << ring;
            EXPECT_EQ(w.g->keys[0]->picture, w.g->keySelection[w.g->selectedKey]);
            EXPECT_FLOAT_EQ(w.Holder(0)->rect().localRotation, 0) << "the key in view stands upright";
            // Next brings a key in from +20 degrees and sends the old one to -20; the previous
            // button mirrors this, hence +20 further down.
            EXPECT_FLOAT_EQ(w.Holder(1)->rect().localRotation, -20) << "the last one swung out to the other side";
        }
        EXPECT_EQ(w.g->selectedKey, start) << "a full turn brings the first key back";
        // Leaf back to key 0, so that the next press to the left has to wrap.
        while (w.g->selectedKey != 0) {
            w.Press(0);
            ASSERT_TRUE(w.Ready());
        }
        w.Press(0);
        ASSERT_TRUE(w.Ready());
        EXPECT_EQ(w.g->selectedKey, ring - 1) << "previous from the first key is the last";
        EXPECT_EQ(w.g->keys[0]->picture, w.g->keySelection[size_t(ring - 1)]);
        EXPECT_FLOAT_EQ(w.Holder(1)->rect().localRotation, 20);
        EXPECT_EQ(w.g->wrongKey, 0) << "leafing costs nothing";
    }
}

TEST(G14, PressesWhileAKeySwingsOrIsTriedAreOnlyTaps) {
    KeyAndLock w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_TRUE(w.Ready());
    const uint8_t start = w.g->selectedKey;
    w.Press(2);
    EXPECT_FALSE(w.g->canChange);
    w.Press(2);
    w.Press(1);
    w.Press(0);
    // The turn and the three presses made during it all count as taps, though only the first one
    // acted.
    EXPECT_EQ(w.g->tappingCount, 4u);
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.g->selectedKey, (start + 1) % 4) << "one turn, not two";

    // Tried while a wrong key is in the lock and pulled out: nothing more.
    if (w.g->selectedKey == w.g->correctKey) {
        w.Press(2);
        ASSERT_TRUE(w.Ready());
    }
    const uint8_t tried = w.g->selectedKey;
    w.Press(1);
    // Ten frames are about 0.17 s, so the 0.2 s push from 1400 to 1550 is still under way.
    w.Frames(10);
    EXPECT_GT(w.Y(&w.g->keys[0]->obj()), 1400) << "on its way in";
    w.Press(0);
    w.Press(2);
    w.Press(1);
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.g->selectedKey, tried);
    EXPECT_EQ(w.g->wrongKey, 1);
    EXPECT_EQ(w.g->curRound, 0);
    // The three presses made during the try changed neither the key, the round nor the count of
    // misses.
    EXPECT_EQ(w.Y(&w.g->keys[0]->obj()), 1400) << "pulled back out";
}

TEST(G14, TheEndBonusIsLocksAndTimeLessTenAWrongKey) {
    struct Case {
        int locks, wrong;
        float msLeft;  // the clock, held there from the last lock on; < 0: the run ends by time
        int score, trophy;
    };
    const Case cases[] = {
        {20, 0, 5000, 990, 5},   // the best the rules allow: 740 + 250
        {20, 0, 30000, 990, 5},  // the time bonus stops at 250
        {20, 0, 4990, 990, 5},   // 249.5 rounded up
        {20, 0, 4970, 989, 5},   // 248.5 rounded up
        {20, 0, 4190, 950, 5},   // 740 + 210: just gold
        {20, 0, 4170, 949, 4},   // 740 + 209: silver
        {20, 1, 5000, 980, 5},   // one wrong key
        {20, 3, 4170, 919, 4},   // 740 + 209 - 30
        {19, 0, -1, 703, 3},     // 37 a lock; time up pays no time
        {5, 12, -1, 65, 0},      // 185 - 120
        {3, 12, -1, 0, 0},       // 111 - 120 is 0, not a large number
        {0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        KeyAndLock w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        // All misses are made on the first lock, since a wrong key does not bring a new one.
        for (int i = 0; i < c.wrong; ++i) w.Miss();
        for (int i = 0; i < c.locks; ++i) {
            if (i == c.locks - 1 && c.msLeft >= 0) {
                // Leaf to the key before the clock is set, as each turn takes time. The countdown
                // is then stopped, so the 0.3 s until the verdict does not eat into the time left.
                w.Find();
                w.arcade()->isTimerCountdown = false;
                w.arcade()->currentTime = c.msLeft;
            }
            w.Open();
        }
        if (c.msLeft < 0) {
            // Wait for the last answer to be counted before leaving one millisecond on the clock.
            // Otherwise the run could end with that lock still undecided.
            ASSERT_TRUE(w.Ready());
            w.arcade()->currentTime = 1;
        }
        ASSERT_TRUE(w.Until(GameState::Result, 40)) << c.locks << "/" << c.wrong;
        // 2 when all twenty locks are open, 1 when time ran out.
        EXPECT_EQ(w.arcade()->endGameState, c.msLeft >= 0 ? 2 : 1);
        EXPECT_EQ(w.g->curRound, c.locks);
        EXPECT_EQ(w.g->wrongKey, c.wrong);
        EXPECT_EQ(w.Count("run.bonus"), 1);
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << c.locks << "/" << c.wrong << " at " << c.msLeft;
        EXPECT_EQ(w.Last("run.result")["trophy"], c.trophy) << c.locks << "/" << c.wrong << " at " << c.msLeft;
        // The part for locks is kept apart from time and penalty: three locks give 111 here even
        // where the result is 0.
        EXPECT_EQ(w.g->scoreBonus, 37 * c.locks);
    }
}

TEST(G14, AWrongKeyCostsEvenWhenTheClockRunsOutWhileItIsPulledOut) {
    KeyAndLock w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Two locks are worth 2 * 37 = 74, enough for the penalty of 10 to show in the result instead
    // of vanishing at zero.
    w.Open();
    w.Open();
    ASSERT_TRUE(w.Ready());
    if (w.g->selectedKey == w.g->correctKey) {
        w.Press(2);
        ASSERT_TRUE(w.Ready());
    }
    w.Press(1);
    // The wrong answer is given 0.3 s after the press; the clock runs out just after it.
    w.arcade()->currentTime = 320;
    ASSERT_TRUE(w.Until(GameState::Ending, 1));
    EXPECT_EQ(w.g->wrongKey, 1);
    EXPECT_FALSE(w.g->canChange) << "the key was still being pulled out";
    // Nothing is counted or acted on once the run ends.
    w.Press(1);
    w.Press(2);
    // Two presses that open locks, one wrong try and, with this seed, two turns of the ring make
    // five. The two presses after the end add none.
    EXPECT_EQ(w.g->tappingCount, 5u);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.Last("run.result")["score"], 64) << "74 - 10";
}

TEST(G14, TheDemoPlayerIsToldTheShorterWayRound) {
    KeyAndLock w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // One world serves both sizes: the loop goes on from the rings of 4 to those of 8.
    for (int ring : {4, 8}) {
        while (w.g->keySelection.size() != size_t(ring)) w.Open();
        ASSERT_TRUE(w.Ready());
        for (int selected = 0; selected < ring; ++selected) {
            // Set directly to cover each distance round the ring without playing the turns. The
            // picture does not follow, but the hint reads only the indices.
            w.g->selectedKey = uint8_t(selected);
            const int ahead = (w.g->correctKey - selected + ring) % ring;
            // In a ring of 8, correct 2 and selected 6 give 4 ahead, a tie, and a tie means next.
            // Selected 4 gives 6 ahead, so previous is shorter.
            const int want = ahead == 0 ? 1 : ahead <= ring - ahead ? 2 : 0;
            EXPECT_EQ(w.g->Hint(), want) << ring << ": key " << selected << " for " << int(w.g->correctKey);
        }
    }
}

TEST(G14, TheKeyTableIsTheGamesOwnData) {
    KeyAndLock w(7, false);
    // Two rings: the first two locks from keys 14 and 15, then all sixteen.
    w.Write("games/g14_key_and_lock/keys.json",
            R"({"rings": [{"fromLock": 0, "first": 14, "size": 2}, {"fromLock": 2, "first": 0, "size": 16}]})");
    // The table has to be written before this call, because the game reads it while starting.
    w.Begin();
    ASSERT_NE(w.g, nullptr) << w.Failure();
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Three rounds are enough to cross from the first ring to the second. The first ring also ends
    // exactly at the last of the 16 keys, which the range check must still accept.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(w.Ready());
        const size_t size = round < 2 ? 2 : 16;
        ASSERT_EQ(w.g->keySelection.size(), size);
        EXPECT_EQ(w.g->keySelection.front(), w.g->keyList[round < 2 ? 14 : 0]);
        EXPECT_EQ(w.g->correctKey, w.g->randomLock - (round < 2 ? 14 : 0));
        w.Open();
    }
}

TEST(G14, AFaultyKeyTableKeepsTheGameFromStartingAndSaysWhere) {
    struct Case {
        const char* table;
        const char* error;
    };
    // Each table breaks one rule, from text that is not JSON to a field nobody reads. The expected
    // error is a fragment to be found in the message, so the wording around it may change.
    const Case cases[] = {
        {"{", "games/g14_key_and_lock/keys.json"},
        {"{}", "games/g14_key_and_lock/keys.json: field 'rings': missing"},
        {R"({"rings": []})", "field 'rings': expected at least one ring"},
        {R"({"rings": {"fromLock": 0}})", "field 'rings': expected a list"},
        {R"({"rings": [{"fromLock": 3, "first": 0, "size": 4}]})", "field 'rings[0].fromLock': the first ring serves the first lock"},
        {R"({"rings": [{"fromLock": 0, "first": 0, "size": 4}, {"fromLock": 5, "first": 4, "size": 4},
                      {"fromLock": 5, "first": 8, "size": 4}]})",
         "field 'rings[2].fromLock': expected more than the ring before (5)"},
        {R"({"rings": [{"fromLock": 0, "first": 0, "size": 0}]})", "field 'rings[0].size': expected an integer from 1"},
        {R"({"rings": [{"fromLock": 0, "first": 0, "size": 4}, {"fromLock": 3, "first": 12, "size": 8}]})",
         "field 'rings[1].size': keys 12 to 19 go past the 16 keys and locks"},
        {R"({"rings": [{"fromLock": 0, "first": -1, "size": 4}]})", "field 'rings[0].first'"},
        {R"({"rings": [{"fromLock": 0, "size": 4}]})", "field 'rings[0].first': missing"},
        {R"({"rings": [{"fromLock": 0, "first": 0, "size": 4, "colour": 2}]})", "field 'rings[0].colour': unknown field"},
    };
    for (const Case& c : cases) {
        KeyAndLock w(7, false);
        w.Write("games/g14_key_and_lock/keys.json", c.table);
        w.Begin();
        EXPECT_EQ(w.g, nullptr) << c.table;
        EXPECT_NE(w.Failure().find(c.error), std::string::npos) << c.table << "\n" << w.Failure();
        // Give the world two frames to get back to the menu before its scene is checked.
        w.Frames(2);
        EXPECT_EQ(w.world.sceneName(), "Menu 2") << "back to the menu";
    }
}

TEST(G14, SameSeedSameLocksAndRings) {
    // Each call plays a whole run in a fresh world, so nothing but the seed links two results.
    auto locks = [](uint64_t seed) {
        KeyAndLock w(seed);
        std::vector<int> out;
        EXPECT_TRUE(w.Until(GameState::Playing, 5));
        for (int i = 0; i < 20; ++i) {
            // ASSERT_TRUE cannot be used here: it returns without a value, and this lambda returns
            // a list.
            EXPECT_TRUE(w.Ready());
            // Packs the lock and the starting key into one number. Keys stay below 16, so
            // different pairs never collide: lock 6 with key 3 gives 99.
            out.push_back(w.g->randomLock * 16 + w.g->selectedKey);
            w.Open();
        }
        return out;
    };
    EXPECT_EQ(locks(3), locks(3));
    EXPECT_NE(locks(3), locks(4));
}
