#pragma once
#include <cstdint>

#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

namespace eng {
class Animator;
class Image;
}  // namespace eng

// Step runner: a runner on a little round world that turns under his feet. Pressing the two
// buttons strictly in turn (left, right, left, right) speeds him up; the speed fades all the time,
// so he slows to a stop soon after the player stops. Pressing the same button twice in a row is a
// wrong step. Each full turn of the world is a lap, and ten laps end the run. Points come only at
// the end: one per 10 ms left (at most 500) and 50 a lap less 4 a wrong step (never below 0).
class G8 : public GameSystem {
public:
    eng::Animator* runner = nullptr;  // its playback speed follows the running speed
    eng::Object* orbit = nullptr;     // the world, turned about its centre
    // Presentation: the foot to step with next is lit, the speed shows as lines behind the runner,
    // and a wrong step makes him stumble.
    eng::Image* stepLeft = nullptr;
    eng::Image* stepRight = nullptr;
    eng::Image* speedLines = nullptr;
    eng::Object* stumble = nullptr;

    uint16_t maxRounds = 10;
    uint16_t curRound = 0;     // whole laps run
    float animSpeed = 0;       // the world turns animSpeed x 100 degrees a second
    bool detectFirstStep = false;
    uint8_t nextStep = 0;      // the button the next step must use
    uint16_t wrongStep = 0;
    float accRot = 0;          // degrees the world has turned in all

    static constexpr float kStepSpeed = 0.05f;
    static constexpr float kFadePerSecond = 0.4f;
    static constexpr float kDegreesPerSpeed = 100;
    static constexpr uint16_t kWrongStepPenalty = 4;
    static constexpr const char* kRunState = "ANIM_Character_1";

    void bind(eng::Binder& b) override;
    // The button of the next step; either one before the first.
    int Hint() const override;
    // Steps keep a beat of their own: the next foot is known as soon as the last one lands.
    HintPace Pace() const override { return HintPace::Tapped; }

    eng::Routine StartRound(float _wait);
    // The running of one frame of dt seconds: the speed fades, the world turns, laps are counted.
    void Run(float dt);

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    void OnPlaying() override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    void ShowSteps();
};
