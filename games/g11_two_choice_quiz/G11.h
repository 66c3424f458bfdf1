#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"
#include "play/GameSystem.h"

namespace eng {
class Animator;
class Object;
class Text;
}  // namespace eng

// Two-choice quiz: a question on the board and two answer bubbles, answer 0 on the left and
// answer 1 on the right at first. Thirty questions, each answered once, right or wrong; later
// questions come from later, harder places of the two lists. From the seventeenth question on the
// bubbles may change sides first. Points come only at the end: 25 a right answer and one per
// 20 ms left (at most 250).
class G11 : public GameSystem {
public:
    eng::Text* quiz = nullptr;
    eng::Object* answer = nullptr;
    eng::Object* bubbleL = nullptr;
    eng::Object* bubbleR = nullptr;
    // The answer words on the bubbles (optional): answer 0's and answer 1's.
    eng::Text* wordL = nullptr;
    eng::Text* wordR = nullptr;

    // The questions by right answer, easiest first; read from the game's folder.
    std::vector<std::string> ansZeroList;
    std::vector<std::string> ansOneList;
    std::array<std::string, 2> answerWords;

    uint16_t maxRounds = 30;
    float swapTime = 0.5f;
    uint16_t curRound = 0;
    uint8_t ansCorrect = 0;
    uint8_t theAnswer = 0;
    bool swapped = false;
    bool canAnswer = false;
    // The place in its list (theAnswer's) of the question on show.
    int shownPosition = -1;

    // The bob of the bubbles.
    float bobY = -80;
    float bobTime = 2;

    // Questions needed in each list: the last window reaches position 29.
    static constexpr int kListLength = 30;
    // Longest question and answer word, in characters: a question is read at a glance.
    static constexpr size_t kMaxQuestion = 32;
    static constexpr size_t kMaxWord = 6;
    static constexpr const char* kTableFile = "questions.json";

    struct Window {
        int first, end;  // positions drawn in [first, end)
    };
    // Where in its list the question after `answered` questions is drawn from.
    static Window WindowFor(uint16_t answered);

    void bind(eng::Binder& b) override;
    std::string LoadContent(const GameData& _game) override;
    int Hint() const override;

    eng::Routine StartRound(float _wait);
    void RandomQuiz();
    void SwapBubble();
    void MoveBubble();

    // The side (0 left, 1 right) on which answer `_answer` stands now.
    int SideOf(uint8_t _answer) const { return swapped ? 1 - _answer : _answer; }
    // Where each bubble rests when not swapped.
    float homeL() const { return homeL_; }
    float homeR() const { return homeR_; }

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    void Slide(eng::Object* bubble, float x);
    eng::Animator* quizAnim_ = nullptr;
    float homeL_ = -150;
    float homeR_ = 150;
};
