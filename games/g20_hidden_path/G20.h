#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

// Hidden path: a path of ten rows of three platforms. Each stage raises one more row and marks its
// safe platform; the player jumps the whole path from the first row, from memory. After ten
// stages the path is jumped once more without a marker, then a last jump off the top ends the run.
class G20 : public GameSystem {
public:
    eng::Object* adventurer = nullptr;
    eng::Object* cube = nullptr;
    eng::Object* indicator = nullptr;
    eng::Object* inArrow = nullptr;
    eng::Object* platform = nullptr;
    std::vector<eng::Object*> platforms;  // rows, 0 nearest the adventurer; children Arrow_L, Arrow_R

    // Presentation: the view that holds the field zooms out as the path grows, so that the newest
    // row and its marker stay on screen. Optional.
    eng::Object* view = nullptr;
    float viewHeight = 660;
    float viewMaxScale = 0.9f;

    void bind(eng::Binder& b) override;
    int Hint() const override;

    eng::Routine StartRound(float _wait);
    eng::Routine JumpForward(int _index);
    void FinalJump(int _index);
    void MovePlatform();
    void ShowCorrectPath();
    void ActivateTrap(int _row);
    void CubeJump();

    // Run state, readable for the tests and the demo player.
    std::array<uint8_t, 10> correctPath{};
    uint8_t maxRow = 1;
    uint16_t curRound = 0;
    float jumpSpeed = 0.15f;
    bool canJump = false;
    uint8_t missed = 0;
    uint8_t finalJump = 0;
    std::array<eng::Object*, 2> arrows{};

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    void ZoomView();
};
