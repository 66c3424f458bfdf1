#pragma once
#include <string>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

namespace eng {
class Text;
}

// Shows on the loading cover how start-up went: a friendly status line on success, a short notice
// with the code on failure (the save manager writes the events). It watches the save manager
// rather than taking its callbacks, which belong to the menu.
class StartupCover : public eng::Component {
public:
    eng::Text* status = nullptr;
    eng::Text* notice = nullptr;  // its object stays hidden until there is something to say
    std::string readyText = "Ready! Let's play.";
    std::string failedText = "Offline";
    std::string failureNotice = "The game server cannot be reached right now (code {}).";
    std::string replacedNotice = "Your saved game could not be read, so a new one was started.";
    // {} is where the unreadable copy was kept.
    std::string restoredNotice = "Your saved game could not be read, so its backup was loaded. The unreadable copy is kept at {}.";
    std::string restoredUnkeptNotice = "Your saved game could not be read, so its backup was loaded.";

    void bind(eng::Binder& b) override;
    void Start() override;
    // After the frame's routines, so the outcome shows on the frame it happened.
    void LateUpdate() override;

private:
    void ShowSuccess();
    void ShowFailure(int code);
    void ShowNotice(const std::string& text);

    bool shownSuccess_ = false;
    bool shownFailure_ = false;
};
