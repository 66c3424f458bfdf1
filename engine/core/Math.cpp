/*
 * Turns a hex colour string into float channels, two digits at a time, giving up at the first
 * character that is not a hex digit.
 */
#include "engine/core/Math.h"

namespace eng {

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color> Color::Parse(std::string_view hex) {
    if (hex.empty() || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9)) return std::nullopt;
    // Alpha stays 1 when only six digits follow the '#'.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int hi = HexDigit(hex[i + 1]), lo = HexDigit(hex[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // In "#ff8000", i = 2 reads "80", so v[1] = 128 / 255, about 0.502.
        v[i / 2] = float(hi * 16 + lo) / 255.f;
    }
    return Color{v[0], v[1], v[2], v[3]};
}

}  // namespace eng
