#pragma once
#include <cstdint>
#include <string_view>

#include "core/GameState.h"

struct GameData;
namespace eng {
class Random;
class TweenSystem;
}  // namespace eng

// How a run ends.
enum class RunEnd : uint8_t { TimeUp = 1, GoalReached = 2 };

// What a mini-game may use of the run it is played in, and nothing more: the clock, the score,
// the feedback for right and wrong, the end of the run, the goal text, tweens, random draws and
// sounds. The run controller implements it.
class RunContext {
public:
    virtual GameState State() const = 0;
    // The game's definition: its name, buttons, run time.
    virtual const GameData& Game() const = 0;
    // Milliseconds left; exactly 0 once the time is up (a frame may see it below 0 first).
    virtual float TimeLeft() const = 0;
    virtual uint16_t Score() const = 0;
    // Adds to the score in 16-bit arithmetic: a negative amount is given as its 16-bit complement.
    virtual void AdjustScore(uint16_t _score) = 0;
    // The feedback of a judged press: sound and animation.
    virtual void Answer(bool _right) = 0;
    virtual void ScreenEffect() = 0;
    // Stops or restarts the clock (for games that pause it while something plays out).
    virtual void ToggleTimer(bool _switch) = 0;
    // Ends the run; only the first call counts.
    virtual void End(RunEnd _how) = 0;
    virtual void SetGoalText(std::string_view _text) = 0;
    // A sound effect by the name of its definition.
    virtual void PlaySound(std::string_view _name, bool _loop = false) = 0;
    virtual eng::TweenSystem& Tweens() = 0;
    virtual eng::Random& Rand() = 0;

protected:
    ~RunContext() = default;
};
