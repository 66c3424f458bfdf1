/*
 * Plays runs of a street-walking signal hunt and checks its rules: places 1 to 15, a hidden
 * hotspot, a signal with four levels, the scoring and the table the game loads. The SignalHunt
 * fixture builds a world, may write a signal table of its own, starts game 9 and keeps a pointer
 * to it. A test then waits for play to begin, feeds presses and frames and reads the game's
 * fields, or sets them by hand to reach a rare position. A step closes input for a short while, so
 * the walking helpers wait for it to open before they press.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/anim/Animator.h"
#include "games/g9_signal_hunt/G9.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
// The street has 15 places and the run starts at place 8, so 7 steps lead to either end. The
// background moves 1150 over those 7 steps, about 164.29 for one.
constexpr float kStep = 1150.f / 7;

struct SignalHunt : PlayWorld {
    G9* g = nullptr;
    explicit SignalHunt(uint64_t seed = 7, const char* table = nullptr) : PlayWorld(seed) {
        // The table is written before Start so that the run begins with it; a null table writes
        // nothing.
        if (table) Write("games/g9_signal_hunt/signal.json", table);
        Own(9);
        Start(9);
        g = game<G9>();
    }
    // Frames until a step is taken.
    bool Ready(double limit = 2) {
        // The limit is in seconds at 60 frames each: the default of 2 allows at most 120 frames.
        // No frame runs when input is already open.
        for (int i = 0; i < int(limit * 60) && !(g->canMove && gm->gameState == GameState::Playing); ++i) Frame();
        // Asked again because the loop also ends when the frames run out.
        return g->canMove && gm->gameState == GameState::Playing;
    }
    // One step, pressed once input is open again.
    void Step(int button) {
        // A fatal assertion leaves only this helper. The failure is recorded, but the calling test
        // goes on.
        ASSERT_TRUE(Ready());
        Press(button);
    }
    // Walks onto the hotspot the shortest way.
    void Connect() {
        const uint16_t before = g->curRound;
        // The longest walk on the street is 14 steps, so 20 presses are enough for any hotspot.
        // The loop stops at the first connection, before the next hotspot can be walked to.
        for (int i = 0; i < 20 && g->curRound == before; ++i) {
            ASSERT_TRUE(Ready()) << "round " << before;
            // The plain positions decide the way, because the ends of the street cannot be passed:
            // from 15 to a hotspot at 2 this presses left 13 times.
            Press(g->wifiPos < g->curPos ? 0 : 1);
        }
        ASSERT_EQ(g->curRound, before + 1);
    }
    // The level is the index in radius of the picture now shown: 3 on the hotspot, 2 near, 1 fair,
    // 0 far, and -1 when the picture is none of them.
    int Level() const {
        for (size_t i = 0; i < g->radius.size(); ++i)
            if (g->signal->picture == g->radius[i]) return int(i);
        return -1;
    }
    bool RightShown() const { return arcade()->animCorrect && arcade()->animCorrect->IsPlaying("Right"); }
    bool WrongShown() const { return arcade()->animWrong && arcade()->animWrong->IsPlaying("Wrong"); }
    float Alpha(eng::Image* arrow) const { return arrow->color.a; }
};
}  // namespace

TEST(G9, TheHuntStartsInTheMiddleWithTheFirstHotspotNextDoor) {
    // One seed shows only one side, so the first hotspots of all ten runs are gathered and must
    // come to both 7 and 9.
    std::set<int> firsts;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        SignalHunt w(seed);
        ASSERT_NE(w.g, nullptr);
        EXPECT_EQ(w.arcade()->textTarget->text, "0/20");
        EXPECT_EQ(w.g->curPos, 8);
        w.Press(1);  // during the count-in: neither counted nor a step
        w.Press(0);
        EXPECT_EQ(w.g->curPos, 8);
        EXPECT_EQ(w.g->tappingCount, 0u);
        EXPECT_FALSE(w.g->canMove);

        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        ASSERT_TRUE(w.Ready(0.1)) << "the first hotspot is hidden as play begins";
        EXPECT_TRUE(w.g->wifiPos == 7 || w.g->wifiPos == 9) << w.g->wifiPos;
        firsts.insert(w.g->wifiPos);
        EXPECT_EQ(w.Level(), 2) << "near";
        EXPECT_EQ(w.g->message->text, "SEARCHING");
        EXPECT_EQ(w.Alpha(w.g->arrowL), 1);
        EXPECT_EQ(w.Alpha(w.g->arrowR), 1);
        EXPECT_EQ(w.g->background->rect().anchoredPosition.x, 0);
        EXPECT_EQ(w.g->Hint(), w.g->wifiPos == 7 ? 0 : 1);
    }
    EXPECT_EQ(firsts, (std::set<int>{7, 9})) << "either side, both turn up";
}

TEST(G9, EachStepScrollsTheStreetAndBlocksInputForATenth) {
    SignalHunt w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_TRUE(w.Ready());
    // With the hotspot at 7 the step goes right to 9, otherwise left to 7. Either way it ends two
    // places off, so no connection can disturb the checks.
    const int away = w.g->wifiPos == 7 ? 1 : 0;  // the way that misses
    // Queued by hand and followed by a single frame, so the checks below see the state right after
    // the step, with input still closed.
    eng::Input::QueueButton(eng::Input::kButtons[away], true);
    w.Frame();
    eng::Input::QueueButton(eng::Input::kButtons[away], false);
    EXPECT_EQ(w.g->curPos, away ? 9 : 7);
    EXPECT_FALSE(w.g->canMove);
    EXPECT_EQ(w.g->curRound, 0);
    EXPECT_EQ(w.Level(), 2) << "two places off is still near";
    EXPECT_FALSE(w.WrongShown()) << "a step away is never wrong";
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    w.Press(1 - away);  // within the tenth: a tap, not a step
    EXPECT_EQ(w.g->curPos, away ? 9 : 7);
    EXPECT_EQ(w.g->tappingCount, 2u);
    w.Seconds(0.45);
    // The street moves against the player: a step right brings the background to about -164.29.
    EXPECT_NEAR(w.g->background->rect().anchoredPosition.x, away ? -kStep : kStep, 0.01);
    EXPECT_TRUE(w.g->canMove);
    EXPECT_EQ(w.g->message->text, "SEARCHING");

    // Both buttons in one frame make one step.
    const int before = w.g->curPos;
    eng::Input::QueueButton(eng::Input::kButtons[0], true);
    eng::Input::QueueButton(eng::Input::kButtons[1], true);
    w.Frame();
    eng::Input::QueueButton(eng::Input::kButtons[0], false);
    eng::Input::QueueButton(eng::Input::kButtons[1], false);
    w.Frame();
    EXPECT_EQ(std::abs(w.g->curPos - before), 1);
    EXPECT_EQ(w.g->tappingCount, 4u);
    EXPECT_EQ(w.arcade()->currentScore, 0);
}

TEST(G9, TheEndsOfTheStreetHoldThePlayerAndHideTheirArrow) {
    SignalHunt w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    struct End {
        int button, place;
        float scroll;
    };
    // The order matters: the right end comes last, and the step after the loop starts from 15.
    for (const End& e : {End{0, 1, 1150}, End{1, 15, -1150}}) {
        // Walk to the end (a connection on the way only moves the hotspot).
        for (int i = 0; i < 40 && w.g->curPos != e.place; ++i) w.Step(e.button);
        ASSERT_EQ(w.g->curPos, e.place);
        // Eight places off on the inner side. The press against the end then cannot connect, and
        // the hint must point back along the street: right from 1, left from 15.
        w.g->wifiPos = e.place == 1 ? 9 : 7;  // far from this end
        w.Step(e.button);  // against the end
        EXPECT_EQ(w.g->curPos, e.place);
        EXPECT_FALSE(w.g->canMove) << "the press against the end still blocks input";
        w.Seconds(0.05);
        EXPECT_FALSE(w.g->canMove);
        w.Seconds(0.5);
        EXPECT_TRUE(w.g->canMove);
        EXPECT_EQ(w.Alpha(w.g->arrowL), e.place == 1 ? 0 : 1);
        EXPECT_EQ(w.Alpha(w.g->arrowR), e.place == 15 ? 0 : 1);
        EXPECT_NEAR(w.g->background->rect().anchoredPosition.x, e.scroll, 0.01);
        EXPECT_EQ(w.g->Hint(), e.place == 1 ? 1 : 0);
    }
    w.Step(0);  // off the right end: both arrows again
    EXPECT_EQ(w.g->curPos, 14);
    EXPECT_EQ(w.Alpha(w.g->arrowL), 1);
    EXPECT_EQ(w.Alpha(w.g->arrowR), 1);
}

TEST(G9, TheSignalShowsThePlainDistanceInFourBands) {
    SignalHunt w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    struct Case {
        int cur, wifi, level;
    };
    // Hotspots hidden round an end read by the plain difference: far, as they are to walk.
    const Case cases[] = {{8, 8, 3}, {8, 7, 2}, {8, 10, 2}, {8, 11, 1}, {8, 4, 1},  {8, 13, 0},
                          {8, 3, 0}, {15, 2, 0}, {1, 14, 0}, {1, 5, 1},  {15, 14, 2}, {1, 1, 3}};
    for (const Case& c : cases) {
        // The fields are set directly and only the display is refreshed, so no step or connection
        // takes place. Up to 2 places off reads near, up to 4 fair and 5 or more far. From 1 to 14
        // the difference is 13, so far, although round the end it would be two places.
        w.g->curPos = c.cur;
        w.g->wifiPos = c.wifi;
        w.g->DisplayWifi();
        EXPECT_EQ(w.Level(), c.level) << c.cur << " to " << c.wifi;
    }
}

TEST(G9, NewHotspotsAreOneThenTwoPlacesAwayAndWrapRoundTheStreet) {
    SignalHunt w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    struct Case {
        uint16_t connections;
        int cur;
        std::set<int> places;
    };
    // The first three hotspots, at 0 to 2 connections, lie one place off and later ones two.
    // Places past an end continue at the other: 15 + 2 = 17 becomes 2, and 1 - 2 = -1 becomes 14.
    const Case cases[] = {
        {0, 8, {7, 9}},   {2, 8, {7, 9}},   {3, 8, {6, 10}},  {12, 8, {6, 10}},
        {0, 1, {15, 2}},  {0, 15, {14, 1}}, {2, 15, {14, 1}},
        {3, 15, {13, 2}}, {3, 14, {12, 1}}, {3, 1, {14, 3}},  {3, 2, {15, 4}},
    };
    for (const Case& c : cases) {
        w.g->curRound = c.connections;
        w.g->curPos = c.cur;
        std::set<int> seen;
        // Each draw picks a side, so forty of them are gathered to see both. The sets must match
        // exactly, which also rules out a place that does not belong.
        for (int i = 0; i < 40; ++i) {
            w.g->RandomWifi();
            seen.insert(w.g->wifiPos);
        }
        EXPECT_EQ(seen, c.places) << c.connections << " connections, at " << c.cur;
    }
    // Two to the right of the end of the street, and the signal says far.
    w.g->curRound = 5;
    w.g->curPos = 15;
    // From 15 the draw gives 13 or 2, so it is repeated until the wrapped place comes up. The
    // plain difference is then 13 and the way leads left.
    do w.g->RandomWifi();
    while (w.g->wifiPos != 2);
    w.g->DisplayWifi();
    EXPECT_EQ(w.Level(), 0);
    EXPECT_EQ(w.g->Hint(), 0) << "the way there is the long walk back";
}

TEST(G9, SteppingOntoTheHotspotConnectsAndHidesTheNextOneAFrameAfterATenth) {
    SignalHunt w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_TRUE(w.Ready());
    const int toward = w.g->Hint();
    eng::Input::QueueButton(eng::Input::kButtons[toward], true);
    w.Frame();
    eng::Input::QueueButton(eng::Input::kButtons[toward], false);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->message->text, "CONNECTED");
    EXPECT_EQ(w.Level(), 3);
    EXPECT_FALSE(w.g->canMove);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    w.Frame();
    EXPECT_TRUE(w.RightShown());
    EXPECT_TRUE(w.g->burst->IsPlaying("Burst"));
    EXPECT_EQ(w.arcade()->textTarget->text, "1/20");
    EXPECT_EQ(w.arcade()->currentScore, 0) << "points come only at the end";
    const int place = w.g->curPos;

    // Starts at 1 because one frame has already run since the connection. The tolerance below
    // accepts 4 to 8 frames until input opens again.
    int frames = 1;
    while (!w.g->canMove && frames < 30) {
        w.Frame();
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 0.1, 0.04);
    EXPECT_EQ(w.g->curPos, place) << "the player keeps the place";
    EXPECT_EQ(std::abs(w.g->wifiPos - place), 1) << "the second hotspot is still next door";
    EXPECT_EQ(w.g->message->text, "SEARCHING");
    EXPECT_EQ(w.Level(), 2);

    w.Connect();
    w.Connect();
    // Ready matters here: the next hotspot is hidden only after the short pause that follows the
    // connection.
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.g->curRound, 3);
    const int apart = std::abs(w.g->wifiPos - w.g->curPos);
    EXPECT_TRUE(apart == 2 || apart == 13) << "from the fourth on, two places off (or round an end)";
}

TEST(G9, TheEndBonusIsFortyAConnectionAndOneFor25MsLeft) {
    struct Case {
        int connections;
        float msLeftAtLast;  // < 0: the clock runs out after the connections
        int endState, score, trophy;
    };
    // 3010 ms are 120.4 steps of 25 ms, rounded up; 4976 ms and more give the whole 200.
    const Case cases[] = {{20, 7000, 2, 1000, 5}, {20, 4976, 2, 1000, 5}, {20, 4975, 2, 999, 5},
                          {20, 3010, 2, 921, 4},  {20, 0, 2, 800, 4},     {11, -1, 1, 440, 0},
                          {0, -1, 1, 0, 0}};
    for (const Case& c : cases) {
        SignalHunt w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        for (int i = 0; i < c.connections - 1; ++i) w.Connect();
        if (c.connections > 0) {
            // Later hotspots lie two places off, so the player first walks next to the last one. A
            // single press then connects, and the clock can be set right before it.
            for (;;) {
                ASSERT_TRUE(w.Ready());
                if (std::abs(w.g->wifiPos - w.g->curPos) == 1) break;
                w.Press(w.g->Hint());
            }
            // The last step, with the clock set just before it: at 0 both ends come in one frame.
            w.arcade()->currentTime = c.msLeftAtLast >= 0 ? c.msLeftAtLast : 200;
            w.Press(w.g->Hint());
        } else {
            w.arcade()->currentTime = 200;
        }
        ASSERT_TRUE(w.Until(GameState::Ending, 2));
        // Presses while the run ends are neither counted nor steps.
        const int place = w.g->curPos;
        const uint32_t taps = w.g->tappingCount;
        w.Press(0);
        w.Press(1);
        EXPECT_EQ(w.g->curPos, place);
        EXPECT_EQ(w.g->tappingCount, taps);
        ASSERT_TRUE(w.Until(GameState::Result, 10)) << c.connections;
        EXPECT_EQ(w.arcade()->endGameState, c.endState) << c.connections << " " << c.msLeftAtLast;
        EXPECT_EQ(w.g->curRound, c.connections);
        // The bonus field holds the connections alone; the time bonus shows only in the reported
        // score.
        EXPECT_EQ(w.g->scoreBonus, 40 * c.connections);
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << c.connections << " " << c.msLeftAtLast;
        EXPECT_EQ(w.Last("run.result")["trophy"], c.trophy) << c.connections << " " << c.msLeftAtLast;
        EXPECT_EQ(w.Count("run.ended"), 1);
    }
}

TEST(G9, OnlyAWalkUnderWayTowardTheHotspotIsSeenAhead) {
    SignalHunt w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_TRUE(w.Ready());
    EXPECT_NE(w.g->Pace(), GameSystem::HintPace::SeenAhead) << "a new hotspot is read from the signal first";
    // Hidden round the far end: a long walk left.
    for (int i = 0; i < 20 && w.g->curPos != 14; ++i) w.Step(1);
    ASSERT_EQ(w.g->curPos, 14);
    ASSERT_TRUE(w.Ready());
    w.g->wifiPos = 2;
    // The hotspot was moved by hand, so the step count goes back to 0 with it and the walk to 14
    // leaves nothing behind.
    w.g->roundSteps = 0;
    w.Step(1);  // the wrong way
    ASSERT_TRUE(w.Ready());
    EXPECT_NE(w.g->Pace(), GameSystem::HintPace::SeenAhead) << "turning round is a fresh reaction";
    w.Step(0);
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.g->Pace(), GameSystem::HintPace::SeenAhead);
    for (int i = 0; i < 20 && w.g->curPos != 3; ++i) w.Step(0);
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.g->Pace(), GameSystem::HintPace::SeenAhead);
    w.Step(0);  // onto it
    // The count of 1 depends on the seed. A first hotspot at 9 would be connected on the walk to
    // 14 and make this 2; one at 7 stays behind the player.
    EXPECT_EQ(w.g->curRound, 1);
    ASSERT_TRUE(w.Ready());
    EXPECT_NE(w.g->Pace(), GameSystem::HintPace::SeenAhead);
}

TEST(G9, TheDemoPlayerConnectsTwentyTimesAtAccuracyOneAndNeverAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        SignalHunt w;
        w.AddDemoPlayer(accuracy, 11);
        ASSERT_TRUE(w.Until(GameState::Result, 80));
        auto result = w.Last("run.result");
        if (accuracy == 1) {
            EXPECT_EQ(w.arcade()->endGameState, 2);
            EXPECT_EQ(result["score"], 1000) << "twenty connections with more than 5 s to spare";
        } else {
            EXPECT_EQ(w.arcade()->endGameState, 1);
            EXPECT_EQ(w.g->curRound, 0);
            EXPECT_EQ(result["score"], 0);
            // Without connections a player that stood still would pass the checks above, so the
            // taps show that it did press.
            EXPECT_GT(w.g->tappingCount, 20u) << "it walked, the wrong way";
        }
    }
}

TEST(G9, TheSignalTableIsReadFromTheGamesFolder) {
    // A table of its own: every hotspot three places off, the signal near only one place off.
    SignalHunt w(7, R"({"signalBands": [0, 1, 3], "hideDistances": [3]})");
    ASSERT_NE(w.g, nullptr);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_TRUE(w.Ready());
    EXPECT_TRUE(w.g->wifiPos == 5 || w.g->wifiPos == 11) << w.g->wifiPos;
    EXPECT_EQ(w.Level(), 1) << "three places off is fair in this table";
    // This step leaves two places. The usual bands would call that near, but here near ends at one
    // place, so the level stays 1 until the next step.
    w.Step(w.g->Hint());
    w.Seconds(0.2);
    EXPECT_EQ(w.Level(), 1);
    w.Step(w.g->Hint());
    EXPECT_EQ(w.Level(), 2);
}

TEST(G9, AFaultySignalTableKeepsTheRunFromStartingAndNamesTheField) {
    struct Case {
        const char* table;
        const char* error;  // what the error names
    };
    // Each table breaks one rule, in turn: whole JSON, an object at the top, both fields present,
    // three growing distances from 0, and at least one hiding distance. A hiding distance of 0 or
    // 15 would land on the player's own place, as 8 + 15 = 23 wraps to 8. A misspelt extra field
    // is refused too.
    const Case cases[] = {
        {"{\"signalBands\": [0, 2, 4], ", "signal.json:"},
        {"[0, 2, 4]", "signal.json: expected an object"},
        {R"({"hideDistances": [1, 2]})", "field 'signalBands': missing"},
        {R"({"signalBands": [0, 2], "hideDistances": [1, 2]})", "field 'signalBands': expected 3 distances"},
        {R"({"signalBands": [1, 2, 4], "hideDistances": [1, 2]})", "field 'signalBands[0]'"},
        {R"({"signalBands": [0, 4, 4], "hideDistances": [1, 2]})", "field 'signalBands': expected distances that grow"},
        {R"({"signalBands": [0, 2, "far"], "hideDistances": [1, 2]})", "field 'signalBands[2]'"},
        {R"({"signalBands": [0, 2, 4], "hideDistances": []})", "field 'hideDistances': expected at least one"},
        {R"({"signalBands": [0, 2, 4], "hideDistances": [1, 0]})", "field 'hideDistances[1]'"},
        {R"({"signalBands": [0, 2, 4], "hideDistances": [15]})", "field 'hideDistances[0]'"},
        {R"({"signalBands": [0, 2, 4], "hideDistances": 2})", "field 'hideDistances': expected a list"},
        {R"({"signalBands": [0, 2, 4], "hideDistances": [2], "hideDistance": [2]})", "field 'hideDistance'"},
    };
    for (const Case& c : cases) {
        SignalHunt w(7, c.table);
        // The run does not start, so the check reads the reported event and leaves the game
        // pointer alone.
        auto failed = w.Last("run.failed");
        ASSERT_FALSE(failed.is_null()) << c.table;
        const std::string error = failed["error"];
        EXPECT_NE(error.find("games/g9_signal_hunt/signal.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        w.Frames(2);
        EXPECT_EQ(w.world.sceneName(), "Menu 2") << c.table;
    }
}
