#pragma once
#include <string>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

namespace eng {
class Text;
}

// Tells, on the loading cover, how start-up went: the events startup.ok or startup.failed (with
// its code), a friendly status line on success and a short notice with the code on failure.
class StartupCover : public eng::Component {
public:
    eng::Text* status = nullptr;
    eng::Text* notice = nullptr;  // its object stays hidden until there is something to say
    std::string readyText = "Ready! Let's play.";
    std::string failedText = "Offline";
    std::string failureNotice = "The game server cannot be reached right now (code {}).";
    std::string replacedNotice = "Your saved game could not be read, so a new one was started.";

    void bind(eng::Binder& b) override;
    void Start() override;

private:
    void ShowSuccess();
    void ShowFailure(int code);
    void ShowNotice(const std::string& text);
};
