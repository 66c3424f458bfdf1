/*
 * Implements the scene tree: ownership of children and components, lookups by name, the callbacks
 * that follow a change of active state, and rectangle layout. Children are owned through
 * unique_ptr and point back with a raw pointer, so moving one means detaching it, then fixing
 * parent_ and world_. While world_ is null, components that are added wait to be awoken.
 * Rectangles and transforms are computed on each call by recursing up to the root, with nothing
 * cached.
 */
#include "engine/scene/Object.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"

namespace eng {

Object::Object(std::string name) : name_(std::move(name)), alive_(std::make_shared<bool>(true)) {}

// The token is cleared first, so a Weak to this object already reads null while its children and
// components go.
Object::~Object() {
    *alive_ = false;
    // Children first, so a component's OnDestroy may still look at its parent.
    children_.clear();
    for (auto& c : components_) {
        if (c->awoken_) c->OnDestroy();
        *c->alive_ = false;
        if (world_) world_->routines().StopAll(c.get());
    }
    // Freed only after the loop, so one component's OnDestroy can still reach the others on this
    // object.
    components_.clear();
}

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

static void NotifyEnableChange(Object* o, bool nowActive) {
    // Only objects whose own flag is on change state with an ancestor.
    if (!o->activeSelf()) return;
    for (auto& c : o->components()) {
        if (!c->enabled() || !c->awoken()) continue;
        if (nowActive) c->OnEnable();
        else {
            c->OnDisable();
            c->StopAllRoutines();
        }
    }
    for (auto& ch : o->children()) NotifyEnableChange(ch.get(), nowActive);
}

// Callbacks run only when the effective state changes. Turning a child off under an inactive
// parent sets the flag and returns, since both readings of activeInHierarchy are false.
void Object::SetActive(bool active) {
    if (active_ == active) return;
    bool wasActive = activeInHierarchy();
    active_ = active;
    bool nowActive = activeInHierarchy();
    if (wasActive == nowActive) return;
    if (nowActive) {
        // First activation awakes what has not been awoken; the others get OnEnable.
        NotifyEnableChange(this, true);
        // Has to follow the walk above: it awakes and enables the rest, and in the reverse order
        // those would get OnEnable twice.
        if (world_) world_->NotifyActivated(this);
    } else {
        active_ = true;  // walk with the old state so OnDisable sees the components as they were
        NotifyEnableChange(this, false);
        active_ = false;
    }
}

Object* Object::Find(std::string_view childName) const {
    for (auto& c : children_)
        if (!c->destroyed_ && c->name_ == childName) return c.get();
    return nullptr;
}

// Consumes one part per turn; empty parts and "." are skipped, so a//b equals a/b. A missing name,
// or ".." at the root, makes cur null and ends the loop.
Object* Object::FindPath(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") cur = cur->parent_;
        else cur = cur->Find(part);
    }
    return const_cast<Object*>(cur);
}

std::string Object::Path() const {
    std::string p = name_;
    for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

Object* Object::Root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

Object* Object::AddChild(std::string childName) {
    auto c = std::make_unique<Object>(std::move(childName));
    c->parent_ = this;
    c->world_ = world_;
    children_.push_back(std::move(c));
    return children_.back().get();
}

Object* Object::AdoptChild(std::unique_ptr<Object> child) {
    child->parent_ = this;
    child->SetWorldRecursive(world_);
    children_.push_back(std::move(child));
    return children_.back().get();
}

// Leaves world_ set, because the destructor needs it to stop routines when the caller drops the
// result.
std::unique_ptr<Object> Object::Detach(Object* childPtr) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == childPtr; });
    if (it == children_.end()) return nullptr;
    auto owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void Object::SetWorldRecursive(World* w) {
    world_ = w;
    for (auto& c : children_) c->SetWorldRecursive(w);
}

void Object::SetParent(Object* newParent) {
    if (newParent == parent_ || newParent == this) return;
    for (Object* p = newParent; p; p = p->parent_)
        if (p == this) {
            Log::Error("cannot move {} under its own descendant", Path());
            return;
        }
    if (!parent_) {
        Log::Error("SetParent on root object {} is not supported", name_);
        return;
    }
    auto owned = parent_->Detach(this);
    if (!newParent) {
        Log::Error("SetParent(nullptr) on {} is not supported", name_);
        return;
    }
    owned->parent_ = newParent;
    owned->SetWorldRecursive(newParent->world_);
    newParent->children_.push_back(std::move(owned));
}

int Object::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return int(i);
    return 0;
}

// index is the final position. With A B C D, moving A to 2 leaves B C D after the erase and gives
// B C A D, so moving forward needs no correction.
void Object::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    int from = siblingIndex();
    index = std::clamp(index, 0, int(sib.size()) - 1);
    if (from == index) return;
    auto owned = std::move(sib[from]);
    sib.erase(sib.begin() + from);
    sib.insert(sib.begin() + index, std::move(owned));
}

void Object::SetAsLastSibling() { SetSiblingIndex(parent_ ? int(parent_->children_.size()) - 1 : 0); }
void Object::SetAsFirstSibling() { SetSiblingIndex(0); }

Component* Object::AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

Component* Object::Attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // Added at run time to a live object: awake at once. Trees being instantiated have no world
    // yet, so their components wait until everything is created and bound.
    if (world_ && activeInHierarchy()) {
        // Set before Awake so that an AwakeTree started from within it does not awake this
        // component again.
        raw->awoken_ = true;
        raw->Awake();
        if (raw->enabled_ && raw->object_) raw->OnEnable();
    }
    return raw;
}

Vec2 Object::parentSize() const {
    if (parent_) {
        Rect r = parent_->LocalRect();
        return {r.w, r.h};
    }
    return world_ ? world_->canvasSize() : Vec2{600, 1140};
}

// Example: x anchors 0 and 1 in a parent 600 wide with sizeDelta.x = -40 give w = 560, and pivot
// 0.5 puts the left edge at -280.
Rect Object::LocalRect() const {
    Vec2 ps = parentSize();
    float w = (rect_.anchorMax.x - rect_.anchorMin.x) * ps.x + rect_.sizeDelta.x;
    float h = (rect_.anchorMax.y - rect_.anchorMin.y) * ps.y + rect_.sizeDelta.y;
    return {-rect_.pivot.x * w, -rect_.pivot.y * h, w, h};
}

// With a 600 by 1140 parent and centred pivot, the parent's corner is (-300, -570). Both anchors
// at (0.5, 1) then give (0, 570), and anchoredPosition (0, -40) puts the pivot at (0, 530). Where
// the anchors differ, pivot picks the point between them. A root measures from (0, 0).
Affine Object::LocalTransform() const {
    // Position of the pivot in the parent's local space (whose origin is the parent's pivot).
    Vec2 ps = parentSize();
    Vec2 parentOrigin{0, 0};  // lower-left corner of the parent's rectangle in its local space
    if (parent_) {
        Rect pr = parent_->LocalRect();
        parentOrigin = {pr.x, pr.y};
    }
    Vec2 anchorRef{parentOrigin.x + ps.x * (rect_.anchorMin.x + (rect_.anchorMax.x - rect_.anchorMin.x) * rect_.pivot.x),
                   parentOrigin.y + ps.y * (rect_.anchorMin.y + (rect_.anchorMax.y - rect_.anchorMin.y) * rect_.pivot.y)};
    return Affine::Trs(anchorRef + rect_.anchoredPosition, rect_.localRotation, rect_.localScale);
}

Affine Object::WorldTransform() const {
    return parent_ ? parent_->WorldTransform() * LocalTransform() : LocalTransform();
}

Vec2 Object::WorldCenter() const {
    Rect r = LocalRect();
    return WorldTransform().Apply(r.Center());
}

// A delayed call leaves destroyed_ false, so a later call without delay can still destroy the
// object sooner. Without a world only the mark is set, and freeing is left to the owner.
void Object::Destroy(float delaySeconds) {
    if (destroyed_) return;
    if (world_) world_->ScheduleDestroy(this, delaySeconds);
    else destroyed_ = true;
}

// DoLoadScene checks the flag on roots only, so the whole tree around this object survives.
void Object::DontDestroyOnLoad() {
    Root()->persistent_ = true;
}

}  // namespace eng
