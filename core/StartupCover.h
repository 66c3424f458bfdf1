#pragma once
#include <string>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

namespace eng {
class Image;
class Text;
}

// Shows on the loading cover how start-up went: a friendly status line on success, a short notice
// with the code on failure (the save manager writes the events). It watches the save manager
// rather than taking its callbacks, which belong to the menu.
// While it is up the scene's pictures decode behind it: its own are there before its first
// frame, the rest may come late, and a bar shows their progress once that takes a while.
class StartupCover : public eng::Component {
public:
    eng::Text* status = nullptr;
    eng::Text* notice = nullptr;  // its object stays hidden until there is something to say
    eng::Object* progress = nullptr;    // the bar, shown when decoding is slow
    eng::Image* progressFill = nullptr; // filled by the share decoded
    float progressDelay = 0.1f;         // seconds of decoding before the bar shows
    std::string readyText = "Ready! Let's play.";
    std::string failedText = "Offline";
    std::string failureNotice = "The game server cannot be reached right now (code {}).";
    std::string replacedNotice = "Your saved game could not be read, so a new one was started.";
    // {} is where the unreadable copy was kept.
    std::string restoredNotice = "Your saved game could not be read, so its backup was loaded. The unreadable copy is kept at {}.";
    std::string restoredUnkeptNotice = "Your saved game could not be read, so its backup was loaded.";

    void bind(eng::Binder& b) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;
    // After the frame's routines, so the outcome shows on the frame it happened.
    void LateUpdate() override;

private:
    void ShowSuccess();
    void ShowFailure(int code);
    void ShowNotice(const std::string& text);
    void ShowProgress();

    bool shownSuccess_ = false;
    bool shownFailure_ = false;
    double decodingSince_ = -1;  // game time the pictures were first seen still decoding
};
