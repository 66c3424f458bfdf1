#pragma once
#include <cstdint>

#include "engine/core/Random.h"
#include "engine/scene/Component.h"

// The demo player: presses the button the mini-game says is right (its Hint) after a human-like
// reaction time, or a wrong one with the remaining chance, through the real input path. An
// attract mode for the window; a bot for tests and balancing.
//
// On the result page it picks "next" after a pause; with quitWhenDone it picks "menu" instead
// (which settles the run) and quits once back in the menu: a headless run that ends by itself.
class AutoPlayer : public eng::Component {
public:
    float accuracy = 1;  // 0 to 1
    bool quitWhenDone = false;
    // Nothing left to do after this many seconds of game time (a run that never ends): quit.
    double giveUpSeconds = 900;

    // The player's own random source, so that its reactions leave the game's draws alone.
    void Seed(uint64_t seed) { rng_.Seed(seed); }
    void Update() override;

    // Seconds from a press becoming right to the press: a reaction, or the beat of steady tapping.
    float ReactionTime();
    float TapInterval(int buttons);
    // Seconds from a press becoming right to the press when the player saw it coming.
    float ReadAheadTime();

private:
    void Press(int index);
    // A result page choice, raised on its control as a touch raises it: a game with fewer buttons
    // has no key for it.
    void Choose(int index);
    void PlayRun(int buttons);

    eng::Random rng_;
    int release_ = -1;       // the button to let go of next frame
    int releasing_ = -1;     // the button let go of this frame
    double lastPress_ = 0;
    int plannedHint_ = -2;   // the hint the planned press answers; -2 none planned
    int plannedButton_ = -1; // -1: let this moment pass
    double pressAt_ = 0;
    bool tapping_ = false;   // the hint stayed up since the last press
    int nextAny_ = 0;
    double resultSince_ = -1;
    double menuSince_ = -1;
    bool played_ = false;
    bool chose_ = false;
};
