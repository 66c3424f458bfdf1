#pragma once
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

namespace eng {
class Image;
}

// Turning box: a face is shown, a magic box covers it and turns a number of times (a quarter turn
// either way, or a mirror flip). The player follows the turns in the mind and presses the button
// of the answer picture that shows the face as it must now look inside the box. Ten rounds; the
// turns get more numerous and faster. Points come only at the end: 60 a right answer and one per
// 12.5 ms left (at most 400).
class G17 : public GameSystem {
public:
    // An orientation is r + 4 * m: r quarter turns counter-clockwise of the picture (m = 0) or of
    // its mirror picture (m = 1).
    static constexpr int16_t kOrientations = 8;
    enum Turn : uint8_t { CounterClockwise = 0, Clockwise = 1, Flip = 2 };

    // The turns of the rounds from `from` on, until the next stage: 'Q' a quarter turn either way,
    // 'A' any turn, a flip included.
    struct Stage {
        uint16_t from = 0;
        std::string turns;
        bool operator==(const Stage&) const = default;
    };

    eng::Image* face = nullptr;
    eng::Object* magicBox = nullptr;
    eng::Object* bubble = nullptr;
    std::vector<eng::Image*> answers;  // left, middle, right
    std::vector<eng::Picture> images;  // the picture and its mirror picture

    std::vector<Stage> stages;

    // Run state, readable for the tests and the demo player.
    int16_t correctAnswer = 0;  // the orientation of the face inside the box
    uint8_t correctIndex = 0;   // the answer picture that shows it
    std::array<uint8_t, 8> ansIndex{0, 1, 2, 3, 4, 5, 6, 7};
    std::array<int16_t, 3> shown{};  // the orientations on the answer pictures
    float turnSpeed = 0.7f;
    float moveSpeed = 0.2f;
    bool canAnswer = false;
    uint8_t correct = 0;
    uint16_t curRound = 0;
    uint16_t maxRounds = 10;
    uint16_t turnsMade = 0;

    void bind(eng::Binder& b) override;
    std::string LoadContent(const GameData& _game) override;
    int Hint() const override;
    HintPace Pace() const override { return HintPace::Reaction; }

    // Reads the table of turns; an error names the file and the field. The rounds of a run may
    // take at most kMaxTurns turns, so that every turn keeps some time to play.
    static constexpr int kMaxTurns = 60;
    static std::string ReadStages(const nlohmann::json& _table, const std::string& _file, uint16_t _rounds,
                                  std::vector<Stage>& _stages);
    // The turns of a round, by the number of rounds answered before it.
    const std::string& TurnsOf(uint16_t _round) const;

    eng::Routine StartRound(float _wait);
    eng::Routine RevealAnswer();
    eng::Routine RotateBox();
    void TurnBox(int _turn);
    void DetectAnswer();
    void BubbleIn();
    void BubbleOut();
    // Draws orientation `_index` on `_obj`: its picture and its turn. Other values change nothing.
    void ImageUpdate(eng::Image* _obj, int16_t _index) const;

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    // Lets a turn of the box that is still under way land, so the box is read where it ends.
    void LandBox();
};
