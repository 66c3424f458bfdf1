#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

namespace eng {
class RawImage;
}

// Scrolls the texture of the raw image on its object: the texture rectangle's position moves by
// `speed` texture widths and heights a second, its size stays.
class UV : public eng::Component {
public:
    eng::Vec2 speed{0, 0};
    eng::RawImage* image = nullptr;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;
};
