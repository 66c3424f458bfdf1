/*
 * Keeps a table from class name to factory; registrars fill it during static initialization, and
 * Create stamps the name it was given onto the component it makes.
 */
#include "engine/scene/Registry.h"

#include <map>

namespace eng {

// A local static is built on first use, so registrars may run before this file's own globals.
static std::map<std::string, ComponentRegistry::Factory>& Table() {
    static std::map<std::string, ComponentRegistry::Factory> table;
    return table;
}

void ComponentRegistry::Register(const std::string& name, Factory factory) { Table()[name] = factory; }

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) {
    auto it = Table().find(name);
    if (it == Table().end()) return nullptr;
    auto c = it->second();
    c->typeName_ = name;
    return c;
}

bool ComponentRegistry::Has(const std::string& name) { return Table().count(name) > 0; }

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Table()) out.push_back(k);
    return out;
}

}  // namespace eng
