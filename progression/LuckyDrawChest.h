#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace eng {
class Animator;
}

// Sits on a lucky-draw chest beside its animation state machine. The chest's picture is drawn by
// its child "IMG_Chest" (so the glow can lie behind it), and the children with animation state
// machines of their own (the prize, the glow) follow the chest: whenever the chest enters a state,
// each of them plays its state of the same name.
class LuckyDrawChest : public eng::Component {
public:
    void Awake() override;
    void LateUpdate() override;
    // Plays the chest's current state on the children now (also used after a copy is made).
    void Follow();

private:
    eng::Animator* chest_ = nullptr;
    std::string state_;
};
