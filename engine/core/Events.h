#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace eng {

// The event log a test reads: one JSON object a line with frame, time and event, plus fields.
// Writes nothing unless a file is open. Same seed, clock and script give the same bytes.
namespace Events {
bool Open(const std::string& path);
void Close();
bool IsOpen();
void Emit(std::string_view event, nlohmann::json fields = nlohmann::json::object());
// Observers see every event (tests hook in here without a file).
using Observer = void (*)(const nlohmann::json& line, void* user);
void SetObserver(Observer fn, void* user);
}  // namespace Events

}  // namespace eng
