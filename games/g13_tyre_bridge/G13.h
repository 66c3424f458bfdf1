#pragma once
#include <cstdint>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

// Tyre bridge: a tyre rolls under gravity along a deck of straight segments hung between hanger
// points. A press flips every hanger between high and low, turning each slope the other way; the
// player flips in time to keep the tyre rolling right. 6000 units (1000 m) reach the end. Points
// come only at the end: one per 10 units rolled (at most 600) and one per 25 ms left (at most 400).
class G13 : public GameSystem {
public:
    eng::Object* tyre = nullptr;     // its local x, inside the bridge, is the distance rolled
    eng::Body* tyreRigid = nullptr;
    eng::Object* bridge = nullptr;   // shifted so the tyre stays in view
    eng::Object* city = nullptr;     // the skyline, inside the bridge, scrolled back for depth
    eng::Object* arrow = nullptr;
    std::vector<eng::Object*> hangers;  // left to right
    std::vector<eng::Object*> metals;   // segment i spans hanger i to hanger i + 1

    // The physics is authored for the 600 x 1140 canvas; the canvas is the same on every screen,
    // so the rescale is taken from it and not from the device's pixels.
    static constexpr float kReferenceHeight = 1140;
    static constexpr float kEndOfBridge = 6000;
    static constexpr float kDeckThickness = 50;

    float constantSpeed = kReferenceHeight / 1024.f;
    int32_t minHeight = -160;
    int32_t maxHeight = 100;
    int16_t offset = 160;
    int16_t distance = 0;
    bool canChange = false;

    void bind(eng::Binder& b) override;
    void LateUpdate() override;
    int Hint() const override;
    HintPace Pace() const override { return HintPace::OnTheMoment; }

    eng::Routine StartRound(float _wait);
    eng::Routine ChangeBridge();
    void ToggleTyrePhysics(bool _on);
    void ArrowDirection();
    void RandomSegment();

    // The segment under the tyre, or -1 beyond both ends.
    int SegmentAt(float _x) const;
    float TyreX() const;
    // Whether _x is at the low point of a dip, between two higher hanger points.
    bool RestsInDip(float _x) const;

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    void OnPlaying() override;
    bool GoalReached() const override { return TyreX() > kEndOfBridge; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    void BuildDeck();
};
