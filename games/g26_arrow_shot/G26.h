#pragma once
#include <cstdint>
#include <string>

#include "play/GameSystem.h"

namespace eng {
class Text;
}

// Arrow shot: a bow sweeps from side to side under a target; a press shoots an arrow straight up
// from where the bow stands, and the arrow scores by how close it lands, across, to the target:
// 100 right under it, half a point less per unit off, at least 1. The sweep quickens as the score
// grows, and the run ends once the score passes 1000. Points come only at the end: the score's
// share of 800 (no cap) and one per 25 ms left (at most 200).
class G26 : public GameSystem {
public:
    eng::Object* target = nullptr;         // shots are measured against its x
    eng::Object* aimingArrow = nullptr;    // the bow; sweeps along x, shots start from it
    eng::Object* shootingArrow = nullptr;  // the arrow in flight; parked off screen between shots

    // Presentation, all optional: the arrow resting on the bow while it may shoot, the last arrow
    // to land left stuck where it hit, and the points it scored rising from there.
    eng::Object* nocked = nullptr;
    eng::Object* mark = nullptr;
    eng::Text* popup = nullptr;

    void bind(eng::Binder& b) override;
    int Hint() const override;
    // The best moment comes round with the sweep, seen coming: it is pressed on.
    HintPace Pace() const override { return HintPace::OnTheMoment; }

    void MoveArrowToRight(float _moveSpeed);
    void MoveArrowToLeft(float _moveSpeed);
    void ShootArrow(float _shootSpeed);
    void AddScore();
    void ResetArrow();

    // The points of a shot landing `_distance` units across from the target.
    static int32_t ShotPoints(float _distance);

    // Run state, readable for the tests and the demo player.
    int32_t scoreTarget = 1000;
    float moveSpeed = 1;    // seconds of one sweep
    float shootSpeed = 0.2f;
    int32_t scoreGained = 0;
    bool canShoot = true;
    int32_t lastPoints = 0;  // of the last shot to land; 0 before the first

    static constexpr float kSweepEdge = 230;
    static constexpr float kShotTop = 120;
    static constexpr float kParkX = 500;

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return scoreGained > scoreTarget; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    void Sweep(float _to, float _moveSpeed);
    void ShowLanding(float _x, int32_t _points);

    // The sweep under way: where it began, where it goes and how long it takes.
    float sweepFrom_ = 0;
    float sweepTo_ = kSweepEdge;
    float sweepTime_ = 1;
    float popupShadow_ = 0;  // the authored shadow's opacity
};
