/*
 * Draws the chest's picture on a child image and keeps the children's animations in step with the
 * chest's state.
 */
#include "progression/LuckyDrawChest.h"

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Widgets.h"

QUORREL_COMPONENT(LuckyDrawChest);

void LuckyDrawChest::Awake() {
    chest_ = obj().GetComponent<eng::Animator>();
    if (!chest_) return;
    if (eng::Object* body = obj().Find("IMG_Chest"))
        if (auto* img = body->GetComponent<eng::Image>()) {
            chest_->onPicture = [img](const std::string& name) { img->picture = {name}; };
            chest_->onAlpha = [img](float a) { img->color.a = a; };
            // A picture set before the handlers were attached would otherwise be missed.
            if (!chest_->currentPicture().empty()) img->picture = {chest_->currentPicture()};
        }
}

void LuckyDrawChest::LateUpdate() {
    // Acts only on a change, so the children's animations aren't restarted every frame.
    if (chest_ && chest_->currentState() != state_) Follow();
}

void LuckyDrawChest::Follow() {
    if (!chest_) return;
    state_ = chest_->currentState();
    for (auto& ch : obj().children()) {
        auto* a = ch->GetComponent<eng::Animator>();
        // Children without a state of that name are left alone.
        if (a && a->definition() && a->definition()->Find(state_)) a->Play(state_);
    }
}
