#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

// Jelly smash: three plates, red, green and blue, stand in a triangle. Each round one to three
// jellies pop up on them and the player smashes each with the button of its plate's colour. Later
// rounds bring more jellies at once, and twice in the run the plates trade places. Twenty rounds
// end the run; points come only at the end, 40 a round cleared and one per 25 ms left (at most 200).
class G10 : public GameSystem {
public:
    // The plates carry their jellies (and their bursts) wherever they move.
    eng::Object* plateR = nullptr;
    eng::Object* plateG = nullptr;
    eng::Object* plateB = nullptr;
    // Shown by their height: local y scale 0 is flat and gone, 1 is standing.
    eng::Object* jellyR = nullptr;
    eng::Object* jellyG = nullptr;
    eng::Object* jellyB = nullptr;
    std::vector<eng::Animator*> starBurst;  // the burst of plate 0, 1, 2

    void bind(eng::Binder& b) override;
    int Hint() const override;

    eng::Routine StartRound(float _wait);
    void SwapPlate(uint8_t _s);
    void ResetJelly();
    void RandomJelly();
    void JellyAppear(eng::Object* rect);
    void JellySmashed(eng::Object* rect);

    // Run state, readable for the tests and the demo player.
    uint16_t maxRounds = 20;
    uint16_t curRound = 0;
    eng::Vec2 posLeft{-140, -90};
    eng::Vec2 posCenter{0, 80};
    eng::Vec2 posRight{140, -90};
    float appearTime = 0.3f;
    std::array<uint8_t, 3> appearList{1, 1, 1};
    bool canAnswer = false;

    static constexpr uint16_t kPointsPerRound = 40;
    // The rounds cleared after which the plates may trade places, and from which a round brings
    // two jellies at most, then at least two.
    uint16_t FirstSwapRound() const { return uint16_t(float(maxRounds) * 0.4f); }
    uint16_t SecondSwapRound() const { return uint16_t(float(maxRounds) * 0.7f); }
    uint16_t PairsFrom() const { return uint16_t(float(maxRounds) * 0.3f); }
    uint16_t TriplesFrom() const { return uint16_t(float(maxRounds) * 0.6f); }

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    eng::Object* Jelly(int i) const;
};
