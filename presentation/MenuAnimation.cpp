/*
 * Plays the menu's flying reward pictures and triggers its chest animations. One instance does the
 * flying: a later copy passes its layer and template to it through Adopt, and calls made on that
 * copy are redirected by Target. Each flight clones the template with MakeCopy, moves the clone by
 * tweens and destroys it on a timer. Positions come in as world coordinates and are converted by
 * AnchoredPositionFor, since tweens move anchored positions.
 */
#include "presentation/MenuAnimation.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/UserConfig.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"

QUORREL_COMPONENT(MenuAnimation);

void MenuAnimation::bind(eng::Binder& b) {
    b.ref("pageAnimation", pageAnimation);
    b.ref("item", item);
    b.value("easeOutExpo", easeOutExpo);
}

void MenuAnimation::Awake() {
    if (instance && instance != this) {
        // A menu scene loaded again: its layer is the one on screen now. This copy stays with its
        // scene and hands every call to the instance.
        instance->Adopt(pageAnimation, item);
        return;
    }
    if (!AwakeSingleton()) return;
    Adopt(pageAnimation, item);
}

// Layer and template change together or not at all, so a menu lacking one of them leaves the
// earlier pair in place.
void MenuAnimation::Adopt(eng::Object* layer, eng::Image* templ) {
    if (!layer || !templ) {
        eng::Log::Error("{}: MenuAnimation needs its layer (pageAnimation) and template picture (item)", obj().Path());
        return;
    }
    pageAnimation = layer;
    item = templ;
    layer_.Reset(layer);
    template_.Reset(templ);
}

// Callers must use the returned object's members and not their own, as this copy's handles may
// never have been set. Null means there is nowhere to play, and the caller gives up.
MenuAnimation* MenuAnimation::Target() {
    MenuAnimation* t = (instance && instance != this) ? instance : this;
    if (!t->layer_ || !t->template_) {
        eng::Log::Error("MenuAnimation: no layer to play in (the menu scene has none)");
        return nullptr;
    }
    return t;
}

eng::Vec2 MenuAnimation::WorldPosition(const eng::Object* o) {
    return o ? o->WorldTransform().Apply({0, 0}) : eng::Vec2{};
}

// An anchored position is measured from the pivot's place between the anchors. In a parent with x
// -400 and width 800, anchors at 0.5 put that reference at 0, so a local x of 150 stays 150; with
// anchors at 0 the reference is -400 and the result 550. A transform that cannot be inverted gives
// zero.
eng::Vec2 MenuAnimation::AnchoredPositionFor(const eng::Object& child, const eng::Object& parent, eng::Vec2 world) {
    auto inv = parent.WorldTransform().Inverse();
    if (!inv) return {};
    eng::Vec2 local = inv->Apply(world);
    eng::Rect pr = parent.LocalRect();
    const auto& r = child.rect();
    eng::Vec2 anchorRef{pr.x + pr.w * (r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x),
                        pr.y + pr.h * (r.anchorMin.y + (r.anchorMax.y - r.anchorMin.y) * r.pivot.y)};
    return local - anchorRef;
}

eng::Object* MenuAnimation::MakeCopy(const eng::Picture& picture, eng::Vec2 source) {
    eng::Object* layer = layer_.get();
    eng::Image* templ = template_.get();
    // The template is a picture: its copy is made field by field, which is quick enough for a
    // burst of twenty in one frame.
    eng::Object* copy = layer->AddChild("Flying");
    // The rect is copied before the position is worked out, because the conversion reads its
    // anchors and pivot.
    copy->rect() = templ->obj().rect();
    auto* img = copy->AddComponent<eng::Image>();
    img->picture = picture;
    img->color = templ->color;
    img->preserveAspect = templ->preserveAspect;
    // A picture in flight must not catch taps meant for the buttons below it.
    img->raycastTarget = false;
    copy->rect().anchoredPosition = AnchoredPositionFor(*copy, *layer, source);
    return copy;
}

void MenuAnimation::RewardsGetBurst(int _burstCount, const eng::Picture& _imageItem, eng::Vec2 _sourcePosition,
                                    eng::Vec2 _targetPosition) {
    MenuAnimation* t = Target();
    if (!t) return;
    eng::Image* templ = t->template_.get();
    // The template itself takes the picture and the 60 by 60 size, and MakeCopy passes the size
    // on. This happens even for a count of zero.
    templ->picture = _imageItem;
    templ->obj().rect().sizeDelta = {60, 60};
    if (_burstCount <= 0) return;
    // Calm effects: a few pictures that spread a little instead of a spray.
    const bool calm = eng::UserConfig::Current().prefs().reduceMotion;
    // Calm mode turns a burst of 20 into 3 and leaves a burst of 2 alone.
    const int count = calm ? std::min(_burstCount, 3) : _burstCount;
    const float spread = calm ? 40.f : 120.f;
    eng::Object* layer = t->layer_.get();
    auto& tweens = layer->world()->tweens();
    auto& rng = eng::Random::Global();
    for (int i = 0; i < count; ++i) {
        eng::Object* copy = t->MakeCopy(_imageItem, _sourcePosition);
        if (!copy) return;
        eng::Vec2 spring{rng.Range(_sourcePosition.x - spread, _sourcePosition.x + spread),
                         rng.Range(_sourcePosition.y - spread, _sourcePosition.y + spread)};
        // Each copy spreads out for 0.4 seconds, rests until 1.2, then flies to the target until
        // 1.7. The timed destroy at 1.8 has to stay behind that end, or pictures would vanish on
        // the way.
        tweens.Move(copy, AnchoredPositionFor(*copy, *layer, spring), 0.4f).Ease(t->easeOutExpo);
        tweens.Move(copy, AnchoredPositionFor(*copy, *layer, _targetPosition), 0.5f).Ease(t->easeOutExpo).Delay(1.2f);
        copy->Destroy(1.8f);
    }
}

void MenuAnimation::FragmentConsume(const eng::Picture& _imageItem, eng::Vec2 _sourcePosition,
                                    eng::Vec2 _targetPosition) {
    MenuAnimation* t = Target();
    if (!t) return;
    eng::Image* templ = t->template_.get();
    templ->picture = _imageItem;
    templ->obj().rect().sizeDelta = {60, 60};
    eng::Object* copy = t->MakeCopy(_imageItem, _sourcePosition);
    if (!copy) return;
    eng::Object* layer = t->layer_.get();
    layer->world()->tweens().Move(copy, AnchoredPositionFor(*copy, *layer, _targetPosition), 0.5f).Ease(t->easeOutExpo);
    // Just after the 0.5 second flight; a longer flight needs a later destroy.
    copy->Destroy(0.55f);
}

void MenuAnimation::RevealChest(eng::Animator* _anim) {
    if (_anim) _anim->SetTrigger("RevealChest");
}

void MenuAnimation::OpenChest(eng::Animator* _anim) {
    if (_anim) _anim->SetTrigger("OpenChest");
}

void MenuAnimation::CloseChest(eng::Animator* _anim) {
    if (_anim) _anim->SetTrigger("CloseChest");
}

// Counts active children of the layer in use, leaving out the template, which may sit in the same
// layer, and copies already marked as destroyed.
int MenuAnimation::flying() const {
    const MenuAnimation* t = (instance && instance != this) ? instance : this;
    eng::Object* layer = t->layer_.get();
    eng::Image* templ = t->template_.get();
    if (!layer) return 0;
    int n = 0;
    for (auto& c : layer->children())
        if (!c->destroyed() && c->activeSelf() && (!templ || c.get() != &templ->obj())) ++n;
    return n;
}
