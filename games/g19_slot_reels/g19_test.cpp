/*
 * Plays the reel game frame by frame in a test world and checks what each press stops, what a spin
 * pays and how a run is scored. The fixture starts a run, and its helpers wait until a stop is
 * allowed, hold a strip at a chosen height and press its button, so payouts do not depend on the
 * random speeds. Expected sums come from the game's own reels.json unless a test writes another
 * table. Such a table has to be written before Begin, because the game reads it while loading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "games/g19_slot_reels/G19.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
// The same path LoadContent builds from the game's folder. Tests write their tables here, and a
// load error is expected to name it.
constexpr const char* kTable = "games/g19_slot_reels/reels.json";

// A play world that owns the game and, unless told otherwise, starts it at once. Pass start =
// false when a table or a demo player has to be in place first, then call Begin.
struct SlotReels : PlayWorld {
    // Null until Begin, and still null after it when the game refuses its table. The helpers below
    // use it unchecked, so assert it first wherever loading may fail.
    G19* g = nullptr;
    explicit SlotReels(uint64_t seed = 7, bool start = true) : PlayWorld(seed) {
        Own(19);
        if (start) Begin();
    }
    void Begin() {
        Start(19);
        g = game<G19>();
    }
    // Frames until a press stops a reel; false if that never comes.
    bool Stoppable(double limit = 5) {
        // Sixty frames make a second, so a limit of 0.25 allows 15 frames. Both conditions matter:
        // canStop is cleared only by the last stop of a spin, so it can still be true after the
        // clock has ended the run.
        for (int i = 0; i < int(limit * 60) && !(g->canStop && gm->gameState == GameState::Playing); ++i) Frame();
        return g->canStop && gm->gameState == GameState::Playing;
    }
    eng::Object* Strip(int i) const { return g->slots[size_t(i)]; }
    float Y(int i) const { return Strip(i)->rect().anchoredPosition.y; }
    bool Turning(int i) const { return g->isTurning[size_t(i)]; }
    // Holds strip i at `y` (its turn taken off it) and presses its button.
    void StopAt(int i, float y) {
        // The tween has to go first, or a frame run by the press could move the strip away from
        // `y` before the stop reads it.
        world.tweens().Cancel(Strip(i));
        Strip(i)->rect().anchoredPosition.y = y;
        Press(i);
    }
    // Stops the three reels in the middle of these places, in turn.
    void Spin(int a, int b, int c) {
        // A failed ASSERT leaves only this helper, not the test that called it; the caller carries
        // on and its own checks then fail too.
        ASSERT_TRUE(Stoppable());
        const int at[3] = {a, b, c};
        // Adding 80 puts the strip half a place past the boundary, so rounding down is clear of
        // either edge: place 4 is held at 720, and 720 / 160 = 4.5 gives 4. Place 12 exists only
        // at the very end of a turn, hence exactly 1920.
        for (int i = 0; i < 3; ++i) StopAt(i, at[i] == 12 ? 1920.f : float(at[i]) * 160 + 80);
    }
    std::string Target() const { return arcade()->textTarget->text; }
    std::string Failure() const {
        // Without a failure event this gives an empty text, so it can be streamed into any
        // assertion message.
        auto failed = Last("run.failed");
        return failed.is_null() ? std::string() : failed["error"].get<std::string>();
    }
};

// A table of twelve places as the game's file holds it, with some places replaced.
std::string Table(std::vector<std::pair<int, std::string>> changes = {}) {
    // Blanks worth 0 fill the strip, so only the replaced places pay. Replacements are raw JSON
    // text and are not checked here, which lets a test put a faulty place in.
    std::vector<std::string> places(12, R"({"value": 0, "symbol": "games/g19/blank"})");
    for (auto& [i, text] : changes) places[size_t(i)] = text;
    std::string out = R"({"places": [)";
    // The separator is a comma and one space; the eleven-place table further down is cut out by
    // matching this exact spacing.
    for (size_t i = 0; i < places.size(); ++i) out += (i ? ", " : "") + places[i];
    return out + "]}";
}
}  // namespace

TEST(G19, TheReelsSpinAsPlayBeginsEachAtItsOwnSpeedAndStopNothingForAFifthOfASecond) {
    SlotReels w;
    ASSERT_NE(w.g, nullptr) << w.Failure();
    EXPECT_EQ(w.Target(), "$0");
    EXPECT_EQ(w.g->maxScoreBonus, 800);
    EXPECT_EQ(w.g->maxTimeBonus, 200);
    w.Frame();  // the table is filled as the game starts
    // The value table of the places, from the game's file; the last is place 0 again.
    EXPECT_EQ(w.g->data, (std::array<uint16_t, 13>{300, 0, 800, 0, 200, 0, 400, 0, 100, 0, 1000, 0, 300}));

    // The count-in: the reels stand and presses are neither counted nor acted on.
    w.Seconds(1);
    // One second is still within the wait that OnStart passes to StartRound, so SlotTurn has not
    // run yet and no reel is turning.
    w.Press(0);
    EXPECT_EQ(w.gm->gameState, GameState::NotPlaying);
    EXPECT_EQ(w.g->tappingCount, 0u);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.Turning(i)) << i;
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);

    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(w.Turning(i)) << i;
        // A speed is the number of seconds one turn takes, not a rate: 0.1 is the fastest reel and
        // 0.25 the slowest.
        EXPECT_GE(w.g->speeds[size_t(i)], 0.1f) << i;
        EXPECT_LE(w.g->speeds[size_t(i)], 0.25f) << i;
        EXPECT_TRUE(w.g->blurs[size_t(i)]->activeSelf()) << "a spinning reel is a blur";
        EXPECT_FALSE(w.g->stops[size_t(i)]->activeSelf());
    }
    EXPECT_FALSE(w.g->speeds[0] == w.g->speeds[1] && w.g->speeds[1] == w.g->speeds[2]);
    EXPECT_FALSE(w.g->canStop);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    w.Press(1);  // too early: a tap, and the reel spins on
    EXPECT_EQ(w.g->tappingCount, 1u);
    EXPECT_TRUE(w.Turning(1));

    // StartRound sets canStop 0.2 s after the reels start, about 12 frames; the limit of 0.25 s
    // leaves only a little slack.
    ASSERT_TRUE(w.Stoppable(0.25));
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintAny);
    // Each strip makes a turn of 1920 units in its own time, over and over.
    for (int i = 0; i < 3; ++i) {
        const float y0 = w.Y(i);
        w.Frame();
        // Adding a turn before fmod handles a strip that wrapped between the two frames: from 1900
        // to 100 is -1800, plus 1920 gives 120. This works because a frame never covers a whole
        // turn: the step is 320 units at 0.1 s and 128 at 0.25 s.
        const float step = std::fmod(w.Y(i) - y0 + 1920.f, 1920.f);
        EXPECT_NEAR(step, 1920.f / w.g->speeds[size_t(i)] / 60.f, 0.5f) << i;
        EXPECT_GE(w.Y(i), 0);
        EXPECT_LT(w.Y(i), 1920);
    }
}

TEST(G19, AStoppedReelSnapsDownToThePlaceInViewAndStaysThere) {
    struct Case {
        float y;
        int place;
    };
    // 1920 is the end of a turn: place 12, which is place 0 seen again. A strip held outside a
    // turn stands on the nearest end of it.
    const Case cases[] = {{0, 0}, {159.9f, 0}, {160, 1}, {170, 1}, {1759, 10}, {1919.9f, 11},
                          {1920, 12}, {-5, 0}, {2100, 12}};
    SlotReels w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Nine heights fill three spins, one reel each. They pay 600, 1000 and 900, together 2500, so
    // the goal stays far off and the run lasts through every case.
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const int reel = int(k % 3);
        // Only the first stop of a spin has to wait; canStop then holds until the third reel
        // stands.
        if (reel == 0) {
            ASSERT_TRUE(w.Stoppable());
        }
        w.StopAt(reel, c.y);
        EXPECT_FALSE(w.Turning(reel)) << c.y;
        EXPECT_EQ(w.g->itemsGet[size_t(reel)], c.place) << c.y;
        // The strip itself is moved to the start of the place, so what is shown agrees with what
        // is paid: 1759 falls back to 1600, -5 rises to 0 and 2100 comes down to 1920.
        EXPECT_EQ(w.Y(reel), c.place * 160.f) << c.y;
        EXPECT_FALSE(w.g->blurs[size_t(reel)]->activeSelf());
        EXPECT_TRUE(w.g->stops[size_t(reel)]->activeSelf());
        for (int other = reel + 1; other < 3; ++other) EXPECT_TRUE(w.Turning(other)) << "only its own reel stops";
        if (reel < 2) {
            w.Frames(5);
            EXPECT_EQ(w.Y(reel), c.place * 160.f) << "a stopped strip stands";
        }
    }
}

TEST(G19, PressingAStoppedReelsButtonAgainIsOnlyATap) {
    SlotReels w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_TRUE(w.Stoppable());
    // 1700 / 160 is 10.6, so the reel stands on place 10.
    w.StopAt(0, 1700);
    ASSERT_EQ(w.g->itemsGet[0], 10);
    w.Strip(0)->rect().anchoredPosition.y = 100;  // were the reel stopped again, it would read place 0
    w.Press(0);
    w.Press(0);
    EXPECT_EQ(w.g->itemsGet[0], 10);
    // One press stopped the reel and two did nothing, yet all three are counted: taps are counted
    // whether or not StopTurn acts on them.
    EXPECT_EQ(w.g->tappingCount, 3u);
    EXPECT_EQ(w.g->redClick, 3u);
    EXPECT_EQ(w.g->scoreBonus, 0) << "nothing is paid before all three stand";
    EXPECT_TRUE(w.Turning(1));
    EXPECT_TRUE(w.Turning(2));
    EXPECT_TRUE(w.g->canStop);
    // With some reels already standing, Hint names the lowest one still spinning instead of
    // allowing any.
    EXPECT_EQ(w.g->Hint(), 1) << "a spinning reel's button is the right one now";
}

TEST(G19, WhenAllThreeStandTheirValuesAreWonTogether) {
    struct Case {
        int a, b, c;
        uint16_t payout;
    };
    // Each payout is the sum of three table values: places 8, 4 and 6 give 100 + 200 + 400 = 700.
    // The six spins total 6500, under the goal of 10000, so every one of them gets played.
    const Case cases[] = {{10, 10, 10, 3000}, {12, 0, 12, 900}, {1, 3, 5, 0}, {8, 4, 6, 700}, {2, 11, 10, 1800}, {7, 9, 8, 100}};
    SlotReels w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.arcade()->ToggleTimer(false);
    uint16_t won = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
        w.Spin(c.a, c.b, c.c);
        won = uint16_t(won + c.payout);
        EXPECT_EQ(w.g->lastPayout, c.payout);
        EXPECT_EQ(w.g->scoreBonus, won);
        EXPECT_EQ(w.Target(), "$" + std::to_string(won));
        // SlotTurn hides the text at the start of each spin and GetReward shows it only for a
        // payout above 0, so a losing spin leaves it hidden.
        EXPECT_EQ(w.g->winText->obj().activeSelf(), c.payout > 0);
        if (c.payout > 0) {
            EXPECT_EQ(w.g->winText->text, "+$" + std::to_string(c.payout));
        }
    }
    EXPECT_EQ(w.gm->gameState, GameState::Playing) << "$" << won << " is short of the goal";
    EXPECT_EQ(w.arcade()->currentScore, 0) << "no points before the end";
}

TEST(G19, AfterAPayoutTheReelsStandHalfASecondAndSpinAgainStoppableAFifthLater) {
    SlotReels w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Places 4, 4 and 1 pay 200 + 200 + 0.
    w.Spin(4, 4, 1);
    ASSERT_EQ(w.g->scoreBonus, 400);
    EXPECT_FALSE(w.g->canStop);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    // While they stand a press is a tap: no stop, no second payout.
    w.Strip(1)->rect().anchoredPosition.y = 1700;
    w.Press(1);
    // The strip was moved to 1700, which is place 10, so a stop acted on here would have changed
    // the 4.
    EXPECT_EQ(w.g->itemsGet[1], 4);
    EXPECT_EQ(w.g->scoreBonus, 400);
    EXPECT_EQ(w.g->tappingCount, 4u);
    // The last stop was three frames ago (its release and this tap).
    int frames = 3;
    // Counts on from the last stop until SlotTurn sets the reels turning; the 0.5 s wait is 30
    // frames.
    for (; frames < 120 && !w.Turning(0); ++frames) w.Frame();
    EXPECT_NEAR(frames, 30, 1) << "spins again half a second after the payout";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.Turning(i)) << i;
    EXPECT_FALSE(w.g->winText->obj().activeSelf()) << "the payout is shown until the next spin";
    EXPECT_FALSE(w.g->canStop);
    w.Press(2);  // the first fifth of a second of a spin
    EXPECT_TRUE(w.Turning(2));
    int more = 2;
    // The count starts at 2 for the frames the press above used up. The 0.2 s until canStop are 12
    // frames.
    for (; more < 60 && !w.g->canStop; ++more) w.Frame();
    EXPECT_NEAR(more, 12, 1);
}

TEST(G19, TheEndBonusIsOnePointPer12Dollars50WonAndOnePer50MsLeft) {
    struct Case {
        uint16_t before;  // winnings before the last spin
        int a, b, c;      // its places; -1: the run ends by time instead
        float msLeft;     // at the last stop
        uint16_t shown;   // the target display at the end
        int score, trophy;
    };
    // $10300 is 824 points of winnings, capped at 800; 3010 ms are 60.2 steps of 50 ms, rounded
    // up; $4500 are 360 points (not 375: the divisor is 12.5, not 12).
    const Case cases[] = {
        {7000, 10, 10, 10, 10000, 10000, 1000, 5},
        {9000, 10, 1, 1, 9951, 10000, 1000, 5},
        {9000, 10, 1, 1, 9950, 10000, 999, 5},
        {9700, 0, 0, 1, 3010, 10300, 861, 4},
        {9700, 0, 0, 1, 0, 10300, 800, 4},  // goal and clock in one frame: the goal counts
        {4500, -1, 0, 0, 0, 4500, 360, 0},
        {9900, -1, 0, 0, 0, 9900, 792, 3},
        {100, -1, 0, 0, 0, 100, 8, 0},
        {0, -1, 0, 0, 0, 0, 0, 0},
    };
    // Every row gets a fresh world, since a run ends only once. The first three rows bracket the
    // time bonus: 10000 ms and 9951 ms both give 200 points, because 199.02 steps round up, while
    // 9950 ms is exactly 199 steps and gives 199.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "$" << c.before << " then " << c.a << " " << c.b << " " << c.c);
        SlotReels w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        ASSERT_TRUE(w.Stoppable());
        // Set before the stops, so that GetReward adds the last spin to it: 7000 plus three times
        // 1000 reaches the goal exactly.
        w.g->scoreBonus = c.before;
        if (c.a >= 0) {
            w.StopAt(0, float(c.a) * 160 + 80);
            w.StopAt(1, float(c.b) * 160 + 80);
            // Set between the second and third stop, because the frames run by the earlier presses
            // would otherwise eat into the time the row asks for.
            w.arcade()->currentTime = c.msLeft;
            w.StopAt(2, float(c.c) * 160 + 80);
            EXPECT_EQ(w.gm->gameState, GameState::Ending) << "the winning stop ends the run at once";
            EXPECT_EQ(w.arcade()->endGameState, 2);
            // GetReward starts StartRound even after the winning spin, and that routine returns at
            // once when the goal is met. Forty frames outlast the 30-frame pause after which a new
            // spin would have begun.
            w.Frames(40);
            for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.Turning(i)) << "no spin after the goal";
        } else {
            // With 200 ms left and no press made, the clock ends the run while the reels still
            // spin.
            w.arcade()->currentTime = 200;
            ASSERT_TRUE(w.Until(GameState::Ending, 2));
            EXPECT_EQ(w.arcade()->endGameState, 1);
            // Presses while the run ends stop nothing.
            const uint32_t taps = w.g->tappingCount;
            w.Press(0);
            EXPECT_TRUE(w.Turning(0));
            EXPECT_EQ(w.g->tappingCount, taps);
        }
        EXPECT_EQ(w.Target(), "$" + std::to_string(c.shown));
        ASSERT_TRUE(w.Until(GameState::Result, 10));
        EXPECT_EQ(w.Target(), "$" + std::to_string(c.shown)) << "the display keeps the winnings";
        // By now scoreBonus holds points instead of winnings. Multiplying by 2 / 25 divides by
        // 12.5 in whole numbers: 4500 gives 360, and 10300 gives 824, which is cut to 800.
        EXPECT_EQ(w.g->scoreBonus, std::min(800, int(c.shown * 2 / 25)));
        // What remains of the score is the time bonus, for example 861 - 800 = 61 for 3010 ms.
        EXPECT_EQ(w.g->timeBonus, c.score - w.g->scoreBonus);
        EXPECT_EQ(w.Last("run.result")["score"], c.score);
        EXPECT_EQ(w.Last("run.result")["trophy"], c.trophy);
        EXPECT_EQ(w.Count("run.bonus"), 1) << "the bonus is added once";
    }
}

TEST(G19, TheReelTableIsTheGamesOwnDataAndPaintsTheStripsAndThePayTable) {
    SlotReels w(7, false);
    // The cherry stands at places 0 and 8 with the same value, which the loader accepts; two
    // different values for one symbol would be refused.
    w.Write(kTable, Table({{0, R"({"value": 50, "symbol": "games/g19/cherry"})"},
                           {5, R"({"value": 5000, "symbol": "games/g19/star"})"},
                           {8, R"({"value": 50, "symbol": "games/g19/cherry"})"}}));
    w.Begin();
    ASSERT_NE(w.g, nullptr) << w.Failure();
    w.Frame();
    EXPECT_EQ(w.g->data[0], 50);
    EXPECT_EQ(w.g->data[12], 50) << "the end of a turn is place 0 again";
    EXPECT_EQ(w.g->data[5], 5000);
    // Each strip from the top: place 11, places 0 to 11, then places 0 and 1 again.
    for (int s = 0; s < 3; ++s) {
        // Child j shows place (j + 11) % 12, so child 6 shows place 5 and child 13 shows place 0
        // again.
        auto symbol = [&](size_t j) { return w.Strip(s)->child(j)->GetComponent<eng::Image>()->picture.name; };
        EXPECT_EQ(symbol(0), "games/g19/blank");
        EXPECT_EQ(symbol(1), "games/g19/cherry");
        EXPECT_EQ(symbol(6), "games/g19/star");
        EXPECT_EQ(symbol(9), "games/g19/cherry");
        EXPECT_EQ(symbol(13), "games/g19/cherry");
        EXPECT_EQ(symbol(14), "games/g19/blank");
        EXPECT_EQ(w.Strip(s)->child(6)->rect().anchoredPosition.y, -5 * 160.f) << "place 5 is in view at y 800";
    }
    // The pay table, best first, one entry per paying symbol; the rest hidden.
    EXPECT_EQ(w.g->payIcons[0]->picture.name, "games/g19/star");
    EXPECT_EQ(w.g->payTexts[0]->text, "$5000");
    EXPECT_EQ(w.g->payIcons[1]->picture.name, "games/g19/cherry");
    EXPECT_EQ(w.g->payTexts[1]->text, "$50");
    // The pay table has six entries and this strip has two paying symbols, so entries 2 to 5 are
    // switched off.
    for (size_t i = 2; i < 6; ++i) {
        EXPECT_FALSE(w.g->payIcons[i]->obj().activeSelf()) << i;
        EXPECT_FALSE(w.g->payTexts[i]->obj().activeSelf()) << i;
    }
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // 5000 + 50 + 50: place 12 pays the value of place 0.
    w.Spin(5, 12, 0);
    EXPECT_EQ(w.g->scoreBonus, 5100);
    w.Spin(5, 1, 3);
    EXPECT_EQ(w.Target(), "$10100");
    EXPECT_EQ(w.arcade()->endGameState, 2);
}

TEST(G19, WinningsStopAtTheTopOfTheirRangeRatherThanWrapBelowTheGoal) {
    // Three places of 21846 are 65538: kept in 16 bits that would wrap to $2 and never end the run.
    SlotReels w(7, false);
    w.Write(kTable, Table({{0, R"({"value": 21846, "symbol": "games/g19/seven"})"}}));
    w.Begin();
    ASSERT_NE(w.g, nullptr) << w.Failure();
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Place 12 repeats place 0, so all three reels pay 21846.
    w.Spin(0, 0, 12);
    EXPECT_EQ(w.g->lastPayout, 65535);
    EXPECT_EQ(w.Target(), "$65535");
    EXPECT_EQ(w.arcade()->endGameState, 2);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.g->scoreBonus, 800);
}

TEST(G19, AFaultyReelTableKeepsTheGameFromStartingAndSaysWhere) {
    struct Case {
        std::string table;
        const char* error;
    };
    std::string eleven = Table();
    // Removes the first place together with the separator after it, leaving valid JSON with eleven
    // entries. The length is taken from a copy of that text, so it has to match what Table writes.
    eleven.erase(eleven.find("{\"value\""), std::string(R"({"value": 0, "symbol": "games/g19/blank"}, )").size());
    // Seven different symbols, each with a value of its own, pass every check on the places
    // themselves; only the pay table, with room for six, turns them down.
    std::string sevenPaying = Table({{0, R"({"value": 1, "symbol": "games/g19/cherry"})"},
                                     {1, R"({"value": 2, "symbol": "games/g19/lemon"})"},
                                     {2, R"({"value": 3, "symbol": "games/g19/bell"})"},
                                     {3, R"({"value": 4, "symbol": "games/g19/grapes"})"},
                                     {4, R"({"value": 5, "symbol": "games/g19/star"})"},
                                     {5, R"({"value": 6, "symbol": "games/g19/seven"})"},
                                     {6, R"({"value": 7, "symbol": "games/g19/reel"})"}});
    const Case cases[] = {
        {"{", kTable},
        {"{}", "reels.json: field 'places': missing"},
        {R"({"places": {"value": 0}})", "field 'places': expected a list"},
        {eleven, "field 'places': expected 12 places, one per symbol of a turn, found 11"},
        {Table() + " ", ""},  // the fixture itself is sound
        {Table({{3, R"({"value": -1, "symbol": "games/g19/blank"})"}}), "field 'places[3].value': expected an integer from 0 to 65535"},
        {Table({{3, R"({"value": 70000, "symbol": "games/g19/blank"})"}}), "field 'places[3].value'"},
        {Table({{4, R"({"symbol": "games/g19/blank"})"}}), "field 'places[4].value': missing"},
        {Table({{5, R"({"value": 100, "symbol": "games/g19/coin"})"}}), "field 'places[5].symbol': no picture \"games/g19/coin\""},
        {Table({{5, R"({"value": 100, "symbol": ""})"}}), "field 'places[5].symbol'"},
        {Table({{0, R"({"value": 300, "symbol": "games/g19/bell"})"}, {7, R"({"value": 200, "symbol": "games/g19/bell"})"}}),
         "field 'places[7].value': \"games/g19/bell\" is worth 300 elsewhere on the strip, found 200"},
        {Table({{2, R"({"value": 100, "symbol": "games/g19/blank"})"}}), "field 'places[2].value': \"games/g19/blank\" is worth 0"},
        {sevenPaying, "field 'places': 7 paying symbols, but the pay table shows 6"},
        {Table({{6, R"({"value": 0, "symbol": "games/g19/blank", "odds": 2})"}}), "field 'places[6].odds': unknown field"},
    };
    for (const Case& c : cases) {
        SlotReels w(7, false);
        w.Write(kTable, c.table);
        w.Begin();
        // A row with no expected error must load, which shows that the other rows fail because of
        // their one change.
        if (std::string(c.error).empty()) {
            EXPECT_NE(w.g, nullptr) << w.Failure();
            continue;
        }
        EXPECT_EQ(w.g, nullptr) << c.table;
        // Looks for part of the message, so a row pins the field and the reason without the whole
        // wording.
        EXPECT_NE(w.Failure().find(c.error), std::string::npos) << c.table << "\n" << w.Failure();
        w.Frames(2);
        EXPECT_EQ(w.world.sceneName(), "Menu 2") << "back to the menu";
    }
}

TEST(G19, SameSeedSameSpeeds) {
    auto speeds = [](uint64_t seed) {
        SlotReels w(seed);
        std::vector<float> out;
        // EXPECT rather than ASSERT, because a lambda that returns a value cannot contain gtest's
        // fatal assertions.
        EXPECT_TRUE(w.Until(GameState::Playing, 5));
        for (int spin = 0; spin < 3; ++spin) {
            EXPECT_TRUE(w.Stoppable());
            // Copied before the reels are stopped, since the next SlotTurn overwrites the speeds.
            // Three spins give nine numbers to compare.
            out.insert(out.end(), w.g->speeds.begin(), w.g->speeds.end());
            // Place 1 is worth 0, so the winnings never grow and the goal cannot cut the sample
            // short.
            w.Spin(1, 1, 1);
        }
        return out;
    };
    EXPECT_EQ(speeds(5), speeds(5));
    EXPECT_NE(speeds(5), speeds(6));
}

TEST(G19, TheDemoPlayerWinsItAllAtAccuracyOneAndStopsNothingAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        SCOPED_TRACE(accuracy);
        SlotReels w(7, false);
        w.AddDemoPlayer(accuracy, 11);
        w.Begin();
        // The limit has to outlast a whole run, because at accuracy 0 nothing is pressed and only
        // the clock ends it.
        ASSERT_TRUE(w.Until(GameState::Result, 80));
        auto result = w.Last("run.result");
        if (accuracy == 1) {
            EXPECT_EQ(w.arcade()->endGameState, 2);
            EXPECT_EQ(w.g->timeBonus, 200) << "$10000 won with more than 10 s to spare";
            EXPECT_EQ(result["score"], 1000);
            EXPECT_EQ(result["trophy"], 5);
        } else {
            EXPECT_EQ(w.arcade()->endGameState, 1);
            EXPECT_EQ(w.g->tappingCount, 0u);
            EXPECT_EQ(result["score"], 0);
            EXPECT_EQ(result["trophy"], 0);
        }
    }
}
