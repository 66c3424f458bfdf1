/*
 * Throws a ninja between two falling planks by reversing a sideways pull, and counts the stars
 * touched on the way. A press changes only the direction; the physics step handler set up in
 * OnStart turns it into velocity. OnPlaying then moves the planks, checks for a fall and collects
 * stars, in that order. fallSpd feeds both the drop of the planks and the pull, so crossings get
 * faster as the planks do. Hint repeats these formulas to foresee whether a flip would land, so a
 * change to the motion must be made there too.
 */
#include "games/g21_wall_flip_ninja/G21.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "play/Points.h"

QUORREL_COMPONENT(G21);

namespace {
// The demo player's press is seen in one frame and acts on the physics step of the next.
constexpr float kPressLatency = 2.f / 60.f;
constexpr float kStep = 1.f / 60.f;
// How far inside a plank's end a landing or a last push-off has to be to count as safe.
constexpr float kEdgeMargin = 14;
constexpr float kDegrees = 3.14159265358979f / 180.f;

eng::Vec2 Scaled(eng::Vec2 size, eng::Vec2 scale) { return {size.x * std::fabs(scale.x), size.y * std::fabs(scale.y)}; }

// Half the width of the upright box around a turned rectangle: 100 by 20 at 90 degrees gives 10
// here and 50 in HalfExtentY.
float HalfExtentX(eng::Vec2 size, float degrees) {
    const float r = degrees * kDegrees;
    return std::fabs(std::cos(r)) * size.x * 0.5f + std::fabs(std::sin(r)) * size.y * 0.5f;
}
float HalfExtentY(eng::Vec2 size, float degrees) {
    const float r = degrees * kDegrees;
    return std::fabs(std::sin(r)) * size.x * 0.5f + std::fabs(std::cos(r)) * size.y * 0.5f;
}
}  // namespace

void G21::bind(eng::Binder& b) {
    b.ref("ninja", ninja);
    b.ref("ninjaBox", ninjaBox);
    b.ref("starL", starL);
    b.ref("starR", starR);
    b.ref("woodL", woodL);
    b.ref("woodR", woodR);
    b.ref("streak", streak);
}

void G21::OnAwake() {
    maxScoreBonus = 900;
    maxTimeBonus = 100;
    constantSpeed = ScreenScale();
    if (starL) starColL_ = starL->GetComponent<eng::CircleCollider>();
    if (starR) starColR_ = starR->GetComponent<eng::CircleCollider>();
}

std::string G21::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

bool G21::CollidersReady() const { return ninja && ninjaBox && woodL && woodR && starL && starR && starColL_ && starColR_; }

void G21::Measure() {
    if (!CollidersReady()) return;
    if (eng::Object* field = ninja->obj().parent()) {
        const eng::Affine w = field->WorldTransform();
        // Turns world speeds into field units in Hint, which divides by it; the lower limit keeps
        // it from being zero.
        fieldScale_ = std::max(1e-3f, std::hypot(w.a, w.b));
    }
    const eng::Vec2 ns = Scaled(ninjaBox->size, ninja->obj().rect().localScale);
    ninjaHalfX_ = HalfExtentX(ns, ninja->obj().rect().localRotation);
    ninjaHalfY_ = HalfExtentY(ns, ninja->obj().rect().localRotation);
    // The right plank's extents serve both sides in Hint, so the planks must match in size; a
    // mirrored tilt gives the same values.
    if (auto* plank = woodR->GetComponent<eng::BoxCollider>()) {
        const eng::Vec2 ps = Scaled(plank->size, woodR->rect().localScale);
        plankHalfX_ = HalfExtentX(ps, woodR->rect().localRotation);
        plankHalfY_ = HalfExtentY(ps, woodR->rect().localRotation);
    }
    starRadius_ = starColR_->radius * std::max(std::fabs(starR->rect().localScale.x), std::fabs(starR->rect().localScale.y));
}

void G21::OnStart() {
    if (!CollidersReady()) return;
    Measure();
    // The pull acts from the count-in on, so the ninja settles on the right wall before play.
    graDir = true;
    ninja->SetVelocity({constantSpeed * gravity, 0});
    eng::PhysicsWorld::Of(*world()).OnStep(*this, [this](float) {
        // Cleared as the new pull is applied; from here on the velocity itself tells whether the
        // ninja rests.
        flipPending_ = false;
        const GameState s = state();
        if (s == GameState::NotPlaying || s == GameState::Playing) RealtimeGravity();
    });
    if (streak) streak->SetActive(false);
}

void G21::RealtimeGravity() {
    // At constantSpeed 1 and fallSpd 200 this is 10 + 1100 = 1110.
    gravity = constantSpeed * fallSpd / 20.f + 1100.f;
    const float speed = gravity * constantSpeed;
    ninja->SetVelocity({graDir ? speed : -speed, 0});
    ninja->obj().rect().localScale = {1, graDir ? 1.f : -1.f};
}

bool G21::Resting() const {
    // A waiting flip counts as flight even though the velocity is still that of rest.
    if (!ninja || flipPending_) return false;
    const float vx = ninja->velocity().x;
    return vx > -onGround && vx < onGround;
}

void G21::OnPress(int) {
    // A press in flight does nothing; so does a second press before the first flip has moved
    // the ninja, which would otherwise undo it within the same frame.
    if (Resting()) FlipGravity();
}

void G21::FlipGravity() {
    graDir = !graDir;
    flipPending_ = true;
}

void G21::OnPlaying() {
    if (!CollidersReady()) return;
    WoodFall(eng::Time::deltaTime());
    GameOver();
    // A fallen ninja must not collect a star in the frame that ended the run.
    if (fell) return;
    GetStar();
    if (curRound >= maxRounds) ninja->SetVelocity({0, 0});
    const bool flying = !Resting();
    // Switches the streak only when flight begins or ends, not on every frame.
    if (streak && flying != flying_) streak->SetActive(flying);
    flying_ = flying;
}

void G21::WoodFall(float _dt) {
    if (curRound >= maxRounds) {
        fallSpd = 0;
        return;
    }
    if (fallSpd < maxFallSpd) fallSpd += incSpd * _dt;
    const float drop = constantSpeed * fallSpd * _dt;
    woodL->rect().anchoredPosition.y -= drop;
    woodR->rect().anchoredPosition.y -= drop;
    if (woodL->rect().anchoredPosition.y < -offLimit) Recycle(woodL, starL, 0);
    if (woodR->rect().anchoredPosition.y < -offLimit) Recycle(woodR, starR, 1);
}

void G21::Recycle(eng::Object* _wood, eng::Object* _star, int _side) {
    // The left range is the right one mirrored, with its ends swapped to keep the lower limit
    // first.
    const float x = _side == 0 ? run().Rand().Range(-woodX[1], -woodX[0]) : run().Rand().Range(woodX[0], woodX[1]);
    // The extra height takes kRecycleLead / constantSpeed seconds to fall at the present speed, so
    // a faster plank starts higher and the delay stays the same.
    _wood->rect().anchoredPosition = {x, offLimit + fallSpd * kRecycleLead};
    _star->rect().anchoredPosition = {kStarHome, 0};
    starTaken[size_t(_side)] = false;
}

void G21::GameOver() {
    const float x = ninja->obj().rect().anchoredPosition.x;
    if (fell || (x >= -killzone && x <= killzone)) return;
    // Also keeps a later call from ending the run twice.
    fell = true;
    auto& tweens = run().Tweens();
    tweens.Shake(woodL, {50, 50}, 0.7f);
    tweens.Shake(woodR, {50, 50}, 0.7f);
    gravity = 0;
    ninja->SetVelocity({0, 0});
    // Locks x and passes the other two settings back as they were.
    ninja->SetFrozen(true, ninja->freezeY, ninja->freezeRotation);
    if (streak) streak->SetActive(false);
    run().End(RunEnd::GoalReached);
}

void G21::GetStar() {
    if (!starTaken[0] && ninjaBox->IsTouching(*starColL_)) TakeStar(starL, 0, -kStarGone);
    if (!starTaken[1] && ninjaBox->IsTouching(*starColR_)) TakeStar(starR, 1, kStarGone);
}

void G21::TakeStar(eng::Object* _star, int _side, float _goneX) {
    // The flag makes a star count once until its plank is recycled, even if the contact lasts for
    // more frames.
    starTaken[size_t(_side)] = true;
    _star->rect().anchoredPosition = {_goneX, 0};
    run().PlaySound("right");
    curRound = uint16_t(curRound + 1);
}

EndBonus G21::Bonus() {
    return {.score = std::min<int>(maxScoreBonus, Points::PerRound(maxScoreBonus, maxRounds) * curRound),
            .time = Points::ForTime(run().TimeLeft(), 50, maxTimeBonus)};
}

int G21::Hint() const {
    if (!playing() || !CollidersReady() || fell || curRound >= maxRounds || !Resting()) return kHintNone;
    // Everything in the field's units: planks fall at v, the ninja crosses at u.
    const float v = constantSpeed * fallSpd;
    const float pull = constantSpeed * fallSpd / 20.f + 1100.f;
    const float u = pull * constantSpeed / fieldScale_;
    const eng::Vec2 n = ninja->obj().rect().anchoredPosition;
    const eng::Object* here = graDir ? woodR : woodL;
    const eng::Object* there = graDir ? woodL : woodR;
    const int hereSide = graDir ? 1 : 0, thereSide = 1 - hereSide;
    const eng::Vec2 h = here->rect().anchoredPosition, t = there->rect().anchoredPosition;
    // Where the ninja's centre is when it meets the far plank: with that plank at x = 300 and half
    // widths of 20 and 30, it stops at 250.
    const float face = graDir ? t.x + plankHalfX_ + ninjaHalfX_ : t.x - plankHalfX_ - ninjaHalfX_;
    const float flight = std::fabs(face - n.x) / u + kPressLatency;
    const float reach = plankHalfY_ + ninjaHalfY_;
    const float starReach = ninjaHalfY_ + starRadius_;
    // Compares heights once the far plank has fallen for that long. Half heights of 100 and 40
    // with the margin of 14 allow centres up to 126 apart.
    auto lands = [&](float after) { return std::fabs(t.y - v * after - n.y) < reach - kEdgeMargin; };
    if (!lands(flight)) return kHintNone;
    // Off the plank's end within the next step: the last push-off that still lands.
    const bool leaving = h.y - v * (kPressLatency + kStep) < n.y - reach + kEdgeMargin;
    // Waiting one more step would miss the far plank, so this is the last chance to cross.
    const bool gone = !lands(flight + kStep);
    // Button 0 will do, since OnPress ignores the index.
    if (leaving || gone) return 0;
    // Otherwise wait for this plank's star, then go while the other one still brings its own.
    const bool starHereDone = starTaken[size_t(hereSide)] || h.y < n.y - starReach;
    const bool starThereAhead = !starTaken[size_t(thereSide)] && t.y - v * flight > n.y - starReach;
    // If the far star is already taken, the ninja stays until one of the forced cases above
    // applies.
    return starHereDone && starThereAhead ? 0 : kHintNone;
}
