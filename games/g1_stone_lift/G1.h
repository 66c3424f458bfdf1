#pragma once
#include <cstdint>

#include "play/GameSystem.h"

// Stone lifting: every press of any button lifts the stone a little; 500 presses lift it all the
// way and end the run. Points come only at the end: 1.6 a press and one per 25 ms left (at most 200).
class G1 : public GameSystem {
public:
    eng::Object* stone = nullptr;
    eng::Object* muscle = nullptr;
    eng::Object* bg = nullptr;
    eng::Object* fg = nullptr;

    uint16_t taptarget = 500;
    uint16_t tapCount = 0;

    void bind(eng::Binder& b) override;
    int Hint() const override;

protected:
    void OnAwake() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return tapCount >= taptarget; }
    EndBonus Bonus() override;
    std::string GoalText() const override;
};
