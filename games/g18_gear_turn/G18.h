#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

namespace eng {
class Object;
}

// Gear turn: twenty gear puzzles on a strip. Each card shows a train of gears, the gold one turning
// the way its arrow shows, and the asked gear under a question cover. Left (button 0) says the
// asked gear turns anticlockwise, right (button 1) clockwise. The cover then comes off to show how
// every gear turns, the answer is judged and the strip slides on. Points come only at the end: 40
// a right answer and one per 25 ms left (at most 200).
//
// The puzzles are authored cards in the template: for each place one whose answer is left and one
// whose answer is right; the run picks one of the two. The game never works out a gear train.
class G18 : public GameSystem {
public:
    eng::Object* quizzes = nullptr;  // the strip that receives the run's cards
    eng::Object* arrow = nullptr;    // the hint arrow over the asked gear
    // Cards whose asked gear turns left / right; entry i is the candidate for place i. Each card
    // has the children "Question" (the cover) and "Queue" (how the gears turn).
    std::vector<eng::Object*> turnLeft;
    std::vector<eng::Object*> turnRight;

    static constexpr uint16_t kPlaces = 20;
    static constexpr float kSpacing = 600;  // card to card on the strip

    std::array<eng::Object*, kPlaces> selectedQuizzes{};
    std::array<uint8_t, kPlaces> correctAnswers{};  // 0 left, 1 right
    eng::Object* gearQuiz = nullptr;
    eng::Object* gearAnswer = nullptr;
    float moveSpeed = 0.5f;
    bool canAnswer = false;
    uint8_t ansCorrect = 0;
    uint16_t curRound = 0;
    uint16_t maxRounds = kPlaces;

    // The hint arrow's bob.
    float arrowY = -210;
    float arrowTime = 0.8f;

    void bind(eng::Binder& b) override;
    // Checks that the template holds a left and a right card for every place, each with its cover
    // and answer view, so that a run never indexes past a list or reveals nothing.
    std::string LoadContent(const GameData& _game) override;
    int Hint() const override;
    HintPace Pace() const override { return HintPace::Reaction; }

    void SetupQuiz();
    void MovingArrow();
    eng::Routine StartRound(float _wait);
    void NextQuiz();
    eng::Routine OnPressed(int _index);
    void RevealGears();

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    // The run has ended (as against the count-in, before it is played).
    bool Over() const { return state() == GameState::Ending || state() == GameState::Result; }
};
