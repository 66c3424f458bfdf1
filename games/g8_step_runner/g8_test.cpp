#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/AudioManager.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Widgets.h"
#include "games/g8_step_runner/G8.h"
#include "play/AutoPlayer.h"
#include "tests/play/PlayWorld.h"

namespace {
struct StepRunner : PlayWorld {
    G8* g = nullptr;
    // The run's sounds, on a silent device, so that a test can hear what was played.
    std::unique_ptr<eng::Object> audioOwner;
    AudioManager* audio = nullptr;

    StepRunner() {
        eng::AudioDevice::Open(eng::AudioBackend::Null);
        audioOwner = std::make_unique<eng::Object>("Audio");
        audio = audioOwner->AddComponent<AudioManager>();
        if (auto dir = AudioDefinitionFolder()) audio->LoadDatabase(*dir);
        eng::AudioDevice::WaitForLoads();
        gm->audioManager = audio;
        Own(8);
        Start(8);
        g = game<G8>();
    }
    ~StepRunner() {
        if (arcade()) arcade()->audioManager = nullptr;
        gm->audioManager = nullptr;
        audioOwner.reset();
        eng::AudioDevice::Close();
    }
    // Voices now sounding the wrong-step sound.
    int WrongSounds() const {
        int n = 0;
        for (auto& p : audio->audioSourceList)
            n += p.audioSource->IsPlaying() && p.audioSource->clip() == audio->GetAudio(11);
        return n;
    }
    // Presses through the real input, one every `frames` frames (at least 2), for `seconds`.
    void Tap(const std::vector<int>& pattern, int frames, double seconds) {
        for (int i = 0; i < int(seconds * 60 / frames); ++i) {
            Press(pattern[size_t(i) % pattern.size()]);
            Frames(frames - 2);
        }
    }
    // Puts the run at the end of play: laps run (in degrees), wrong steps, then the clock.
    void EndWith(float degrees, uint16_t wrong, float msLeft) {
        g->accRot = degrees;
        g->wrongStep = wrong;
        arcade()->currentTime = msLeft;
        Frame();
    }
};
}  // namespace

TEST(G8, TheFirstStepSetsTheRhythmAndOnlyStepsInTurnAddSpeed) {
    struct Case {
        std::vector<int> presses;
        float speed;
        uint16_t wrong;
        int next;
    };
    const Case cases[] = {
        {{0}, 0, 0, 1},
        {{0, 1, 0, 1}, 0.15f, 0, 0},
        {{1, 0, 1}, 0.10f, 0, 0},
        {{0, 0}, 0, 1, 1},
        {{0, 0, 1}, 0.05f, 1, 0},
        {{1, 1, 1, 0, 1}, 0.10f, 2, 0},
    };
    for (const Case& c : cases) {
        StepRunner w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        EXPECT_EQ(w.g->Hint(), GameSystem::kHintAny) << "either foot may take the first step";
        // Pressed without frames between, so that no speed fades away meanwhile.
        for (int i : c.presses) w.g->Pressed(i);
        EXPECT_NEAR(w.g->animSpeed, c.speed, 1e-6) << c.presses.size() << " presses";
        EXPECT_EQ(w.g->wrongStep, c.wrong) << c.presses.size();
        EXPECT_EQ(w.g->nextStep, c.next) << c.presses.size();
        EXPECT_EQ(w.g->Hint(), c.next);
        EXPECT_EQ(w.WrongSounds() > 0, c.wrong > 0) << "a wrong step sounds";
        EXPECT_FALSE(w.arcade()->animWrong->IsTriggerSet("Arcade_5")) << "a wrong step is not a wrong answer";
        EXPECT_EQ(w.g->tappingCount, c.presses.size());
        // The foot to step with next is the lit one.
        EXPECT_EQ(w.g->stepLeft->color.a == 1, c.next == 0);
        EXPECT_EQ(w.g->stepRight->color.a == 1, c.next == 1);
    }
}

TEST(G8, PressesOutsidePlayDoNothing) {
    StepRunner w;
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/10");
    EXPECT_EQ(w.g->runner->speed, 0);
    EXPECT_TRUE(w.g->runner->IsPlaying("Ready")) << "ready on the line during the count-in";
    for (int i : {0, 0, 1}) w.Press(i);
    EXPECT_FALSE(w.g->detectFirstStep);
    EXPECT_EQ(w.g->wrongStep, 0);
    EXPECT_EQ(w.g->tappingCount, 0u);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Frames(2);
    EXPECT_TRUE(w.g->runner->IsPlaying(G8::kRunState)) << "off he goes when play begins";

    w.Tap({0, 1}, 6, 2);
    w.EndWith(3600, 0, 20000);
    ASSERT_EQ(w.gm->gameState, GameState::Ending);
    const float speed = w.g->animSpeed;
    for (int i : {0, 0, 0, 1}) w.g->Pressed(i);
    EXPECT_EQ(w.g->wrongStep, 0);
    EXPECT_EQ(w.g->animSpeed, speed);
    EXPECT_EQ(w.g->runner->speed, 0) << "he stops as the run ends";
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
}

TEST(G8, TheSpeedFadesAndTheWorldTurnsAHundredDegreesASecondPerSpeed) {
    StepRunner w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Fade first, then turn: 0.5 fades by 0.004 in 10 ms and turns the world 0.496 degrees.
    w.g->animSpeed = 0.5f;
    w.g->Run(0.01f);
    EXPECT_NEAR(w.g->animSpeed, 0.496f, 1e-6);
    EXPECT_NEAR(w.g->runner->speed, 0.496f, 1e-6);
    EXPECT_NEAR(w.g->accRot, 0.496f, 1e-5);
    EXPECT_NEAR(w.g->orbit->rect().localRotation, 0.496f, 1e-5);
    // A speed that fades past zero stays just above it.
    w.g->animSpeed = 0.001f;
    w.g->Run(1.f / 60);
    EXPECT_NEAR(w.g->animSpeed, 0.4f / 60 - 0.001f, 1e-6);
    w.g->animSpeed = 0;
    const float before = w.g->accRot;
    w.g->Run(1.f / 60);
    EXPECT_EQ(w.g->animSpeed, 0);
    EXPECT_EQ(w.g->accRot, before);

    // Laps are whole turns, and the world itself stays within one turn.
    struct Case {
        float from, speed, dt;
        uint16_t laps;
    };
    const Case laps[] = {{359.f, 1.f, 0.005f, 0}, {359.5f, 1.f, 0.01f, 1}, {3235.f, 2.f, 0.5f, 9},
                         {3500.f, 50.f, 1.f, 10}};  // a long frame past the tenth lap counts ten
    for (const Case& c : laps) {
        w.g->accRot = c.from;
        w.g->animSpeed = c.speed;
        w.g->Run(c.dt);
        EXPECT_EQ(w.g->curRound, c.laps) << c.from;
        EXPECT_GE(w.g->orbit->rect().localRotation, 0);
        EXPECT_LT(w.g->orbit->rect().localRotation, 360);
    }
    EXPECT_EQ(w.g->scoreBonus, 0);
}

TEST(G8, OnlyQuickStepsInTurnCarryTheRunnerAndHeStopsSoonAfterThePlayerStops) {
    StepRunner w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Ten steps a second outpace the fade (eight a second only hold it).
    w.Tap({0, 1}, 6, 4);
    EXPECT_EQ(w.g->wrongStep, 0);
    EXPECT_GT(w.g->animSpeed, 0.25f);
    EXPECT_GT(w.g->accRot, 40.f);
    w.Seconds(1.5);
    EXPECT_LT(w.g->animSpeed, 0.01f);
    const float stopped = w.g->accRot;
    w.Seconds(1);
    EXPECT_LT(w.g->accRot - stopped, 0.5f);

    // The same foot over and over, or steps in turn too slowly, get him nowhere.
    for (auto pattern : {std::vector<int>{1}, std::vector<int>{0, 1}}) {
        const float from = w.g->accRot;
        w.Tap(pattern, pattern.size() == 1 ? 6 : 10, 3);
        EXPECT_LT(w.g->accRot - from, 8.f) << pattern.size();
    }
    EXPECT_EQ(w.g->wrongStep, 30);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/10");
}

TEST(G8, TheEndBonusIsTimeLeftAndFiftyALapLessFourAWrongStep) {
    struct Case {
        float degrees;
        uint16_t wrong;
        float msLeft;  // 0 with fewer than ten laps: the run ends as time up
        int score, end;
    };
    const Case cases[] = {
        {3600, 5, 6000, 980, 2},     // 500 + 500 - 20
        {3600, 0, 4991, 1000, 2},    // the full time bonus from 4991 ms
        {3600, 0, 4981, 999, 2},     // one point per 10 ms, rounded up
        {3600, 0, 15, 502, 2},
        {3600, 0, 0, 500, 2},        // goal and clock in the same frame: the goal
        {3610, 3, 2000, 688, 2},
        {2600, 3, 0, 338, 1},        // 7 laps
        {1500, 60, 0, 0, 1},         // 4 laps: 200 - 240 is nothing
        {1090, 37, 0, 2, 1},         // 3 laps: 150 - 148
        {720, 25, 0, 0, 1},          // 2 laps: a penalty as large as the gain leaves nothing
        {3600, 16384, 6000, 500, 2}, // a penalty of 65536 is no penalty of 0
        {359, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        StepRunner w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        w.Tap({0, 1}, 6, 1);
        w.g->animSpeed = 0;
        w.EndWith(c.degrees, c.wrong, c.end == 2 ? c.msLeft : 1);
        ASSERT_TRUE(w.Until(GameState::Result, 70));
        EXPECT_EQ(w.arcade()->endGameState, c.end) << c.degrees << " " << c.wrong;
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << c.degrees << " " << c.wrong << " " << c.msLeft;
        EXPECT_EQ(w.Count("run.bonus"), 1);
        EXPECT_TRUE(w.g->calcBonus);
    }
}

TEST(G8, WrongStepsAreHeldAtTheTopRatherThanWrappingRound) {
    StepRunner w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.g->Pressed(0);
    w.g->wrongStep = UINT16_MAX;
    w.g->Pressed(0);
    EXPECT_EQ(w.g->wrongStep, UINT16_MAX);
}

TEST(G8, TheDemoPlayerRunsTenCleanLapsAtFullAccuracyAndNoneAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        StepRunner w;
        w.AddDemoPlayer(accuracy, 5);
        ASSERT_TRUE(w.Until(GameState::Result, 80));
        auto result = w.Last("run.result");
        if (accuracy == 1) {
            EXPECT_EQ(w.arcade()->endGameState, 2);
            EXPECT_EQ(w.g->wrongStep, 0);
            EXPECT_EQ(w.g->curRound, 10);
            EXPECT_EQ(result["score"], 1000) << "ten clean laps with more than 5 s to spare";
        } else {
            EXPECT_EQ(w.arcade()->endGameState, 1);
            EXPECT_EQ(result["score"], 0);
        }
    }
}
