/*
 * Shortens counts by integer division, so digits are cut: 1999 gives "1K", 2147483647 gives "2B"
 * and -150 stays "-150".
 */
#include "core/NumberFormat.h"

#include <cmath>

namespace NumberFormat {

std::string Short(int64_t value) {
    const bool negative = value < 0;
    // Magnitude in unsigned arithmetic: INT64_MIN has no positive twin.
    const uint64_t m = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string s;
    if (m < 1'000ULL) s = std::to_string(m);
    else if (m < 1'000'000ULL) s = std::to_string(m / 1'000ULL) + "K";
    else if (m < 1'000'000'000ULL) s = std::to_string(m / 1'000'000ULL) + "M";
    else if (m < 1'000'000'000'000ULL) s = std::to_string(m / 1'000'000'000ULL) + "B";
    else s = std::to_string(m / 1'000'000'000'000ULL) + "T";
    return negative ? "-" + s : s;
}

std::string Short(double value) {
    if (!std::isfinite(value)) return "0";
    // Converting a double outside the 64-bit range is undefined, so values near either end are
    // clamped before the cast.
    if (value >= 9.2e18) return Short(INT64_MAX);
    if (value <= -9.2e18) return Short(INT64_MIN + 1);
    return Short(int64_t(std::trunc(value)));
}

}  // namespace NumberFormat
