#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

enum class Key {
    Unknown = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Escape, Space, Return, Backspace, Tab, Left, Right, Up, Down, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
    F11, F12, AndroidBack,
    Count
};
// "A", "Escape", "Space", "Left", "F12", "1" ...; Unknown for other text.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key k);

enum class PointerPhase { Down, Up };
struct PointerEvent {
    PointerPhase phase;
    Vec2 position;    // canvas units
    int button = 0;   // 0 primary (left mouse or any touch), 1 right, 2 middle
    int pointerId = 0;
};

// Input of the current frame. The platform (SDL events, gamepads) and the headless script both
// feed the same queue; game code only reads.
namespace Input {
// Names of the virtual game buttons.
inline constexpr std::string_view kButtons[] = {"Red", "Green", "Blue"};

bool GetKeyDown(Key k);
bool GetKey(Key k);
bool GetKeyUp(Key k);
// Virtual buttons by name ("Red", "Green", "Blue").
bool GetButtonDown(std::string_view name);
bool GetButton(std::string_view name);
bool GetButtonUp(std::string_view name);
const std::vector<PointerEvent>& PointerEvents();
Vec2 PointerPosition();
// Text typed this frame (UTF-8), for text fields.
const std::string& TextInput();
// Mouse wheel this frame, in notches (positive: away from the player, i.e. scroll up).
float WheelDelta();

// Feeding, between frames.
void QueueKey(Key k, bool down);
void QueueButton(std::string_view name, bool down);
void QueuePointer(PointerEvent e);
void QueuePointerMove(Vec2 position);
void QueueText(const std::string& utf8);
void QueueWheel(float notches);
// Moves what was queued into the state of the frame about to run.
void BeginFrame();
void Reset();
// The keys that press each virtual button, besides gamepad buttons.
int ButtonIndexForKey(Key k);  // 0..2, or -1
}  // namespace Input

}  // namespace eng
