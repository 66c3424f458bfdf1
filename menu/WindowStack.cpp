/*
 * Keeps what is open in a few flags and slides the groups to match. Each open or close call first
 * checks the flags, then starts a tween, updates the flags and emits an event, so the flags change
 * at once while the picture follows over uiTransitionSpeed. Opening a page or window also folds
 * the exit panel away. Back key handlers are registered with the game manager and must be taken
 * off again through StopListening.
 */
#include "menu/WindowStack.h"

#include "core/GameManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace {
constexpr float kOffPage = -600;    // the main group slid left to show another page
constexpr float kOffScreen = -1200; // a window group below the screen
}  // namespace

void WindowStack::Bind(eng::Binder& b) {
    b.value("uiTransitionSpeed", uiTransitionSpeed);
    b.value("easeType", easeType);
    b.ref("groupMainMenu", groupMainMenu);
    b.ref("groupBigWindow", groupBigWindow);
    b.ref("groupSmallWindow", groupSmallWindow);
    b.refs("mainSubGroups", mainSubGroups);
    b.refs("bigWindowSubGroups", bigWindowSubGroups);
    b.refs("smallWindowSubGroups", smallWindowSubGroups);
    b.ref("polygonPanel", polygonPanel);
}

void WindowStack::Transition(eng::TweenId& slot, eng::Tween& t) {
    // The newest move of a group wins: a tap during a slide turns it round at once.
    eng::TweenId id = t.id();
    // The new tween already exists here, so the old one is cancelled by its id; the comparison
    // keeps the new one from being cancelled if both ids are the same.
    if (slot && slot != id && owner_.world()) owner_.world()->tweens().Cancel(slot);
    slot = id;
}

void WindowStack::ScaleExitPanel(float to) {
    if (!polygonPanel || !owner_.world()) return;
    Transition(exitTween_, owner_.world()->tweens().Scale(polygonPanel, {to, to}, uiTransitionSpeed).Ease(easeType));
}

// Hides the whole list before showing one entry. An index outside the list is logged and leaves
// everything hidden; an empty entry inside it shows nothing and logs nothing.
void WindowStack::ShowOnly(std::vector<eng::Object*>& groups, int index, const char* what) {
    for (auto* g : groups)
        if (g) g->SetActive(false);
    if (index >= 0 && size_t(index) < groups.size()) {
        if (groups[size_t(index)]) groups[size_t(index)]->SetActive(true);
    } else {
        eng::Log::Error("{}: there is no {} {}", owner_.obj().Path(), what, index);
    }
}

void WindowStack::ToMainPage() {
    // Pages do not move under an open window, so a page button pressed then is ignored without a
    // click.
    if (smallOn_ || bigOn_) return;
    if (groupMainMenu && owner_.world())
        Transition(mainTween_, owner_.world()->tweens().MoveX(groupMainMenu, 0, uiTransitionSpeed).Ease(easeType));
    ScaleExitPanel(0);
    services_.Click();
    exitOn_ = false;
    otherPage_ = false;
    // The main page has no entry in mainSubGroups and is reported as -1.
    eng::Events::Emit("page", {{"index", -1}});
}

void WindowStack::ToPage(Page page) {
    if (smallOn_ || bigOn_) return;
    services_.Click();
    // The page is chosen before the slide starts, so the right one comes into view.
    ShowOnly(mainSubGroups, Index(page), "page");
    if (groupMainMenu && owner_.world())
        Transition(mainTween_, owner_.world()->tweens().MoveX(groupMainMenu, kOffPage, uiTransitionSpeed).Ease(easeType));
    ScaleExitPanel(0);
    exitOn_ = false;
    otherPage_ = true;
    eng::Events::Emit("page", {{"index", Index(page)}});
}

// Has no guard and no click, unlike OpenBig: it may be called over a big window, and a second call
// swaps the panel shown.
void WindowStack::OpenSmall(SmallWindow window) {
    smallOn_ = true;
    ShowOnly(smallWindowSubGroups, Index(window), "small window");
    if (groupSmallWindow && owner_.world())
        Transition(smallTween_, owner_.world()->tweens().MoveY(groupSmallWindow, 0, uiTransitionSpeed).Ease(easeType));
    ScaleExitPanel(0);
    exitOn_ = false;
    openSmall_ = Index(window);
    eng::Events::Emit("window.opened", {{"kind", "small"}, {"index", openSmall_}});
}

void WindowStack::CloseSmall() {
    if (!smallOn_) return;
    if (groupSmallWindow && owner_.world())
        Transition(smallTween_,
                   owner_.world()->tweens().MoveY(groupSmallWindow, kOffScreen, uiTransitionSpeed).Ease(easeType));
    services_.Click();
    smallOn_ = false;
    // Takes off the handler OpenPlaceholder may have added, so the back key no longer answers for
    // a closed window.
    if (services_.game) services_.game->callback.Remove(&placeholderBack_);
    // The player's figures as the window leaves them: what an arrival panel has just paid.
    nlohmann::json fields = {{"kind", "small"}, {"index", openSmall_}};
    if (const SaveFile::Data* d = services_.record()) {
        fields["level"] = d->level;
        fields["exp"] = d->exp;
        fields["coins"] = d->coins;
        fields["points"] = d->points;
    }
    // Reset only after the index has gone into fields.
    openSmall_ = -1;
    eng::Events::Emit("window.closed", fields);
    // Comes last, when smallOn_ is already false, so the callback may open the next small window
    // straight away.
    if (smallClosed) smallClosed();
}

void WindowStack::OpenBig(BigWindow window) {
    if (smallOn_) return;
    services_.Click();
    bigOn_ = true;
    ShowOnly(bigWindowSubGroups, Index(window), "big window");
    if (groupBigWindow && owner_.world())
        Transition(bigTween_, owner_.world()->tweens().MoveY(groupBigWindow, 0, uiTransitionSpeed).Ease(easeType));
    ScaleExitPanel(0);
    exitOn_ = false;
    openBig_ = Index(window);
    eng::Events::Emit("window.opened", {{"kind", "big"}, {"index", openBig_}});
}

void WindowStack::CloseBig() {
    // A small window lying over a big one has to go first.
    if (smallOn_ || !bigOn_) return;
    if (groupBigWindow && owner_.world())
        Transition(bigTween_, owner_.world()->tweens().MoveY(groupBigWindow, kOffScreen, uiTransitionSpeed).Ease(easeType));
    services_.Click();
    bigOn_ = false;
    // openBig_ still holds the window here; it is cleared only after the callback and the event
    // have used it.
    if (bigClosed) bigClosed(BigWindow(openBig_));
    eng::Events::Emit("window.closed", {{"kind", "big"}, {"index", openBig_}});
    openBig_ = -1;
}

void WindowStack::ToggleExitPanel() {
    if (smallOn_ || bigOn_) return;
    services_.Click();
    // exitOn_ still holds the old state here, so a shown panel scales to 0 and a hidden one to 1;
    // the event below reports the new state.
    ScaleExitPanel(exitOn_ ? 0.f : 1.f);
    exitOn_ = !exitOn_;
    eng::Events::Emit("exit.panel", {{"shown", exitOn_}});
}

void WindowStack::OpenPlaceholder(SmallWindow window) {
    OpenSmall(window);
    GameManager* gm = services_.game;
    // One handler is enough: a placeholder opened over another keeps the one already there.
    if (!gm || gm->callback.Contains(&placeholderBack_)) return;
    std::weak_ptr<bool> alive = owner_.aliveToken();
    // The member's address serves as a key of its own, so this handler can be removed while the
    // one under `this` stays.
    gm->callback.Add(&placeholderBack_, [this, alive] {
        if (auto a = alive.lock(); a && *a) CloseSmall();
    });
}

// With a window open ToMainPage refuses, and CloseBig then closes a big window if no small one
// covers it. On another page ToMainPage does the work and CloseBig finds nothing. Neither call
// closes a small window.
void WindowStack::Back() {
    if (smallOn_ || bigOn_ || otherPage_) ToMainPage();
    else ToggleExitPanel();
    CloseBig();
}

void WindowStack::ListenBackKey() {
    if (!services_.game) return;
    std::weak_ptr<bool> alive = owner_.aliveToken();
    // The handler holds the owner's token and tests it before using `this`, in case the manager
    // calls it after the menu has gone.
    services_.game->callback.Add(this, [this, alive] {
        if (auto a = alive.lock(); a && *a) Back();
    });
}

void WindowStack::StopListening() {
    // If the current manager is not the one this menu was given, the stored pointer may no longer
    // be valid and is not followed.
    if (!services_.game || GameManager::instance != services_.game) return;
    services_.game->callback.Remove(this);
    services_.game->callback.Remove(&placeholderBack_);
}
