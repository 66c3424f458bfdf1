#pragma once
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

namespace eng {

// Fades a whole subtree and can make it ignore the pointer.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;
    void bind(Binder& b) override {
        b.value("alpha", alpha);
        b.value("blocksRaycasts", blocksRaycasts);
        b.value("interactable", interactable);
    }
};

// Clips the drawing of its object's subtree to its rectangle (axis-aligned).
class RectMask : public Component {};

}  // namespace eng
