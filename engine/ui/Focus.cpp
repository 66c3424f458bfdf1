#include "engine/ui/Focus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Widgets.h"

namespace eng {

QUORREL_COMPONENT(FocusFirst);
QUORREL_COMPONENT(FocusRing);

namespace UI::Focus {
namespace {

// How the focus came to rest where it is when the game put it there: a control the player had
// before a window covered it wins over a window's first control, which wins over the biggest.
enum class Home { History = 0, First = 1, Biggest = 2 };

constexpr int kHistory = 8;
constexpr int kPressId = -100;       // the pointer id of presses made with a key
constexpr float kSettleSeconds = 2;  // how long an automatic placement keeps looking for a better home
constexpr float kWatchSeconds = 4;   // how long after a press a newly shown first control takes the focus
constexpr int kStillFrames = 3;      // frames without a control moving before a lost focus finds a new home
constexpr float kLostSeconds = 1;    // the longest a lost focus waits for that
constexpr float kRepeatDelay = 0.4f, kRepeatEvery = 0.12f;  // an arrow held down

struct State {
    Weak<Component> current;
    bool visible = false;
    bool autoPlaced = false;
    Home home = Home::Biggest;
    double placedAt = 0;
    std::vector<Weak<Component>> history;  // newest last
    Weak<Component> pressing;
    // After a press: the marked first controls already in reach. One that comes in reach soon
    // after (the OK of a panel the press opened) takes the focus.
    bool watchNew = false;
    double pressedAt = 0;
    std::vector<Weak<Component>> markedAtPress;
    // A focus that was lost waits for the screen to come to rest (a page or window sliding in),
    // so that the ring does not hop over controls passing by.
    std::vector<std::tuple<Component*, int, int>> lastLayout;
    int stillFrames = 0;
    double lostAt = -1;
    Weak<Object> ring;
    World* world = nullptr;
    // An arrow held down goes on stepping.
    Key heldArrow = Key::Unknown;
    double nextRepeat = 0;
};
State& S() {
    static State s;
    return s;
}

bool Focusable(Component* c) {
    if (!c || !c->isActiveAndEnabled()) return false;
    if (auto* b = dynamic_cast<Button*>(c)) return b->interactable;
    if (auto* t = dynamic_cast<FocusTarget*>(c)) return t->FocusInteractable();
    return dynamic_cast<InputField*>(c) != nullptr;
}

PointerHandler* HandlerFor(Object* o) {
    for (Object* a = o; a; a = a->parent())
        for (auto& c : a->components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled()) return h;
    return nullptr;
}

bool IsUnder(const Object* o, const Object* ancestor) {
    for (const Object* a = o; a; a = a->parent())
        if (a == ancestor) return true;
    return false;
}

Rect Bounds(const Object& o) {
    Rect r = o.LocalRect();
    Affine m = o.WorldTransform();
    Vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x, r.y + r.h}), m.Apply({r.x + r.w, r.y + r.h})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (Vec2 q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The scroll area whose content holds the object, if any.
ScrollView* ScrollerOf(const Object& o) {
    for (const Object* a = o.parent(); a; a = a->parent())
        if (auto* sv = a->GetComponent<ScrollView>(); sv && sv->isActiveAndEnabled() && sv->content && IsUnder(&o, sv->content))
            return sv;
    return nullptr;
}

bool OnCanvas(World& w, Vec2 p) {
    Vec2 size = w.canvasSize();
    return p.x >= 0 && p.y >= 0 && p.x <= size.x && p.y <= size.y;
}

// Whether a tap could reach the control now (for one inside a scroll area: whether a tap could
// reach the area, which scrolls it into view).
bool Reachable(World& w, Component* c) {
    if (!Focusable(c)) return false;
    for (Object* a = &c->obj(); a; a = a->parent())
        if (auto* g = a->GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled() && (!g->interactable || !g->blocksRaycasts || g->alpha <= 0.001f))
            return false;
    if (ScrollView* sv = ScrollerOf(c->obj())) {
        Rect v = Bounds(sv->obj());
        Vec2 p = Bounds(c->obj()).Center();
        const float inset = std::min({4.f, v.w / 2, v.h / 2});
        p.x = std::clamp(p.x, v.x + inset, v.x + v.w - inset);
        p.y = std::clamp(p.y, v.y + inset, v.y + v.h - inset);
        if (!OnCanvas(w, p)) return false;
        Object* hit = Raycast(w, p);
        return hit && IsUnder(hit, &sv->obj());
    }
    Vec2 p = Bounds(c->obj()).Center();
    if (!OnCanvas(w, p)) return false;
    Object* hit = Raycast(w, p);
    if (auto* h = dynamic_cast<PointerHandler*>(c)) return HandlerFor(hit) == h;
    // A target that takes no pointer: reachable where a tap would land on it.
    return hit && IsUnder(hit, &c->obj());
}

void Collect(World& w, Object& o, std::vector<Component*>& out) {
    if (!o.activeSelf() || o.destroyed()) return;
    if (&o == S().ring.get()) return;
    for (auto& c : o.components())
        if (Focusable(c.get()) && Reachable(w, c.get())) out.push_back(c.get());
    for (auto& ch : o.children()) Collect(w, *ch, out);
}

void Remember(Component* c) {
    auto& h = S().history;
    std::erase_if(h, [c](const Weak<Component>& e) { return !e || e.get() == c; });
    h.push_back(c);
    if (int(h.size()) > kHistory) h.erase(h.begin());
}

void Emit(const char* how) {
    Component* c = S().current.get();
    if (c) Events::Emit("focus", {{"path", c->obj().Path()}, {"how", how}});
}

void ScrollIntoView(Component* c) {
    if (ScrollView* sv = ScrollerOf(c->obj())) sv->ScrollIntoView(&c->obj());
}

void Place(Component* c, bool automatic, Home home, const char* how) {
    State& s = S();
    if (s.current.get() == c) {
        s.autoPlaced = automatic && s.autoPlaced;
        return;
    }
    if (Component* p = s.pressing.get()) {
        // The control the key was holding down lets go without a click.
        if (auto* h = dynamic_cast<PointerHandler*>(p)) h->OnPointerUp({PointerPhase::Up, Bounds(p->obj()).Center(), 0, kPressId});
        s.pressing.Reset(nullptr);
    }
    s.current.Reset(c);
    s.autoPlaced = automatic;
    s.watchNew = false;
    s.home = home;
    s.placedAt = Time::time();
    if (c) {
        std::erase_if(s.history, [c](const Weak<Component>& e) { return e.get() == c; });
        ScrollIntoView(c);
        Emit(how);
    }
}

// The best place for the focus among the candidates: what the player had before (newest
// first), else the topmost marked first control, else the biggest control (top-left on a tie).
std::pair<Component*, Home> BestHome(const std::vector<Component*>& cands) {
    auto& h = S().history;
    for (auto it = h.rbegin(); it != h.rend(); ++it)
        if (Component* c = it->get(); c && std::find(cands.begin(), cands.end(), c) != cands.end()) return {c, Home::History};
    for (auto it = cands.rbegin(); it != cands.rend(); ++it)
        if ((*it)->obj().GetComponent<FocusFirst>()) return {*it, Home::First};
    Component* best = nullptr;
    float bestArea = -1;
    Rect bestRect;
    for (Component* c : cands) {
        Rect r = Bounds(c->obj());
        float area = r.w * r.h;
        bool better = area > bestArea + 0.5f ||
                      (std::fabs(area - bestArea) <= 0.5f && (r.y + r.h > bestRect.y + bestRect.h + 0.5f ||
                                                              (std::fabs(r.y + r.h - bestRect.y - bestRect.h) <= 0.5f && r.x < bestRect.x)));
        if (better) {
            best = c;
            bestArea = area;
            bestRect = r;
        }
    }
    return {best, Home::Biggest};
}

void Rehome(World& w, const std::vector<Component*>& cands) {
    auto [c, home] = BestHome(cands);
    Place(c, true, home, "auto");
    (void)w;
}

void EnsureRing(World& w) {
    State& s = S();
    Object* ring = s.ring.get();
    if (!ring || ring->world() != &w) {
        ring = w.CreateRoot("FocusRing");
        ring->AddComponent<FocusRing>();
        s.ring.Reset(ring);
    }
    ring->SetActive(s.visible && s.current.get() && !Input::PlayMode());
    if (!w.roots().empty() && w.roots().back().get() != ring) w.DrawRootLast(ring);
}

void Press(bool down) {
    State& s = S();
    Component* c = s.current.get();
    if (down) {
        if (!c) return;
        auto* h = dynamic_cast<PointerHandler*>(c);
        if (!h) {
            if (auto* t = dynamic_cast<FocusTarget*>(c)) t->OnFocusPress();
            return;
        }
        s.pressing.Reset(c);
        h->OnPointerDown({PointerPhase::Down, Bounds(c->obj()).Center(), 0, kPressId});
        return;
    }
    Component* p = s.pressing.get();
    s.pressing.Reset(nullptr);
    if (!p) return;
    auto* h = dynamic_cast<PointerHandler*>(p);
    PointerEvent e{PointerPhase::Up, Bounds(p->obj()).Center(), 0, kPressId};
    h->OnPointerUp(e);
    if (p == s.current.get() && Focusable(p)) h->OnPointerClick(e);
}

void WatchAfterPress(const std::vector<Component*>& cands) {
    State& s = S();
    s.watchNew = true;
    s.pressedAt = Time::time();
    s.markedAtPress.clear();
    for (Component* c : cands)
        if (c->obj().GetComponent<FocusFirst>()) s.markedAtPress.push_back(c);
}

// A marked first control in reach now that was not when the key pressed.
Component* NewlyMarked(const std::vector<Component*>& cands) {
    State& s = S();
    for (auto it = cands.rbegin(); it != cands.rend(); ++it) {
        if (!(*it)->obj().GetComponent<FocusFirst>()) continue;
        bool before = std::any_of(s.markedAtPress.begin(), s.markedAtPress.end(), [c = *it](const Weak<Component>& w) { return w.get() == c; });
        if (!before) return *it;
    }
    return nullptr;
}

}  // namespace

Component* Current() { return S().current.get(); }
bool Visible() { return S().visible; }

void Set(Component* control) {
    S().visible = true;
    Place(control, false, Home::History, "set");
}

void Reset() {
    State& s = S();
    if (Object* r = s.ring.get()) r->Destroy();
    s = State{};
}

std::vector<Component*> Candidates(World& world) {
    std::vector<Component*> out;
    for (auto& r : world.roots()) Collect(world, *r, out);
    return out;
}

Rect CanvasRect(const Component& control) { return Bounds(control.obj()); }

int Nearest(const Rect& from, const std::vector<Rect>& rects, Dir d) {
    const Vec2 dir = d == Dir::Left ? Vec2{-1, 0} : d == Dir::Right ? Vec2{1, 0} : d == Dir::Up ? Vec2{0, 1} : Vec2{0, -1};
    const bool horizontal = dir.y == 0;
    const Vec2 fc = from.Center();
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        const Vec2 rc = r.Center();
        const float along = (rc.x - fc.x) * dir.x + (rc.y - fc.y) * dir.y;
        if (along <= 1) continue;  // not that way (or the same place)
        // The gap between the facing edges, and how far apart the two are across the direction.
        float gap, across, acrossCentres;
        if (horizontal) {
            gap = dir.x > 0 ? r.x - (from.x + from.w) : from.x - (r.x + r.w);
            across = std::max({0.f, r.y - (from.y + from.h), from.y - (r.y + r.h)});
            acrossCentres = std::fabs(rc.y - fc.y);
        } else {
            gap = dir.y > 0 ? r.y - (from.y + from.h) : from.y - (r.y + r.h);
            across = std::max({0.f, r.x - (from.x + from.w), from.x - (r.x + r.w)});
            acrossCentres = std::fabs(rc.x - fc.x);
        }
        // Mostly sideways of the direction: that is the other direction's business.
        if (across > 0 && across > 2 * std::max(0.f, gap) + 40) continue;
        const float score = std::max(0.f, gap) + 3 * across + 0.3f * acrossCentres;
        if (score < bestScore - 0.01f) {
            bestScore = score;
            best = int(i);
        }
    }
    return best;
}

void Update(World& world) {
    State& s = S();
    if (s.world != &world) {
        // A new world: nothing of the old one's focus holds.
        Reset();
        S().world = &world;
    }
    if (Input::PointerUsed()) s.visible = false;
    Component* cur = s.current.get();
    if (Input::PlayMode() || InputField::Focused()) {
        // A run is being played (the keys press the game buttons), or text is being typed.
        if (s.pressing.get()) Press(false);
        if (Object* r = s.ring.get()) r->SetActive(false);
        // Whatever had the focus before the run does not hold it after: the result page starts
        // on its own first choice.
        if (Input::PlayMode()) {
            s.current.Reset(nullptr);
            s.lostAt = -1;
        }
        return;
    }

    bool left = Input::GetKeyDown(Key::Left), right = Input::GetKeyDown(Key::Right);
    bool up = Input::GetKeyDown(Key::Up), down = Input::GetKeyDown(Key::Down);
    if (left || right || up || down) {
        s.heldArrow = left ? Key::Left : right ? Key::Right : up ? Key::Up : Key::Down;
        s.nextRepeat = Time::time() + kRepeatDelay;
    } else if (s.heldArrow != Key::Unknown && !Input::GetKey(s.heldArrow)) {
        s.heldArrow = Key::Unknown;
    } else if (s.heldArrow != Key::Unknown && Time::time() >= s.nextRepeat) {
        s.nextRepeat = Time::time() + kRepeatEvery;
        left = s.heldArrow == Key::Left;
        right = s.heldArrow == Key::Right;
        up = s.heldArrow == Key::Up;
        down = s.heldArrow == Key::Down;
    }
    const bool tab = Input::GetKeyDown(Key::Tab);
    const bool pressDown = Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space);
    const bool pressUp = Input::GetKeyUp(Key::Return) || Input::GetKeyUp(Key::Space);
    const bool move = left || right || up || down || tab;
    const bool anyKey = move || pressDown;
    const bool wasVisible = s.visible;
    if (anyKey) s.visible = true;

    if (s.visible) {
        const bool settling = s.autoPlaced && Time::time() - s.placedAt < kSettleSeconds;
        const bool watching = s.watchNew && Time::time() - s.pressedAt < kWatchSeconds;
        const bool lost = !cur || !Reachable(world, cur);
        if (lost && cur) {
            Remember(cur);
            s.current.Reset(nullptr);
            cur = nullptr;
        }
        if (lost && s.lostAt < 0) {
            s.lostAt = Time::time();
            s.stillFrames = 0;
            s.lastLayout.clear();
        }
        bool homedByKey = false;
        if (anyKey || lost || ((settling || watching) && Time::frameCount() % 4 == 0)) {
            std::vector<Component*> cands = Candidates(world);
            if (lost) {
                std::vector<std::tuple<Component*, int, int>> layout;
                for (Component* c : cands) {
                    Vec2 p = Bounds(c->obj()).Center();
                    layout.emplace_back(c, int(std::lround(p.x)), int(std::lround(p.y)));
                }
                s.stillFrames = layout == s.lastLayout ? s.stillFrames + 1 : 0;
                s.lastLayout = std::move(layout);
                if (anyKey || s.stillFrames >= kStillFrames || Time::time() - s.lostAt >= kLostSeconds) {
                    Rehome(world, cands);
                    s.lostAt = -1;
                    // The key that found the new home only shows it.
                    homedByKey = anyKey;
                }
            } else if (settling && !anyKey) {
                // A window still sliding in: its first control may only now have come in reach.
                auto [c, home] = BestHome(cands);
                if (c && c != cur && int(home) < int(s.home)) Place(c, true, home, "auto");
            } else if (watching && !anyKey) {
                if (Component* c = NewlyMarked(cands); c && c != cur) Place(c, true, Home::First, "auto");
            }
            cur = s.current.get();
            if (cur && wasVisible && move && !homedByKey) {
                Component* next = nullptr;
                if (tab) {
                    // Reading order: top to bottom, then left to right.
                    auto key = [](Component* c) {
                        Rect r = Bounds(c->obj());
                        return std::pair{-std::round((r.y + r.h / 2) / 8), r.x};
                    };
                    std::vector<Component*> order = cands;
                    std::stable_sort(order.begin(), order.end(), [&](Component* a, Component* b) { return key(a) < key(b); });
                    auto it = std::find(order.begin(), order.end(), cur);
                    if (it != order.end() && order.size() > 1) next = (it + 1 == order.end()) ? order.front() : *(it + 1);
                } else if (auto* t = dynamic_cast<FocusTarget*>(cur);
                           t && t->OnFocusSteer(left ? Dir::Left : right ? Dir::Right : up ? Dir::Up : Dir::Down)) {
                    next = cur;  // the control used the arrow itself
                } else {
                    std::vector<Rect> rects;
                    std::vector<Component*> others;
                    for (Component* c : cands)
                        if (c != cur) {
                            rects.push_back(Bounds(c->obj()));
                            others.push_back(c);
                        }
                    const Dir d = left ? Dir::Left : right ? Dir::Right : up ? Dir::Up : Dir::Down;
                    int i = Nearest(Bounds(cur->obj()), rects, d);
                    if (i >= 0) next = others[size_t(i)];
                }
                if (next && next != cur) Place(next, false, Home::History, "move");
                else s.autoPlaced = false;
            } else if (cur && move) {
                s.autoPlaced = false;
            }
        }
        cur = s.current.get();
        // A key press that only woke the ring does not press what it shows.
        if (pressDown && wasVisible && cur && !homedByKey) {
            WatchAfterPress(Candidates(world));
            Press(true);
        }
    }
    if (pressUp) Press(false);
    if (s.visible || s.ring.get()) EnsureRing(world);
}

}  // namespace UI::Focus

namespace UI {
void DispatchInput(World& world) {
    DispatchPointer(world);
    Focus::Update(world);
}
}  // namespace UI

void FocusRing::Draw(DrawContext& ctx) {
    Component* c = UI::Focus::Current();
    if (!c || !c->obj().activeInHierarchy()) return;
    Rect r = UI::Focus::CanvasRect(*c);
    // A gentle pulse: the ring breathes out and in about once a second.
    const float t = float(std::sin(Time::time() * 5.0));
    const float grow = 7 + 3 * t;
    auto ringPoints = [](Rect box, float radius, float width, std::vector<Vec2>& pts) {
        // A rounded rectangle's outline as triangles between an outer and an inner path.
        const int perCorner = 8;
        std::vector<Vec2> outer, inner;
        const Vec2 centres[4] = {{box.x + box.w - radius, box.y + box.h - radius},
                                 {box.x + radius, box.y + box.h - radius},
                                 {box.x + radius, box.y + radius},
                                 {box.x + box.w - radius, box.y + radius}};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i <= perCorner; ++i) {
                float a = (float(k) + float(i) / perCorner) * 1.5707963f;
                Vec2 dir{std::cos(a), std::sin(a)};
                outer.push_back({centres[k].x + dir.x * radius, centres[k].y + dir.y * radius});
                float ri = std::max(0.f, radius - width);
                inner.push_back({centres[k].x + dir.x * ri, centres[k].y + dir.y * ri});
            }
        for (size_t i = 0; i < outer.size(); ++i) {
            size_t j = (i + 1) % outer.size();
            pts.insert(pts.end(), {outer[i], outer[j], inner[i], inner[i], outer[j], inner[j]});
        }
    };
    Rect box{r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow};
    const float radius = std::clamp(std::min(box.w, box.h) / 4, 14.f, 36.f);
    // Ink outside, a gold band, and the band's light tone along its inner edge (the house's
    // raised look, turned into a frame).
    std::vector<Vec2> inkPts, facePts, lightPts;
    ringPoints(box, radius, 13, inkPts);
    Rect faceBox{box.x + 3, box.y + 3, box.w - 6, box.h - 6};
    ringPoints(faceBox, radius - 3, 8, facePts);
    Rect lightBox{faceBox.x + 6, faceBox.y + 6, faceBox.w - 12, faceBox.h - 12};
    ringPoints(lightBox, std::max(2.f, radius - 9), 2.5f, lightPts);
    const Affine canvas;  // the ring is drawn in canvas units, whatever its own object's place
    const float alpha = 0.88f + 0.12f * t;
    ctx.renderer.DrawTriangles(nullptr, canvas, inkPts, {}, ctx.Tint({ink.r, ink.g, ink.b, 0.92f}));
    ctx.renderer.DrawTriangles(nullptr, canvas, facePts, {}, ctx.Tint({face.r, face.g, face.b, alpha}));
    ctx.renderer.DrawTriangles(nullptr, canvas, lightPts, {}, ctx.Tint({light.r, light.g, light.b, alpha}));
}

}  // namespace eng
