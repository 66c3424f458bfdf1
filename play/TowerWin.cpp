/*
 * Carries the result of a cleared climb over a scene change and shows it as a window. Show stores
 * the numbers in a pending component on a root that survives scene loads; its Update waits for the
 * menu's canvas, creates the window there and hands the numbers to Fill. Close shrinks the card
 * and then destroys the window.
 */
#include "play/TowerWin.h"

#include <fmt/format.h>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"

QUORREL_COMPONENT(TowerWin);

namespace {

// A malformed pattern falls back to the bare number, so 50 still shows as "50".
std::string Format(const std::string& pattern, int value) {
    try {
        return fmt::format(fmt::runtime(pattern), value);
    } catch (const fmt::format_error&) {
        return std::to_string(value);
    }
}

// Waits on a root of its own, across the scene load, until the menu is in view.
class TowerWinPending : public eng::Component {
public:
    int floors = 0, total = 0, best = 0;
    bool newBest = false;
    void Update() override {
        eng::World* w = world();
        if (!w || w->sceneName() != TowerWin::kScene) return;
        eng::Object* canvas = w->Find("Canvas");
        if (!canvas) return;
        // Removed before the window is made, so a layout that fails is tried once and not on every
        // frame. Fill below still reads this component's members, so Destroy must not free it at
        // once.
        obj().Destroy();
        eng::Object* shown = w->Instantiate(TowerWin::kLayout, canvas);
        TowerWin* win = shown ? shown->GetComponent<TowerWin>() : nullptr;
        if (!win) {
            eng::Log::Error("tower: the celebration {} could not be shown", TowerWin::kLayout);
            if (shown) shown->Destroy();
            return;
        }
        win->Fill(floors, total, best, newBest);
    }
};

}  // namespace

void TowerWin::bind(eng::Binder& b) {
    b.ref("floorsText", floorsText);
    b.ref("totalText", totalText);
    b.ref("bestText", bestText);
    b.ref("card", card);
    b.ref("rays", rays);
    b.ref("closeButton", closeButton);
    b.value("floorsFormat", floorsFormat);
    b.value("totalFormat", totalFormat);
    b.value("newBestWords", newBestWords);
    b.value("bestFormat", bestFormat);
}

void TowerWin::Awake() {
    if (closeButton) {
        closeButton->onClick.RemoveAllListeners();
        closeButton->onClick.AddListener([this] { Close(); });
    }
    auto& tweens = world()->tweens();
    if (card) {
        // The card grows from a fifth of its size, and OutBack takes it slightly past full size
        // before it settles.
        card->rect().localScale = {0.2f, 0.2f};
        tweens.Scale(card, {1, 1}, 0.45f).Ease(eng::Ease::OutBack);
    }
    if (rays) tweens.Rotate(rays, rays->rect().localRotation - 360, 12).Loop(eng::LoopMode::Clamp);
    if (GameManager* gm = GameManager::instance; gm && gm->audioManager) gm->audioManager->PlaySound(kFanfare);
}

void TowerWin::Fill(int floors, int total, int best, bool newBest) {
    if (floorsText) floorsText->SetText(Format(floorsFormat, floors));
    if (totalText) totalText->SetText(Format(totalFormat, total));
    if (bestText) bestText->SetText(newBest ? newBestWords : Format(bestFormat, best));
}

void TowerWin::Close() {
    // The window lives on for the 0.25 seconds of the shrink, and further taps in that time must
    // not start a second one.
    if (closing_) return;
    closing_ = true;
    if (GameManager* gm = GameManager::instance; gm && gm->audioManager) gm->audioManager->PlaySound(19);
    eng::Object* self = &obj();
    if (card) world()->tweens().Scale(card, {0, 0}, 0.25f).Ease(eng::Ease::InBack).OnComplete([self] { self->Destroy(); });
    else self->Destroy();
}

void TowerWin::Show(int floors, int total, int best, bool newBest) {
    eng::World* w = eng::World::Current();
    if (!w) return;
    // The fixed name is how a waiting celebration is found, which keeps it to one at a time.
    if (eng::Object* old = w->Find("~TowerWin")) old->Destroy();
    eng::Object* root = w->CreateRoot("~TowerWin");
    root->DontDestroyOnLoad();
    auto* pending = root->AddComponent<TowerWinPending>();
    pending->floors = floors;
    pending->total = total;
    pending->best = best;
    pending->newBest = newBest;
}
