#pragma once
#include <cstdint>

#include "core/ButtonPanelDetails.h"
#include "engine/scene/Component.h"

class ArcadeManager;
class GameManager;
class SaveManager;

// The base of every mini-game. It binds the game's one to three buttons, counts presses while the
// run is played, and on the result page settles the run into the save record and acts on the
// choice: 0 back to the menu, 1 replay, 2 next game.
//
// A mini-game overrides the creation step (Awake), Init, Pressed and the per-frame step (Update)
// and calls the base version first in each.
class GameSystem : public eng::Component {
public:
    SaveManager* saveManager = nullptr;
    ArcadeManager* arcade = nullptr;
    GameManager* gameManager = nullptr;
    uint32_t tappingCount = 0;
    uint32_t redClick = 0;
    uint32_t greenClick = 0;
    uint32_t blueClick = 0;

    void Awake() override;
    virtual void Init(ArcadeManager* _arcade);
    virtual void Pressed(int _index);
    void Update() override;

    // Which button is right to press at this moment: 0, 1 or 2; kHintAny when every button is;
    // kHintNone when no press would be judged now. Only the demo player asks.
    static constexpr int kHintNone = -1;
    static constexpr int kHintAny = 3;
    virtual int Hint() const { return kHintNone; }

    ButtonPanelDetails InitButton();
    // The reward of a video watched to the end on a failed tower floor: retry the floor.
    void WatchAds();

    bool settled() const { return settled_; }

private:
    void Settle();
    void Choose(int _index);
    bool settled_ = false;
};
