#pragma once
#include <string>

#include "core/Singleton.h"
#include "engine/core/Math.h"
#include "engine/resources/Picture.h"
#include "engine/scene/Binder.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Widgets.h"

namespace eng {
class Animator;
}  // namespace eng

// Plays the menu's flying reward pictures: bursts that spring out of a point and fly to a counter,
// a single picture flying into an upgrade, and the three chest triggers of the lucky draw.
//
// It lives for the whole process. Each menu scene brings its own copy with the layer the pictures
// fly in (drawn over that scene's windows); the copy gives its layer to the instance and passes
// every call on to it, so an authored reference to the copy is as good as the instance:
//   menuAnimation->RewardsGetBurst(5, picture, chest->WorldPosition(), coins->WorldPosition());
class MenuAnimation : public Framework::Singleton<MenuAnimation> {
public:
    eng::Object* pageAnimation = nullptr;  // the layer the copies are made in
    eng::Image* item = nullptr;            // the template picture, copied for every flying picture
    eng::Ease easeOutExpo = eng::Ease::OutExpo;

    void bind(eng::Binder& b) override;
    void Awake() override;

    // Positions are canvas positions of objects' pivots (WorldPosition below).
    void RewardsGetBurst(int _burstCount, const eng::Picture& _imageItem, eng::Vec2 _sourcePosition,
                         eng::Vec2 _targetPosition);
    void FragmentConsume(const eng::Picture& _imageItem, eng::Vec2 _sourcePosition, eng::Vec2 _targetPosition);
    void RevealChest(eng::Animator* _anim);
    void OpenChest(eng::Animator* _anim);
    void CloseChest(eng::Animator* _anim);

    // Where an object's pivot is on the canvas.
    static eng::Vec2 WorldPosition(const eng::Object* o);
    // The anchored position that puts a child of `parent` (with the child's anchors and pivot) at a
    // canvas point.
    static eng::Vec2 AnchoredPositionFor(const eng::Object& child, const eng::Object& parent, eng::Vec2 world);

    // Copies flying right now, for tests.
    int flying() const;

private:
    // The live layer and template: the instance's, taken from the newest menu scene.
    MenuAnimation* Target();
    eng::Object* MakeCopy(const eng::Picture& picture, eng::Vec2 source);
    void Adopt(eng::Object* layer, eng::Image* templ);

    eng::Weak<eng::Object> layer_;
    eng::Weak<eng::Image> template_;
};
