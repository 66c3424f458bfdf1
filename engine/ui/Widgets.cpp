/*
 * Draws pictures and text, turns pointer input into presses, clicks, drags and scrolling, and
 * holds the state of buttons, toggles, text fields and scroll areas. DispatchPointer casts each
 * pointer event into the object tree, finds the nearest handler above the object hit, and
 * remembers the press until that pointer lets go, so that it can end as a click or become a drag.
 * Scroll input changes a scroll area's offset or speed, and its LateUpdate then moves the content
 * to match. The presses in progress and the one focused text field are shared by the whole program
 * rather than kept per world. Positions have y counting up, while texture coordinates count down
 * from the top.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"

namespace eng {

QUORREL_COMPONENT(Image);
QUORREL_COMPONENT(RawImage);
QUORREL_COMPONENT(Text);
QUORREL_COMPONENT(Button);
QUORREL_COMPONENT(PressButton);
QUORREL_COMPONENT(Toggle);
QUORREL_COMPONENT(InputField);
QUORREL_COMPONENT(CanvasGroup);
QUORREL_COMPONENT(RectMask);
QUORREL_COMPONENT(ScrollView);

void Image::bind(Binder& b) {
    Graphic::bind(b);
    b.value("picture", picture);
    b.value("fillMethod", fillMethod);
    b.value("fillAmount", fillAmount);
    b.value("fillOrigin", fillOrigin);
    b.value("fillClockwise", fillClockwise);
    b.value("preserveAspect", preserveAspect);
}

void Image::SetNativeSize() {
    if (!world()) return;
    // Native size is known only to a renderer; the layout gives sizes explicitly instead.
}

// The smaller of the two ratios makes the whole picture fit, and the spare room is split evenly. A
// 50x50 picture in a 200x100 rectangle gets scale 2, so it is drawn 100x100, set in by 50 on the
// left. A picture without a size leaves the rectangle as it was.
static Rect FitAspect(Rect r, Vec2 native) {
    if (native.x <= 0 || native.y <= 0) return r;
    float s = std::min(r.w / native.x, r.h / native.y);
    float w = native.x * s, h = native.y * s;
    return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

void Image::Draw(DrawContext& ctx) {
    if (picture.empty() && color.a <= 0) return;
    const Texture* tex = ctx.renderer.GetTexture(picture);
    if (!tex && !picture.empty()) return;  // a missing picture draws nothing (logged once)
    Rect r = ctx.rect;
    if (preserveAspect && tex) r = FitAspect(r, {float(tex->width), float(tex->height)});
    Color c = ctx.Tint(color);
    float amount = std::clamp(fillAmount, 0.f, 1.f);
    switch (fillMethod) {
        case FillMethod::None:
            ctx.renderer.DrawQuad(tex, ctx.transform, r, c);
            return;
        case FillMethod::Horizontal: {
            if (amount <= 0) return;
            Rect part = r;
            part.w = r.w * amount;
            Rect uv{0, 0, amount, 1};
            // The texture part shrinks and shifts with the quad, so the picture is cropped and not
            // squeezed. With amount 0.25 on a rectangle 200 wide, origin 1 draws 50 units starting
            // at x + 150, with u from 0.75 to 1.
            if (fillOrigin == 1) {
                part.x = r.x + r.w - part.w;
                uv.x = 1 - amount;
            }
            ctx.renderer.DrawQuad(tex, ctx.transform, part, c, uv);
            return;
        }
        case FillMethod::Vertical: {
            if (amount <= 0) return;
            Rect part = r;
            part.h = r.h * amount;
            // The default origin keeps the bottom of the picture: amount 0.25 takes v from 0.75 to
            // 1 and draws it in the lowest quarter of the rectangle.
            Rect uv{0, 1 - amount, 1, amount};  // uv y counts from the top
            if (fillOrigin == 1) {
                part.y = r.y + r.h - part.h;
                uv.y = 0;
            }
            ctx.renderer.DrawQuad(tex, ctx.transform, part, c, uv);
            return;
        }
        case FillMethod::Radial360: {
            if (amount <= 0) return;
            if (amount >= 1) {
                ctx.renderer.DrawQuad(tex, ctx.transform, r, c);
                return;
            }
            // A fan from the centre, starting at the top, swept by the amount.
            Vec2 centre = r.Center();
            // A full turn would take 48 triangles, so half a turn takes 24. The minimum of 2
            // covers tiny amounts, such as 0.01, which rounds up to just 1.
            const int steps = std::max(2, int(std::ceil(amount * 48)));
            std::vector<Vec2> pts, uvs;
            auto pointAt = [&](float t) {
                // At t = 0 the angle is a quarter turn, which points straight up. Clockwise
                // subtracts, so t = 0.25 comes to angle 0, the right-hand side.
                float ang = 3.14159265f / 2 + (fillClockwise ? -1.f : 1.f) * t * 2 * 3.14159265f;
                float dx = std::cos(ang), dy = std::sin(ang);
                // Project onto the rectangle's border.
                float sx = dx != 0 ? (r.w / 2) / std::fabs(dx) : 1e9f;
                float sy = dy != 0 ? (r.h / 2) / std::fabs(dy) : 1e9f;
                // The smaller scale is the border the ray meets first; the larger one would put
                // the point outside the rectangle.
                float s = std::min(sx, sy);
                return Vec2{centre.x + dx * s, centre.y + dy * s};
            };
            auto uvOf = [&](Vec2 p) { return Vec2{(p.x - r.x) / r.w, 1 - (p.y - r.y) / r.h}; };
            for (int i = 0; i < steps; ++i) {
                Vec2 a = pointAt(amount * float(i) / float(steps));
                Vec2 b = pointAt(amount * float(i + 1) / float(steps));
                for (Vec2 p : {centre, a, b}) {
                    pts.push_back(p);
                    uvs.push_back(uvOf(p));
                }
            }
            ctx.renderer.DrawTriangles(tex, ctx.transform, pts, uvs, c);
            return;
        }
    }
}

void RawImage::bind(Binder& b) {
    Graphic::bind(b);
    b.value("picture", picture);
    // The binder works on two copies, which are put back together afterwards, so values it reads
    // in reach uvRect and values it only writes out leave it unchanged.
    Vec2 pos{uvRect.x, uvRect.y}, size{uvRect.w, uvRect.h};
    b.value("uvPos", pos);
    b.value("uvSize", size);
    uvRect = {pos.x, pos.y, size.x, size.y};
}

void RawImage::Draw(DrawContext& ctx) {
    const Texture* tex = ctx.renderer.GetTexture(picture);
    if (!tex && !picture.empty()) return;
    const Color c = ctx.Tint(color);
    const Rect uv = uvRect;
    const bool inside = uv.x >= 0 && uv.y >= 0 && uv.x + uv.w <= 1 && uv.y + uv.h <= 1;
    // The split below handles one crossing of the picture's edge per axis, so a part larger than
    // the picture goes out as a single quad, as does an empty or negative one, which would
    // otherwise be a divisor further down.
    if (inside || uv.w <= 0 || uv.h <= 0 || uv.w > 1 || uv.h > 1) {
        ctx.renderer.DrawQuad(tex, ctx.transform, ctx.rect, c, uv);
        return;
    }
    // A rectangle reaching past the picture's edge repeats the picture (scrolling backdrops): it
    // is drawn in up to four pieces, each inside the picture.
    const float u0 = uv.x - std::floor(uv.x), v0 = uv.y - std::floor(uv.y);
    struct Span { float from, size; };  // in texture units, and the piece's share of the rectangle
    // The first span runs to the picture's edge and the second takes the rest from 0. With uv.x =
    // 0.75 and uv.w = 0.5 they are 0.75 to 1 and 0 to 0.25, each half of the drawn width. Without
    // a crossing the second has size 0 and is skipped.
    Span us[2] = {{u0, std::min(uv.w, 1 - u0)}, {0, uv.w - std::min(uv.w, 1 - u0)}};
    Span vs[2] = {{v0, std::min(uv.h, 1 - v0)}, {0, uv.h - std::min(uv.h, 1 - v0)}};
    const Rect& r = ctx.rect;
    float x = r.x;
    for (const Span& u : us) {
        if (u.size <= 1e-6f) continue;
        float w = r.w * u.size / uv.w;
        // Texture v counts from the top, the rectangle's y from the bottom.
        float top = r.y + r.h;
        for (const Span& v : vs) {
            if (v.size <= 1e-6f) continue;
            float h = r.h * v.size / uv.h;
            ctx.renderer.DrawQuad(tex, ctx.transform, {x, top - h, w, h}, c, {u.from, v.from, u.size, v.size});
            top -= h;
        }
        x += w;
    }
}

void Text::bind(Binder& b) {
    Graphic::bind(b);
    b.value("text", text);
    b.value("fontSize", fontSize);
    b.value("bold", bold);
    b.value("alignX", alignX);
    b.value("alignY", alignY);
    b.value("wrap", wrap);
    b.value("shrinkToFit", shrinkToFit);
    b.value("shadow", shadow);
}

void Text::Draw(DrawContext& ctx) {
    // Cleared first, so that an empty text does not keep the fit of the text drawn before it.
    lastFit_ = {};
    if (text.empty()) return;
    Renderer::TextStyle st;
    st.face = bold ? FontFace::Bold : FontFace::Regular;
    st.size = fontSize;
    st.color = ctx.Tint(color);
    st.alignX = alignX;
    st.alignY = alignY;
    st.wrap = wrap;
    st.shrinkToFit = shrinkToFit;
    st.shadow = ctx.Tint(shadow);
    lastFit_ = ctx.renderer.DrawText(text, ctx.transform, ctx.rect, st);
}

void Button::bind(Binder& b) {
    b.value("interactable", interactable);
    b.ref("targetImage", targetImage);
    b.value("pressedPicture", pressedPicture);
    b.value("disabledPicture", disabledPicture);
    b.value("pressedTint", pressedTint);
}

void Button::Awake() {
    if (!targetImage) targetImage = obj().GetComponent<Image>();
}

Picture Button::normalPicture() const {
    // While pressed, the image may be showing pressedPicture, so the picture saved at the press is
    // the true normal one.
    if (pressed_) return restPicture_;
    return targetImage ? targetImage->picture : Picture{};
}

void Button::SetNormalPicture(const Picture& p) {
    // Writing to the image now would be undone on release, which puts back restPicture_. Changing
    // the saved picture makes the new one appear at that moment.
    if (pressed_) restPicture_ = p;
    else if (targetImage) targetImage->picture = p;
}

void Button::SetPressed(bool on) {
    // A second press must not get past here: it would save the pressed look as the rest look, and
    // the button would never return to normal.
    if (on == pressed_) return;
    pressed_ = on;
    if (!targetImage) return;
    if (on) {
        restPicture_ = targetImage->picture;
        restColor_ = targetImage->color;
        // A pressed picture replaces the tint. Otherwise each channel is multiplied: red 0.8 with
        // a pressed tint of 0.5 shows as 0.4.
        if (!pressedPicture.empty()) targetImage->picture = pressedPicture;
        else
            targetImage->color = {restColor_.r * pressedTint.r, restColor_.g * pressedTint.g,
                                  restColor_.b * pressedTint.b, restColor_.a * pressedTint.a};
    } else {
        targetImage->picture = restPicture_;
        targetImage->color = restColor_;
    }
}

void Button::OnPointerDown(const PointerEvent& e) {
    if (!interactable || e.button != 0) return;
    SetPressed(true);
}

// Unlike the press, the release does not look at interactable, so a button switched off while held
// still gets its normal look back.
void Button::OnPointerUp(const PointerEvent&) { SetPressed(false); }

void Button::OnPointerClick(const PointerEvent& e) {
    if (!interactable || e.button != 0) return;
    onClick.Invoke();
}

// A button hidden or disabled while held would otherwise still look pressed when it comes back.
void Button::OnDisable() { SetPressed(false); }

void PressButton::OnPointerDown(const PointerEvent& e) {
    // The base goes first, so onDown listeners find the button already in its pressed look. It
    // does not report whether it took the press, hence the same conditions again.
    Button::OnPointerDown(e);
    if (interactable && e.button == 0) onDown.Invoke();
}

void Toggle::bind(Binder& b) {
    Button::bind(b);
    b.value("isOn", isOn);
    b.ref("onGraphic", onGraphic);
    b.ref("offGraphic", offGraphic);
}

void Toggle::Awake() {
    Button::Awake();
    Refresh();
}

void Toggle::Refresh() {
    if (onGraphic) onGraphic->SetActive(isOn);
    if (offGraphic) offGraphic->SetActive(!isOn);
}

// For bringing the toggle in line with a stored setting: the graphics follow, but onValueChanged
// stays silent.
void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    Refresh();
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(isOn);
}

void Toggle::OnPointerClick(const PointerEvent& e) {
    if (!interactable || e.button != 0) return;
    // onClick runs before the flip, so its listeners still read the old isOn; onValueChanged
    // listeners get the new one.
    onClick.Invoke();
    SetIsOn(!isOn);
}

namespace {
// Not an owner. EndEdit and DropFocus clear it, and OnDestroy goes through DropFocus, so it does
// not outlive the field.
InputField* gFocused = nullptr;
}

namespace UI {
// Optional hook, skipped while null. It gets true when a field takes the focus and false when that
// field gives it up.
void (*onTextInputWanted)(bool on) = nullptr;
}

void InputField::bind(Binder& b) {
    b.ref("textComponent", textComponent);
    b.ref("placeholder", placeholder);
    b.value("text", text);
    b.value("characterLimit", characterLimit);
}

InputField* InputField::Focused() { return gFocused; }

void InputField::Refresh() {
    // The cursor bar exists only in the shown text; the field's own text never contains it.
    if (textComponent) textComponent->text = text + (focused_ ? "|" : "");
    if (placeholder) placeholder->obj().SetActive(text.empty() && !focused_);
}

void InputField::SetText(std::string t) {
    // Cutting comes before the comparison, so typing into a full field changes nothing and raises
    // no event: with a limit of 5, "hello" plus "x" is cut back to "hello" and returns below.
    if (int(t.size()) > characterLimit) t.resize(size_t(characterLimit));
    if (t == text) return;
    text = std::move(t);
    Refresh();
    onValueChanged.Invoke(text);
}

void InputField::Focus() {
    // The old field must finish before this one takes over. Its EndEdit calls the hook with false,
    // which would switch text input off again if it came after the true below.
    if (gFocused && gFocused != this) gFocused->EndEdit();
    gFocused = this;
    focused_ = true;
    if (UI::onTextInputWanted) UI::onTextInputWanted(true);
    Refresh();
}

void InputField::EndEdit() {
    // Makes a repeated call harmless, so onEndEdit fires once per edit. The state is cleared
    // before the event, which lets a listener put the focus on a field again.
    if (!focused_) return;
    focused_ = false;
    if (gFocused == this) gFocused = nullptr;
    if (UI::onTextInputWanted) UI::onTextInputWanted(false);
    Refresh();
    onEndEdit.Invoke(text);
}

void InputField::DropFocus() {
    // A field that is hidden or goes while focused stops being the focused one, quietly: the
    // edit was not confirmed.
    focused_ = false;
    if (gFocused == this) {
        gFocused = nullptr;
        if (UI::onTextInputWanted) UI::onTextInputWanted(false);
    }
}

void InputField::OnDestroy() { DropFocus(); }

void InputField::OnDisable() {
    DropFocus();
    // Takes the cursor bar out of the shown text, and brings the placeholder back if the field is
    // empty.
    Refresh();
}

void InputField::OnPointerClick(const PointerEvent& e) {
    if (e.button == 0) Focus();
}

void InputField::Update() {
    if (!focused_) return;
    // Typed text is added before Return is looked at, so characters arriving in the same frame are
    // part of what onEndEdit receives.
    if (!Input::TextInput().empty()) SetText(text + Input::TextInput());
    if (Input::GetKeyDown(Key::Backspace) && !text.empty()) {
        std::string t = text;
        // Remove one UTF-8 character.
        size_t cut = t.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
        // For a two-byte character such as C3 A9, the cut starts on A9, a continuation byte, steps
        // back to C3 and drops both.
        t.resize(cut);
        SetText(t);
    }
    if (Input::GetKeyDown(Key::Return)) EndEdit();
}

void ScrollView::bind(Binder& b) {
    b.ref("content", content);
    b.value("wheelStep", wheelStep);
    b.value("deceleration", deceleration);
}

// How far the content can scroll: content 1000 tall in a 400 view gives 600, and content that fits
// gives 0.
float ScrollView::Range() const {
    if (!content) return 0;
    return std::max(0.f, content->LocalRect().h - obj().LocalRect().h);
}

float ScrollView::normalizedPosition() const {
    float r = Range();
    // The offset can lie past either end during a drag or while springing back, so the result is
    // clamped. 0 is the top.
    return r > 0 ? std::clamp(offset_ / r, 0.f, 1.f) : 0.f;
}

void ScrollView::SetNormalizedPosition(float t) {
    offset_ = std::clamp(t, 0.f, 1.f) * Range();
    // Left-over speed or a running glide would carry the content away from the position just set.
    // A negative glideTo_ means no glide.
    velocity_ = 0;
    glideTo_ = -1;
}

void ScrollView::ScrollTo(Object* child) {
    if (!content || !child) return;
    // The child's centre in the content's local space, measured down from the content's top.
    Vec2 c = child->WorldCenter();
    auto inv = content->WorldTransform().Inverse();
    if (!inv) return;
    Rect cr = content->LocalRect();
    float fromTop = (cr.y + cr.h) - inv->Apply(c).y;
    // Jumps so that the child's centre sits in the middle of the view. In a 400 view, a centre 500
    // down gives offset 300, and one 100 down gives -100, which is clamped to the top.
    offset_ = std::clamp(fromTop - obj().LocalRect().h / 2, 0.f, Range());
    velocity_ = 0;
    glideTo_ = -1;
}

// Moves no further than needed and glides there, where ScrollTo jumps and centres. It only sets
// the target; LateUpdate does the moving.
void ScrollView::ScrollIntoView(Object* child, float margin) {
    if (!content || !child) return;
    auto inv = content->WorldTransform().Inverse();
    if (!inv) return;
    // The child's top and bottom in the content's space, measured down from the content's top.
    Rect r = child->LocalRect();
    Affine m = child->WorldTransform();
    // Each starts beyond the opposite extreme so that the first corner replaces it. Taking all
    // four corners keeps the result right for a rotated child.
    float top = -1e9f, bottom = 1e9f;
    for (Vec2 corner : {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x, r.y + r.h}, Vec2{r.x + r.w, r.y + r.h}}) {
        float y = inv->Apply(m.Apply(corner)).y;
        top = std::max(top, y);
        bottom = std::min(bottom, y);
    }
    Rect cr = content->LocalRect();
    const float fromTop = (cr.y + cr.h) - top, toBottom = (cr.y + cr.h) - bottom;
    const float view = obj().LocalRect().h;
    // A glide under way counts as already finished, so quick steps through a list build on where
    // the view is heading, not on where it is passing.
    float target = glideTo_ >= 0 ? glideTo_ : offset_;
    // In a 400 view at offset 0 with margin 10, a child from 450 to 500 down needs 510 in view, so
    // the target becomes 110. A child already in view with its margin leaves the target as it was.
    if (fromTop - margin < target) target = fromTop - margin;
    else if (toBottom + margin > target + view) target = toBottom + margin - view;
    glideTo_ = std::clamp(target, 0.f, Range());
    velocity_ = 0;
}

void ScrollView::OnBeginDrag() {
    dragging_ = true;
    velocity_ = 0;
    glideTo_ = -1;
}

void ScrollView::OnDrag(Vec2 delta) {
    // Moving the finger up pulls the content up, showing what lies below.
    offset_ += delta.y;
    // The floor avoids dividing by zero in a frame where no time passed. The speed is in units per
    // second and carries the content on after the finger lifts.
    float dt = std::max(Time::deltaTime(), 1e-4f);
    velocity_ = delta.y / dt;
}

void ScrollView::OnEndDrag() { dragging_ = false; }

void ScrollView::OnWheel(float notches) {
    // With a positive wheelStep, a positive notch moves towards the top. The offset may go past an
    // end here, and LateUpdate brings it back.
    offset_ -= notches * wheelStep;
    velocity_ = 0;
    glideTo_ = -1;
}

// The offset moves in one of three ways: a glide, free coasting with a spring at the ends, or
// neither while a finger holds the content, which is why a drag can pull past an end.
void ScrollView::LateUpdate() {
    if (!content) return;
    float dt = Time::deltaTime();
    float range = Range();
    if (!dragging_ && glideTo_ >= 0) {
        // Eased towards where the focus asked to look.
        offset_ += (glideTo_ - offset_) * std::min(1.f, 14.f * dt);
        // Easing covers a share of what is left each frame and would never quite arrive, so the
        // last half unit is taken in one step.
        if (std::fabs(glideTo_ - offset_) < 0.5f) {
            offset_ = glideTo_;
            glideTo_ = -1;
        }
    } else if (!dragging_) {
        offset_ += velocity_ * dt;
        // Held at 0 or above, since in a long frame the factor could turn negative and send the
        // content the other way.
        velocity_ *= std::max(0.f, 1.f - deceleration * dt);
        if (std::fabs(velocity_) < 5) velocity_ = 0;
        // Past an end it springs back.
        float target = std::clamp(offset_, 0.f, range);
        if (target != offset_) {
            // At 60 frames a second this takes a fifth of the overshoot per frame, so 50 units
            // past the end shrinks by 10 at first. The limit of 1 stops a long frame from
            // overshooting the end.
            offset_ += (target - offset_) * std::min(1.f, 12.f * dt);
            if (std::fabs(target - offset_) < 0.5f) offset_ = target;
            velocity_ = 0;
        }
    }
    // Content pinned at the viewport's top, moved down the list by offset_.
    auto& r = content->rect();
    r.anchorMin.y = r.anchorMax.y = 1;
    r.pivot.y = 1;
    // As y counts up, an offset of 300 lifts the content's top 300 units above the view's top.
    r.anchoredPosition.y = offset_;
}

namespace UI {

namespace {
struct Hit {
    Object* object = nullptr;
};

// Visits an object before its children and overwrites the hit each time, so the last match in draw
// order remains. blocked is passed by value: a group or mask that sets it affects its own subtree
// and not its siblings.
void RaycastObject(Object& o, const Affine& parentM, Vec2 p, bool blocked, Hit& hit) {
    if (!o.activeSelf() || o.destroyed()) return;
    Affine m = parentM * o.LocalTransform();
    if (auto* g = o.GetComponent<CanvasGroup>()) {
        if (!g->blocksRaycasts || g->alpha <= 0.001f) blocked = true;
    }
    if (auto* mask = o.GetComponent<RectMask>(); mask && mask->enabled() && !blocked) {
        // What a mask clips out of sight cannot be touched either.
        auto inv = m.Inverse();
        // A mask whose transform cannot be inverted has no area to touch, so it blocks as well.
        if (!inv || !o.LocalRect().Contains(inv->Apply(p))) blocked = true;
    }
    if (!blocked) {
        for (auto& c : o.components()) {
            auto* gr = dynamic_cast<Graphic*>(c.get());
            // A graphic that is no raycast target lets the point through to whatever lies beneath
            // it.
            if (!gr || !gr->enabled() || !gr->raycastTarget) continue;
            auto inv = m.Inverse();
            if (!inv) continue;
            if (o.LocalRect().Contains(inv->Apply(p))) {
                hit.object = &o;  // later in draw order wins
                break;
            }
        }
    }
    for (auto& ch : o.children()) RaycastObject(*ch, m, p, blocked, hit);
}

// Asked after the raycast, not during it, so a control in a non-interactable group takes no press
// but still covers what is behind it.
bool Interactable(Object* o) {
    for (Object* a = o; a; a = a->parent())
        if (auto* g = a->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
    return true;
}

// The climb lets a press on a button's label reach the button. A disabled handler is passed over
// and the search goes on upwards.
PointerHandler* HandlerFor(Object* o) {
    for (Object* a = o; a; a = a->parent())
        for (auto& c : a->components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled()) return h;
    return nullptr;
}

// One press in progress, kept from pointer down to release. The handlers are held weakly because
// either may be destroyed in between.
struct PressState {
    int pointerId;
    Weak<Component> handler;
    Weak<Component> drag;  // the nearest scroll area above what was pressed
    Vec2 start, last;
    bool dragging = false;
};

// Returns the drag interface and, through owner, the same object as a component, which a weak
// reference needs. owner is left alone when nothing is found, so callers set it to null first.
DragHandler* DragFor(Object* o, Component** owner) {
    for (Object* a = o; a; a = a->parent())
        for (auto& c : a->components())
            if (auto* d = dynamic_cast<DragHandler*>(c.get()); d && c->isActiveAndEnabled()) {
                *owner = c.get();
                return d;
            }
    return nullptr;
}
std::vector<PressState>& Presses() {
    static std::vector<PressState> presses;
    return presses;
}
}  // namespace

Object* Raycast(World& world, Vec2 p) {
    Hit hit;
    Affine identity;
    for (auto& r : world.roots()) RaycastObject(*r, identity, p, false, hit);
    return hit.object;
}

// Beyond this many canvas units a press becomes a drag.
constexpr float kDragThreshold = 10;

void DispatchPointer(World& world) {
    if (float w = Input::WheelDelta(); w != 0) {
        Component* owner = nullptr;
        if (DragHandler* d = DragFor(Raycast(world, Input::PointerPosition()), &owner)) d->OnWheel(w);
    }
    for (const PointerEvent& e : Input::PointerEvents()) {
        Object* hitObj = Raycast(world, e.position);
        PointerHandler* h = (hitObj && Interactable(hitObj)) ? HandlerFor(hitObj) : nullptr;
        auto* hc = dynamic_cast<Component*>(h);
        auto& presses = Presses();
        if (e.phase == PointerPhase::Down) {
            // A press elsewhere confirms the edit before the new control hears of the press; a
            // press on the field itself lets the editing go on.
            if (gFocused && hc != gFocused) gFocused->EndEdit();
            // Keeps one entry per pointer, even if the release of an earlier press never came.
            std::erase_if(presses, [&](const PressState& s) { return s.pointerId == e.pointerId; });
            Component* dragOwner = nullptr;
            DragFor(hitObj, &dragOwner);
            // A press on the bare background of a scroll area has no handler but is still
            // recorded, so it can become a drag.
            if (h || dragOwner) {
                presses.push_back({e.pointerId, Weak<Component>(hc), Weak<Component>(dragOwner), e.position, e.position});
                if (h) h->OnPointerDown(e);
            }
        } else {
            auto it = std::find_if(presses.begin(), presses.end(), [&](auto& s) { return s.pointerId == e.pointerId; });
            if (it == presses.end()) continue;
            Component* pressed = it->handler.get();
            bool wasDrag = it->dragging;
            if (wasDrag)
                if (auto* d = dynamic_cast<DragHandler*>(it->drag.get())) d->OnEndDrag();
            presses.erase(it);
            // There was no handler, or it was destroyed while held, so nobody is left to tell.
            if (!pressed) continue;
            if (wasDrag) continue;  // the button already let go when the drag began
            auto* ph = dynamic_cast<PointerHandler*>(pressed);
            // Up comes before the click, so a button is back in its normal look when its onClick
            // listeners run.
            ph->OnPointerUp(e);
            // Released over the same handler: a click.
            if (pressed == hc && pressed->isActiveAndEnabled()) ph->OnPointerClick(e);
        }
    }
    // Presses that moved far enough become drags of their scroll area.
    Vec2 now = Input::PointerPosition();
    for (auto& s : Presses()) {
        auto* d = dynamic_cast<DragHandler*>(s.drag.get());
        if (!d) continue;
        if (!s.dragging && (now - s.start).Length() > kDragThreshold) {
            s.dragging = true;
            // The button lets go without a click once scrolling takes over, and the release later
            // skips it.
            if (auto* pc = s.handler.get()) dynamic_cast<PointerHandler*>(pc)->OnPointerUp({PointerPhase::Up, now, 0, s.pointerId});
            d->OnBeginDrag();
        }
        if (s.dragging && now != s.last) d->OnDrag(now - s.last);
        // Updated before the drag starts too, so the first OnDrag carries one frame's movement and
        // the content does not jump by the whole threshold distance.
        s.last = now;
    }
}

}  // namespace UI
}  // namespace eng
