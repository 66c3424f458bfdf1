/*
 * Turns a type's mangled name into its bare class name.
 */
#include "core/Singleton.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Framework {

std::string ClassNameOf(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so the buffer is released with free.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && text ? text.get() : type.name();
    auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

}  // namespace Framework
