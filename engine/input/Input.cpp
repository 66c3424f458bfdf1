/*
 * Collects input events between frames and turns them into a stable picture for the frame about to
 * run. The Queue functions append to the q members of one shared State, BeginFrame folds those
 * into the held, down and up flags, and the Get functions read the result. Queued input is
 * therefore invisible until the next BeginFrame. Keys and the three virtual buttons are tracked
 * separately, and one keyboard event can feed both. There is no locking, so feeding and reading
 * must not run at the same time on different threads.
 */
#include "engine/input/Input.h"

#include <array>
#include <cctype>

namespace eng {

namespace {
// Indexed by the value of Key, so the order must match the enum. The assertion below checks only
// the length: two swapped names would still compile.
constexpr std::string_view kKeyNames[] = {
    "Unknown", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Escape", "Space",
    "Return", "Backspace", "Tab", "Left", "Right", "Up", "Down", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    "F9", "F10", "F11", "F12", "AndroidBack"};
static_assert(std::size(kKeyNames) == size_t(Key::Count));

// The same rule holds here: entries follow the order of Pad.
constexpr std::string_view kPadNames[] = {"A", "B", "X", "Y", "Back", "Start", "Up", "Down", "Left", "Right"};
static_assert(std::size(kPadNames) == size_t(Pad::Count));

// What a gamepad button did when it went down, so that it lets go of the same thing.
struct PadHeld {
    Key key = Key::Unknown;
    int button = -1;
};

// The held arrays persist from frame to frame, while down and up mark changes and last one frame.
// pads remembers, for each gamepad button, what its press produced.
struct State {
    std::array<bool, size_t(Key::Count)> held{}, down{}, up{};
    std::array<bool, 3> bHeld{}, bDown{}, bUp{};
    std::vector<PointerEvent> pointers;
    Vec2 pointerPos{};
    std::string text;
    float wheel = 0, qWheel = 0;
    // Queued between frames.
    std::vector<std::pair<Key, bool>> qKeys;
    std::vector<std::pair<int, bool>> qButtons;
    std::vector<PointerEvent> qPointers;
    bool qMoved = false, qPressed = false, used = false;
    Vec2 qPos{};
    std::string qText;
    bool playMode = false;
    std::array<PadHeld, size_t(Pad::Count)> pads{};
};
State& S() {
    static State s;
    return s;
}
// Case matters here, unlike for key and pad names: "red" gives -1.
int ButtonIndex(std::string_view name) {
    for (int i = 0; i < 3; ++i)
        if (Input::kButtons[i] == name) return i;
    return -1;
}
bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}
}  // namespace

Key KeyFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (IEquals(kKeyNames[i], name)) return Key(i);
    // Aliases are tried after the table. "Back" means Escape, whereas "AndroidBack" has already
    // matched as a key of its own.
    if (IEquals(name, "Esc") || IEquals(name, "Back")) return Key::Escape;
    if (IEquals(name, "Enter")) return Key::Return;
    return Key::Unknown;
}

std::string_view KeyName(Key k) { return kKeyNames[size_t(k) < std::size(kKeyNames) ? size_t(k) : 0]; }

Pad PadFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kPadNames); ++i)
        if (IEquals(kPadNames[i], name)) return Pad(i);
    return Pad::Count;
}

namespace Input {

// k indexes the array unchecked, so it must be a real key and not Key::Count.
bool GetKeyDown(Key k) { return S().down[size_t(k)]; }
bool GetKey(Key k) { return S().held[size_t(k)]; }
bool GetKeyUp(Key k) { return S().up[size_t(k)]; }
// An unknown button name reads as not pressed.
bool GetButtonDown(std::string_view n) { int i = ButtonIndex(n); return i >= 0 && S().bDown[size_t(i)]; }
bool GetButton(std::string_view n) { int i = ButtonIndex(n); return i >= 0 && S().bHeld[size_t(i)]; }
bool GetButtonUp(std::string_view n) { int i = ButtonIndex(n); return i >= 0 && S().bUp[size_t(i)]; }
const std::vector<PointerEvent>& PointerEvents() { return S().pointers; }
Vec2 PointerPosition() { return S().pointerPos; }
const std::string& TextInput() { return S().text; }
float WheelDelta() { return S().wheel; }
void QueueWheel(float notches) { S().qWheel += notches; }

bool PointerUsed() { return S().used; }
void SetPlayMode(bool on) { S().playMode = on; }
bool PlayMode() { return S().playMode; }

namespace {
int ButtonForKeyInPlay(Key k) {
    switch (k) {
        case Key::Left: case Key::A: case Key::J: case Key::Num1: return 0;
        case Key::Down: case Key::S: case Key::K: case Key::Num2: return 1;
        case Key::Right: case Key::D: case Key::L: case Key::Num3: return 2;
        default: return -1;
    }
}
bool IsArrow(Key k) { return k == Key::Left || k == Key::Right || k == Key::Up || k == Key::Down; }
}  // namespace

int ButtonIndexForKey(Key k) {
    // Only the arrows depend on the mode: outside play mode Left gives -1, while A still gives 0.
    if (!S().playMode && IsArrow(k)) return -1;
    return ButtonForKeyInPlay(k);
}

void QueueKeyboard(Key k, bool down, bool typing) {
    QueueKey(k, down);
    if (down) {
        // Typing suppresses just the button press; the key itself was queued above, so text fields
        // can still react to it.
        int b = typing ? -1 : ButtonIndexForKey(k);
        if (b >= 0) S().qButtons.push_back({b, true});
    } else {
        // Let go of the button whatever the mode now: a run that began while the key was held
        // must not keep it held.
        int b = ButtonForKeyInPlay(k);
        // A release for a button that is not held changes nothing in BeginFrame, so it can be
        // queued even if the press was suppressed.
        if (b >= 0) S().qButtons.push_back({b, false});
    }
}

void QueuePad(Pad p, bool down) {
    if (p == Pad::Count) return;
    // The release replays what this slot recorded rather than mapping the button again. If
    // Pad::Left went down in a menu as Key::Left and play mode then starts, letting go still
    // releases Key::Left and not Red.
    PadHeld& held = S().pads[size_t(p)];
    if (!down) {
        if (held.key != Key::Unknown) QueueKey(held.key, false);
        if (held.button >= 0) S().qButtons.push_back({held.button, false});
        held = {};
        return;
    }
    PadHeld now;
    if (p == Pad::Back) now.key = Key::Escape;
    else if (S().playMode) {
        // West/left = Red, south/down = Green, east/right = Blue.
        switch (p) {
            case Pad::X: case Pad::Left: now.button = 0; break;
            case Pad::A: case Pad::Down: now.button = 1; break;
            case Pad::B: case Pad::Right: now.button = 2; break;
            // Y, Start and Up press nothing during play.
            default: break;
        }
    } else {
        switch (p) {
            case Pad::Up: now.key = Key::Up; break;
            case Pad::Down: now.key = Key::Down; break;
            case Pad::Left: now.key = Key::Left; break;
            case Pad::Right: now.key = Key::Right; break;
            case Pad::A: case Pad::Start: now.key = Key::Return; break;
            case Pad::B: now.key = Key::Escape; break;
            default: break;
        }
    }
    // A second press without a release in between first lets go of the old target. This must come
    // before the assignment below, because the nested call clears the same slot.
    if (held.key != Key::Unknown || held.button >= 0) QueuePad(p, false);
    held = now;
    if (now.key != Key::Unknown) QueueKey(now.key, true);
    if (now.button >= 0) S().qButtons.push_back({now.button, true});
}

void QueueKey(Key k, bool down) {
    // Dropping Unknown keeps slot 0 of the key arrays false.
    if (k != Key::Unknown) S().qKeys.push_back({k, down});
}
void QueueButton(std::string_view name, bool down) {
    int i = ButtonIndex(name);
    if (i >= 0) S().qButtons.push_back({i, down});
}
void QueuePointer(PointerEvent e) {
    S().qPointers.push_back(e);
    // Set for both phases, so lifting a finger counts as pointer use too.
    S().qPressed = true;
    S().qMoved = true;
    S().qPos = e.position;
}
void QueuePointerMove(Vec2 p) {
    // Just the latest position survives until the next frame; moves in between are not kept.
    S().qMoved = true;
    S().qPos = p;
}
void QueueText(const std::string& utf8) { S().qText += utf8; }

void BeginFrame() {
    State& s = S();
    s.down.fill(false);
    s.up.fill(false);
    s.bDown.fill(false);
    s.bUp.fill(false);
    s.pointers.clear();
    s.text.clear();
    // Events are applied in order. A press and release within one frame set both down and up and
    // leave held false, so a quick tap is not lost; a repeated press of a held key sets no new
    // down.
    for (auto [k, d] : s.qKeys) {
        size_t i = size_t(k);
        if (d && !s.held[i]) s.down[i] = true;
        if (!d && s.held[i]) s.up[i] = true;
        s.held[i] = d;
    }
    for (auto [b, d] : s.qButtons) {
        size_t i = size_t(b);
        if (d && !s.bHeld[i]) s.bDown[i] = true;
        if (!d && s.bHeld[i]) s.bUp[i] = true;
        s.bHeld[i] = d;
    }
    s.pointers = std::move(s.qPointers);
    s.qPointers.clear();
    // Must be worked out before pointerPos is overwritten, since it compares the two. A move event
    // to the same spot does not count as use.
    s.used = s.qPressed || (s.qMoved && s.qPos != s.pointerPos);
    if (s.qMoved) s.pointerPos = s.qPos;
    s.qMoved = false;
    s.qPressed = false;
    s.wheel = s.qWheel;
    s.qWheel = 0;
    s.text = std::move(s.qText);
    s.qText.clear();
    s.qKeys.clear();
    s.qButtons.clear();
}

// Also drops queued events, the play mode and the gamepad records, and no up flags are raised for
// keys that were held.
void Reset() { S() = State{}; }

}  // namespace Input
}  // namespace eng
