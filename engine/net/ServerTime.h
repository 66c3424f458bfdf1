#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Clock.h"

namespace eng {

// The time endpoint's reply: six decimal integers joined by ':' (year, month, day, hour, minute,
// second), no zero padding, e.g. "2019:7:3:15:4:59".
inline constexpr std::string_view kServerTimePath = "/gameserver/quorrel/servertimestamp.php";
inline constexpr size_t kServerTimeMaxBody = 1024;

// Reads a reply: the first six ':'-separated fields must each be a decimal 32-bit integer
// (white space around it and a leading sign allowed) and together name a real date and time;
// fields after the sixth are ignored. Nothing for anything else, or for a body over 1 KiB.
std::optional<DateTime> ParseServerTime(std::string_view body);

// The reply for a moment, in the form ParseServerTime reads.
std::string FormatServerTime(const DateTime& t);

}  // namespace eng
