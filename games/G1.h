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
    uint16_t maxScoreBonus = 800;
    uint16_t maxTimeBonus = 200;
    uint16_t scoreBonus = 0;
    uint16_t timeBonus = 0;
    bool calcBonus = false;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Init(ArcadeManager* _arcade) override;
    void Pressed(int _index) override;
    void Update() override;
    int Hint() const override;

private:
    void ShowTarget();
};
