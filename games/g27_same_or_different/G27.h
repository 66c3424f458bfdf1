#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

namespace eng {
class Image;
class Object;
class Text;
}  // namespace eng

// Same or different: two cats float in bubbles behind a pair of curtains. Each round the curtains
// close, two cats are drawn, a question is shown and the curtains open; the right button answers
// yes, the left one no. The question is "SAME?" for the first eight right answers and "DIFFERENT?"
// from then on. Wrong answers cost only time; twenty right answers end the run. Points come only
// at the end: 40 a right answer and one per 25 ms left (at most 200).
class G27 : public GameSystem {
public:
    static constexpr int kNo = 0;
    static constexpr int kYes = 1;
    enum Mode : int32_t { AskSame = 1, AskDifferent = 2 };

    std::vector<eng::Picture> cats;
    eng::Object* curtainLeft = nullptr;
    eng::Object* curtainRight = nullptr;
    eng::Object* bubbleLeft = nullptr;
    eng::Object* bubbleRight = nullptr;
    eng::Image* imageCatLeft = nullptr;
    eng::Image* imageCatRight = nullptr;
    eng::Text* textQuestion = nullptr;
    // The board behind the question takes the colour of its question, so the switch is seen.
    eng::Image* board = nullptr;
    eng::Picture boardSame, boardDifferent;
    // The game buttons as no and yes: left normal, left pressed, right normal, right pressed.
    std::vector<eng::Picture> answerButtons;

    // Run state, readable for the tests and the demo player.
    bool canAnswer = false;
    int32_t correctIndex = 0;  // the right button: kYes or kNo
    int32_t targetCount = 20;
    int32_t currentCount = 0;
    int32_t wrongCount = 0;
    int32_t mode = AskSame;
    int32_t catLeft = 0, catRight = 0;  // the cats on show, by index into `cats`

    void bind(eng::Binder& b) override;
    std::string LoadContent(const GameData& _game) override;
    int Hint() const override;
    HintPace Pace() const override;

    eng::Routine StartRound();
    void MovingBubble(float _movePos, float _moveTime);
    void OpenCurtain(bool _open);
    void GenerateQuestion(int32_t _mode);
    void RandomCats(bool _same);
    // The question of the round that follows `_right` right answers.
    int32_t ModeFor(int32_t _right) const { return _right < targetCount * 2 / 5 ? AskSame : AskDifferent; }

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    void OnPlaying() override;
    bool GoalReached() const override { return currentCount >= targetCount; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    void ShowCats(int32_t _left, int32_t _right);
    std::vector<int32_t> order_;  // the shuffle of a different pair, kept to draw without allocating
};
