#pragma once
#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

namespace eng {
class Image;
class Object;
}  // namespace eng

// Colour mix: two paint drops from a twelve-colour wheel slide onto the easel, three answers rise on
// the palette below, and the player presses the button under the mix, the colour halfway between
// the two round the wheel. Twenty questions, right or wrong each moves on. Points come only at the
// end: 30 a right answer, one per 12.5 ms left (at most 400), 10 off a wrong answer.
class G16 : public GameSystem {
public:
    // Colours are numbered 0 to 11 round the wheel; red, yellow and blue are 0, 4 and 8.
    static constexpr int kWheel = 12;

    // One question of the quiz table: colours x and y and their mix.
    struct Quiz {
        uint8_t x = 0, y = 0, mix = 0;
        bool operator==(const Quiz&) const = default;
    };
    // From question `from` on (counted from 0), questions are drawn from entries first..last.
    struct Stage {
        uint16_t from = 0;
        uint8_t first = 0, last = 0;
        bool operator==(const Stage&) const = default;
    };

    eng::Image* colorA = nullptr;
    eng::Image* colorB = nullptr;
    eng::Object* ansGroup = nullptr;
    eng::Image* answerA = nullptr;
    eng::Image* answerB = nullptr;
    eng::Image* answerC = nullptr;
    std::vector<eng::Picture> colors;  // the wheel, by colour number

    uint16_t maxRounds = 20;
    float moveSpeed = 0.2f;
    std::vector<Quiz> colorQuiz;
    std::vector<Stage> stages;

    // Run state, readable for the tests and the demo player.
    uint16_t curRound = 0;
    uint8_t correctColor = 0;
    uint8_t correctAnswer = 0;
    uint8_t ansCorrect = 0;
    uint8_t ansWrong = 0;
    bool canAnswer = false;
    uint8_t quizEntry = 0;                 // the entry of the question on show
    std::array<uint8_t, 2> shownColors{};  // the question's colours, left and right
    std::array<uint8_t, 3> answerColors{};  // the answers' colours, buttons 0 to 2

    void bind(eng::Binder& b) override;
    int Hint() const override;
    std::string LoadContent(const GameData& _game) override;

    // The colour halfway between a and b the short way round the wheel; -1 when there is none (the
    // same colour, opposite colours, or an odd number of steps apart).
    static int MixOf(int a, int b);
    // Reads the quiz table and its stages, checking every field; the errors, or empty.
    static std::string MakeQuizLibrary(const nlohmann::json& _table, const std::string& _file, std::vector<Quiz>& _quiz,
                                       std::vector<Stage>& _stages);
    // The stage a question is drawn in.
    const Stage& StageOf(uint16_t _round) const;

    eng::Routine StartRound(float _wait);
    void ColorGoOut();
    void ColorGoIn();
    void RandomQuiz();
    void RandomAnswer();

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    void SlideX(eng::Image* _image, float _x);
};
