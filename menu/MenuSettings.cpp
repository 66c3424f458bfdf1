/*
 * Connects the settings toggles and volume buttons to two separate stores. Music, sound,
 * notification and vibration live in the save record, with a working copy in the game manager's
 * flags; the comfort options and the master volume live in the user configuration and need no save
 * record. Load copies the record into the flags and must run before Init, which shows them and
 * adds the listeners. After that each change writes its store and emits a "setting" event.
 */
#include "menu/MenuSettings.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "core/GameManager.h"
#include "engine/core/Events.h"
#include "engine/platform/UserConfig.h"
#include "engine/ui/Widgets.h"

namespace {
// Indexed by Switch, so the order must follow that enum.
const char* const kNames[MenuSettings::kSwitches] = {"music", "sound", "notification", "vibration"};

// Returns a reference, so Init can read a flag and Set can write it through one mapping.
bool& SessionFlag(GameManager& gm, MenuSettings::Switch which) {
    switch (which) {
        case MenuSettings::Music: return gm.musicOn;
        case MenuSettings::Sound: return gm.soundOn;
        case MenuSettings::Notification: return gm.notificationOn;
        default: return gm.vibrationOn;
    }
}
const char* const kComfortNames[MenuSettings::kComforts] = {"reduce_motion", "button_symbols"};

bool ComfortFlag(const eng::UserPrefs& p, MenuSettings::Comfort which) {
    return which == MenuSettings::ReduceMotion ? p.reduceMotion : p.buttonSymbols;
}
}  // namespace

void MenuSettings::Bind(eng::Binder& b) {
    b.refs("settingToggleList", settingToggleList);
    b.refs("comfortToggleList", comfortToggleList);
    b.ref("volumeDown", volumeDown);
    b.ref("volumeUp", volumeUp);
    b.ref("volumeFill", volumeFill);
    b.ref("volumeText", volumeText);
}

void MenuSettings::Load() {
    GameManager* gm = services_.game;
    const SaveFile::Data* d = services_.record();
    if (!gm || !d) return;
    gm->soundOn = d->sfx;
    gm->musicOn = d->bgm;
    gm->notificationOn = d->notification;
    gm->vibrationOn = d->vibration;
}

void MenuSettings::Init() {
    const eng::UserPrefs& prefs = eng::UserConfig::Current().prefs();
    for (size_t i = 0; i < kComforts && i < comfortToggleList.size(); ++i) {
        eng::Toggle* t = comfortToggleList[i];
        if (!t) continue;
        const Comfort which = Comfort(i);
        // Showing the stored value is not a change, so no listener may hear of it.
        t->SetIsOnWithoutNotify(ComfortFlag(prefs, which));
        t->onValueChanged.AddListener([this, which](bool on) { SetComfort(which, on); });
    }
    if (volumeDown) volumeDown->onClick.AddListener([this] { StepVolume(-1); });
    if (volumeUp) volumeUp->onClick.AddListener([this] { StepVolume(+1); });
    ShowVolume();

    GameManager* gm = services_.game;
    // The comfort toggles and the volume are wired by now, so they work without a game manager.
    if (!gm) return;
    for (size_t i = 0; i < kSwitches && i < settingToggleList.size(); ++i) {
        eng::Toggle* t = settingToggleList[i];
        if (!t) continue;
        const Switch which = Switch(i);
        // Here the listener comes before SetIsOn: a toggle authored differently from the flag runs
        // Set, which stores the loaded value again and emits an event.
        t->onValueChanged.AddListener([this, which](bool on) { Set(which, on); });
        t->SetIsOn(SessionFlag(*gm, which));
    }
    // The toggles call back only when their authored state differs from the setting; the sound
    // follows the setting either way.
    if (services_.audio) {
        services_.audio->MuteMusic(gm->musicOn);
        services_.audio->MuteSound(gm->soundOn);
    }
}

void MenuSettings::Set(Switch which, bool on) {
    GameManager* gm = services_.game;
    SaveManager* save = services_.save;
    // A record implies a save manager, so save needs no check of its own below.
    if (!gm || !services_.record()) return;
    SessionFlag(*gm, which) = on;
    switch (which) {
        case Music:
            if (services_.audio) services_.audio->MuteMusic(on);
            save->UpdateBgm(on);
            break;
        case Sound:
            if (services_.audio) services_.audio->MuteSound(on);
            save->UpdateSfx(on);
            break;
        case Notification: save->UpdateNotification(on); break;
        default: save->UpdateVibration(on); break;
    }
    save->SaveData(save->playerData);
    eng::Events::Emit("setting", {{"name", kNames[which]}, {"on", on}});
}

void MenuSettings::SetComfort(Comfort which, bool on) {
    eng::UserConfig::Current().Update([&](eng::UserPrefs& p) {
        (which == ReduceMotion ? p.reduceMotion : p.buttonSymbols) = on;
    });
    eng::Events::Emit("setting", {{"name", kComfortNames[which]}, {"on", on}});
}

void MenuSettings::StepVolume(int steps) {
    const float now = eng::UserConfig::Current().prefs().masterVolume;
    // Rounding comes before the step, so a stored 0.6999 counts as 7 and not 6. With ten steps,
    // 0.74 and +1 give 8, stored as 0.8; the clamp holds a press at either end in place.
    const int tenth = std::clamp(int(std::lround(now * kVolumeSteps)) + steps, 0, kVolumeSteps);
    const float v = float(tenth) / kVolumeSteps;
    eng::UserConfig::Current().Update([v](eng::UserPrefs& p) { p.masterVolume = v; });
    ShowVolume();
    eng::Events::Emit("setting", {{"name", "master_volume"}, {"value", tenth * 10}});
}

void MenuSettings::ShowVolume() {
    // Read back from the configuration, so the display shows what was stored. At 0 or 1 the button
    // that could go no further is disabled.
    const float v = eng::UserConfig::Current().prefs().masterVolume;
    if (volumeFill) volumeFill->fillAmount = v;
    if (volumeText) volumeText->SetText(fmt::format("{}%", int(std::lround(v * 100))));
    if (volumeDown) volumeDown->interactable = v > 0;
    if (volumeUp) volumeUp->interactable = v < 1;
}
