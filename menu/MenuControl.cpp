/*
 * Runs the operations written in the layout when the button is pressed. Awake finds the button and
 * logs entries that Known turns down, Start adds the listener, and a press makes Run carry out the
 * actions in list order on the current menu. Known and Run both hold the operation names, so a new
 * one has to be entered in both.
 */
#include "menu/MenuControl.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Widgets.h"
#include "menu/MenuManager.h"

QUORREL_COMPONENT(MenuControl);

namespace {
struct Parsed {
    std::string name, arg;
};
Parsed Parse(const std::string& a) {
    // Splits at the first colon, so a toast may hold further ones: Toast:Win: 5 gives the text
    // Win: 5.
    auto colon = a.find(':');
    if (colon == std::string::npos) return {a, {}};
    return {a.substr(0, colon), a.substr(colon + 1)};
}
bool TakesIndex(const std::string& n) { return n == "ToOtherMainPage" || n == "OpenBigWindow"; }
bool IsIndex(const std::string& s) {
    // At most three digits pass, up to 999, so stoi in Run can neither throw nor overflow.
    return !s.empty() && s.size() < 4 && s.find_first_not_of("0123456789") == std::string::npos;
}
}  // namespace

void MenuControl::bind(eng::Binder& b) {
    b.value("actions", actions);
    b.ref("button", button);
}

bool MenuControl::Known(const std::string& action) {
    Parsed p = Parse(action);
    if (TakesIndex(p.name)) return IsIndex(p.arg);
    if (p.name == "Toast") return !p.arg.empty();
    static const char* plain[] = {"ToMainPage", "CloseBigWindow", "CloseSmallWindow", "ToggleExitPanel",
                                  "ExitGame", "DisplayPlayerStatus", "RetryConnection", "CloseSaveNotice",
                                  "ShowPurchaseFragment", "ShowCoinConvertor", "Click"};
    // These take no argument, so Click:1 is turned down here.
    for (const char* n : plain)
        if (p.name == n) return p.arg.empty();
    return false;
}

void MenuControl::Awake() {
    if (!button) button = obj().GetComponent<eng::Button>();
    for (auto& a : actions)
        if (!Known(a)) eng::Log::Error("{}: MenuControl: unknown operation '{}'", obj().Path(), a);
    if (!button) eng::Log::Error("{}: MenuControl needs a button", obj().Path());
}

void MenuControl::Start() {
    if (!button) return;
    // The listener may outlast this component, so it asks the token before it touches this.
    std::weak_ptr<bool> alive = aliveToken();
    button->onClick.AddListener([this, alive] {
        if (auto a = alive.lock(); a && *a) Run();
    });
}

void MenuControl::Run() const {
    // The menu is looked up at the time of the press, so the button may be bound before there is
    // one; without a menu the press does nothing.
    MenuManager* m = MenuManager::current;
    if (!m) return;
    for (const auto& a : actions) {
        Parsed p = Parse(a);
        const int index = IsIndex(p.arg) ? std::stoi(p.arg) : 0;
        if (p.name == "ToMainPage") m->ToMainPage();
        else if (p.name == "ToOtherMainPage") m->ToOtherMainPage(Page(index));
        else if (p.name == "OpenBigWindow") m->OpenBigWindow(BigWindow(index));
        else if (p.name == "CloseBigWindow") m->CloseBigWindow();
        else if (p.name == "CloseSmallWindow") m->CloseSmallWindow();
        else if (p.name == "ToggleExitPanel") m->ToggleExitPanel();
        else if (p.name == "ExitGame") m->ExitGame();
        else if (p.name == "DisplayPlayerStatus") m->DisplayPlayerStatus();
        else if (p.name == "RetryConnection") m->RetryConnection();
        else if (p.name == "CloseSaveNotice") m->CloseSaveNotice();
        else if (p.name == "ShowPurchaseFragment") m->ShowPurchaseFragment();
        else if (p.name == "ShowCoinConvertor") m->ShowCoinConvertor();
        else if (p.name == "Toast") m->ShowToast(p.arg);
        else if (p.name == "Click") {
            if (GameManager* gm = GameManager::instance; gm && gm->audioManager)
                gm->audioManager->PlaySound(MenuServices::kClickSound);
        }
    }
}
