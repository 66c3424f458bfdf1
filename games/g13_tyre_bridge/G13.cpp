#include "games/g13_tyre_bridge/G13.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "play/Points.h"

QUORREL_COMPONENT(G13);

namespace {
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kFlipSeconds = 0.4f;
constexpr float kFlipPause = 0.5f;
// The skyline moves at this share of the tyre's distance inside the bridge, so on screen it drifts
// back at the remaining share: a far-away city.
constexpr float kCityFollow = 0.6167f;
constexpr float kCityStart = 1150;
// Off the top of the screen for the result page.
constexpr float kBridgeAway = 2000;
// Slower than this, and this near the low point of a dip, the tyre has settled in it.
constexpr float kRestSpeed = 20;
constexpr float kDipReach = 80;
}  // namespace

void G13::bind(eng::Binder& b) {
    b.ref("tyre", tyre);
    b.ref("tyreRigid", tyreRigid);
    b.ref("bridge", bridge);
    b.ref("city", city);
    b.ref("arrow", arrow);
    b.refs("hangers", hangers);
    b.refs("metals", metals);
}

void G13::OnAwake() {
    maxScoreBonus = 600;
    maxTimeBonus = 400;
    if (tyreRigid) tyreRigid->SetGravityScale(tyreRigid->gravityScale * constantSpeed);
}

void G13::OnStart() {
    ArrowDirection();
    RandomSegment();
    StartRoutine(StartRound(kCountIn), "StartRound");
}

void G13::ArrowDirection() {
    if (arrow) run().Tweens().MoveX(arrow, 180, 0.4f).Ease(eng::Ease::InOutCubic).Loop(eng::LoopMode::PingPong);
}

void G13::RandomSegment() {
    // The two ends stay where they are; the inner points make segments of every length.
    for (size_t i = 1; i + 1 < hangers.size(); ++i) {
        if (!hangers[i]) continue;
        hangers[i]->rect().anchoredPosition.x += float(run().Rand().Range(-offset, offset + 1));
    }
}

void G13::ToggleTyrePhysics(bool _on) {
    if (!tyreRigid) return;
    if (_on) {
        tyreRigid->SetType(eng::BodyType::Dynamic);
    } else {
        tyreRigid->SetType(eng::BodyType::Kinematic);
        tyreRigid->SetVelocity({0, 0});
        tyreRigid->SetAngularVelocity(0);
    }
}

eng::Routine G13::StartRound(float _wait) {
    canChange = false;
    ToggleTyrePhysics(false);
    co_await eng::Wait(_wait);
    canChange = true;
    ToggleTyrePhysics(true);
}

void G13::OnPress(int) {
    if (canChange && playing()) StartRoutine(ChangeBridge(), "ChangeBridge");
}

eng::Routine G13::ChangeBridge() {
    canChange = false;
    const float middle = float(minHeight + maxHeight) * 0.5f;
    auto& tweens = run().Tweens();
    for (eng::Object* h : hangers) {
        if (!h) continue;
        const float to = h->rect().anchoredPosition.y > middle ? float(minHeight) : float(maxHeight);
        tweens.MoveY(h, to, kFlipSeconds).Ease(eng::Ease::Linear);
    }
    run().PlaySound("bridge_clank");
    co_await eng::Wait(kFlipPause);
    canChange = true;
}

float G13::TyreX() const { return tyre ? tyre->rect().anchoredPosition.x : 0.f; }

void G13::OnPlaying() {
    const float x = TyreX();
    distance = x > 0 ? int16_t(std::min<float>(std::trunc(x), float(std::numeric_limits<int16_t>::max()))) : int16_t(0);
    if (x > kEndOfBridge) {
        // The base ends the run as goal reached right after this, before it looks at the clock.
        canChange = false;
        ToggleTyrePhysics(false);
    }
}

std::string G13::GoalText() const { return std::to_string(distance / 6) + "m"; }

EndBonus G13::Bonus() {
    return {.score = std::min<int>(maxScoreBonus, distance / 10), .time = Points::ForTime(run().TimeLeft(), 25, maxTimeBonus)};
}

void G13::BuildDeck() {
    const size_t n = std::min(metals.size(), hangers.empty() ? size_t(0) : hangers.size() - 1);
    for (size_t i = 0; i < n; ++i) {
        if (!metals[i] || !hangers[i] || !hangers[i + 1]) continue;
        eng::RectTransform& m = metals[i]->rect();
        const eng::Vec2 a = hangers[i]->rect().anchoredPosition;
        const eng::Vec2 b = hangers[i + 1]->rect().anchoredPosition;
        // The turn comes from where the segment stood last frame, seen from its right end: half a
        // turn off the slope, which the symmetric girder does not show.
        const eng::Vec2 back = m.anchoredPosition - b;
        m.localRotation = std::atan2(back.y, back.x) * kRadToDeg;
        m.anchoredPosition = (a + b) * 0.5f;
        m.localScale = {std::hypot(b.x - a.x, b.y - a.y), kDeckThickness};
    }
}

void G13::LateUpdate() {
    const GameState s = state();
    if (s == GameState::NotPlaying || s == GameState::Playing) BuildDeck();
    if (s == GameState::Playing) {
        const float x = TyreX();
        if (bridge) bridge->rect().anchoredPosition = {-x, 0};
        if (city) city->rect().anchoredPosition = {x * kCityFollow + kCityStart, 0};
    } else if (s == GameState::Result && bridge) {
        bridge->rect().anchoredPosition.y = kBridgeAway;
    }
}

int G13::SegmentAt(float _x) const {
    for (size_t i = 0; i + 1 < hangers.size() && i < metals.size(); ++i) {
        if (!hangers[i] || !hangers[i + 1]) return -1;
        if (_x >= hangers[i]->rect().anchoredPosition.x && _x < hangers[i + 1]->rect().anchoredPosition.x) return int(i);
    }
    return -1;
}

bool G13::RestsInDip(float _x) const {
    for (size_t k = 1; k + 1 < hangers.size(); ++k) {
        if (!hangers[k - 1] || !hangers[k] || !hangers[k + 1]) return false;
        const eng::Vec2 h = hangers[k]->rect().anchoredPosition;
        if (std::fabs(_x - h.x) < kDipReach)
            return h.y < hangers[k - 1]->rect().anchoredPosition.y && h.y < hangers[k + 1]->rect().anchoredPosition.y;
    }
    return false;
}

int G13::Hint() const {
    if (!playing() || !canChange || !tyreRigid || tyreRigid->type() != eng::BodyType::Dynamic) return kHintNone;
    const float x = TyreX();
    const int seg = SegmentAt(x);
    if (seg < 0) return kHintNone;
    const eng::Vec2 v = tyreRigid->velocity();
    // Settled in the bottom of a dip: a flip sends it on.
    if (std::hypot(v.x, v.y) < kRestSpeed && RestsInDip(x)) return 0;
    // Rolling back down a climb it fell off, it had better gather speed first.
    if (v.x <= 0) return kHintNone;
    const eng::Vec2 left = hangers[size_t(seg)]->rect().anchoredPosition;
    const eng::Vec2 right = hangers[size_t(seg) + 1]->rect().anchoredPosition;
    // Coming into a dip, a flip lifts the tyre over a steep climb it would stall on; past the dip,
    // on the climb, a flip turns the climb downhill.
    const bool comingIntoDip = right.y < left.y && right.x - x < kDipReach;
    return right.y > left.y || comingIntoDip ? 0 : kHintNone;
}
