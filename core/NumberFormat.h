#pragma once
#include <cstdint>
#include <string>

// The one way a count reaches the screen. Below 1000 it reads as it is; above, it is cut (never
// rounded up: a balance never reads as more than the player holds) to its thousands "K",
// millions "M" or billions "B". Every 32-bit value gives at most five characters ("-999K",
// "4B"), so a pill sized for kWidest holds whatever a save record can store.
namespace NumberFormat {

std::string Short(int64_t value);
inline std::string Short(uint64_t value) { return value > uint64_t(INT64_MAX) ? Short(INT64_MAX) : Short(int64_t(value)); }
inline std::string Short(int32_t value) { return Short(int64_t(value)); }
inline std::string Short(uint32_t value) { return Short(int64_t(value)); }
// A real count (a tween's frame, a progress float): truncated toward zero first.
std::string Short(double value);

// The widest text Short can give, for sizing a pill.
inline constexpr const char* kWidest = "-999K";

}  // namespace NumberFormat
