/*
 * Turns linear progress into an eased fraction, and maps curves to and from their authored names.
 * Evaluate hands the middle of the range to tweeny's curves and fixes both ends itself. kNames is
 * indexed by the enum's value, so ParseEase and EaseName depend on the two lists keeping one
 * order.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cctype>
#include <tweeny/easing.h>

namespace eng {

namespace {

// A tweeny curve interpolates between two values, so running it from 0 to 1 yields the bare
// fraction.
template <class Curve> float Run(const Curve& curve, float t) { return curve.run(t, 0.f, 1.f); }

// Entry i names the enumerator with value i, so a new curve goes to the same place in both lists.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "linear",
    "easeInQuad", "easeOutQuad", "easeInOutQuad",
    "easeInCubic", "easeOutCubic", "easeInOutCubic",
    "easeInQuart", "easeOutQuart", "easeInOutQuart",
    "easeInQuint", "easeOutQuint", "easeInOutQuint",
    "easeInSine", "easeOutSine", "easeInOutSine",
    "easeInExpo", "easeOutExpo", "easeInOutExpo",
    "easeInCirc", "easeOutCirc", "easeInOutCirc",
    "easeInBack", "easeOutBack", "easeInOutBack",
    "easeInElastic", "easeOutElastic", "easeInOutElastic",
    "easeInBounce", "easeOutBounce", "easeInOutBounce",
};

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower needs a value that fits unsigned char, so a negative char from non-ASCII text is
    // converted first.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// NaN fails the t > 0 test as well and gives 0, so it does not reach the curves.
float Evaluate(Ease ease, float t) {
    // The exponential curves never quite reach their ends (2^-10 off), and a tween must land
    // exactly on its target, so the ends are pinned for every curve.
    if (!(t > 0.f)) return 0.f;
    if (t >= 1.f) return 1.f;
    using E = tweeny::easing;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return Run(E::quadraticIn, t);
        case Ease::OutQuad: return Run(E::quadraticOut, t);
        case Ease::InOutQuad: return Run(E::quadraticInOut, t);
        case Ease::InCubic: return Run(E::cubicIn, t);
        case Ease::OutCubic: return Run(E::cubicOut, t);
        case Ease::InOutCubic: return Run(E::cubicInOut, t);
        case Ease::InQuart: return Run(E::quarticIn, t);
        case Ease::OutQuart: return Run(E::quarticOut, t);
        case Ease::InOutQuart: return Run(E::quarticInOut, t);
        case Ease::InQuint: return Run(E::quinticIn, t);
        case Ease::OutQuint: return Run(E::quinticOut, t);
        case Ease::InOutQuint: return Run(E::quinticInOut, t);
        case Ease::InSine: return Run(E::sinusoidalIn, t);
        case Ease::OutSine: return Run(E::sinusoidalOut, t);
        case Ease::InOutSine: return Run(E::sinusoidalInOut, t);
        case Ease::InExpo: return Run(E::exponentialIn, t);
        case Ease::OutExpo: return Run(E::exponentialOut, t);
        case Ease::InOutExpo: return Run(E::exponentialInOut, t);
        case Ease::InCirc: return Run(E::circularIn, t);
        case Ease::OutCirc: return Run(E::circularOut, t);
        case Ease::InOutCirc: return Run(E::circularInOut, t);
        case Ease::InBack: return Run(E::backIn, t);
        case Ease::OutBack: return Run(E::backOut, t);
        case Ease::InOutBack: return Run(E::backInOut, t);
        case Ease::InElastic: return Run(E::elasticIn, t);
        case Ease::OutElastic: return Run(E::elasticOut, t);
        case Ease::InOutElastic: return Run(E::elasticInOut, t);
        case Ease::InBounce: return Run(E::bounceIn, t);
        case Ease::OutBounce: return Run(E::bounceOut, t);
        case Ease::InOutBounce: return Run(E::bounceInOut, t);
    }
    // Reached just by a value outside the enumerators, which then behaves as linear.
    return t;
}

std::optional<Ease> ParseEase(std::string_view name) {
    for (int i = 0; i < kEaseCount; ++i) {
        std::string_view full = kNames[size_t(i)];
        // The first entry has no "ease" prefix; cutting four letters from "linear" would let "ar"
        // match.
        std::string_view bare = i == 0 ? full : full.substr(4);  // "easeOutCubic" -> "OutCubic"
        if (SameLetters(name, full) || SameLetters(name, bare)) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    auto i = static_cast<size_t>(ease);
    // The bounds check covers a cast value past the last curve.
    return i < kNames.size() ? kNames[i] : std::string_view("linear");
}

}  // namespace eng
