#pragma once
#include <vector>

#include "engine/scene/Binder.h"
#include "menu/MenuServices.h"

namespace eng {
class Toggle;
}

// The settings window's four switches: music, sound, notifications, vibration. Each follows the
// save record when the menu is built, and a flip is saved at once.
class MenuSettings {
public:
    enum Switch : size_t { Music, Sound, Notification, Vibration, kSwitches };

    // Authored on the menu: one toggle per switch, in the order above.
    std::vector<eng::Toggle*> settingToggleList;

    explicit MenuSettings(const MenuServices& services) : services_(services) {}
    void Bind(eng::Binder& b);

    // Takes the settings from the save record into the session.
    void Load();
    // Puts the session's settings on the toggles and the sound.
    void Init();
    void Set(Switch which, bool on);

private:
    const MenuServices& services_;
};
