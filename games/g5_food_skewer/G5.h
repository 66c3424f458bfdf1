#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/resources/Picture.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

namespace eng {
class Image;
}

// Food skewer: pieces of food swing to and fro across the screen at different heights, all about
// the same point, so that they meet over one of three lanes at the middle of every swing. A press
// thrusts the skewer up in its lane and stops the swinging; every piece the skewer touches lights
// up from its dark silhouette and counts. Fifteen thrusts, one a round: more pieces, faster swings,
// new foods, and one big piece to finish. Points come only at the end: 15 a piece and one per
// 28.5 ms left (at most 175).
class G5 : public GameSystem {
public:
    eng::BoxCollider* stick = nullptr;  // the skewer; its object is what the thrust moves
    eng::Object* root = nullptr;        // the group the pieces swing in; stands left, centred or right
    eng::Object* shining = nullptr;     // the flash of a thrust
    std::vector<eng::Image*> foods;     // at least 5 pieces, each named "Food" with a box collider
    std::array<eng::Picture, 5> stocks{};

    void bind(eng::Binder& b) override;
    int Hint() const override;
    // The pieces meet over the lane at one moment of each swing, watched coming.
    HintPace Pace() const override { return HintPace::OnTheMoment; }

    eng::Routine StartRound(float _wait);
    eng::Routine StickUp(int _index);
    void SetAlignment();
    void SetPosition();
    void RandomFood();
    void MoveOver();
    void StopSwing() { swinging_ = false; }

    // Run state, readable for the tests and the demo player.
    uint16_t maxRounds = 15;
    uint16_t curRound = 0;
    eng::Vec2 sizeTiny{250, 250};
    eng::Vec2 sizeSmall{300, 300};
    eng::Vec2 sizeLong{350, 175};
    eng::Vec2 sizeBig{600, 600};
    std::array<uint8_t, 15> sections{2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 1};
    float maxPos = 1500;
    float minPos = 750;
    float moveSpeed = 4.2f;
    float speedRate = 0.24f;
    uint8_t stickedFoods = 0;
    float stickSpeed = 0.02f;
    bool canStick = false;

    static constexpr float kStickRest = -800;
    static constexpr float kLaneGap = 200;
    static constexpr float kHiddenFlash = 1000;
    static constexpr float kParked = 1000;

    // Pieces in play this round, the side the group stands on (-1, 0, 1), and where each piece
    // started its swing.
    uint8_t inPlay() const { return inPlay_; }
    int alignment() const { return alignment_; }
    float startX(size_t i) const { return i < startX_.size() ? startX_[i] : 0.f; }
    bool swinging() const { return swinging_; }
    // The x a piece that started at `x0` stands at after `t` seconds of swinging.
    static float SwingX(float x0, float t, float swingSeconds);

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    void Step(float dt);
    void PlacePieces();

    std::vector<float> startX_;
    uint8_t inPlay_ = 0;
    int alignment_ = 0;
    bool swinging_ = false;
    float swingClock_ = 0;
    // The thrust is moved on the physics beat, so the solver sees the skewer where it is drawn.
    bool thrusting_ = false;
    float thrustClock_ = 0;
};
