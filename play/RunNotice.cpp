/*
 * Builds a centred message panel in code and lets it fade and remove itself. Show creates the
 * object and returns its component, or null when there is no world; Update then counts the time
 * down.
 */
#include "play/RunNotice.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Widgets.h"

RunNotice* RunNotice::Show(const std::string& text, float seconds) {
    eng::World* world = eng::World::Current();
    if (!world) return nullptr;
    // Looked up by its fixed name, so a new message replaces the one still showing.
    if (eng::Object* old = world->Find("~RunNotice")) old->Destroy();
    eng::Object* root = world->CreateRoot("~RunNotice");
    root->DontDestroyOnLoad();
    root->rect().anchorMin = root->rect().anchorMax = {0.5f, 0.5f};
    root->rect().anchoredPosition = {0, 0};
    root->rect().sizeDelta = {520, 180};
    auto* panel = root->AddComponent<eng::Image>();
    panel->picture.name = "play/notice";
    // Together with blocksRaycasts below, this lets presses reach the scene under the notice.
    panel->raycastTarget = false;
    root->AddComponent<eng::CanvasGroup>()->blocksRaycasts = false;
    eng::Object* label = root->AddChild("Text");
    label->rect().anchorMin = {0, 0};
    label->rect().anchorMax = {1, 1};
    // With stretched anchors the size is relative to the panel: 520 x 180 leaves 460 x 130 for the
    // text.
    label->rect().sizeDelta = {-60, -50};
    label->rect().anchoredPosition = {0, -6};
    auto* t = label->AddComponent<eng::Text>();
    t->text = text;
    t->fontSize = 30;
    t->color = {0x1E / 255.f, 0x14 / 255.f, 0x46 / 255.f, 1};
    auto* notice = root->AddComponent<RunNotice>();
    notice->seconds = seconds;
    return notice;
}

void RunNotice::Update() {
    // With 4 seconds, alpha is held at 1 until 3.5, is 0.5 at 3.75 and reaches 0 as the object is
    // destroyed.
    elapsed_ += eng::Time::deltaTime();
    // Fades out over its last half second.
    if (auto* g = obj().GetComponent<eng::CanvasGroup>()) g->alpha = std::clamp((seconds - elapsed_) / 0.5f, 0.f, 1.f);
    if (elapsed_ >= seconds) obj().Destroy();
}
