/*
 * Sets the texture offset from the clock each frame and clears it on quitting.
 */
#include "menu/UV.h"

#include "engine/core/Clock.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Widgets.h"

QUORREL_COMPONENT(UV);

void UV::bind(eng::Binder& b) { b.value("speed", speed); }

void UV::Awake() { image = obj().GetComponent<eng::RawImage>(); }

void UV::Update() {
    if (!image) return;
    // Total time, not summed steps, so images of equal speed stay aligned.
    const float t = float(eng::Time::time());
    image->uvRect.x = speed.x * t;
    image->uvRect.y = speed.y * t;
}

void UV::OnApplicationQuit() {
    if (!image) return;
    image->uvRect.x = 0;
    image->uvRect.y = 0;
}
