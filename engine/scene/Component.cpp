/*
 * Runs a component's enable hooks and ties its routines to its lifetime, through a shared alive
 * token and its address as owner key.
 */
#include "engine/scene/Component.h"

#include "engine/scene/World.h"

namespace eng {

Component::Component() : alive_(std::make_shared<bool>(true)) {}

// A holder of the token still sees that the component is gone.
Component::~Component() { *alive_ = false; }

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Before waking, or in an inactive object, only the flag changes.
    if (!awoken_ || !object_ || !object_->activeInHierarchy()) return;
    if (e) OnEnable();
    else {
        OnDisable();
        // Last, so routines started by OnDisable are stopped too.
        StopAllRoutines();
    }
}

RoutineScheduler::Id Component::StartRoutine(Routine r, std::string label) {
    World* w = world() ? world() : World::Current();
    if (!w) return 0;
    if (label.empty()) label = typeName_.empty() ? std::string("routine") : typeName_;
    return w->routines().Start(std::move(r), alive_, this, object_ ? object_->Path() + ":" + label : label);
}

void Component::StopRoutine(RoutineScheduler::Id id) {
    if (World* w = world() ? world() : World::Current()) w->routines().Stop(id);
}

void Component::StopAllRoutines() {
    if (World* w = world() ? world() : World::Current()) w->routines().StopAll(this);
}

}  // namespace eng
