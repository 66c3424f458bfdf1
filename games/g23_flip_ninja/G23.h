#pragma once
#include <cstdint>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

// Flip ninja: one ninja clings to a climb in the middle, on its right side or, mirrored, on its
// left. Rows of spikes slide down, each with one spike on one side; a press flips the ninja to the
// other side. Things fall past now and then, down the face the coming row's spike is on when they
// pass with that row, beside the climb otherwise. Any touch of the ninja is a hit: the row and the
// background recoil and the row slows. Thirty rows make the run; points come only at the end.
class G23 : public GameSystem {
public:
    eng::Object* ninja = nullptr;
    eng::Collider* ninjaCo = nullptr;
    eng::Object* spike = nullptr;
    eng::Object* spikeL = nullptr;
    eng::Object* spikeR = nullptr;
    eng::Object* bg = nullptr;
    std::vector<eng::Object*> cons;

    void bind(eng::Binder& b) override;
    int Hint() const override;
    HintPace Pace() const override;

    eng::Routine StartRound(float _wait);
    eng::Routine Jump();
    void BackgroundScroll(float _dt);
    void SpikeScroll();
    void SpikeHit();
    void SpikePattern();
    void GenerateConstruct(float _dt);
    void ConstructFall();

    static constexpr size_t kMinCons = 7;
    // Where a falling object starts and ends, in its parent, and how long it takes.
    static constexpr float kFallFrom = 1000, kFallTo = -1500, kFallTime = 0.8f;
    // A falling object down a face reaches the ninja no sooner than this after its row came in
    // at the top: time to see the row and flip away from its spike, and so from the object.
    static constexpr float kNotice = 0.6f;
    // How long after its row has left the climb a falling object may still be passing the ninja.
    static constexpr float kAfterRow = 0.25f;
    // What does not fall down a face falls this far (canvas units) clear of the figure's reach.
    static constexpr float kClear = 24;

    // Run state, readable for the tests and the demo player.
    bool curPos = false;
    bool canFlip = false;
    float flipSpd = 0.25f;
    float constantSpeed = 1;
    float spikeSpd = 500;
    float incSpd = 1;
    float maxSpikeSpd = 1500;
    float decSpd = 10;
    float initPos = 700;
    float offLimit = -500;
    float bgLimit = 375;
    float bgSpeed = 15;
    float bgBack = 0.25f;
    bool bgScroll = false;
    float conTime = 1.2f;
    eng::Contact conPoints[1];
    uint8_t conCount = 0;
    uint8_t hitSpike = 0;
    uint16_t curRound = 0;
    uint16_t maxRounds = 30;
    std::vector<bool> falling;  // per entry of cons: dropped and not yet at the bottom
    int rowSide = 1;            // the side of the current row's spike: 1 right, -1 left
    float rowAge = 0;           // seconds since the current row came in at the top

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    void OnPlaying() override;
    bool GoalReached() const override;
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    // What the demo player needs to know of the shapes, measured once they exist.
    struct Shape {
        float halfHeight = 0;
        float left = 0, right = 0;  // horizontal extent from the object's pivot
        bool solid = false;
    };
    bool MeasureShapes();
    void UpdateHint();
    // The seconds after a press from a resting side during which the sweeping figure covers the
    // lane [_x0, _x1] (measured from the pivot).
    void SweepWindow(int _side, float _x0, float _x1, float& _from, float& _to) const;
    // When a drop of cons[_i] now would reach the ninja's top and be past its feet, in seconds.
    bool FallTimes(size_t _i, float& _reach, float& _past) const;
    // Whether a drop of cons[_i] now goes down the face of the row's spike: it passes the ninja
    // while the row is still on the climb, and late enough for a flip away from the row.
    bool DropsOnFace(size_t _i) const;
    // The lane's x in its parent for a drop of cons[_i] now.
    float LaneX(size_t _i) const;

    bool started_ = false;
    bool measured_ = false;
    Shape ninjaShape_, spikeShape_;
    std::vector<Shape> conShapes_;
    std::vector<float> laneX_;  // per entry of cons: how far its lane's faces lie from the middle
    int hint_ = kHintNone;
    bool waitedForFall_ = false;
};
