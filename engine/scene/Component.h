#pragma once
#include <memory>
#include <string>

#include "engine/routine/Routine.h"
#include "engine/scene/Object.h"

namespace eng {

class Binder;
class DrawContext;

// Base of every behaviour and widget. Lifecycle: Awake when the object is first active in the
// scene (after every component of a loaded scene or template was created and bound), Start before
// its first Update, then Update and LateUpdate once a frame while active and enabled,
// OnApplicationQuit at quit, OnDestroy when the object goes.
class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object* object() const { return object_; }
    Object& obj() const { return *object_; }
    World* world() const { return object_ ? object_->world() : nullptr; }
    const std::string& typeName() const { return typeName_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}
    // Authored fields, read from and resolved against the layout.
    virtual void bind(Binder&) {}
    // Visual components draw themselves here; the renderer walks the tree in sibling order.
    virtual void Draw(DrawContext&) {}

    // Step routines owned by this component; they end when it is destroyed or its object is
    // deactivated.
    RoutineScheduler::Id StartRoutine(Routine r, std::string label = {});
    void StopRoutine(RoutineScheduler::Id id);
    void StopAllRoutines();

    const std::shared_ptr<bool>& aliveToken() const { return alive_; }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class Object;
    friend class World;
    friend class ComponentRegistry;
    Object* object_ = nullptr;
    std::string typeName_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    std::shared_ptr<bool> alive_;
};

}  // namespace eng
