#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"
#include "play/GameSystem.h"

namespace eng {
class Image;
}

// Top number: each round three different digits bounce in side by side and the player presses the
// button under the largest. Every press answers the round and the next follows at once; twenty
// rounds end the run, and the digits change their look after rounds 7 and 14. Points come at the
// end: 30 a right answer less 10 a wrong one, and one per 12.5 ms left (at most 400).
class G2 : public GameSystem {
public:
    eng::Image* num1 = nullptr;  // left, middle, right digit
    eng::Image* num2 = nullptr;
    eng::Image* num3 = nullptr;
    std::vector<eng::Picture> nums1, nums2, nums3;  // the three looks of 0..9, indexed by digit

    void bind(eng::Binder& b) override;
    int Hint() const override;

    eng::Routine StartRound(float _wait);
    void ResetPosition();
    void GenerateNumber();
    void DisplayNumber();

    // Run state, readable for the tests and the demo player.
    uint8_t maxRounds = 20;
    uint8_t curRound = 0;
    std::array<uint8_t, 20> numThemes{1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3};
    std::vector<uint8_t> chooseNum;
    uint8_t n1 = 0, n2 = 0, n3 = 0;
    bool canAnswer = false;
    uint8_t correctAnswer = 0;  // 1, 2 or 3: where the largest digit stands
    uint8_t ansRight = 0;
    uint8_t ansWrong = 0;
    float eTime = 0.1f;
    eng::Ease e = eng::Ease::OutBounce;

    // Where the digits wait out of view: the sides below the board, the middle above it.
    static constexpr float kOutX = 190;
    static constexpr float kOutY = 800;

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    const std::vector<eng::Picture>& Look() const;
};
