/*
 * The first copy to wake claims the static slot and outlives scene loads, while a later copy
 * deactivates and destroys its object.
 */
#include "core/DontDestroy.h"

#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"

QUORREL_COMPONENT(DontDestroy);

void DontDestroy::Awake() {
    if (instance && instance != this) {
        obj().SetActive(false);
        obj().Destroy();
        return;
    }
    instance = this;
    obj().DontDestroyOnLoad();
}

DontDestroy::~DontDestroy() {
    if (instance == this) instance = nullptr;
}
