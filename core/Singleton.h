#pragma once
#include <string>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

namespace Framework {

// The class name of a type without its namespaces ("GameManager").
std::string ClassNameOf(const std::type_info& type);

// Base of the managers that live for the whole process. The first component of a kind to be
// created becomes the instance, renames its object "~<name>" and keeps it across scene loads;
// a later copy (a scene loaded again) takes its own object down with it.
template <class T> class Singleton : public eng::Component {
public:
    static inline T* instance = nullptr;

    // The instance, made on a new root object named after the class when there is none.
    static T* Instance() {
        if (!instance) {
            eng::World* world = eng::World::Current();
            if (!world) {
                eng::Log::Error("{}: no world to create the instance in", ClassNameOf(typeid(T)));
                return nullptr;
            }
            world->CreateRoot(ClassNameOf(typeid(T)))->template AddComponent<T>();
        }
        return instance;
    }

    // Destroys the instance's object and forgets it.
    static void Destroy() {
        if (!instance) return;
        self_->obj().Destroy();
        instance = nullptr;
        self_ = nullptr;
    }

    ~Singleton() override {
        if (self_ == this) {
            instance = nullptr;
            self_ = nullptr;
        }
    }

protected:
    // The creation step; every T calls it first in Awake. False: this is a second copy, its object
    // is switched off (so nothing else on it starts) and destroyed, and the caller does nothing more.
    bool AwakeSingleton() {
        if (self_ == this) return true;
        if (instance) {
            obj().SetActive(false);
            obj().Destroy();
            return false;
        }
        instance = static_cast<T*>(this);
        self_ = this;
        obj().SetName("~" + obj().name());
        obj().DontDestroyOnLoad();
        return true;
    }

private:
    static inline Singleton* self_ = nullptr;
};

}  // namespace Framework
