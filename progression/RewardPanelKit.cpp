/*
 * Gives the reward panels their common helpers and lays out reward items in centred rows. For a
 * video offer, StartCountdown runs a value from 6 to 1 and hands it to the panel's update handler,
 * and WriteCountdown can turn that value into the label and the ring. The helpers keep no state of
 * their own; the countdown's id belongs to the caller, who needs it to cancel.
 */
#include "progression/RewardPanelKit.h"

#include <cmath>
#include <limits>

#include "core/GameManager.h"
#include "core/RewardedAds.h"
#include "engine/ads/Ads.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"

QUORREL_COMPONENT(RewardRowLayout);

namespace RewardPanelKit {

// Goes from the cheapest source to the widest search and returns the first hit. The result is not
// stored, so a later call can find a wrapper that appeared since.
RewardedAds* FindRewardedAds(GameManager* gameManager) {
    if (!gameManager) gameManager = GameManager::instance;
    if (gameManager && gameManager->rewardedAds) return gameManager->rewardedAds;
    if (gameManager)
        if (auto* ads = gameManager->obj().GetComponentInChildren<RewardedAds>(true)) return ads;
    // Elsewhere in the scene (a session laid out without it on the manager's own object).
    if (eng::World* w = eng::World::Current())
        for (auto& r : w->roots())
            if (auto* ads = r->GetComponentInChildren<RewardedAds>(true)) return ads;
    return nullptr;
}

bool AdOnScreen() { return eng::Ads::Service().IsShowing(); }

void Show(eng::Object* o, bool on) {
    // Looks at the object's own flag, not its parents', and calls SetActive only on a real change.
    if (o && o->activeSelf() != on) o->SetActive(on);
}

void Show(eng::Component* c, bool on) {
    if (c) Show(c->object(), on);
}

// Parents count here: after Show(c, true) this is still false while a parent is hidden.
bool Shown(const eng::Component* c) { return c && c->object() && c->object()->activeInHierarchy(); }

void BindClick(eng::Button* button, std::function<void()> fn) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(fn));
}

// A scene object in the template wins over its layout name. The result is null when there is no
// world or the template is empty, so callers must check it.
eng::Object* Instantiate(const eng::Template& t, eng::Object* parent) {
    eng::World* world = parent && parent->world() ? parent->world() : eng::World::Current();
    if (!world || t.empty()) return nullptr;
    if (t.object) return world->Instantiate(*t.object, parent);
    return world->Instantiate(t.layout, parent);
}

void WriteCountdown(eng::Text* text, eng::Image* ring, float value) {
    // Seconds left on the video offer, with their unit: a bare digit on a button reads as a badge.
    if (text) text->SetText(std::to_string(int(std::floor(value))) + "s");
    // Maps 6 to 1 onto full to empty: at 3.5 the ring is half full and the label says "3s".
    if (ring) ring->fillAmount = std::clamp((value - 1.f) / kOfferSeconds, 0.f, 1.f);
}

// Five units over five seconds at linear ease, so the value drops by one a second. An id of 0
// means no countdown was started.
eng::TweenId StartCountdown(eng::Object* owner, std::function<void()> onStart, std::function<void(float)> onUpdate,
                            std::function<void()> onComplete) {
    eng::World* world = owner && owner->world() ? owner->world() : eng::World::Current();
    if (!world) return 0;
    return world->tweens()
        .Value(owner, 6.f, 1.f, kOfferSeconds)
        .Ease(eng::Ease::Linear)
        .OnStart(std::move(onStart))
        .OnUpdate(std::move(onUpdate))
        .OnComplete(std::move(onComplete))
        .id();
}

std::string FormatF0(float value) {
    // Rounding NaN or infinity to an integer has no defined result. Halves round away from zero,
    // so 2.5 gives "3".
    if (!std::isfinite(value)) return "0";
    return std::to_string(std::llround(double(value)));
}

// Doubles in 64 bits before clamping: 1500000000 gives 2147483647.
int32_t SaturatingDouble(int32_t v) {
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    return int32_t(std::clamp(int64_t(v) * 2, lo, hi));
}

}  // namespace RewardPanelKit

void RewardRowLayout::bind(eng::Binder& b) {
    b.value("spacing", spacing);
    b.value("rowSpacing", rowSpacing);
    b.value("perRow", perRow);
}

void RewardRowLayout::Arrange() {
    std::vector<eng::Object*> shown;
    for (auto& ch : obj().children())
        if (ch->activeSelf() && !ch->destroyed()) shown.push_back(ch.get());
    const int n = int(shown.size());
    // A bound perRow of 0 or less would otherwise divide by zero.
    const int per = std::max(1, perRow);
    const int rows = (n + per - 1) / per;
    for (int i = 0; i < n; ++i) {
        int row = i / per;
        // The last row is centred on its own count. Six items at the default 4 per row and 110
        // spacing put the first row at x -165, -55, 55 and 165, and the last two at -55 and 55;
        // with 140 between rows, y is 70 and then -70.
        int inRow = std::min(per, n - row * per);
        int col = i % per;
        float x = (float(col) - float(inRow - 1) * 0.5f) * spacing;
        float y = (float(rows - 1) * 0.5f - float(row)) * rowSpacing;
        shown[size_t(i)]->rect().anchoredPosition = {x, y};
    }
}
