#pragma once
#include <functional>
#include <string>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "menu/MenuServices.h"

namespace eng {
class Text;
}

// The menu's start-up: the loading cover until the server time has answered, the notices when it
// did not (no internet, server down, with a retry), and the note that an unreadable save was put
// aside. Once the save record is there it asks the menu to build itself.
class MenuStartup {
public:
    // Authored on the menu (bound under the menu's own field names).
    eng::Object* groupLoading = nullptr;
    eng::Object* objectInternetDown = nullptr;
    eng::Object* objectServerDown = nullptr;
    eng::Text* textConnecting = nullptr;  // "Trying again..." under the notice while a retry is out
    eng::Object* objectSaveUnreadable = nullptr;
    eng::Text* textSaveUnreadable = nullptr;
    eng::Text* textSaveUnreadablePath = nullptr;  // the kept copy's path on a line of its own
    std::string saveUnreadableText =
        "Your old progress could not be read, so a fresh game was started. A copy of the old save was kept at:";
    std::string saveUnreadableNoCopyText =
        "Your old progress could not be read, so a fresh game was started. The old save could not be kept.";

    // Builds the menu; called once the save record is there.
    std::function<void()> build;

    MenuStartup(eng::Component& owner, const MenuServices& services) : owner_(owner), services_(services) {}
    void Bind(eng::Binder& b);

    // The menu's own steps: waking takes the save manager's start-up slots; a record read before
    // the scene started has the menu built at the end of its first frame, once every panel of the
    // scene has started.
    void Awake();
    void Start(bool menuBuilt);
    void LateUpdate(bool menuBuilt);

    void ConnectedToServer();
    void ConnectionFail(int option);
    void RetryConnection();
    void CloseLoading();
    // The unreadable-save note, once a process: a later menu scene does not show it again.
    void ShowSaveNoticeOnce();
    void CloseSaveNotice();

private:
    // The loading cover writes its own notes into the same slots when it starts: both are kept.
    void KeepCoverCallbacks(bool menuBuilt);
    // While a retry is out, the notices' Retry buttons spin and say so; a refusal that comes back
    // at once still shows the spin for a moment, or the press would look ignored.
    void ShowTrying(bool on);
    void ShowFailure(int option);

    eng::Component& owner_;
    const MenuServices& services_;
    bool buildPending_ = false;
    bool trying_ = false;
    float tryingFor_ = 0;
    int pendingFailure_ = -1;  // a failure that came back while the spin was still showing
    std::string retryLabel_;
};
