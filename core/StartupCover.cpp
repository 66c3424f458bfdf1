#include "core/StartupCover.h"

#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Widgets.h"

QUORREL_COMPONENT(StartupCover);

void StartupCover::bind(eng::Binder& b) {
    b.ref("status", status);
    b.ref("notice", notice);
    b.value("readyText", readyText);
    b.value("failedText", failedText);
    b.value("failureNotice", failureNotice);
    b.value("replacedNotice", replacedNotice);
}

void StartupCover::Start() {
    SaveManager* sm = SaveManager::instance;
    if (!sm) {
        eng::Log::Error("{}: no save manager in the scene; start-up cannot run", obj().Path());
        return;
    }
    // The save manager outlives this scene; the handlers check that the cover is still there.
    std::weak_ptr<bool> alive = aliveToken();
    sm->connectSuccessCallback = [this, alive] {
        auto a = alive.lock();
        if (!a || !*a) return;
        const SaveManager& s = *SaveManager::instance;
        eng::Events::Emit("startup.ok", {{"totalDaysPlayed", s.playerData->totalDaysPlayed},
                                         {"loginGapBonus", s.loginGapBonus},
                                         {"saveReplaced", s.saveReplaced}});
        ShowSuccess();
    };
    sm->connectFailCallback = [this, alive](int code) {
        auto a = alive.lock();
        if (!a || !*a) return;
        eng::Events::Emit("startup.failed", {{"code", code}});
        ShowFailure(code);
    };
    // Back in the menu after start-up: nothing new to report, only the texts to set.
    if (sm->loadSuccessful) ShowSuccess();
    else if (!sm->requestInFlight() && sm->lastFailure() != 0) ShowFailure(sm->lastFailure());
}

void StartupCover::ShowSuccess() {
    if (status) status->SetText(readyText);
    const SaveManager* sm = SaveManager::instance;
    if (sm && sm->saveReplaced) ShowNotice(replacedNotice);
    else if (notice) notice->obj().SetActive(false);
}

void StartupCover::ShowFailure(int code) {
    if (status) status->SetText(failedText);
    std::string text = failureNotice;
    if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, std::to_string(code));
    ShowNotice(text);
}

void StartupCover::ShowNotice(const std::string& text) {
    if (!notice) return;
    notice->SetText(text);
    notice->obj().SetActive(true);
}
