#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

// Egg swap: three eggs open their lids and show which one holds the chick, close, and change
// places in pairs, more often and faster every round. The player presses the position where the
// chick's egg now stands. Twenty answers end the run. Points come only at the end: 40 a right
// answer and one per 25 ms left (at most 200).
class G25 : public GameSystem {
public:
    static constexpr const char* kChickEgg = "Egg_2";

    eng::Object* chick = nullptr;        // a child of the chick's egg: it travels with it
    std::vector<eng::Object*> eggs;      // in position order: entry i stands at position i
    std::vector<eng::Object*> tops;      // the lids, one per egg, local to their egg

    void bind(eng::Binder& b) override;
    // The template's pieces: three eggs with a lid each, one of them the chick's.
    std::string LoadContent(const GameData& _game) override;
    int Hint() const override;
    // The player followed the chick's egg through every swap: the answer is known as it settles.
    HintPace Pace() const override { return HintPace::SeenAhead; }

    eng::Routine StartRound(float _wait);
    eng::Routine SwapEgg();
    void RevealChick();
    // _type 1: positions 0 and 1; 2: 1 and 2; 3: 0 and 2.
    void SwitchEgg(int _type);
    void CheckCorrectEgg();

    // Positions local to the eggs' parent: 0 left, 1 top middle, 2 right; each with its tilt.
    std::array<eng::Vec2, 3> eggPos{{{-160, -90}, {0, 90}, {160, -90}}};
    std::array<float, 3> eggTilt{10, 0, -10};
    std::array<uint8_t, 20> swapCount{2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 8, 8};
    float swapSpeed = 0.3f;
    float openSpeed = 0.2f;
    float lidOpen = 180, chickShown = 70, chickHidden = 600;

    // Run state, readable for the tests and the demo player.
    uint16_t curRound = 0;
    uint8_t ansCorrect = 0;
    uint8_t correctAnswer = 0;
    bool canAnswer = false;
    uint16_t maxRounds = 20;

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;
};
