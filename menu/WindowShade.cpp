/*
 * Each frame turns the target's position or scale into a fraction shown, and that into a picture.
 */
#include "menu/WindowShade.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Registry.h"
#include "engine/ui/Widgets.h"

QUORREL_COMPONENT(WindowShade);

void WindowShade::bind(eng::Binder& b) {
    b.ref("target", target);
    b.value("byScale", byScale);
    b.value("distance", distance);
    b.value("steps", steps);
}

void WindowShade::Awake() {
    image_ = obj().GetComponent<eng::Image>();
    // Sets the shade before the first frame is drawn.
    LateUpdate();
}

void WindowShade::LateUpdate() {
    if (!target || !image_) return;
    const auto& r = target->rect();
    // With distance 1200, a target at y -600 gives 0.5; the floor of 1 avoids dividing by zero.
    shown_ = byScale ? std::clamp(std::fabs(r.localScale.x), 0.f, 1.f)
                     : std::clamp(1.f - std::fabs(r.anchoredPosition.y) / std::max(1.f, distance), 0.f, 1.f);
    const int n = int(steps.size());
    // Of 4 steps, 0.5 picks steps[1]; 0.1 rounds to 0 and is transparent.
    const int step = int(std::lround(shown_ * float(n)));
    image_->color.a = step > 0 ? 1.f : 0.f;
    if (step > 0) image_->picture = steps[size_t(step - 1)];
    image_->raycastTarget = shown_ > 0.01f;
}
