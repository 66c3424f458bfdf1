#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/CustomButton.h"
#include "engine/resources/Picture.h"

// One on-screen button as a mini-game describes it to the input manager.
struct EventButtonDetails {
    std::string buttonTitle;           // key within the panel, and the caption if the button has a label
    // The control; the registry outlives the play scene, so the reference notices when it goes.
    eng::Weak<CustomButton> buttonUI;
    eng::Picture buttonImage;          // put on the button when bound; empty leaves it as it is
    std::function<void()> action;      // what a press runs; empty binds nothing
};

// A set of buttons, registered with the input manager under its name.
struct ButtonPanelDetails {
    std::string name;
    std::vector<EventButtonDetails> buttonDetailList;
};
