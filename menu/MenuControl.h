#pragma once
#include <string>
#include <vector>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

namespace eng {
class Button;
}

// Binds a button of the menu's layout to operations of the menu controller, by name:
//   { "type": "MenuControl", "actions": ["DisplayPlayerStatus", "OpenBigWindow:1"] }
// Operations: ToMainPage, ToOtherMainPage:N, OpenBigWindow:N, CloseBigWindow, CloseSmallWindow,
// ToggleExitPanel, ExitGame, DisplayPlayerStatus, RetryConnection, CloseSaveNotice,
// ShowPurchaseFragment, ShowCoinConvertor, Click (the interface sound), Toast:TEXT.
class MenuControl : public eng::Component {
public:
    std::vector<std::string> actions;
    eng::Button* button = nullptr;  // the button on the same object unless named

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Start() override;
    void Run() const;

    // Whether a text names an operation this component knows.
    static bool Known(const std::string& action);
};
