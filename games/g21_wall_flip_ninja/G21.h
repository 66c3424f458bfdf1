#pragma once
#include <array>
#include <cstdint>

#include "play/GameSystem.h"

namespace eng {
class Body;
class BoxCollider;
class CircleCollider;
}  // namespace eng

// Wall flip ninja: a ninja clings to one of two walls of wooden planks that slide down ever
// faster, held against the wall it faces by a strong sideways pull. A press while it rests against
// a plank reverses the pull and it flies across. Every plank carries a star, collected on touch;
// between the planks are gaps, and a ninja that faces one flies out of the screen, which ends the
// run. Fifty stars make a full run; points come only at the end: 18 a star and one per 50 ms left
// (at most 100).
class G21 : public GameSystem {
public:
    eng::Body* ninja = nullptr;
    eng::BoxCollider* ninjaBox = nullptr;
    eng::Object* starL = nullptr;  // each with a CircleCollider, children of their planks
    eng::Object* starR = nullptr;
    eng::Object* woodL = nullptr;  // the left plank is mirrored, so its star sits on its inner side
    eng::Object* woodR = nullptr;
    eng::Object* streak = nullptr;  // optional: the speed lines shown while the ninja flies

    void bind(eng::Binder& b) override;
    int Hint() const override;
    HintPace Pace() const override { return HintPace::OnTheMoment; }

    // The pull of one physics step: its strength follows the planks' speed; the ninja's velocity
    // is set outright, and the plank it faces stops it.
    void RealtimeGravity();
    void FlipGravity();
    void WoodFall(float _dt);
    void GameOver();
    void GetStar();
    // Whether the ninja rests against a plank now (and no flip waits for its first step).
    bool Resting() const;

    // Run state, readable for the tests and the demo player.
    bool graDir = true;          // true: pulled towards the right wall
    float gravity = 1100;
    float constantSpeed = 1;     // every speed's scale to the screen: its height over 1024
    float fallSpd = 900;
    float incSpd = 100;
    float maxFallSpd = 3500;
    float offLimit = 800;
    float killzone = 500;
    float onGround = 0.01f;
    std::array<float, 2> woodX{200, 300};
    uint16_t curRound = 0;
    uint16_t maxRounds = 50;
    bool fell = false;
    // A star collected stays collected until its plank comes round again. 0 left, 1 right.
    std::array<bool, 2> starTaken{};

    static constexpr float kStarHome = -160;
    static constexpr float kStarGone = 1000;
    static constexpr float kRecycleLead = 0.12f;  // a recycled plank starts this many seconds of fall above the top

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    void OnPlaying() override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    void Recycle(eng::Object* _wood, eng::Object* _star, int _side);
    void TakeStar(eng::Object* _star, int _side, float _goneX);
    bool CollidersReady() const;
    // The ninja's and a plank's half extents in the field's units, for the demo player.
    void Measure();

    eng::CircleCollider* starColL_ = nullptr;
    eng::CircleCollider* starColR_ = nullptr;
    bool flipPending_ = false;  // a flip no physics step has acted on yet
    bool flying_ = false;
    float fieldScale_ = 1;
    float ninjaHalfX_ = 40, ninjaHalfY_ = 30;
    float plankHalfX_ = 100, plankHalfY_ = 430;
    float starRadius_ = 28;
};
