/*
 * Keeps a log level and writes tagged messages to stderr. Write prints whatever it is given and
 * does not itself consult the level.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace eng::Log {

static LogLevel gLevel = LogLevel::Info;

void SetLevel(LogLevel level) { gLevel = level; }
LogLevel Level() { return gLevel; }

// Matches exact lower-case names; without a match, out is left unchanged.
bool ParseLevel(std::string_view text, LogLevel& out) {
    static constexpr std::pair<std::string_view, LogLevel> names[] = {
        {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warn", LogLevel::Warn},
        {"error", LogLevel::Error}, {"off", LogLevel::Off}};
    for (auto& [n, l] : names)
        if (n == text) { out = l; return true; }
    return false;
}

void Write(LogLevel level, std::string_view message) {
    // Indexed by the level's numeric value, so the order must follow LogLevel.
    static constexpr const char* tags[] = {"debug", "info", "warn", "error", ""};
    std::fprintf(stderr, "[%s] %.*s\n", tags[int(level)], int(message.size()), message.data());
}

}  // namespace eng::Log
