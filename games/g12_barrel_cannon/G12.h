#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

namespace eng {
class Animator;
class Image;
class RawImage;
}  // namespace eng

// Barrel cannon: a column of twenty swinging barrels on the sea. A press fires the ball straight
// up out of the current barrel; if it meets the next barrel it lands there and the column steps
// down, if it flies past it is a miss and the player fires again. The twentieth hit beats the
// octopus over the column. Points come only at the end: 30 a barrel, one per 12.5 ms left (at
// most 400), less 10 a miss.
class G12 : public GameSystem {
public:
    eng::CircleCollider* cannon = nullptr;  // the ball; moved by the code, its contacts read each frame
    eng::Object* map = nullptr;             // holds the barrels; steps down one barrel per hit
    eng::RawImage* sea = nullptr;
    eng::Animator* explosion = nullptr;
    eng::Object* monster = nullptr;         // the octopus; its box collider catches the last shot
    std::vector<eng::Object*> barrels;      // index 0 at the bottom, each with a box collider

    uint16_t maxRounds = 20;
    float constantSpeed = 1;
    float cannonSpeed = 2500;
    float seaSpeed = 0.2f;
    float scrollSpeed = 0.2f;
    float maxEdge = 210;
    // One barrel above the other in the map, and the line in the ball's space past which a shot
    // has missed: the layout is built around them.
    float mapStep = 400;
    float missLine = 380;

    std::array<eng::Contact, 1> conPoint{};
    uint8_t conCount = 0;
    uint16_t curRound = 0;
    eng::Object* activeBarrel = nullptr;
    bool canShoot = false;
    bool cannonMove = false;
    uint16_t missed = 0;

    void bind(eng::Binder& b) override;
    void LateUpdate() override;
    int Hint() const override;
    HintPace Pace() const override { return HintPace::OnTheMoment; }

    void SetBarrelStyle();
    void SetActiveBarrel();
    eng::Routine StartRound(float _wait);
    void ShootCannon();
    void ResetCannon();
    void BeatOctopus();
    void WavingSea(float _x, float _y);

    // The ball's climb in canvas units a second on a screen `_screenHeight` units high.
    float BallSpeed(float _screenHeight) const { return _screenHeight / 1024.f * cannonSpeed; }
    // Where barrel `_index` stands across the map `_seconds` after the swinging began.
    float BarrelX(size_t _index, double _seconds) const;
    // Whether a ball fired in the frame that begins `_framesAhead` frames from now (frames of
    // `_dt` seconds) meets the next target before the miss line, coming `_margin` units closer
    // than touching (a negative margin counts near misses too). The demo player's eyes.
    static constexpr float kSureMargin = 3;
    bool ShotHits(int _framesAhead, float _dt, float _margin = kSureMargin) const;
    double swingTime() const;
    float halfSwing(size_t _index) const { return _index < swing_.size() ? swing_[_index] : 0.f; }

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    void OnPlaying() override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    void Fly();
    void ShowLoaded();
    eng::Vec2 InBallSpace(eng::Object* o, eng::Vec2 local) const;

    std::vector<eng::BoxCollider*> barrelColliders_;
    std::vector<eng::Object*> loaded_;  // the ball drawn sitting in each barrel's mouth
    std::vector<float> swing_;          // each barrel's half-swing, seconds
    double swingOrigin_ = 0;
    bool swinging_ = false;
    uint64_t flownFrame_ = 0;
    bool boomPending_ = false;
};
