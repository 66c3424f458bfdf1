#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Component;
class World;

// Layout rectangle of an object, in canvas units with y growing upward. The rectangle is placed
// by anchors in its parent's rectangle, then offset by anchoredPosition; pivot is the point
// (0..1 of its own size) that sits at that position and that scale and rotation turn about.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 localScale{1, 1};
    float localRotation = 0;  // degrees, counter-clockwise
};

// An object of the scene tree. Objects own their children and components. Destruction is
// deferred to the end of the frame, so a pointer taken during a frame stays valid for that frame;
// keep a Weak<T> across frames.
class Object {
public:
    explicit Object(std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    RectTransform& rect() { return rect_; }
    const RectTransform& rect() const { return rect_; }

    // Active flag of this object alone, and whether it and all its ancestors are active.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Object* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    // First direct child with that name.
    Object* Find(std::string_view childName) const;
    // "a/b/c" below this object; "" is this object; ".." steps to the parent.
    Object* FindPath(std::string_view path) const;
    // Path from the root of the tree, e.g. "Canvas/Menu/Play".
    std::string Path() const;
    Object* Root();

    // Creates a child at the end of the sibling list.
    Object* AddChild(std::string childName);
    // Takes a detached object (built from a layout) as the last child.
    Object* AdoptChild(std::unique_ptr<Object> child);
    // Moves this object under a new parent (at the end), keeping its local layout.
    void SetParent(Object* newParent);
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> c);
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (includeInactive || ch->activeSelf())
                if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_)
            if (includeInactive || ch->activeSelf()) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Layout: the world transform maps this object's local space (origin at its pivot) to canvas.
    Rect LocalRect() const;        // rectangle in local space
    Affine LocalTransform() const;  // local space to the parent's local space
    Affine WorldTransform() const;
    Vec2 WorldCenter() const;      // canvas position of the rectangle's centre
    Vec2 parentSize() const;       // size of the parent's rectangle (the canvas for a root)

    // Marks this object for destruction at the end of the frame (or after a delay in seconds).
    void Destroy(float delaySeconds = 0);
    bool destroyed() const { return destroyed_; }

    // Survives scene loads (only meaningful for root objects).
    void DontDestroyOnLoad();
    bool persistent() const { return persistent_; }

    World* world() const { return world_; }
    const std::shared_ptr<bool>& aliveToken() const { return alive_; }

private:
    friend class World;
    Component* Attach(std::unique_ptr<Component> c);
    void OnHierarchyActivated();
    void SetWorldRecursive(World* w);
    std::unique_ptr<Object> Detach(Object* childPtr);

    std::string name_;
    RectTransform rect_;
    bool active_ = true;
    bool destroyed_ = false;
    bool persistent_ = false;
    Object* parent_ = nullptr;
    World* world_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<bool> alive_;
};

// A reference that knows when its target was destroyed.
template <class T> class Weak {
public:
    Weak() = default;
    Weak(T* p) { Reset(p); }  // NOLINT: implicit on purpose
    void Reset(T* p) {
        ptr_ = p;
        token_ = p ? std::weak_ptr<bool>(p->aliveToken()) : std::weak_ptr<bool>();
    }
    T* get() const {
        auto t = token_.lock();
        return (t && *t) ? ptr_ : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
private:
    T* ptr_ = nullptr;
    std::weak_ptr<bool> token_;
};

}  // namespace eng
