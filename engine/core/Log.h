/*
 * These helpers filter log messages by severity before formatting them. Each one compares its own
 * level with the current threshold first, so a message that is filtered out costs no formatting,
 * though the caller still evaluates its arguments. Text that passes goes to Write already
 * formatted.
 */
#pragma once
#include <fmt/format.h>
#include <string>
#include <string_view>

namespace eng {

// The numeric order is the filter: with the threshold at Warn (2), Debug and Info are dropped
// while Warn and Error pass.
enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

// The engine's diagnostic log (stderr). Game code reports missing objects and failures here.
namespace Log {
void SetLevel(LogLevel level);
LogLevel Level();
bool ParseLevel(std::string_view text, LogLevel& out);
void Write(LogLevel level, std::string_view message);

template <class... A> void Debug(fmt::format_string<A...> f, A&&... a) {
    if (Level() <= LogLevel::Debug) Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Info(fmt::format_string<A...> f, A&&... a) {
    if (Level() <= LogLevel::Info) Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Warn(fmt::format_string<A...> f, A&&... a) {
    if (Level() <= LogLevel::Warn) Write(LogLevel::Warn, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Error(fmt::format_string<A...> f, A&&... a) {
    if (Level() <= LogLevel::Error) Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}
}  // namespace Log

}  // namespace eng
