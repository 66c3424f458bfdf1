#pragma once
#include <map>
#include <string>

#include "core/ButtonPanelDetails.h"
#include "core/Singleton.h"

// Binds the button descriptions of a mini-game to the play scene's button controls, and later
// changes their pictures. Lives for the whole process; made on first use when no scene brings it.
class InputManager : public Framework::Singleton<InputManager> {
public:
    std::map<std::string, ButtonPanelDetails> buttonPanelList;

    void Awake() override;

    void ResetDictionary();
    // Registers the panel under its name and binds each button: caption, picture, and a listener
    // on onDown that plays the interface click and then runs the action.
    void Init(const ButtonPanelDetails& _detail);
    // The normal and pressed pictures of every button titled _subtitle in panel _title.
    void ChangeButtonImage(const std::string& _title, const std::string& _subtitle, const eng::Picture& _sprite,
                           const eng::Picture& _pressSprite);
};
