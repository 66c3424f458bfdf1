#pragma once
#include <array>
#include <cstdint>

#include "engine/physics/Physics.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

namespace eng {
class RawImage;
}

// Beach ball duel: the player's hand at the bottom moves between three places with the left and
// right buttons; the opponent's hand at the top follows the ball by itself. The ball flies in one
// of eight fixed directions and turns at the side walls, the hands and, from the fourth point on,
// the crabs walking across the middle; every turn makes it faster. A ball past the opponent is a
// point, one past the player a loss. Five points make a full run. Points come only at the end:
// 100 a point, one per 10 ms left (at most 500), less 50 a loss, never below 0.
//
// The ball is a physics body whose velocity the game sets: the solver only reports where it
// touches something; which way it turns is decided here from the contact point.
class G24 : public GameSystem {
public:
    eng::Body* ball = nullptr;
    eng::Collider* ballC = nullptr;
    eng::Object* ballT = nullptr;
    eng::Object* c1 = nullptr;  // crab groups of the lower row, walking left
    eng::Object* c2 = nullptr;
    eng::Object* c3 = nullptr;  // crab groups of the upper row, walking right
    eng::Object* c4 = nullptr;
    eng::Object* h1 = nullptr;  // the player's hand
    eng::Object* h2 = nullptr;  // the opponent's hand
    eng::Object* root = nullptr;
    eng::RawImage* sea = nullptr;
    eng::Object* ballLook = nullptr;  // the ball's picture, spun as it flies; optional

    void bind(eng::Binder& b) override;
    int Hint() const override;
    // The landing place is read off the ball's flight; a crab that turns it is a fresh surprise.
    HintPace Pace() const override;
    void LateUpdate() override;

    eng::Routine StartRound(float _wait);
    eng::Routine ResetBall(float _delay);
    void HandMove(uint8_t _dir);
    void BallMove();
    void SpeedUp();
    void BallDirection();
    void CrabMove();
    void FoeMove();
    void SeaWave();

    // The direction a contact at `_point` turns a ball at `_ball` flying along `_dir`; `_dir`
    // itself when the contact's side does not turn that direction.
    static uint8_t TurnAt(uint8_t _dir, eng::Vec2 _ball, eng::Vec2 _point, float _tolerance);
    // The direction vector of 1..8 before normalising; zero for anything else.
    static eng::Vec2 Direction(uint8_t _dir);
    // The hand place (-1, 0, 1) where the ball comes down to the player's hand, following its
    // flight turned at the walls, the crabs and the opponent's hand.
    int LandingPlace() const;

    // Run state, readable for the tests and the demo player.
    int8_t handPos = 0;
    float constantSpeed = 1;
    float ballSpeed = 400;
    float initSpeed = 400;
    float incSpeed = 10;
    float maxSpeed = 1500;
    uint8_t moveDir = 0;
    float cr = 20;
    float wall = 220;
    float ballLimit = 450;
    float aiRange = 10;
    float followSpeed = 120;
    float crabSpeed = 100;
    float crabLimit = 600;
    float waveSpeed = 0.08f;
    std::array<eng::Contact, 1> contact{};
    uint8_t conCount = 0;
    uint8_t lose = 0;
    uint16_t curRound = 0;
    uint16_t maxRounds = 5;

    static constexpr float kHandStep = 180;
    static constexpr float kHandTime = 0.2f;
    static constexpr float kServeDelay = 1;
    static constexpr float kOutOfPlay = 1000;
    static constexpr float kCrabRowY = 120;
    static constexpr int32_t kLossPenalty = 50;

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    void OnPlaying() override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    void PutBall(eng::Vec2 _local);
    static void WrapGroup(eng::Object* _group, float _x, float _y);
    // The heights of the ball's centre as it meets the player's and the opponent's hand.
    float playerLine_ = 0;
    float ballRadius_ = 0;
    float foeLine_ = 0;
    int32_t handTween_ = 0;  // the hand's move under way
};
