#pragma once
#include "engine/platform/FocusPause.h"
#include "engine/scene/Component.h"

class ArcadeManager;

// The play scene's answer to the window going to the background: during a run (the count-in, the
// play and the end banner) the frame loop stops and this card says how to go on. The result page
// has nothing to lose and is not paused.
class PauseCard : public eng::Component, public eng::PauseHandler {
public:
    ArcadeManager* arcade = nullptr;
    eng::Object* card = nullptr;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void OnDestroy() override;

    bool WantsPause() const override;
    void ShowPause(bool on) override;
};
