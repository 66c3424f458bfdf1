#pragma once
#include <cstdint>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"
#include "play/GameSystem.h"

namespace eng {
class Image;
}

// Passing fish: each round a creature darts across the sea, then a bubble of three pictures
// rises and the player presses the button under the one that passed. Six crab rounds (always
// the same three crabs in the same order), then fourteen fish rounds, each fish among two
// others. Every crossing is faster; from round 11 two pillars close in and narrow the view.
// Points come only at the end: 37.5 a right answer and one per 20 ms left (at most 250).
class G3 : public GameSystem {
public:
    eng::Object* pillarL = nullptr;
    eng::Object* pillarR = nullptr;
    eng::Image* swimming = nullptr;
    eng::Object* bubble = nullptr;
    eng::Object* floating = nullptr;
    std::vector<eng::Image*> selections;  // left to right, over the buttons
    std::vector<eng::Picture> crabs;      // at least 3; the first three are the crab choices
    std::vector<eng::Picture> fishes;     // at least 4

    void bind(eng::Binder& b) override;
    int Hint() const override;

    eng::Routine StartRound(float _wait);
    void MovePillar(float _x, float _duration);
    void ChooseObject();
    void SwimOver();
    void BubbleReset();
    void BubbleAnimation();

    // Run state, readable for the tests and the demo player.
    uint16_t maxRounds = 20;
    uint16_t curRound = 0;
    bool movedPillar = false;
    bool canAnswer = false;
    uint8_t correctAnswer = 0;
    uint8_t ansCorrect = 0;
    float swimTarget = 600;
    float swimStartSpeed = 0.6f;
    float swimEndSpeed = 0.12f;
    float swimSpeed = 0.6f;
    float bubbleSpeed = 0.2f;
    eng::Ease e = eng::Ease::Linear;

    // Where the bubble rests while answered, and where it waits out of view.
    static constexpr float kBubbleUp = -40;
    static constexpr float kBubbleDown = -800;

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    bool RunOver() const;
    void Show(size_t _choice, const eng::Picture& _picture);
};
