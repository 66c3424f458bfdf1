#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

namespace eng {
class Animator;
class Image;
class Text;
}  // namespace eng

// Signal hunt: the player walks a street of fifteen places, left and right, looking for a hidden
// hotspot; a signal icon tells only how near it is. Stepping onto it connects, and a new one is
// hidden a place or two away. Twenty connections end the run; points come only at the end, 40 a
// connection and one per 25 ms left (at most 200).
//
// How near each signal picture means, and how far each new hotspot is hidden, are the game's own
// table (signal.json in its folder).
class G9 : public GameSystem {
public:
    eng::Object* background = nullptr;  // the street, scrolled sideways
    eng::Text* message = nullptr;
    eng::Image* arrowL = nullptr;
    eng::Image* arrowR = nullptr;
    eng::Image* signal = nullptr;
    std::vector<eng::Picture> radius;  // 0 far, 1 fair, 2 near, 3 on the spot

    // Presentation, optional: the hunter turns to the way it walks and hops a step; the burst
    // marks a connection for longer than the tenth of a second the status line shows it.
    eng::Object* hunter = nullptr;
    eng::Animator* burst = nullptr;

    void bind(eng::Binder& b) override;
    std::string LoadContent(const GameData& _game) override;
    int Hint() const override;
    // A walk already under way in the right direction is kept up on a beat: the player has read
    // the signal and knows the way; only the first step of a hunt and a turn are fresh reactions.
    HintPace Pace() const override;

    eng::Routine StartRound(float _wait);
    eng::Routine Connected();
    void MoveArrow();
    void DisplayArrow();
    void RandomWifi();
    void DisplayWifi();
    void BackgroundScroll();

    static constexpr int32_t kPlaces = 15;
    static constexpr int32_t kStartPlace = 8;
    static constexpr float kStepBlock = 0.1f;

    // Run state, readable for the tests and the demo player.
    uint16_t maxRounds = 20;
    uint16_t curRound = 0;
    int32_t wifiPos = 0;
    int32_t curPos = kStartPlace;
    float bgLimit = 1150;
    bool canMove = false;
    int facing = 1;  // 1 right, -1 left
    uint16_t roundSteps = 0;  // steps since this hotspot was hidden

    // The table, from signal.json. signalBands: the farthest distance that shows on the spot,
    // near and fair, in that order (farther is far). hideDistances: places from the player to the
    // next hotspot by the connections made so far; the last entry holds from then on.
    std::vector<uint8_t> signalBands{0, 2, 4};
    std::vector<uint8_t> hideDistances{1, 1, 1, 2};

    // Which radius picture a distance of `_apart` places shows.
    int SignalLevel(int32_t _apart) const;
    int32_t HideDistance() const;

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    void Hop();
};
