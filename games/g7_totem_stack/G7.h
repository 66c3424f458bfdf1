#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

namespace eng {
class Image;
}

// Totem stack: a totem of carved pieces, each of one of three kinds, one kind per button. The
// player presses the button of the bottom piece: a right press knocks it out, the stack drops a
// place and the next piece of the run's sequence of 50 appears on top; a wrong press leaves the
// stack as it is. Points come only at the end: 16 per piece matched less 20 per miss (never
// below 0), and one per 25 ms left (at most 200).
class G7 : public GameSystem {
public:
    std::vector<eng::Image*> totemImage;      // the stack slots, bottom first
    std::vector<eng::Picture> totemSprite;    // kind k's picture; kind k is matched by button k
    std::array<int32_t, 4> totemPosition{300, 540, 780, 1020};  // slot heights, bottom first

    // Presentation: the stack shakes on a miss, and a knocked-out piece flies off to the side.
    eng::Object* stack = nullptr;
    eng::Image* flyer = nullptr;
    eng::Object* marker = nullptr;  // points at the bottom piece, the one to match

    uint16_t maxRounds = 50;
    uint16_t curRound = 0;                    // pieces matched
    std::deque<eng::Image*> queueList;        // the stack, bottom piece at the head
    std::vector<int32_t> totemIndexList;      // the kinds of the whole sequence, in order
    int32_t totemIndex = 0;                   // pieces of the sequence put on the stack so far
    int32_t selectTotem = -1;                 // the kind of the last press
    int32_t ansCorrect = 0;
    int32_t ansWrong = 0;
    // A right press has been made on the bottom piece and it drops when its wait ends.
    bool knocking = false;

    static constexpr float kDropWait = 0.1f;
    static constexpr int32_t kMissPenalty = 20;

    void bind(eng::Binder& b) override;
    int Hint() const override;
    // The whole stack is in view, so the next piece to match is always seen coming.
    HintPace Pace() const override { return HintPace::SeenAhead; }

    eng::Routine StartRound(float _wait);
    void RepositionTotem();
    // The kind of the bottom piece, or -1 when the stack is empty.
    int32_t BottomKind() const;

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    void Show(eng::Image* slot, int32_t kind);
    void FlyOff(int32_t kind);
};
