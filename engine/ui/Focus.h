#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

namespace eng {

class World;

namespace UI::Focus {
enum class Dir { Left, Right, Up, Down };
}

// A control that takes the focus without being a button (a slider, a stepper). It may keep the
// arrows that mean something to it: a slider's left and right.
class FocusTarget {
public:
    virtual ~FocusTarget() = default;
    virtual bool FocusInteractable() const { return true; }
    // An arrow while it has the focus; true when the control used it.
    virtual bool OnFocusSteer(UI::Focus::Dir) { return false; }
    // Return, Space or the pad's A going down (a target that is also a pointer handler gets a
    // press through its pointer handlers instead).
    virtual void OnFocusPress() {}
};

// Marks the control the keyboard focus goes to when its window (or page) comes up: PLAY, OK, NEXT.
// Without one the focus takes the biggest control it can reach.
class FocusFirst : public Component {};

// The ring drawn round the focused control, over everything else. The focus keeps its own root
// object for it, last among the roots.
class FocusRing : public Component {
public:
    Color face{1.f, 0.788f, 0.235f, 1};   // gold
    Color light{1.f, 0.894f, 0.561f, 1};  // gold's light tone
    Color ink{0.118f, 0.078f, 0.275f, 1};
    void Draw(DrawContext& ctx) override;
};

// Moving through the interface without a pointer. The controls that can take the focus are the
// ones the pointer could press: active, interactable, on the canvas and not covered (an open
// window's shade covers the page behind it, so the topmost window keeps the focus to itself). A
// control inside a scroll area counts while the area itself can be reached, and is scrolled into
// view when it takes the focus. A press goes through the control's own pointer handlers, so it
// sounds and acts as a tap would.
namespace UI {

// Pointer events, then the focus keys: what the frame loop calls before the step.
void DispatchInput(World& world);

namespace Focus {

// The keys of this frame: arrows move, Return and Space press, Tab goes round in reading order.
// Any pointer use hides the ring; the next key shows it again where it was.
void Update(World& world);
Component* Current();
bool Visible();
// Puts the focus on a control and shows it (as if the player had moved there).
void Set(Component* control);
// Forgets the focus (a new world, a test).
void Reset();

// What can take the focus now, in draw order.
std::vector<Component*> Candidates(World& world);
// The control's rectangle on the canvas (axis-aligned).
Rect CanvasRect(const Component& control);
// Of the rectangles, the one nearest `from` in the direction, or -1 when nothing lies that way.
// Rectangles in line with `from` win over nearer ones off to the side.
int Nearest(const Rect& from, const std::vector<Rect>& rects, Dir d);
}  // namespace Focus
}  // namespace UI

}  // namespace eng
