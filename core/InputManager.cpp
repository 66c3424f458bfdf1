/*
 * Connects panel descriptions to on-screen buttons and keeps a copy of each by name. Init stores
 * the panel, then sets captions, pictures and press listeners; ChangeButtonImage later finds the
 * same controls through that stored copy, so a panel must be registered before its pictures can
 * change.
 */
#include "core/InputManager.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

QUORREL_COMPONENT(InputManager);

namespace {
constexpr int kClickSound = 19;
}

void InputManager::Awake() { AwakeSingleton(); }

void InputManager::ResetDictionary() { buttonPanelList.clear(); }

void InputManager::Init(const ButtonPanelDetails& _detail) {
    if (buttonPanelList.count(_detail.name)) {
        // Callers clear the registry first; a second panel of a name would be a caller's fault.
        eng::Log::Error("InputManager: a panel named '{}' is registered already", _detail.name);
        return;
    }
    // Stored before the controls are checked, so a panel with a missing control stays registered
    // and its other buttons still work.
    buttonPanelList[_detail.name] = _detail;
    for (const EventButtonDetails& d : _detail.buttonDetailList) {
        CustomButton* button = d.buttonUI.get();
        if (!button) {
            eng::Log::Warn("InputManager: panel '{}' button '{}' has no control", _detail.name, d.buttonTitle);
            continue;
        }
        if (eng::Text* label = button->Label()) label->SetText(d.buttonTitle);
        if (!d.buttonImage.empty()) button->SetNormalPicture(d.buttonImage);
        // Without an action no listener is added, so the press has no click sound either.
        if (!d.action) continue;
        // The listener owns a copy of the action and looks the session manager up at each press;
        // without one the action still runs, silently.
        button->onDown.AddListener([action = d.action] {
            if (GameManager* gm = GameManager::instance; gm && gm->audioManager) gm->audioManager->PlaySound(kClickSound);
            action();
        });
    }
}

void InputManager::ChangeButtonImage(const std::string& _title, const std::string& _subtitle,
                                     const eng::Picture& _sprite, const eng::Picture& _pressSprite) {
    auto it = buttonPanelList.find(_title);
    if (it == buttonPanelList.end()) {
        eng::Log::Error("InputManager: no panel named '{}'", _title);
        return;
    }
    for (const EventButtonDetails& d : it->second.buttonDetailList) {
        if (d.buttonTitle != _subtitle) continue;
        CustomButton* button = d.buttonUI.get();
        if (!button) continue;
        button->SetNormalPicture(_sprite);
        button->SetPressedPicture(_pressSprite);
    }
}
