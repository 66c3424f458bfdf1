#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/resources/Picture.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"
#include "play/GameSystem.h"

namespace eng {
class Image;
}

// Rock paper judge: each round a rock-paper-scissors pair slides in from the sides and the player
// presses the button on the winner's side. Hands in the first rounds, pictures of objects in the
// middle ones, words in the last. Twenty rounds; points come only at the end: 37 a right answer,
// -10 a wrong one, and one per 20 ms left (at most 250).
class G4 : public GameSystem {
public:
    enum Gesture : uint8_t { Rock = 0, Paper = 1, Scissors = 2 };
    enum Theme : int32_t { NoTheme = 0, Hands = 1, Objects = 2, Words = 3 };

    eng::Image* leftSide = nullptr;
    eng::Image* rightSide = nullptr;
    // Rock, paper, scissors: each beats the one before it, and rock beats scissors.
    std::vector<eng::Picture> hands;
    std::vector<eng::Picture> words;
    std::vector<eng::Picture> rocks, papers, scissors;

    uint16_t maxRounds = 20;
    uint16_t curRound = 0;
    int32_t theme = NoTheme;
    bool canAnswer = false;
    uint8_t correctAnswer = 0;  // 0 left, 1 right
    uint8_t ansRight = 0;
    uint8_t ansWrong = 0;
    // The gestures on show, left and right.
    std::array<uint8_t, 2> shown{};

    float moveX = 600;  // distance of the sides from the centre out of view
    float moveC = 160;  // ... and in view
    float mTime = 0.3f;
    float r1 = 55;      // tilt of hands and objects
    float r2 = 90;      // tilt of words
    eng::Vec2 s1{400, 400};
    eng::Vec2 s2{450, 225};
    eng::Ease e = eng::Ease::Linear;

    void bind(eng::Binder& b) override;
    int Hint() const override;

    eng::Routine StartRound(float _wait);
    void MoveOut();
    void MoveIn();
    void GenerateContent();

    // Whether gesture a beats gesture b.
    static bool Beats(uint8_t a, uint8_t b) { return a == (b + 1) % 3; }
    // The look of a round, by how many rounds were answered before it.
    static Theme ThemeOf(uint16_t round, uint16_t rounds);

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    eng::Picture PictureOf(uint8_t gesture);
    void Slide(eng::Image* side, float x);
};
