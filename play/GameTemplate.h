#pragma once
#include <cstdint>

#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

// The skeleton every mini-game follows: rounds started by a routine whose first wait is the
// length of the count-in, the goal text, the run ended by its goal or by the clock, and the end
// bonus added exactly once while the run ends (here none).
class GameTemplate : public GameSystem {
public:
    uint16_t maxScoreBonus = 800;
    uint16_t maxTimeBonus = 200;
    uint16_t maxRounds = 20;
    uint16_t scoreBonus = 0;
    uint16_t timeBonus = 0;
    uint16_t curRound = 0;
    bool calcBonus = false;

    void Awake() override;
    void Start() override;
    void Init(ArcadeManager* _arcade) override;
    void Pressed(int _index) override;
    void Update() override;
    eng::Routine StartRound(float _wait);

private:
    void ShowTarget();
};
