#pragma once
#include <vector>

#include "engine/scene/Binder.h"
#include "menu/MenuServices.h"

namespace eng {
class Button;
class Image;
class Text;
class Toggle;
}

// The settings window. Its four switches (music, sound, notifications, vibration) follow the
// save record when the menu is built, and a flip is saved at once. The comfort options and the
// volume belong to this computer: they live in the per-user config file, not in the save record.
class MenuSettings {
public:
    enum Switch : size_t { Music, Sound, Notification, Vibration, kSwitches };
    enum Comfort : size_t { ReduceMotion, ButtonSymbols, kComforts };
    static constexpr int kVolumeSteps = 10;

    // Authored on the menu: one toggle per switch, in the order above.
    std::vector<eng::Toggle*> settingToggleList;
    // One toggle per comfort option, in the order above.
    std::vector<eng::Toggle*> comfortToggleList;
    eng::Button* volumeDown = nullptr;
    eng::Button* volumeUp = nullptr;
    eng::Image* volumeFill = nullptr;
    eng::Text* volumeText = nullptr;

    explicit MenuSettings(const MenuServices& services) : services_(services) {}
    void Bind(eng::Binder& b);

    // Takes the settings from the save record into the session.
    void Load();
    // Puts the session's settings on the toggles and the sound.
    void Init();
    void Set(Switch which, bool on);
    void SetComfort(Comfort which, bool on);
    // Moves the master volume by whole tenths, within 0..1.
    void StepVolume(int steps);

private:
    void ShowVolume();
    const MenuServices& services_;
};
