#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace eng {

// Component classes by name, so layouts can name them. Register a class in its .cpp file:
//   QUORREL_COMPONENT(Image);
class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();
    static void Register(const std::string& name, Factory factory);
    // A new component of that class with its typeName set, or nullptr for an unknown name.
    static std::unique_ptr<Component> Create(const std::string& name);
    static bool Has(const std::string& name);
    static std::vector<std::string> Names();
};

template <class T> struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name) {
        ComponentRegistry::Register(name, [] () -> std::unique_ptr<Component> { return std::make_unique<T>(); });
    }
};

}  // namespace eng

#define QUORREL_COMPONENT(T) static ::eng::ComponentRegistrar<T> quorrelRegistrar_##T(#T)
