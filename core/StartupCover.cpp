/*
 * Polls SaveManager from LateUpdate and turns its start-up state into a status text and a notice,
 * while a bar follows picture loading. Success is final and is shown once. A failure is shown once
 * per attempt, because a request in flight clears shownFailure_.
 */
#include "core/StartupCover.h"

#include "core/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/resources/Pictures.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Widgets.h"

QUORREL_COMPONENT(StartupCover);

void StartupCover::bind(eng::Binder& b) {
    b.ref("status", status);
    b.ref("notice", notice);
    b.ref("progress", progress);
    b.ref("progressFill", progressFill);
    b.value("progressDelay", progressDelay);
    b.value("readyText", readyText);
    b.value("failedText", failedText);
    b.value("failureNotice", failureNotice);
    b.value("replacedNotice", replacedNotice);
    b.value("restoredNotice", restoredNotice);
    b.value("restoredUnkeptNotice", restoredUnkeptNotice);
}

void StartupCover::Awake() {
    // The cover's own pictures are first in the queue; its first frame shows them whole.
    std::vector<eng::Image*> images;
    obj().GetComponentsInChildren<eng::Image>(images, true);
    for (eng::Image* image : images)
        if (!image->picture.empty()) eng::Pictures::Get(image->picture.name);
    if (progress) progress->SetActive(false);
}

void StartupCover::OnEnable() { eng::Pictures::SetDrawLate(true); }
void StartupCover::OnDisable() { eng::Pictures::SetDrawLate(false); }
void StartupCover::OnDestroy() { eng::Pictures::SetDrawLate(false); }

void StartupCover::ShowProgress() {
    if (!progress) return;
    const eng::Pictures::Progress p = eng::Pictures::progress();
    if (p.finished()) {
        decodingSince_ = -1;
        progress->SetActive(false);
        return;
    }
    // A negative decodingSince_ means no wait is being timed; finishing resets it, so the next
    // batch gets its own delay.
    if (decodingSince_ < 0) decodingSince_ = eng::Time::time();
    // With a delay of 0.5, work first seen at 10.0 brings up the bar from 10.5; anything finished
    // sooner never shows it.
    if (eng::Time::time() - decodingSince_ < progressDelay) return;
    if (progressFill) progressFill->fillAmount = p.fraction();
    progress->SetActive(true);
}

void StartupCover::Start() {
    if (!SaveManager::instance) eng::Log::Error("{}: no save manager in the scene; start-up cannot run", obj().Path());
}

void StartupCover::LateUpdate() {
    // Runs before the early return below, so the bar keeps updating after success has been shown.
    ShowProgress();
    const SaveManager* sm = SaveManager::instance;
    if (!sm || shownSuccess_) return;
    if (sm->loadSuccessful) {
        shownSuccess_ = true;
        ShowSuccess();
    } else if (sm->requestInFlight()) {
        shownFailure_ = false;  // a retry is under way
    } else if (!shownFailure_ && sm->lastFailure() != 0) {
        // Set before showing, so later frames don't write the same failure again.
        shownFailure_ = true;
        ShowFailure(sm->lastFailure());
    }
}

void StartupCover::ShowSuccess() {
    if (status) status->SetText(readyText);
    const SaveManager* sm = SaveManager::instance;
    if (sm && sm->saveReplaced) {
        ShowNotice(replacedNotice);
    } else if (sm && sm->saveRestored) {
        // An empty path means the unreadable file could not be kept aside, which has its own text.
        std::string text = sm->unreadableSavePath.empty() ? restoredUnkeptNotice : restoredNotice;
        if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, sm->unreadableSavePath);
        ShowNotice(text);
    } else if (notice) {
        // Clears a failure notice left by an earlier attempt.
        notice->obj().SetActive(false);
    }
}

void StartupCover::ShowFailure(int code) {
    if (status) status->SetText(failedText);
    std::string text = failureNotice;
    // Code 1 puts "1" in place of the first "{}"; a text without that mark is shown unchanged.
    if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, std::to_string(code));
    ShowNotice(text);
}

void StartupCover::ShowNotice(const std::string& text) {
    if (!notice) return;
    notice->SetText(text);
    notice->obj().SetActive(true);
}
