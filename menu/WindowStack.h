#pragma once
#include <functional>
#include <vector>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "menu/MenuServices.h"
#include "presentation/MenuScreens.h"

// What the menu shows over its main page: the other pages (slid in from the right), one small
// window at a time (the arrival panels, the shops, the help text), one big window (settings,
// statistics, ranking, game info), the exit panel, and what the back key does with them.
// A small window blocks pages and big windows until it is closed.
class WindowStack {
public:
    // Authored on the menu (bound under the menu's own field names).
    eng::Object* groupMainMenu = nullptr;
    eng::Object* groupBigWindow = nullptr;
    eng::Object* groupSmallWindow = nullptr;
    std::vector<eng::Object*> mainSubGroups;
    std::vector<eng::Object*> bigWindowSubGroups;
    std::vector<eng::Object*> smallWindowSubGroups;
    eng::Object* polygonPanel = nullptr;  // the exit panel
    float uiTransitionSpeed = 0.3f;
    eng::Ease easeType = eng::Ease::Linear;

    // After a small window has gone (the arrival queue goes on from there).
    std::function<void()> smallClosed;
    // After a big window has gone, before its closing is reported.
    std::function<void(BigWindow)> bigClosed;

    WindowStack(eng::Component& owner, const MenuServices& services) : owner_(owner), services_(services) {}
    void Bind(eng::Binder& b);

    void ToMainPage();
    void ToPage(Page page);
    void OpenSmall(SmallWindow window);
    void CloseSmall();
    void OpenBig(BigWindow window);
    void CloseBig();
    void ToggleExitPanel();
    // A small window whose panel is not in the scene: the menu answers the back key for it.
    void OpenPlaceholder(SmallWindow window);
    // The back key: back to the main page from anywhere, else the exit panel in or out.
    void Back();
    void ListenBackKey();
    void StopListening();

    bool smallOpen() const { return smallOn_; }
    bool bigOpen() const { return bigOn_; }
    bool exitPanelShown() const { return exitOn_; }
    bool onOtherPage() const { return otherPage_; }

private:
    void Transition(eng::TweenId& slot, eng::Tween& t);
    void ScaleExitPanel(float to);
    void ShowOnly(std::vector<eng::Object*>& groups, int index, const char* what);

    eng::Component& owner_;
    const MenuServices& services_;
    bool smallOn_ = false, bigOn_ = false, exitOn_ = false, otherPage_ = false;
    int openSmall_ = -1, openBig_ = -1;
    eng::TweenId mainTween_ = 0, smallTween_ = 0, bigTween_ = 0, exitTween_ = 0;
    char placeholderBack_ = 0;  // key of the back handler of a window whose panel is not there yet
};
