#pragma once
#include "engine/scene/Binder.h"
#include "engine/scene/World.h"

// A copy of an authored template (an object of the scene or a layout file) under `parent`; none
// when there is nowhere to put it or nothing to copy.
inline eng::Object* CopyTemplate(eng::World* w, const eng::Template& t, eng::Object* parent) {
    if (!w || !parent) return nullptr;
    if (t.object) return w->Instantiate(*t.object, parent);
    if (!t.layout.empty()) return w->Instantiate(t.layout, parent);
    return nullptr;
}
