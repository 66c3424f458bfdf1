/*
 * Drives the menu's start-up from two directions: the save manager calls back with success or
 * failure, and the menu's own Start and LateUpdate steps pick up a record that was already loaded.
 * Both ways end in CloseLoading and then build. Failures end in ShowFailure, held back for a
 * moment while a retry is still spinning. Awake must run first to fill the callback slots, and
 * KeepCoverCallbacks then checks them each frame until the menu is built.
 */
#include "menu/MenuStartup.h"

#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/ui/Widgets.h"

namespace {
// The save manager outlives the scene: its slots hold these, which check that the menu is still
// there, and which first run whatever the loading cover had put in the slot.
struct MenuStartupSuccess {
    // Locked on each call: an expired token, or one that holds false, means startup must not be
    // touched.
    std::weak_ptr<bool> alive;
    MenuStartup* startup;
    std::function<void()> before;
    void operator()() const {
        // Runs even when the menu is gone, since the earlier callback does not depend on this
        // token.
        if (before) before();
        if (auto a = alive.lock(); a && *a) startup->ConnectedToServer();
    }
};
struct MenuStartupFail {
    std::weak_ptr<bool> alive;
    MenuStartup* startup;
    std::function<void(int)> before;
    void operator()(int code) const {
        if (before) before(code);
        if (auto a = alive.lock(); a && *a) startup->ConnectionFail(code);
    }
};

void SetActive(eng::Object* o, bool on) {
    if (o) o->SetActive(on);
}

bool firstBuildOfProcess = true;
constexpr float kLeastTrying = 0.8f;  // seconds
constexpr float kSpinSpeed = 300.f;   // degrees a second, clockwise
constexpr const char* kTryingLabel = "Trying…";
}  // namespace

void MenuStartup::Bind(eng::Binder& b) {
    b.ref("groupLoading", groupLoading);
    b.ref("objectInternetDown", objectInternetDown);
    b.ref("objectServerDown", objectServerDown);
    b.ref("objectSaveUnreadable", objectSaveUnreadable);
    b.ref("textSaveUnreadable", textSaveUnreadable);
    b.ref("textSaveUnreadablePath", textSaveUnreadablePath);
    b.value("saveUnreadableText", saveUnreadableText);
    b.value("saveUnreadableNoCopyText", saveUnreadableNoCopyText);
    b.ref("textConnecting", textConnecting);
}

void MenuStartup::Awake() {
    SaveManager* save = services_.save;
    if (!save) return;
    // No earlier callback is kept here: whatever the slot held before is dropped, and only one
    // written after this is wrapped later.
    save->connectSuccessCallback = MenuStartupSuccess{owner_.aliveToken(), this, {}};
    save->connectFailCallback = MenuStartupFail{owner_.aliveToken(), this, {}};
}

void MenuStartup::KeepCoverCallbacks(bool menuBuilt) {
    SaveManager* save = services_.save;
    if (!save || menuBuilt) return;
    // The type held in the slot tells whether it was overwritten. Ours is left alone, so calling
    // this each frame never wraps a wrapper; another callback, or an empty slot, is moved into
    // `before` and ours goes back on top.
    if (!save->connectSuccessCallback.target<MenuStartupSuccess>())
        save->connectSuccessCallback =
            MenuStartupSuccess{owner_.aliveToken(), this, std::move(save->connectSuccessCallback)};
    if (!save->connectFailCallback.target<MenuStartupFail>())
        save->connectFailCallback = MenuStartupFail{owner_.aliveToken(), this, std::move(save->connectFailCallback)};
}

void MenuStartup::Start(bool menuBuilt) {
    KeepCoverCallbacks(menuBuilt);
    // Only marks the build as due; LateUpdate does it.
    if (services_.save && services_.save->loadSuccessful) buildPending_ = true;
}

void MenuStartup::LateUpdate(bool menuBuilt) {
    KeepCoverCallbacks(menuBuilt);
    if (trying_) {
        tryingFor_ += eng::Time::deltaTime();
        for (eng::Object* notice : {objectServerDown, objectInternetDown})
            if (eng::Object* icon = notice ? notice->FindPath("Panel/Retry/Icon") : nullptr)
                icon->rect().localRotation -= kSpinSpeed * eng::Time::deltaTime();
        // A failure is shown only after 0.8 seconds of trying: one that came back at 0.1 waits
        // here for about 0.7 more.
        if (pendingFailure_ >= 0 && tryingFor_ >= kLeastTrying) {
            // Copied first, because ShowTrying(false) sets pendingFailure_ back to -1.
            const int option = pendingFailure_;
            ShowTrying(false);
            ShowFailure(option);
        }
    }
    if (!buildPending_) return;
    // Cleared before build runs, so one pending request builds the menu once.
    buildPending_ = false;
    CloseLoading();
    if (build) build();
}

void MenuStartup::ConnectedToServer() {
    // An answer from the server is not enough: without a loaded record the cover and notices stay
    // as they are.
    if (!services_.save || !services_.save->loadSuccessful) return;
    ShowTrying(false);
    SetActive(objectServerDown, false);
    SetActive(objectInternetDown, false);
    CloseLoading();
    if (build) build();
}

void MenuStartup::ConnectionFail(int option) {
    // Too early to show: the code is stored and LateUpdate delivers it. A failure outside a retry,
    // or after the least time, is shown at once.
    if (trying_ && tryingFor_ < kLeastTrying) {
        pendingFailure_ = option;
        return;
    }
    ShowTrying(false);
    ShowFailure(option);
}

// Code 0 shows the internet notice and 1 the server notice; with another code both are hidden.
void MenuStartup::ShowFailure(int option) {
    if (textConnecting) textConnecting->obj().SetActive(false);
    SetActive(objectServerDown, option == 1);
    SetActive(objectInternetDown, option == 0);
}

void MenuStartup::RetryConnection() {
    // A second press while a retry is out does nothing, not even a click sound.
    if (!services_.save || trying_) return;
    services_.Click();
    // When the save manager does not take up the retry, the button must not start to spin, as no
    // answer would come to stop it.
    if (!services_.save->RetryServerTime()) return;
    // The notice stays up with its button spinning: one message, and a sign that it is trying.
    ShowTrying(true);
    eng::Events::Emit("startup.retry");
}

void MenuStartup::ShowTrying(bool on) {
    // Besides saving work, this protects retryLabel_: a second switch-on would store the trying
    // label as the authored one, and it would then stay on the button for good.
    if (on == trying_) return;
    trying_ = on;
    tryingFor_ = 0;
    pendingFailure_ = -1;
    // Both notices are changed, shown or not, so the answer may swap one for the other without
    // leaving a dead button.
    for (eng::Object* notice : {objectServerDown, objectInternetDown}) {
        eng::Object* retry = notice ? notice->FindPath("Panel/Retry") : nullptr;
        if (!retry) continue;
        if (auto* button = retry->GetComponent<eng::Button>()) button->interactable = !on;
        if (eng::Object* label = retry->FindPath("Label"))
            if (auto* text = label->GetComponent<eng::Text>()) {
                // The authored label is remembered here and put back when the trying ends.
                if (on) retryLabel_ = text->text;
                text->SetText(on ? kTryingLabel : retryLabel_);
            }
        if (eng::Object* icon = retry->FindPath("Icon")) icon->rect().localRotation = 0;
    }
}

void MenuStartup::CloseLoading() {
    if (!groupLoading) return;
    groupLoading->rect().anchoredPosition = {0, 1200};
    // A canvas taller than 1200 would still show the cover's lower edge; nothing is left for it
    // to do, so it goes out of the frame as well.
    groupLoading->SetActive(false);
    if (textConnecting) textConnecting->obj().SetActive(false);
}

void MenuStartup::ShowSaveNoticeOnce() {
    SaveManager* save = services_.save;
    // The notice needs a replaced save and its panel, and only the first build in the process may
    // show it.
    if (firstBuildOfProcess && save && save->saveReplaced && objectSaveUnreadable) {
        const std::string& path = save->unreadableSavePath;
        std::string text = path.empty() ? saveUnreadableNoCopyText : saveUnreadableText;
        // With no text object for the path, it goes on a new line under the message instead.
        if (!path.empty() && !textSaveUnreadablePath) text += "\n" + path;
        if (textSaveUnreadable) textSaveUnreadable->SetText(text);
        if (textSaveUnreadablePath) {
            textSaveUnreadablePath->SetText(path);
            textSaveUnreadablePath->obj().SetActive(!path.empty());
        }
        objectSaveUnreadable->SetActive(true);
        eng::Events::Emit("notice.save", {{"path", path}});
    }
    // Cleared even when there was nothing to show, so a later menu scene stays quiet too.
    firstBuildOfProcess = false;
}

void MenuStartup::CloseSaveNotice() {
    services_.Click();
    SetActive(objectSaveUnreadable, false);
}
