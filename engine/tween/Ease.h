#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {

// The standard easing curves. Authored content names them "linear", "easeOutCubic",
// "easeInOutSine", ... (ParseEase).
enum class Ease : uint8_t {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Eased fraction for t in 0..1 (t is clamped). Exactly 0 at t = 0 and 1 at t = 1 for every curve;
// Back and Elastic overshoot in between.
float Evaluate(Ease ease, float t);

// "easeOutCubic", "outCubic", "EaseOutCubic" and "linear" (any letter case); nothing for other text.
std::optional<Ease> ParseEase(std::string_view name);
// The authored name, e.g. "easeOutCubic".
std::string_view EaseName(Ease ease);
// Lets layouts name an easing ("easeOutCubic") where a component binds an Ease field.
inline bool ParseEnum(std::string_view name, Ease& out) {
    auto e = ParseEase(name);
    if (e) out = *e;
    return e.has_value();
}

}  // namespace eng
