/*
 * Converts between a colon-separated time reply and a DateTime. ParseServerTime cuts the text at
 * the colons, ReadField turns each piece into an int, and the six numbers are then checked
 * together as a date; one bad field rejects the whole reply.
 */
#include "engine/net/ServerTime.h"

#include <charconv>
#include <cstdint>
#include <fmt/format.h>

namespace eng {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::optional<int> ReadField(std::string_view f) {
    while (!f.empty() && IsSpace(f.front())) f.remove_prefix(1);
    while (!f.empty() && IsSpace(f.back())) f.remove_suffix(1);
    bool negative = false;
    if (!f.empty() && (f.front() == '+' || f.front() == '-')) {
        negative = f.front() == '-';
        f.remove_prefix(1);
    }
    // from_chars takes no '+' and would read a second sign after ours; insist on a digit.
    if (f.empty() || f.front() < '0' || f.front() > '9') return std::nullopt;
    // Read as 64 bits because the sign is handled apart: for -2147483648 the magnitude 2147483648
    // does not fit in 32 bits.
    int64_t magnitude = 0;
    auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), magnitude);
    // The number must fill the whole field, so "12x" is rejected rather than read as 12.
    if (ec != std::errc() || end != f.data() + f.size()) return std::nullopt;
    int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return int(value);
}

}  // namespace

std::optional<DateTime> ParseServerTime(std::string_view body) {
    if (body.size() > kServerTimeMaxBody) return std::nullopt;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        size_t colon = body.find(':');
        // Only the sixth field may end without a colon; its substr then takes all the remaining
        // text.
        if (colon == std::string_view::npos && i < 5) return std::nullopt;
        auto field = ReadField(body.substr(0, colon));
        if (!field) return std::nullopt;
        v[i] = *field;
        body = colon == std::string_view::npos ? std::string_view() : body.substr(colon + 1);
    }
    if (!DateTime::IsValid(v[0], v[1], v[2], v[3], v[4], v[5])) return std::nullopt;
    return DateTime{v[0], v[1], v[2], v[3], v[4], v[5], 0};
}

std::string FormatServerTime(const DateTime& t) {
    return fmt::format("{}:{}:{}:{}:{}:{}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace eng
