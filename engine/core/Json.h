#pragma once
#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

// JSON forms of the engine's small value types, for layouts and definitions:
// Vec2 as [x, y]; Color as "#rrggbb", "#rrggbbaa" or [r, g, b, a] with 0..1 floats.
namespace eng {

inline void to_json(nlohmann::json& j, const Vec2& v) { j = nlohmann::json::array({v.x, v.y}); }
inline void from_json(const nlohmann::json& j, Vec2& v) {
    if (!j.is_array() || j.size() != 2) throw nlohmann::json::type_error::create(302, "expected [x, y]", &j);
    v = {j[0].get<float>(), j[1].get<float>()};
}

inline void to_json(nlohmann::json& j, const Color& c) { j = nlohmann::json::array({c.r, c.g, c.b, c.a}); }
inline void from_json(const nlohmann::json& j, Color& c) {
    if (j.is_string()) {
        auto parsed = Color::Parse(j.get<std::string>());
        if (!parsed) throw nlohmann::json::type_error::create(302, "expected a colour like #rrggbb", &j);
        c = *parsed;
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw nlohmann::json::type_error::create(302, "expected a colour", &j);
    c = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.f};
}

}  // namespace eng
