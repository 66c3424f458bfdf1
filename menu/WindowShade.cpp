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
    b.value("maxAlpha", maxAlpha);
}

void WindowShade::Awake() {
    image_ = obj().GetComponent<eng::Image>();
    LateUpdate();
}

void WindowShade::LateUpdate() {
    if (!target || !image_) return;
    const auto& r = target->rect();
    shown_ = byScale ? std::clamp(std::fabs(r.localScale.x), 0.f, 1.f)
                     : std::clamp(1.f - std::fabs(r.anchoredPosition.y) / std::max(1.f, distance), 0.f, 1.f);
    image_->color.a = maxAlpha * shown_;
    image_->raycastTarget = shown_ > 0.01f;
}
