#pragma once
#include <string>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/ui/Widgets.h"

class SaveManager;

// The developer menu: a hidden button opens a text field, and a code word typed into it grants
// rewards, offers the lucky draw again or discards the save record. Whatever was typed, the record
// is then written and the menu scene loaded again, so the menu pays out through its arrival queue.
class DebugTool : public eng::Component {
public:
    static constexpr const char* kMenuScene = "Menu 2";

    eng::Button* OpenMenuBtn = nullptr;
    eng::InputField* password = nullptr;
    eng::Object* menuPanel = nullptr;
    SaveManager* saveManager = nullptr;
    eng::Button* closeButton = nullptr;  // the panel's close control, bound to CloseMenu

    void bind(eng::Binder& b) override;
    void Awake() override;

    void ShowPasswordMenu();
    void CheckInput(const std::string& _input);
    void CloseMenu();

    // What the last CheckInput matched: "plumb", "zephyr", "moth", "quilt", "wire" (the colliders'
    // outlines on or off), or "" for nothing.
    const std::string& lastCode() const { return lastCode_; }
    // Where "quilt" kept the record it discarded (next to the save file).
    static std::string DiscardedPath(const std::string& savePath) { return savePath + ".discarded"; }

private:
    void Discard();
    std::string lastCode_;
};
