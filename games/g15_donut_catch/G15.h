#pragma once
#include <array>
#include <cstdint>

#include "engine/resources/Picture.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

namespace eng {
class Image;
}

// Donut catch: a donut falls from the top to the bottom, over and over, until the player presses;
// the press claps two hands together, and the donut is caught when it is close enough to them as
// they meet. Every clap uses up one of thirty donuts. Each donut falls faster, the catch window
// narrows at the second and last third (new donut pictures mark the steps), and from the
// sixteenth donut on the hands drift up and down. Points come only at the end: 20 a catch, one
// per 12.5 ms left (at most 400), less 10 a miss, never below 0.
class G15 : public GameSystem {
public:
    eng::Object* handL = nullptr;   // claps by moving along x
    eng::Object* handR = nullptr;
    eng::Object* handLG = nullptr;  // holds the left hand; drifts vertically in the second half
    eng::Object* handRG = nullptr;
    eng::Object* shining = nullptr; // the flash where the hands meet
    eng::Image* donut = nullptr;
    std::array<eng::Picture, 3> donuts{};  // the first, second and last third of the run

    void bind(eng::Binder& b) override;
    int Hint() const override;
    HintPace Pace() const override { return HintPace::OnTheMoment; }

    eng::Routine StartRound(float _wait);
    eng::Routine CatchDonut();
    void DropDonut();
    void MoveHand();

    // Run state, readable for the tests and the demo player.
    uint16_t maxRounds = 30;
    float constantSpeed = 1;  // the catch window's scale to the screen
    float accuracy = 100;     // the current donut's catch window, in canvas units
    float distance = 1000;    // the donut's distance from the hands at the last clap
    uint16_t curRound = 0;    // donuts used
    uint8_t caught = 0;
    uint8_t missed = 0;
    bool canCatch = false;
    float fallTime = 0;       // seconds of the current donut's fall from top to bottom

    // Clap timings: closing, judged and open again, each step this long.
    static constexpr float kClapStep = 0.1f;
    static constexpr float kDonutTop = 600;
    static constexpr float kHandClosed = 125;
    static constexpr float kHandOpen = 240;
    static constexpr float kHiddenFlash = 1000;
    static constexpr int32_t kMissPenalty = 10;

    // Where the hand groups stood when the run began: the drift swings between there and 0.
    float handLHome = 0;
    float handRHome = 0;

    // The donut's and the left hand's heights on the canvas, as the clap judges them.
    float DonutY() const;
    float HandY() const;

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    void OnPlaying() override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    bool RunOver() const;
    void Drift(size_t _side, eng::Object* _group, float _home);
    void PauseDrift(bool _pause);

    std::array<float, 2> driftFrom_{};  // where each hand group's current swing towards 0 began
    uint32_t clapCount_ = 0;  // claps started; the latest one alone reopens the drift
    float handYLast_ = 0;     // the left hand's height in the last two frames, for its drift speed
    float handYBefore_ = 0;
};
