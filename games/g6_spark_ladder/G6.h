#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/resources/Picture.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

namespace eng {
class Image;
}

// Spark ladder: three pillars stand side by side and a bulb hangs above one of them. Each round
// adds one rung between two neighbouring pillars, at a height no other rung uses, and moves the
// bulb. The player picks the pillar at whose foot a spark starts; the spark climbs, crossing every
// rung it meets, and lights the bulb if it tops out under it. Ten answers end the run; points come
// only at the end: 60 a lit bulb and one per 12.5 ms left (at most 400).
class G6 : public GameSystem {
public:
    // One rung: `connect` 0 joins pillars 0 and 1, 1 joins pillars 1 and 2; `point` is its height,
    // in the pillars' local coordinates.
    struct ConnectionLine {
        int32_t connect = 0;
        int32_t point = 0;
        int32_t GetConnect() const { return connect; }
        int32_t GetPoint() const { return point; }
    };

    // The rung heights: k * 22 - 160 for k = 1..10, one for each round.
    static constexpr int kHeights = 10;
    static constexpr int32_t HeightOf(int k) { return k * 22 - 160; }

    eng::Image* lightbulb = nullptr;  // moves sideways above the pillars
    eng::Picture bulbOn, bulbOff;
    eng::Object* spark = nullptr;       // in the pillars' parent
    eng::Object* sparkGlow = nullptr;   // optional: the spark's picture, which pulses
    std::vector<eng::Object*> sparkTrail;  // optional: a fading tail, each piece `trailLag` s behind the last
    float trailLag = 0.025f;
    eng::Object* connection = nullptr;  // the rung each new rung is copied from, beside it
    std::vector<eng::Object*> pillar;   // 0, 1, 2 from left to right

    // Where the spark waits between trips (behind the button tray), and where it goes once the run
    // is over; both in the pillars' local coordinates.
    eng::Vec2 sparkRest{0, -450};
    eng::Vec2 sparkGone{0, -3000};
    float bulbMoveTime = 0.3f;
    float pointTime = 0.1f;  // the spark's time to each way point

    void bind(eng::Binder& b) override;
    int Hint() const override;
    HintPace Pace() const override { return HintPace::Reaction; }
    void LateUpdate() override;

    eng::Routine StartRound(float _wait);
    void RepositionLightBulb();
    // The new rung's height, appended to the list; none once every height is taken.
    std::optional<int32_t> GeneratePoint(int _index);
    bool Contains(int _value) const;
    void SortList();
    void AddConnection(int _index);
    void MoveSpark();
    void CheckSelectionMatch();
    // The pillar a spark starting at the foot of `_start` tops out on, over the rungs so far.
    int Destination(int _start) const;

    // Run state, readable for the tests and the demo player.
    uint16_t maxRounds = 10;
    uint16_t curRound = 0;
    bool canAnswer = false;
    std::vector<eng::Vec2> path;
    std::vector<ConnectionLine> connectionList;  // sorted by height
    std::vector<eng::Object*> rungs;             // the copies, in the order they were added
    float eTime = 0.1f;
    int32_t selectPillar = 0;
    int32_t selectBulb = 0;
    int32_t ansCorrect = 0;

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    eng::Routine Travel();
    // The spark and its tail, stopped and put at `_at`.
    void ParkSpark(eng::Vec2 _at);
    // The pillar a rung leads to from pillar `_at`, or -1 when it joins two others.
    static int Across(int _at, const ConnectionLine& _rung);
    eng::Object* Pillar(int _index) const;
    eng::Vec2 PillarAt(int _index) const;
    eng::Vec2 Foot(int _index) const;
    eng::Vec2 Top(int _index) const;
    bool sparkStopped_ = false;
};
