/*
 * Drives mini-game runs frame by frame through PlayWorld and checks what the run manager shows,
 * saves and reports, from the count-in to the result page and the way back to the menu. Two tiny
 * games make this controllable: one ends its run on command with a chosen total, the other records
 * which hooks were called. Their layouts and catalogue entries must be written before a run
 * starts, and the game object exists only after that. Tests therefore start a run, wait for the
 * Playing state, and then set scores or ask for an end. Outcomes are read from the manager, the
 * save data and the recorded events.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/scene/Registry.h"
#include "games/g1_stone_lift/G1.h"
#include "play/NextGame.h"
#include "play/Points.h"
#include "tests/play/PlayWorld.h"

using Mode = GameManager::GameMode;

// A mini-game that does what the test tells it: it ends the run when asked and then puts a chosen
// score in place of a bonus.
class ProbeGame : public GameSystem {
public:
    // Zero means keep playing. Any other value is handed to the run as its end reason on the next
    // playing frame: the tests use 2 for a finished goal, while 1 is what a run reports when its
    // time is up.
    uint8_t endWith = 0;
    uint16_t finalScore = 0;

protected:
    void OnPlaying() override {
        if (endWith) run().End(RunEnd(endWith));
    }
    // The bonus is the difference to the wanted total, so it lands on finalScore whatever was
    // scored before: with 0 points and a final score of 640 it is 640. It is signed, because a
    // score above the target has to come down.
    EndBonus Bonus() override { return {.extra = int32_t(finalScore) - int32_t(run().Score())}; }
};
// Layouts and catalogue entries name the class as text, so it has to be registered under that name
// before a run can build it.
QUORREL_COMPONENT(ProbeGame);

namespace {
constexpr uint16_t kProbe = 90;

struct Arcade : PlayWorld {
    explicit Arcade(uint64_t seed = 7, eng::LocalAdService::Fill fill = eng::LocalAdService::Fill::Fill)
        : PlayWorld(seed, fill) {
        Write("layouts/games/Probe.json",
              R"({"name": "Probe", "rect": {"anchor": "stretch", "size": [0, 0]}, "components": [{"type": "ProbeGame"}]})");
        Define(kProbe, "ProbeGame", "games/Probe");
    }
    // Null when no run is on or the running game is of another class, so it has to be called after
    // Start.
    ProbeGame* probe() { return game<ProbeGame>(); }
    // A whole run of the probe to its result page, ending with `score` as the final total.
    void RunTo(uint16_t score, Mode mode = Mode::Normal, uint8_t end = 2) {
        // A failed assertion in here leaves just this helper; the calling test goes on, so its
        // later checks may fail as a consequence.
        Start(kProbe, mode);
        ASSERT_TRUE(Until(GameState::Playing, 5));
        probe()->finalScore = score;
        probe()->endWith = end;
        ASSERT_TRUE(Until(GameState::Result, 10));
    }
    std::shared_ptr<TowerData> Tower(int life, int floor, int climbTotal) {
        auto t = std::make_shared<TowerData>();
        t->life = life;
        t->goal = 800;
        t->currentFloor = floor;
        t->currentHighScore = climbTotal;
        // Fifty floors, all playing the probe; every fifth one (5, 10, up to 50) gets 4 as its
        // second value and the rest get 0.
        for (int f = 1; f <= 50; ++f) t->towerList.push_back(std::make_shared<TowerContain>(kProbe, f % 5 == 0 ? 4 : 0));
        sm->UpdateTowerData(t);
        // The session keeps its own copy of the floor and climb total, so both it and the save are
        // given the same numbers.
        gm->currentFloor = floor;
        gm->currentHighScore = climbTotal;
        return t;
    }
};

double EventTime(const nlohmann::json& e) { return e["time"].get<double>(); }
}  // namespace

TEST(Arcade, CountInIsPauseReadyAndGoThenTheClockRuns) {
    Arcade w;
    w.Own(1);
    w.Start(1);
    // Taken right after the start and before any frame, so the count-in steps below are measured
    // from the beginning of the run.
    const double t0 = eng::Time::time();
    auto* g1 = w.game<G1>();
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(w.gm->gameState, GameState::NotPlaying);
    EXPECT_EQ(w.arcade()->currentTime, 60000);
    EXPECT_EQ(w.arcade()->textSeconds->text, "60");
    EXPECT_EQ(w.arcade()->textMilliSecs->text, ".00");

    // Presses during the count-in, both ways, do nothing.
    w.Seconds(0.5);
    w.Press(0);
    w.Touch(1);
    w.Seconds(1.5);
    // By now 124 frames have passed (30 and 90 of waiting, 4 for the press and the touch), about
    // 2.07 s. This press therefore falls between the second count-in step at 2 s and the start at
    // 3 s.
    w.Press(1);
    EXPECT_EQ(g1->tapCount, 0);
    EXPECT_EQ(g1->tappingCount, 0u);
    EXPECT_EQ(w.arcade()->currentTime, 60000) << "the clock waits for the count-in";
    ASSERT_TRUE(w.Until(GameState::Playing, 5));

    std::vector<double> steps;
    for (auto& e : w.events)
        if (e["event"] == "run.countin" || e["event"] == "run.started") steps.push_back(EventTime(e) - t0);
    // Two count-in events and one start, in the order they were sent.
    ASSERT_EQ(steps.size(), 3u);
    const double frame = 1.0 / 60;
    EXPECT_NEAR(steps[0], 0.2, frame);
    EXPECT_NEAR(steps[1], 2.0, frame);
    EXPECT_NEAR(steps[2], 3.0, frame);
    EXPECT_EQ(w.arcade()->animReady->currentState(), "Hidden") << "READY has played out";
    w.Seconds(0.5);
    // Half a second off, shown in whole milliseconds (a float frame is a hair over 1/60 s).
    EXPECT_EQ(w.arcade()->currentTime, 59499);
    EXPECT_EQ(w.arcade()->textSeconds->text, "59");
    // The hundredths are cut, not rounded: 59499 ms shows as 59 and .49, where rounding would give
    // .50.
    EXPECT_EQ(w.arcade()->textMilliSecs->text, ".49");
}

TEST(Arcade, ClockShowsWholeSecondsAndHundredthsInItsColours) {
    Arcade w;
    w.Start(kProbe);
    ArcadeManager& a = *w.arcade();
    EXPECT_EQ(a.textSeconds->text, "30");
    EXPECT_EQ(a.textMilliSecs->text, ".00");
    struct Case {
        float ms;
        const char* seconds;
        const char* hundredths;
        eng::Color colour;
    };
    // The limits belong to the more urgent colour: exactly 10000 is already a warning and exactly
    // 5000 already danger. Digits are cut, so 12345 gives .34, and a clock below zero is shown as
    // zero.
    const Case cases[] = {
        {12345, "12", ".34", a.timerNormal}, {10001, "10", ".00", a.timerNormal}, {10000, "10", ".00", a.timerWarning},
        {5001, "5", ".00", a.timerWarning},  {5000, "5", ".00", a.timerDanger},   {999, "0", ".99", a.timerDanger},
        {0, "0", ".00", a.timerDanger},      {-9, "0", ".00", a.timerDanger},
    };
    for (const Case& c : cases) {
        // The clock is set and drawn by hand with no frame in between, so the values shown are
        // exactly the ones in the table.
        a.currentTime = c.ms;
        a.ShowTime();
        EXPECT_EQ(a.textSeconds->text, c.seconds) << c.ms;
        EXPECT_EQ(a.textMilliSecs->text, c.hundredths) << c.ms;
        EXPECT_EQ(a.textSeconds->color, c.colour) << c.ms;
        EXPECT_EQ(a.textMilliSecs->color, c.colour) << c.ms;
    }
}

TEST(Arcade, TimeUpEndsTheRunWhenTheClockReadsZeroAndLaterPressesAreIgnored) {
    Arcade w;
    w.Own(1);
    w.Start(1);
    const double t0 = eng::Time::time();
    // The limit is in seconds and leaves some room above the 63 s that the count-in and the run
    // need.
    ASSERT_TRUE(w.Until(GameState::Ending, 70));
    auto ended = w.Last("run.ended");
    EXPECT_EQ(ended["endGameState"], 1);
    EXPECT_EQ(w.arcade()->currentTime, 0);
    // 3 s of count-in, then the 60 s of the run to within a frame.
    EXPECT_NEAR(EventTime(ended) - t0, 3.0 + 60.0, 2.0 / 60);
    w.Press(0);
    w.Touch(0);
    EXPECT_EQ(w.game<G1>()->tapCount, 0) << "the run is over";
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.Count("run.ended"), 1);
    auto result = w.Last("run.result");
    EXPECT_EQ(result["score"], 0);
    EXPECT_EQ(result["trophy"], 0);
    EXPECT_EQ(result["newHighScore"], false);
    // A value of -1 means that no fragment was awarded; awards are numbered from zero up.
    EXPECT_EQ(result["fragment"], -1);
}

TEST(Arcade, ARunLastsItsTimeAtAnyFrameRate) {
    for (int hz : {30, 60, 120, 144, 240}) {
        Arcade w;
        w.Own(1);
        w.Start(1);
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        // Starting the measurement once play has begun leaves the count-in out of the 60 s.
        const double t0 = eng::Time::time();
        const float dt = 1.0f / float(hz);
        int frames = 0;
        // The frame limit stands for 200 simulated seconds at this rate, so a clock that never ran
        // out would fail the checks below instead of hanging the test.
        while (w.game<G1>()->state() == GameState::Playing && frames < 200 * hz) {
            w.Frame(dt);
            ++frames;
        }
        // Seen ending a frame or two after the clock reads 0, whatever the rate.
        EXPECT_NEAR(eng::Time::time() - t0, 60.0, 2.5 * double(dt)) << hz << " Hz";
        EXPECT_EQ(w.arcade()->currentTime, 0) << hz << " Hz";
    }
}

TEST(Arcade, GoalReachedStopsTheClockAndTheEndSequenceRunsOnce) {
    Arcade w;
    w.Start(kProbe);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Seconds(2);
    w.probe()->finalScore = 640;
    w.probe()->endWith = 2;
    w.Frame();
    // The frame above let the probe ask for the end, so the clock has already stopped. Its value
    // is kept to show that another second of frames takes nothing off.
    const float stopped = w.arcade()->currentTime;
    EXPECT_EQ(w.gm->gameState, GameState::Ending);
    w.arcade()->GameEnd(1);  // a second request changes nothing
    w.Seconds(1);
    EXPECT_EQ(w.arcade()->currentTime, stopped);
    // The first reason stands: the later request with 1 neither replaces the 2 nor changes the
    // banner.
    EXPECT_EQ(w.arcade()->endGameState, 2);
    EXPECT_EQ(w.arcade()->textBanner->text, w.arcade()->bannerFinished);
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.Count("run.ended"), 1);
    EXPECT_EQ(w.Count("run.result"), 1);
    EXPECT_EQ(w.arcade()->deltaScore, 640);
    EXPECT_EQ(w.arcade()->textGameScore->text, "640");
    EXPECT_FALSE(w.world.Find("Canvas/ExitButton")->activeSelf());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(w.ButtonObject(i)->activeSelf()) << i;
        // Pictures lie in pairs, normal then pressed, so button 1 uses entries 2 and 3.
        EXPECT_EQ(w.ButtonObject(i)->GetComponent<CustomButton>()->normalPicture(), w.arcade()->buttonSprite[2 * i]);
        EXPECT_EQ(w.ButtonObject(i)->GetComponent<CustomButton>()->pressedPicture, w.arcade()->buttonSprite[2 * i + 1]);
    }
}

TEST(Arcade, AScoreOver1000IsShownRecordedAndPaidAs1000) {
    Arcade w;
    w.Own(kProbe);
    w.RunTo(1200);
    EXPECT_EQ(w.arcade()->currentScore, 1000);
    EXPECT_EQ(w.arcade()->textGameScore->text, "1000");
    // The record exists because the game was made owned first; the high score it keeps is the cut
    // one.
    EXPECT_EQ(w.Record(kProbe)->highScore, 1000);
    EXPECT_EQ(w.Record(kProbe)->trophies, 5);
    // Points and experience are read after a press on the result page, and they too must follow
    // the cut score of 1000 rather than the 1200 the run reached.
    w.Press(0);
    EXPECT_EQ(w.data().rewardPoint, 1000);
    EXPECT_EQ(w.data().rewardExp, 1000);
}

TEST(Arcade, TheCountedScoreGrowsTheTrophyTierByTier) {
    Arcade w;
    w.Own(kProbe);
    const std::map<int, std::string> pictures = {{1, "trophy/trophy_1"}, {2, "trophy/trophy_2"}, {3, "trophy/trophy_3"},
                                                 {4, "trophy/trophy_4"}, {5, "trophy/trophy_5"}};
    struct Case {
        uint16_t score;
        int tier;
    };
    // Ascending, so that each run beats the last and records its trophy.
    const Case cases[] = {{1, 0},   {499, 0}, {500, 1}, {599, 1}, {600, 2},  {699, 2},
                          {700, 3}, {799, 3}, {800, 4}, {949, 4}, {950, 5}, {1000, 5}};
    for (const Case& c : cases) {
        w.RunTo(c.score);
        ArcadeManager& a = *w.arcade();
        EXPECT_EQ(a.trophiesAmount, c.tier) << c.score;
        // The tier reached by counting the score up must agree with the one worked out directly
        // from the final score.
        EXPECT_EQ(a.TrophyTier(c.score), c.tier);
        EXPECT_EQ(w.Record(kProbe)->trophies, c.tier) << c.score;
        eng::Object& trophy = a.imageTrophy->obj();
        // Below 500 there is no trophy, so the picture object is switched off rather than left
        // showing an older one.
        EXPECT_EQ(trophy.activeSelf(), c.tier > 0) << c.score;
        if (c.tier > 0) {
            EXPECT_EQ(a.imageTrophy->picture.name, pictures.at(c.tier)) << c.score;
            // Each tier adds 50 to a base of 100, so the first is 150 wide and the fifth 350.
            EXPECT_EQ(trophy.rect().sizeDelta.x, 100 + 50 * c.tier) << c.score;
            EXPECT_TRUE(a.imageTrophy->preserveAspect);
        }
        // Reaching a tier also marks those beneath it: a score of 700 sets the first three flags
        // and leaves the last two unset.
        for (int t = 1; t <= 5; ++t) EXPECT_EQ(a.areTrophiesGet[size_t(t - 1)], t <= c.tier) << c.score << " tier " << t;
        EXPECT_FLOAT_EQ(a.trophyBar->fillAmount, float(c.score) / 1000.f);
    }
}

TEST(Arcade, HighScoreOnlyInNormalModeAndOnlyWhenBeaten) {
    Arcade w;
    w.Own(kProbe);
    w.RunTo(700);
    EXPECT_EQ(w.arcade()->textHighScore->text, "NEW HIGH SCORE!");
    EXPECT_EQ(w.Record(kProbe)->highScore, 700);
    EXPECT_EQ(w.Record(kProbe)->trophies, 3);

    // What the run pays shows under the score; with no upgrades the score itself.
    ASSERT_TRUE(w.arcade()->textEarned);
    EXPECT_EQ(w.arcade()->textEarned->text, "+700 points   +700 exp");

    // One score equals the record and one is below it: a tie is not a new high score.
    for (uint16_t score : {700, 650}) {
        w.RunTo(score);
        EXPECT_EQ(w.arcade()->textHighScore->text, "BEST 700") << score << ": the score to beat when not beaten";
        EXPECT_EQ(w.Last("run.result")["newHighScore"], false);
        EXPECT_EQ(w.Record(kProbe)->highScore, 700);
        EXPECT_EQ(w.Record(kProbe)->trophies, 3);
    }

    // The floor goal is 800 in this tower, so the 950 below clears it. The score would also beat
    // the record of 700 in normal mode, which is what makes the unchanged record meaningful.
    w.Tower(3, 1, 0);
    w.RunTo(950, Mode::Tower);
    EXPECT_EQ(w.arcade()->textHighScore->text, "");
    EXPECT_EQ(w.arcade()->textEarned->text, "Floor goal 800   cleared!");
    EXPECT_EQ(w.Record(kProbe)->highScore, 700) << "a tower floor keeps no high score";
    EXPECT_EQ(w.Last("run.result")["fragment"], -1) << "and awards no fragment";
    EXPECT_TRUE(w.arcade()->clearTower);
    EXPECT_TRUE(w.ButtonObject(2)->activeSelf()) << "a cleared floor offers next";
    EXPECT_FALSE(w.ButtonObject(1)->activeSelf()) << "and no replay";
}

TEST(Arcade, FragmentChanceIsTheScoreOverFiftyInPercent) {
    Arcade w;
    w.Start(kProbe);
    ArcadeManager& a = *w.arcade();
    auto draws = [&](uint16_t score, int runs) {
        int awards = 0;
        for (int seed = 1; seed <= runs; ++seed) {
            // Each draw gets its own seed, so the counts come out the same on every run of the
            // test and do not depend on what was drawn before.
            eng::Random::Global().Seed(uint64_t(seed));
            // The chance is tried directly on a chosen score, without playing a run to its end for
            // each of the thousands of draws.
            a.currentScore = score;
            a.FragmentChance();
            if (a.awardedFragment() >= 0) {
                ++awards;
                // These are the two kinds that Define gives a catalogue entry.
                EXPECT_TRUE(a.awardedFragment() == 3 || a.awardedFragment() == 9) << a.awardedFragment();
                EXPECT_TRUE(a.fragmentPanel->activeSelf());
                EXPECT_EQ(a.getFragment->picture.name, "rewards/reward_" + std::to_string(a.awardedFragment()));
            } else {
                EXPECT_FALSE(a.fragmentPanel->activeSelf());
            }
        }
        return awards;
    };
    EXPECT_EQ(draws(40, 500), 0);
    // The percentage is a whole number: 49 / 50 is 0, so there is no award at all, where a
    // fractional 0.98 % would be expected to give about five in 500 draws.
    EXPECT_EQ(draws(49, 500), 0);
    // A reference into the save, so later reads see the awards that the draws add. Kind 3 is
    // counted in slot 0 and kind 9 in slot 6.
    const auto& pending = *w.data().rewardFragment;
    EXPECT_EQ(pending[0] + pending[6], 0);
    const int n = 2000, awards = draws(1000, n);
    // 20 %: 400 expected, a standard deviation of about 18.
    EXPECT_GT(awards, 330);
    EXPECT_LT(awards, 470);
    // This has to be checked before the draws at 950, which add to the same slots.
    EXPECT_EQ(pending[0] + pending[6], awards) << "each award is one pending fragment of its kind";
    EXPECT_GT(pending[0], 0);
    EXPECT_GT(pending[6], 0);
    // 950 / 50 is 19 %, so about 380 awards are expected and the bounds lie 70 to either side.
    const int at950 = draws(950, n);
    EXPECT_GT(at950, 310);
    EXPECT_LT(at950, 450);
}

TEST(Arcade, AdjustScoreAddsInSixteenBitsSoMinusThirtyThenFortyLeavesThirty) {
    Arcade w;
    w.Start(kProbe);
    ArcadeManager& a = *w.arcade();
    a.currentScore = 20;
    // Minus thirty is passed as 65506. 20 + 65506 stays at 65526, and adding 40 gives 65566, which
    // wraps to 30. Holding the score at zero in between would give 40 instead.
    a.AdjustScore(uint16_t(65536 - 30));
    EXPECT_EQ(a.currentScore, 65526);
    a.AdjustScore(40);
    EXPECT_EQ(a.currentScore, 30);
}

TEST(Arcade, LeavingDuringPlayGoesStraightToTheMenuUnsettled) {
    for (bool backKey : {true, false}) {
        Arcade w;
        w.Own(kProbe);
        w.Start(kProbe);
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        // One press during play, so that the tap total below has something it could wrongly have
        // counted.
        w.Press(0);
        if (backKey) {
            eng::Input::QueueKey(eng::Key::Escape, true);
            w.Frame();
            eng::Input::QueueKey(eng::Key::Escape, false);
            w.Frame();
        } else {
            w.Click("Canvas/ExitButton");
        }
        EXPECT_EQ(w.world.sceneName(), "Menu 2") << backKey;
        EXPECT_EQ(w.gm->gameState, GameState::NotPlaying);
        EXPECT_TRUE(w.gm->callback.empty()) << "the run's back-key handler went with it";
        EXPECT_EQ(w.data().rewardPoint, 0);
        EXPECT_EQ(w.data().totalGamesPlayed, 0u);
        EXPECT_EQ(w.data().totalTapCounts, 0u);
        // The event says outright that the run was left without being settled, matching the
        // untouched points and totals.
        EXPECT_EQ(w.Last("run.left")["settled"], false);
    }
}

TEST(Arcade, AGameThatCannotStartSendsThePlayerBackToTheMenuWithANotice) {
    struct Case {
        uint16_t id;
        const char* says;
    };
    // No catalogue entry is defined for 99; the other numbers get one below, each with a different
    // part that does not fit. An absent template and an unknown class give the player the same
    // wording.
    const Case cases[] = {{99, "there is no game number 99"},
                          {91, "has no ProbeGame on its template"},
                          {92, "is not ready to play yet"},
                          {93, "is not ready to play yet"},
                          {88, "could not be built: layouts/games/HalfBound.json"}};
    for (const Case& c : cases) {
        Arcade w;
        w.Write("layouts/games/Bare.json", R"({"name": "Bare", "rect": {"anchor": "stretch", "size": [0, 0]}})");
        w.Define(91, "ProbeGame", "games/Bare");     // the template lacks the class
        w.Define(92, "ProbeGame", "games/Missing");  // no such template
        w.Define(93, "NoSuchGame", "games/Probe");   // no such class
        // The game's class binds an object the template lacks.
        w.Write("layouts/games/HalfBound.json", R"({"name": "HalfBound", "rect": {"anchor": "stretch", "size": [0, 0]},
            "components": [{"type": "G1", "stone": "Stone"}]})");
        w.Define(88, "G1", "games/HalfBound", 2);
        w.Start(c.id);
        // Read before any frame is run, so the failure has to be reported during the start itself.
        auto failed = w.Last("run.failed");
        ASSERT_FALSE(failed.is_null()) << c.id;
        EXPECT_NE(failed["error"].get<std::string>().find(c.says), std::string::npos) << failed.dump();
        if (c.id == 88) {
            EXPECT_NE(failed["error"].get<std::string>().find("'Stone'"), std::string::npos) << "names the path";
        }
        eng::Object* notice = w.world.Find("~RunNotice");
        ASSERT_NE(notice, nullptr);
        EXPECT_NE(notice->Find("Text")->GetComponent<eng::Text>()->text.find("cannot start"), std::string::npos);
        // Two frames give the return to the menu time to happen. The notice must outlive that
        // scene change and then go away by itself within the next five seconds.
        w.Frames(2);
        EXPECT_EQ(w.world.sceneName(), "Menu 2") << c.id;
        EXPECT_EQ(w.gm->gameState, GameState::NotPlaying);
        EXPECT_NE(w.world.Find("~RunNotice"), nullptr) << "the notice stays over the menu";
        w.Seconds(5);
        EXPECT_EQ(w.world.Find("~RunNotice"), nullptr);
    }
}

// A game that only fills the hooks, and records how the frame called them.
class HookProbe : public GameSystem {
public:
    int starts = 0, plays = 0, bonusAsked = 0;
    std::vector<int> presses;
    bool goal = false;
    EndBonus bonus;
    // Static because the content is read while the run is being started, before a test can get
    // hold of the game object. A test sets it beforehand and must clear it again, or later runs of
    // this game would be refused too.
    static inline std::string contentError;  // what reading the game's own tables reports
    std::string LoadContent(const GameData&) override { return contentError; }

protected:
    void OnAwake() override { maxTimeBonus = 77; }
    void OnStart() override { ++starts; }
    void OnPress(int _index) override { presses.push_back(_index); }
    void OnPlaying() override { ++plays; }
    bool GoalReached() const override { return goal; }
    EndBonus Bonus() override {
        ++bonusAsked;
        return bonus;
    }
    // The text follows the presses the game was given, so a refused press would show up here as a
    // wrong count.
    std::string GoalText() const override { return std::to_string(presses.size()) + "/9"; }
};
QUORREL_COMPONENT(HookProbe);

struct Hooks : Arcade {
    HookProbe* g = nullptr;
    explicit Hooks(uint8_t buttons = 3) {
        Write("layouts/games/Hooks.json",
              R"({"name": "Hooks", "rect": {"anchor": "stretch", "size": [0, 0]}, "components": [{"type": "HookProbe"}]})");
        Define(89, "HookProbe", "games/Hooks", buttons, 5);
        Start(89);
        // The run starts in this constructor, with a clock of 5 s. The pointer is null if no
        // running game of this class is found, as when the start is refused.
        g = game<HookProbe>();
    }
};

TEST(GameFrame, HooksRunOnlyInTheirStatesAndTheBonusIsAddedOnce) {
    Hooks w(2);
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.g->maxTimeBonus, 77) << "the game's constants are set when it is created";
    EXPECT_EQ(w.arcade()->textTarget->text, "0/9") << "the goal text shows from the start";
    w.Press(0);
    w.Touch(1);
    EXPECT_TRUE(w.g->presses.empty()) << "no presses before the go step";
    EXPECT_EQ(w.g->plays, 0);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    EXPECT_EQ(w.g->starts, 1);
    w.Press(0);
    w.Touch(1);
    w.Press(2);  // a two-button game has no blue
    EXPECT_EQ(w.g->presses, (std::vector<int>{0, 1}));
    // The frame's own counter agrees with the hook: the third press, for a button this game does
    // not have, is not counted.
    EXPECT_EQ(w.g->tappingCount, 2u);
    EXPECT_EQ(w.arcade()->textTarget->text, "2/9");
    EXPECT_GT(w.g->plays, 0);

    w.g->bonus = {.score = 300, .time = 120, .extra = -20};
    // Five points before the end make it visible that the bonus is added to the score and does not
    // replace it: 5 + 300 + 120 - 20 is 405. Adding it twice would give 805.
    w.arcade()->AdjustScore(5);
    w.g->goal = true;
    w.Frame();
    EXPECT_EQ(w.arcade()->endGameState, 2);
    // Noted after the frame that ended the run, since that frame may still have called the play
    // hook.
    const int plays = w.g->plays;
    w.Press(0);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.g->plays, plays) << "no play frames once the run ends";
    EXPECT_EQ(w.g->presses.size(), 2u) << "no presses after the run ended";
    EXPECT_EQ(w.g->bonusAsked, 1);
    EXPECT_TRUE(w.g->calcBonus);
    EXPECT_EQ(w.g->scoreBonus, 300);
    EXPECT_EQ(w.g->timeBonus, 120);
    EXPECT_EQ(w.arcade()->currentScore, 5 + 300 + 120 - 20);
    EXPECT_EQ(w.Count("run.bonus"), 1);
}

TEST(GameFrame, AGameWhoseOwnTablesDoNotReadDoesNotStart) {
    HookProbe::contentError = "games/hooks/questions.json: field 'questions[3].answers': expected 2 entries";
    Hooks w;
    // Cleared as soon as the start has been tried, because the static text would otherwise reach
    // the games of later tests.
    HookProbe::contentError.clear();
    auto failed = w.Last("run.failed");
    ASSERT_FALSE(failed.is_null());
    EXPECT_NE(failed["error"].get<std::string>().find("could not be built: games/hooks/questions.json: field "
                                                       "'questions[3].answers'"),
              std::string::npos)
        << failed.dump();
    w.Frames(2);
    EXPECT_EQ(w.world.sceneName(), "Menu 2");
    EXPECT_NE(w.world.Find("~RunNotice"), nullptr) << "the player is told why";
}

TEST(GameFrame, TheGoalWinsOverTheClockAndATotalBelowZeroLeavesZero) {
    struct Case {
        bool goal;
        int score, bonus;  // score before the bonus, the bonus's extra part
        int endState, final;
    };
    // A goal on the same frame as time up gives 2, time alone gives 1. 20 - 30 is below zero and
    // leaves 0, while 40 - 39 keeps its 1. In the last case 65000 + 1000 has to be summed in more
    // than 16 bits: it is cut to 1000, where wrapping would leave 464.
    const Case cases[] = {{true, 0, 0, 2, 0}, {false, 0, 0, 1, 0}, {true, 20, -30, 2, 0}, {false, 40, -40, 1, 0},
                          {false, 40, -39, 1, 1}, {true, 65000, 1000, 2, 1000}};
    for (const Case& c : cases) {
        Hooks w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        w.arcade()->AdjustScore(uint16_t(c.score));
        w.g->bonus.extra = c.bonus;
        // Both on the same frame: the goal is reached as the clock runs out.
        w.arcade()->currentTime = 0;
        w.g->goal = c.goal;
        w.Frame();
        EXPECT_EQ(w.arcade()->endGameState, c.endState) << c.goal;
        ASSERT_TRUE(w.Until(GameState::Result, 10));
        EXPECT_EQ(w.arcade()->currentScore, c.final) << c.score << " " << c.bonus << " (the page cuts to 1000)";
        EXPECT_EQ(w.Count("run.ended"), 1);
    }
}

TEST(GameFrame, TheTimeAndAnswerPointsKeepTheirWidths) {
    struct Time {
        float ms, msPerPoint;
        uint16_t cap, points;
    };
    // Time points are rounded up and then capped: 3000 / 25 is 120, one more millisecond makes it
    // 121, and 10000 / 25 would be 400 but stops at 200. Even 24 ms earn a point, while zero or
    // negative time earns none.
    const Time times[] = {{10000, 25, 200, 200}, {3000, 25, 200, 120}, {3001, 25, 200, 121}, {24, 25, 200, 1},
                          {0, 25, 200, 0},       {-17, 25, 200, 0},    {4999, 12.5f, 400, 400}, {1250, 12.5f, 400, 100},
                          {4960, 28.5f, 175, 175}, {2000, 28.5f, 175, 71}};
    for (const Time& t : times) EXPECT_EQ(Points::ForTime(t.ms, t.msPerPoint, t.cap), t.points) << t.ms << "/" << t.msPerPoint;
    EXPECT_EQ(Points::PerRound(750, 20), 37) << "an integer division, not 37.5";
    // Banked with an upgrade: exact, where floats lost a point on 31 scores at 105 %.
    const struct { uint16_t score; float percent; int32_t banked; } banks[] = {
        {100, 105, 105}, {60, 105, 63}, {20, 105, 21}, {1000, 105, 1050}, {999, 110, 1098},
        {19, 105, 19}, {1, 160, 1}, {0, 126, 0}, {1000, 100, 1000}, {65535, 160, 104856}};
    // Banked points are cut to whole numbers: 999 at 110 % is 1098.9 and banks 1098. The result
    // needs more than 16 bits, as 65535 at 160 % is 104856.
    for (auto& b : banks) EXPECT_EQ(Points::Banked(b.score, b.percent), b.banked) << b.score << " at " << b.percent;
    // With no rounds the share is 0 instead of a division by zero.
    EXPECT_EQ(Points::PerRound(600, 0), 0);
    EXPECT_EQ(Points::ForAnswers(37.5f, 3), 112) << "truncated toward zero";
    // One right answer at 30 less four wrong ones at 10 gives -10; this form lets the result go
    // negative.
    EXPECT_EQ(Points::ForAnswers(30, 1, 10, 4), -10);
    EXPECT_EQ(Points::ForAnswersAtLeastZero(16, 3, 20, 3), 0) << "a penalty that is not smaller gives nothing";
    // 16 * 10 less 20 * 3 is 100. In the line above, 48 less 60 would be -12 and is held at 0.
    EXPECT_EQ(Points::ForAnswersAtLeastZero(16, 10, 20, 3), 100);
}
