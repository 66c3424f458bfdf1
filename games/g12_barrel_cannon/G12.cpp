/*
 * Runs the game as a small state machine over curRound, canShoot and cannonMove. A press puts the
 * ball at the active barrel and sets it flying; OnPlaying then moves it and reads its contacts,
 * and either a contact advances the round or the miss line sends the ball back to its parking
 * place. SetBarrelStyle keeps the period and start of the swings, so BarrelX can tell where a
 * barrel will be, and ShotHits uses that to play a shot ahead for Hint. ShowLoaded reads
 * cannonMove and curRound, so it has to run after they change.
 */
#include "games/g12_barrel_cannon/G12.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G12);

namespace {
// Where the ball waits between shots: beside the column, touching nothing.
constexpr eng::Vec2 kParked{500, 0};

eng::Vec2 Origin(const eng::Object* o) { return o->WorldTransform().Apply({0, 0}); }
}  // namespace

// A barrel's place in the scene's list is its round number, so the list has to follow the order of
// the climb.
void G12::bind(eng::Binder& b) {
    b.ref("cannon", cannon);
    b.ref("map", map);
    b.ref("sea", sea);
    b.ref("explosion", explosion);
    b.ref("monster", monster);
    b.refs("barrels", barrels);
    b.value("mapStep", mapStep);
    b.value("missLine", missLine);
}

// An empty barrel slot still gets a null entry in both lists, so one index serves barrels,
// barrelColliders_ and loaded_ alike.
void G12::OnAwake() {
    maxScoreBonus = 600;
    maxTimeBonus = 400;
    constantSpeed = ScreenScale();
    barrelColliders_.clear();
    loaded_.clear();
    for (eng::Object* barrel : barrels) {
        barrelColliders_.push_back(barrel ? barrel->GetComponent<eng::BoxCollider>() : nullptr);
        loaded_.push_back(barrel ? barrel->Find("Loaded") : nullptr);
        if (barrel && !barrelColliders_.back()) eng::Log::Error("G12: barrel {} has no box collider", barrel->Path());
    }
}

std::string G12::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G12::OnStart() {
    ResetCannon();
    SetBarrelStyle();
    SetActiveBarrel();
    StartRoutine(StartRound(kCountIn), "StartRound");
}

// Barrel i swings between plus and minus maxEdge / maxRounds * i: with 210 and 20, barrel 1
// reaches 10.5 and barrel 19 reaches 199.5. Each starts at its positive edge, as BarrelX assumes.
void G12::SetBarrelStyle() {
    auto& tweens = run().Tweens();
    swing_.assign(barrels.size(), 0.f);
    for (size_t i = 0; i < barrels.size(); ++i) {
        // Drawn before the null check, so an empty slot uses up a number too and swing_ holds a
        // nonzero divisor at each index.
        const float d = run().Rand().Range(0.25f, 1.f);
        swing_[i] = d;
        eng::Object* barrel = barrels[i];
        if (!barrel) continue;
        const float edge = maxRounds ? maxEdge / float(maxRounds) * float(i) : 0.f;
        barrel->rect().anchoredPosition.x = edge;
        tweens.MoveX(barrel, -edge, d).Ease(eng::Ease::InOutSine).Loop(eng::LoopMode::PingPong);
    }
    // The tweens take their first step in this frame's tick, a whole frame in.
    swingOrigin_ = eng::Time::time() - double(eng::Time::deltaTime());
    swinging_ = true;
}

double G12::swingTime() const { return swinging_ ? eng::Time::time() - swingOrigin_ : 0.0; }

// Barrel 10 with a half-swing of 0.5 s stands at 105 at the start, at 0 after 0.25 s, at -105
// after 0.5 s and at 105 again after a second.
float G12::BarrelX(size_t _index, double _seconds) const {
    if (_index >= swing_.size() || !maxRounds) return 0;
    const float edge = maxEdge / float(maxRounds) * float(_index);
    // easeInOutSine there and back: the cosine of the time over the half-swing.
    return edge * float(std::cos(std::numbers::pi * _seconds / double(swing_[_index])));
}

void G12::SetActiveBarrel() {
    if (curRound >= maxRounds || curRound >= barrels.size()) return;
    activeBarrel = barrels[curRound];
    // The ball starts inside this barrel and would touch it at once, which OnPlaying would take
    // for a hit.
    if (eng::BoxCollider* c = barrelColliders_[curRound]) c->SetEnabled(false);
    ShowLoaded();
}

// After a hit the wait is half the scroll, 0.1 s of 0.2 s, so the next shot may be fired while the
// map still moves.
eng::Routine G12::StartRound(float _wait) {
    if (curRound >= maxRounds) co_return;
    canShoot = false;
    co_await eng::Wait(_wait);
    canShoot = true;
}

void G12::OnPress(int) {
    if (canShoot && playing()) ShootCannon();
}

// Ball and barrel may hang under different parents, so the way between them is measured in the
// world and brought into the space of the ball's parent. Adding only the difference keeps any
// anchor offset out of it.
void G12::ShootCannon() {
    if (!activeBarrel || !cannon) return;
    eng::Object& ball = cannon->obj();
    const eng::Vec2 here = Origin(&ball), there = Origin(activeBarrel);
    if (auto inv = ball.parent() ? ball.parent()->WorldTransform().Inverse() : std::optional<eng::Affine>{}) {
        const eng::Vec2 a = inv->Apply(here), b = inv->Apply(there);
        ball.rect().anchoredPosition += b - a;
    }
    canShoot = false;
    cannonMove = true;
    ShowLoaded();
}

void G12::ResetCannon() {
    cannonMove = false;
    if (cannon) cannon->obj().rect().anchoredPosition = kParked;
}

// OnPlaying and LateUpdate can both get here in the frame that ends the run; flownFrame_ keeps the
// ball from taking two steps in it.
void G12::Fly() {
    const uint64_t frame = eng::Time::frameCount();
    if (!cannonMove || !cannon || flownFrame_ == frame) return;
    flownFrame_ = frame;
    cannon->obj().rect().anchoredPosition.y += constantSpeed * cannonSpeed * eng::Time::deltaTime();
}

void G12::OnPlaying() {
    Fly();
    if (!cannon) return;
    conCount = uint8_t(cannon->GetContacts(conPoint));
    // conPoint has room for one contact, so the count is 0 or 1. ResetCannon puts the ball back at
    // height 0, under the miss line of 380, so a frame that scores a hit does not count a miss as
    // well.
    if (conCount == 1) {
        curRound = uint16_t(curRound + 1);
        ResetCannon();
        if (curRound < maxRounds) {
            run().PlaySound("barrel_clunk");
            SetActiveBarrel();
            // The target comes from the round, not from where the map stands, so an unfinished
            // scroll leaves no error behind: round 3 goes to -1200.
            if (map) run().Tweens().MoveY(map, float(curRound) * -mapStep, scrollSpeed).Ease(eng::Ease::Linear);
            StartRoutine(StartRound(scrollSpeed * 0.5f), "StartRound");
        } else {
            BeatOctopus();
        }
    }
    if (cannon->obj().rect().anchoredPosition.y > missLine) {
        ResetCannon();
        run().Answer(false);
        // The column has not moved, so there is no StartRound wait after a miss.
        canShoot = true;
        if (missed < UINT16_MAX) missed = uint16_t(missed + 1);
        ShowLoaded();
    }
}

void G12::LateUpdate() {
    WavingSea(0, seaSpeed);
    if (boomPending_ && hasRun()) {
        boomPending_ = false;
        run().PlaySound("boom");
    }
    if (!cannon || playing()) return;
    // After the run the ball still flies out of the picture, where it is put away unjudged.
    Fly();
    if (cannonMove && cannon->obj().rect().anchoredPosition.y > missLine) ResetCannon();
}

// The offsets follow from the time itself, not from a sum over frames: at 0.2 a second they grow
// by 1 in five seconds.
void G12::WavingSea(float _x, float _y) {
    if (!sea) return;
    const float t = float(eng::Time::time());
    sea->uvRect.x = _x * t;
    sea->uvRect.y = _y * t;
}

void G12::BeatOctopus() {
    // Heard after this frame's end of the run, which silences every voice playing at that moment.
    boomPending_ = true;
    if (explosion) {
        if (auto* img = explosion->obj().GetComponent<eng::Image>()) img->color = eng::Color::White();
        explosion->Play("ANIM_Explosion_1");
    }
    if (monster) monster->rect().anchoredPosition = {0, -800};
    ShowLoaded();
}

// After the last hit activeBarrel still points at the top barrel, and only the test of curRound
// keeps the ball from being drawn there.
void G12::ShowLoaded() {
    for (size_t i = 0; i < loaded_.size(); ++i)
        if (loaded_[i]) loaded_[i]->SetActive(barrels[i] == activeBarrel && !cannonMove && curRound < maxRounds);
}

// 600 points over 20 barrels make 30 each, so 7 barrels and one miss give a score of 210 and an
// extra of -10.
EndBonus G12::Bonus() {
    return {.score = std::min<int32_t>(maxScoreBonus, Points::PerRound(maxScoreBonus, maxRounds) * curRound),
            .time = Points::ForTime(run().TimeLeft(), 12.5f, maxTimeBonus),
            .extra = -int32_t(missed) * 10};
}

eng::Vec2 G12::InBallSpace(eng::Object* o, eng::Vec2 local) const {
    const eng::Object* space = cannon ? cannon->obj().parent() : nullptr;
    const eng::Vec2 w = o->WorldTransform().Apply(local);
    auto inv = space ? space->WorldTransform().Inverse() : std::optional<eng::Affine>{};
    return inv ? inv->Apply(w) : w;
}

// Replays the flight step by step, as Fly and the swings would run it, without changing anything.
// Above the last barrel the target is the monster, which does not swing.
bool G12::ShotHits(int _framesAhead, float _dt, float _margin) const {
    if (!cannon || !activeBarrel || !map || curRound >= maxRounds || !(_dt > 0)) return false;
    const size_t next = size_t(curRound) + 1;
    eng::Object* target = next < barrels.size() && next < maxRounds ? barrels[next] : monster;
    const eng::BoxCollider* box = target == monster ? (monster ? monster->GetComponent<eng::BoxCollider>() : nullptr)
                                                    : barrelColliders_[next];
    if (!target || !box) return false;
    const bool swings = target != monster;
    // Everything in the ball's own space (the map unscaled), with the map where it stands now (the
    // demo player waits for it to settle) and each barrel on its swing: x is all that moves.
    auto at = [&](eng::Object* o) { return InBallSpace(o, {0, 0}); };
    const double now = swingTime();
    const double fired = now + double(_framesAhead) * _dt;
    const eng::Vec2 from = at(activeBarrel);
    // The swing of this moment is taken off the barrel's place and the swing at the time of firing
    // put on instead.
    const float startX = from.x - activeBarrel->rect().anchoredPosition.x +
                         BarrelX(size_t(curRound), fired - _dt);  // the barrel as the previous frame left it
    const eng::Vec2 targetAt = at(target) + box->offset;
    const float targetBase = targetAt.x - (swings ? target->rect().anchoredPosition.x : 0.f);
    const float step = constantSpeed * cannonSpeed * _dt;
    // A ball that does not climb would never reach the miss line, and the loop below would not
    // end.
    if (!(step > 0)) return false;
    const float r = cannon->radius - _margin;
    const eng::Vec2 half = box->size * 0.5f;
    for (int k = 1;; ++k) {
        const float y = from.y + float(k) * step;
        const float x = targetBase + (swings ? BarrelX(next, fired + double(k - 1) * _dt) : 0.f);
        // Distance from the ball's centre to the nearest point of the box, zero on an axis where
        // the centre lies within it.
        const float dx = std::max(0.f, std::fabs(startX - x) - half.x);
        const float dy = std::max(0.f, std::fabs(y - targetAt.y) - half.y);
        if (dx * dx + dy * dy < r * r) return true;
        // On a canvas 1140 high at 60 frames a second a step is about 46.4, so from height 0 eight
        // steps are tried, up to 371; the ninth, at 418, would be past 380.
        if (y + step > missLine) return false;
    }
}

int G12::Hint() const {
    if (!playing() || !canShoot || cannonMove || !map) return kHintNone;
    // Aim only from a column at rest, and only at a moment that the next frame would hit too.
    if (run().Tweens().IsTweening(map)) return kHintNone;
    const float dt = eng::Time::deltaTime();
    return ShotHits(1, dt) && ShotHits(2, dt) ? kHintAny : kHintNone;
}
