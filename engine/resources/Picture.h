#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

// A picture named by its content path without extension ("ui/panel"). The renderer turns the
// name into a texture the first time it is drawn.
struct Picture {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const Picture&) const = default;
};

inline void to_json(nlohmann::json& j, const Picture& p) {
    if (p.name.empty()) j = nullptr;
    else j = p.name;
}
inline void from_json(const nlohmann::json& j, Picture& p) { p.name = j.is_null() ? std::string() : j.get<std::string>(); }

}  // namespace eng
