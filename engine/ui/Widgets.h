#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Picture.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

namespace eng {

// A list of no-argument listeners, as interface events carry them.
class Event {
public:
    using Fn = std::function<void()>;
    void AddListener(Fn f) { listeners_.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    void Invoke() const {
        // A listener may add or clear listeners; it runs over a copy.
        auto copy = listeners_;
        for (auto& f : copy) f();
    }
private:
    std::vector<Fn> listeners_;
};

template <class T> class EventOf {
public:
    using Fn = std::function<void(T)>;
    void AddListener(Fn f) { listeners_.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void Invoke(T v) const {
        auto copy = listeners_;
        for (auto& f : copy) f(v);
    }
private:
    std::vector<Fn> listeners_;
};

// Receives pointer events from the interface dispatcher.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
};

// Takes over a press that moves: scroll areas. While it drags, the pressed button gets no click.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag() {}
    virtual void OnDrag(Vec2 delta) = 0;
    virtual void OnEndDrag() {}
    virtual void OnWheel(float notches) { (void)notches; }
};

// Something drawn that can also catch the pointer.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    void bind(Binder& b) override {
        b.value("color", color);
        b.value("raycastTarget", raycastTarget);
    }
};

enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 3 };

// A picture stretched over its object's rectangle, optionally only partly filled.
class Image : public Graphic {
public:
    Picture picture;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;      // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 top
    bool fillClockwise = true;
    bool preserveAspect = false;
    void bind(Binder& b) override;
    void Draw(DrawContext& ctx) override;
    void SetPicture(const Picture& p) { picture = p; }
    void SetNativeSize();
};

// A picture drawn with a chosen part of its texture (uvRect in 0..1, y from the top).
class RawImage : public Graphic {
public:
    Picture picture;
    Rect uvRect{0, 0, 1, 1};
    void bind(Binder& b) override;
    void Draw(DrawContext& ctx) override;
};

// Text drawn with the game's faces, laid out in its rectangle.
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 32;
    bool bold = true;
    float alignX = 0.5f, alignY = 0.5f;
    bool wrap = true;
    bool shrinkToFit = true;
    Color shadow = Color::Clear();
    Text() { raycastTarget = false; }
    void bind(Binder& b) override;
    void Draw(DrawContext& ctx) override;
    void SetText(std::string t) { text = std::move(t); }
    // The size and extent the text had when it was last drawn (nothing before its first frame).
    const Renderer::TextFit& lastFit() const { return lastFit_; }

private:
    Renderer::TextFit lastFit_;
};

// The standard button: pressed look while held, click when released over it.
class Button : public Component, public PointerHandler {
public:
    bool interactable = true;
    Image* targetImage = nullptr;  // defaults to the Image on the same object
    Picture pressedPicture;        // sprite swap while held (empty: tint instead)
    Picture disabledPicture;
    Color pressedTint{0.82f, 0.82f, 0.82f, 1};
    Event onClick;

    void bind(Binder& b) override;
    void Awake() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    void OnDisable() override;
    bool pressed() const { return pressed_; }
    // The picture at rest; while held the target shows pressedPicture.
    Picture normalPicture() const;
    void SetNormalPicture(const Picture& p);

protected:
    void SetPressed(bool on);
    bool pressed_ = false;
    Picture restPicture_;
    Color restColor_ = Color::White();
};

// A button that acts the moment the primary pointer goes down on it (game buttons).
class PressButton : public Button {
public:
    Event onDown;
    void OnPointerDown(const PointerEvent& e) override;
};

// An on/off switch; clicking flips it.
class Toggle : public Button {
public:
    bool isOn = true;
    Object* onGraphic = nullptr;   // shown while on
    Object* offGraphic = nullptr;  // shown while off
    EventOf<bool> onValueChanged;
    void bind(Binder& b) override;
    void Awake() override;
    void OnPointerClick(const PointerEvent& e) override;
    void SetIsOn(bool on);             // notifies listeners when it changes
    void SetIsOnWithoutNotify(bool on);
private:
    void Refresh();
};

// A one-line text field: click to focus, type, Return or a click elsewhere ends the edit.
class InputField : public Component, public PointerHandler {
public:
    Text* textComponent = nullptr;
    Text* placeholder = nullptr;
    std::string text;
    int characterLimit = 32;
    EventOf<const std::string&> onValueChanged;
    EventOf<const std::string&> onEndEdit;
    void bind(Binder& b) override;
    void Update() override;
    void OnPointerClick(const PointerEvent& e) override;
    void OnDestroy() override;
    void OnDisable() override;
    bool focused() const { return focused_; }
    void SetText(std::string t);
    void Focus();
    void EndEdit();
    static InputField* Focused();
private:
    void Refresh();
    void DropFocus();
    bool focused_ = false;
};

// A vertical scroll area: put it on a viewport object (with a RectMask to clip) whose child
// `content` is taller than the viewport. Drag or wheel moves the content; it eases back inside its
// bounds. The content's top starts at the viewport's top.
class ScrollView : public Component, public DragHandler {
public:
    Object* content = nullptr;
    float wheelStep = 90;     // canvas units a wheel notch
    float deceleration = 6;   // how fast a fling slows (1/s)
    void bind(Binder& b) override;
    void LateUpdate() override;
    void OnBeginDrag() override;
    void OnDrag(Vec2 delta) override;
    void OnEndDrag() override;
    void OnWheel(float notches) override;
    // 0 at the top, 1 at the bottom.
    float normalizedPosition() const;
    void SetNormalizedPosition(float t);
    // Scrolls so that a descendant of the content is in view.
    void ScrollTo(Object* child);
    // Glides just far enough that a descendant of the content is wholly in view (with a margin).
    void ScrollIntoView(Object* child, float margin = 24);
private:
    float Range() const;
    float offset_ = 0;    // how far the content is scrolled down from its top position
    float velocity_ = 0;
    float glideTo_ = -1;  // where a glide is heading, or < 0
    bool dragging_ = false;
};

// Routes this frame's pointer events to the interface: the topmost graphic under the pointer that
// catches it, then the nearest handler at or above it. Called by the frame loop before the step.
namespace UI {
void DispatchPointer(World& world);
// The object the pointer would hit at a canvas point (for tests and the script's click).
Object* Raycast(World& world, Vec2 canvasPoint);
// Hook for the platform: show the on-screen keyboard / start text input.
extern void (*onTextInputWanted)(bool on);
}  // namespace UI

}  // namespace eng
