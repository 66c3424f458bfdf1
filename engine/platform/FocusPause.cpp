#include "engine/platform/FocusPause.h"

#include "engine/audio/MasterBus.h"
#include "engine/core/Events.h"

namespace eng {

namespace {
PauseHandler* gHandler = nullptr;
}

void FocusPause::SetHandler(PauseHandler* h) { gHandler = h; }
void FocusPause::ClearHandler(PauseHandler* h) {
    if (gHandler == h) gHandler = nullptr;
}
PauseHandler* FocusPause::handler() { return gHandler; }

FocusPause::~FocusPause() {
    if (paused_) MasterBus::PauseAll(false);
    if (quiet_) MasterBus::SetQuiet(false);
}

void FocusPause::FocusLost() {
    if (headless_ || !focused_) return;
    focused_ = false;
    if (!paused_ && gHandler && gHandler->WantsPause()) {
        paused_ = true;
        MasterBus::PauseAll(true);
        gHandler->ShowPause(true);
        Events::Emit("pause", {{"on", true}});
    }
    // Whatever goes on in the background, it does so without sound.
    quiet_ = true;
    MasterBus::SetQuiet(true);
}

void FocusPause::FocusGained() {
    if (headless_ || focused_) return;
    focused_ = true;
    if (quiet_) {
        quiet_ = false;
        MasterBus::SetQuiet(false);
    }
}

bool FocusPause::TakePress() {
    if (!paused_) return false;
    // A press can only arrive with focus, whether or not the window system said so.
    FocusGained();
    Resume();
    return true;
}

void FocusPause::Resume() {
    paused_ = false;
    MasterBus::PauseAll(false);
    if (gHandler) gHandler->ShowPause(false);
    Events::Emit("pause", {{"on", false}});
}

}  // namespace eng
