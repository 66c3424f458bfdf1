#pragma once
#include <cstdint>

#include "engine/scene/Component.h"

class ArcadeManager;
class GameManager;
class GameSystem;
class SaveManager;

// Pays out a run on the first press of its result page and acts on the choice: the points and
// experience with their upgrades, the taps, the runs played, the tap missions and, on a tower
// floor, the floor's prize, the next floor and the climb total. The run controller drives it;
// no mini-game settles anything itself.
class RunSettlement : public eng::Component {
public:
    ArcadeManager* arcade = nullptr;

    struct Earnings {
        int32_t points = 0;
        int32_t exp = 0;
    };
    // What a score banks with the player's upgrades: what Settle pays and the result page shows.
    static Earnings Earned(uint16_t score);

    void Awake() override;
    // Pays the run once; later calls on the same result page do nothing.
    void Settle(const GameSystem& _game);
    // 0 menu, 1 replay, 2 next; then saves. A tower retry without lives asks for a video.
    void Choose(int _index);
    // The reward of a video watched to the end on a failed tower floor: its score comes back off
    // the climb total and the floor is played again.
    void RetryAfterVideo();
    bool settled() const { return settled_; }

private:
    GameManager* gameManager = nullptr;
    SaveManager* saveManager = nullptr;
    bool settled_ = false;
};
