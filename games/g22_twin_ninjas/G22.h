#pragma once
#include <array>
#include <cstdint>

#include "engine/physics/Physics.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

// Twin ninjas: two ninjas climb either side of a pillar while rows of spikes slide down at them.
// A row has, on each side, a spike by the pillar (the ninja must jump out), one out by the wall
// (it must stay in) or none. The left button sends the left ninja out and back, the right button
// the right one. A touched spike makes the row and the sky recoil and slows the row. Every row
// that passes counts, hit or not; thirty make a full run. Points come only at the end: 30 a row,
// one per 50 ms left (at most 100), less 10 a hit, never below 0.
class G22 : public GameSystem {
public:
    eng::Object* ninjaL = nullptr;
    eng::Object* ninjaR = nullptr;
    eng::Collider* ninjaLCo = nullptr;
    eng::Collider* ninjaRCo = nullptr;
    eng::Object* spikes = nullptr;  // the row; the four spikes are its children
    eng::Object* spikeLG = nullptr;  // by the pillar
    eng::Object* spikeRG = nullptr;
    eng::Object* spikeLU = nullptr;  // out by the walls
    eng::Object* spikeRU = nullptr;
    eng::Object* bg = nullptr;
    // Presentation: the pillar and the walls, moved with the row and wrapped by their pattern's
    // height so the climb never shows a seam. Optional.
    eng::Object* walls = nullptr;
    float wallPeriod = 600;

    void bind(eng::Binder& b) override;
    int Hint() const override;
    // A row is watched coming down; the jump is timed to it.
    HintPace Pace() const override { return HintPace::OnTheMoment; }

    eng::Routine StartRound(float _wait);
    eng::Routine Jump(int _index);
    void BackgroundScroll(float _dt);
    void SpikeScroll(float _dt);
    void HitSpike();
    void SpikePattern();
    // Puts the four spikes of the row where pattern 1 to 8 has them.
    void LayPattern(int _pattern);

    // Run state, readable for the tests and the demo player.
    std::array<float, 2> ninjaPos{70, 220};
    std::array<float, 3> spikePos{80, 230, 1000};
    float constantSpeed = 1;
    float spikeSpd = 450;
    float incSpd = 1;
    float maxSpikeSpd = 1500;
    float decSpd = 10;
    float initPos = 700;
    float offLimit = -500;
    float jumpSpd = 0.25f;
    float jumpHold = 0.1f;
    float bgLimit = 375;
    float bgSpeed = 15;
    float bgBack = 0.5f;
    bool bgScroll = false;
    bool canJumpL = false;
    bool canJumpR = false;
    std::array<eng::Contact, 1> conL{};
    std::array<eng::Contact, 1> conR{};
    uint8_t conCountL = 0;
    uint8_t conCountR = 0;
    int8_t hitSpike = 0;
    uint16_t curRound = 0;
    uint16_t maxRounds = 30;
    int lastPattern = 0;  // the pattern drawn for the row now sliding; 0 for the authored first row

    static constexpr int32_t kHitPenalty = 10;
    // The demo player jumps when the spike will reach the ninja this long after the press: the
    // ninja is clear of the pillar's spikes from 0.05 s to 0.55 s after it pushes off.
    static constexpr float kJumpLead = 0.28f;

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    void OnPlaying() override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    bool InPlay(const eng::Object* _spike) const;
    void Hit(int _side);
    bool begun_ = false;  // the first row has been let go
};
