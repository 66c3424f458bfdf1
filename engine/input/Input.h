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

// Gamepad buttons, by position: A south, B east, X west, Y north.
enum class Pad { A, B, X, Y, Back, Start, Up, Down, Left, Right, Count };
// "A", "B", "X", "Y", "Back", "Start", "Up", "Down", "Left", "Right"; Count for other text.
Pad PadFromName(std::string_view name);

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
// Whether the pointer moved or was pressed this frame (the mouse or a finger was used).
bool PointerUsed();

// While a run is being played, the arrow keys and the whole gamepad press the game buttons; at
// other times (menus, the result page) they move the interface focus: the arrows and the d-pad
// steer, A presses (as Return) and B is the back key (as Escape). Number and letter keys press the
// game buttons in both.
void SetPlayMode(bool on);
bool PlayMode();

// Feeding, between frames.
void QueueKey(Key k, bool down);
// A key of the keyboard: the key itself and the game button it stands for, unless a text field is
// being typed into.
void QueueKeyboard(Key k, bool down, bool typing);
// A gamepad button, mapped by the play mode at the time it went down.
void QueuePad(Pad b, bool down);
void QueueButton(std::string_view name, bool down);
void QueuePointer(PointerEvent e);
void QueuePointerMove(Vec2 position);
void QueueText(const std::string& utf8);
void QueueWheel(float notches);
// Moves what was queued into the state of the frame about to run.
void BeginFrame();
void Reset();
// The keys that press each virtual button, besides gamepad buttons (in the current play mode).
int ButtonIndexForKey(Key k);  // 0..2, or -1
}  // namespace Input

}  // namespace eng
