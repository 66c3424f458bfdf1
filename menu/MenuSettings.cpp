#include "menu/MenuSettings.h"

#include "core/GameManager.h"
#include "engine/core/Events.h"
#include "engine/ui/Widgets.h"

namespace {
const char* const kNames[MenuSettings::kSwitches] = {"music", "sound", "notification", "vibration"};

bool& SessionFlag(GameManager& gm, MenuSettings::Switch which) {
    switch (which) {
        case MenuSettings::Music: return gm.musicOn;
        case MenuSettings::Sound: return gm.soundOn;
        case MenuSettings::Notification: return gm.notificationOn;
        default: return gm.vibrationOn;
    }
}
}  // namespace

void MenuSettings::Bind(eng::Binder& b) { b.refs("settingToggleList", settingToggleList); }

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
    GameManager* gm = services_.game;
    if (!gm) return;
    for (size_t i = 0; i < kSwitches && i < settingToggleList.size(); ++i) {
        eng::Toggle* t = settingToggleList[i];
        if (!t) continue;
        const Switch which = Switch(i);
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
