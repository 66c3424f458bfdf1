#include "games/g23_flip_ninja/G23.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "play/Points.h"

QUORREL_COMPONENT(G23);

namespace {
// A spike is in play at local x 0 and out of play this far to its side.
constexpr float kOutOfPlay = 500;
// The top bar covers this much of the canvas: what falls above it is not seen yet.
constexpr float kTopCover = 110;
// A press answers the hint of the frame before, reaches the game a frame later, and the physics
// sees the turned figure a step after that: the sweep's window is widened by as much, so a
// hinted press never meets what falls down the middle.
constexpr float kPressLate = 4 / 60.f, kPressEarly = 1 / 60.f;

float WorldY(const eng::Object* o) { return o->WorldTransform().ty; }
bool InPlay(const eng::Object* s) { return s && std::fabs(s->rect().anchoredPosition.x) < 1.f; }
}  // namespace

void G23::bind(eng::Binder& b) {
    b.ref("ninja", ninja);
    b.ref("ninjaCo", ninjaCo);
    b.ref("spike", spike);
    b.ref("spikeL", spikeL);
    b.ref("spikeR", spikeR);
    b.ref("bg", bg);
    b.refs("cons", cons);
    if (b.reading() && b.has("cons") && cons.size() < kMinCons)
        b.Error("cons needs at least " + std::to_string(kMinCons) + " falling objects, has " + std::to_string(cons.size()));
}

void G23::OnAwake() {
    maxScoreBonus = 900;
    maxTimeBonus = 100;
    falling.assign(cons.size(), false);
    // Each lane is laid out on the climb's right face; a drop mirrors it to the row's side or
    // moves it out beside the climb.
    laneX_.assign(cons.size(), 0.f);
    for (size_t i = 0; i < cons.size(); ++i)
        if (cons[i] && cons[i]->parent()) laneX_[i] = std::fabs(cons[i]->parent()->rect().anchoredPosition.x);
}

std::string G23::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G23::OnStart() {
    // A taller screen gives the rows further to come, so they come faster.
    constantSpeed = ScreenScale();
    StartRoutine(StartRound(kCountIn), "StartRound");
}

eng::Routine G23::StartRound(float _wait) {
    co_await eng::Wait(_wait);
    started_ = true;
    rowSide = InPlay(spikeL) ? -1 : 1;
    rowAge = 0;
    bgScroll = true;
    canFlip = true;
}

void G23::OnPress(int) {
    if (canFlip) StartRoutine(Jump(), "Jump");
}

eng::Routine G23::Jump() {
    canFlip = false;
    waitedForFall_ = false;
    if (ninja) run().Tweens().ScaleX(ninja, curPos ? 1.f : -1.f, flipSpd).Ease(eng::Ease::OutCubic);
    curPos = !curPos;
    co_await eng::Wait(flipSpd * 1.01f);
    canFlip = true;
}

void G23::OnPlaying() {
    const float dt = eng::Time::deltaTime();
    if (started_) {
        rowAge += dt;
        BackgroundScroll(dt);
        SpikeScroll();
    }
    SpikeHit();
    GenerateConstruct(dt);
    if (curRound >= maxRounds)
        for (size_t i = 0; i < cons.size(); ++i)
            if (cons[i]) {
                run().Tweens().Cancel(cons[i]);
                falling[i] = false;
            }
    UpdateHint();
}

void G23::BackgroundScroll(float _dt) {
    if (bgScroll) {
        bgBack = 0.25f;
        if (bg && bg->rect().anchoredPosition.y > -bgLimit) bg->rect().anchoredPosition.y -= constantSpeed * bgSpeed * _dt;
    } else if (bgBack > 0) {
        bgBack -= _dt;
        if (bg) bg->rect().anchoredPosition.y += constantSpeed * bgSpeed * 0.5f * _dt;
    } else {
        bgScroll = true;
    }
}

void G23::SpikeScroll() {
    const float dt = eng::Time::deltaTime();
    if (bgScroll) {
        if (spikeSpd < maxSpikeSpd) spikeSpd += incSpd;
        if (spike) spike->rect().anchoredPosition.y -= constantSpeed * spikeSpd * dt;
    } else {
        // A run of hits would take the speed below nothing and send the row backwards up the
        // climb while it slides (and down while it recoils); it stops at standstill instead.
        spikeSpd = std::max(0.f, spikeSpd - decSpd);
        if (spike) spike->rect().anchoredPosition.y += constantSpeed * spikeSpd * dt;
    }
}

void G23::SpikeHit() {
    conCount = ninjaCo ? uint8_t(ninjaCo->GetContacts(conPoints)) : 0;
    if (conCount > 0) {
        bgScroll = false;
        run().PlaySound("wrong");
        // Held at its top: a long touch must not wrap the count round to a small penalty.
        if (hitSpike < 255) hitSpike = uint8_t(hitSpike + 1);
        if (spikeL) spikeL->rect().anchoredPosition = {-kOutOfPlay, 0};
        if (spikeR) spikeR->rect().anchoredPosition = {kOutOfPlay, 0};
    }
    if (spike && spike->rect().anchoredPosition.y < offLimit) {
        spike->rect().anchoredPosition = {0, initPos};
        run().PlaySound("right");
        SpikePattern();
        rowAge = 0;
        curRound = uint16_t(curRound + 1);
    }
}

void G23::SpikePattern() {
    const int pattern = run().Rand().Range(1, 3);
    if (spikeL) spikeL->rect().anchoredPosition = {pattern == 1 ? 0.f : -kOutOfPlay, 0};
    if (spikeR) spikeR->rect().anchoredPosition = {pattern == 2 ? 0.f : kOutOfPlay, 0};
    rowSide = pattern == 1 ? -1 : 1;
}

void G23::GenerateConstruct(float _dt) {
    if (conTime > 0) {
        conTime -= _dt;
        return;
    }
    ConstructFall();
    conTime = run().Rand().Range(1.f, 2.f);
}

void G23::ConstructFall() {
    size_t pick;
    if (curRound < 7) pick = 6;
    else if (curRound < 18) pick = size_t(run().Rand().Range(0, 3));
    else pick = size_t(run().Rand().Range(2, 6));
    if (pick >= cons.size() || !cons[pick]) return;
    eng::Object* c = cons[pick];
    auto& tweens = run().Tweens();
    tweens.Cancel(c);
    // Drops come at least a second apart and are gone in 0.8 s, so a lane never carries another
    // object away with it.
    if (eng::Object* lane = c->parent(); lane && pick < laneX_.size()) lane->rect().anchoredPosition.x = LaneX(pick);
    c->rect().anchoredPosition = {0, kFallFrom};
    falling[pick] = true;
    tweens.MoveY(c, kFallTo, kFallTime).Ease(eng::Ease::Linear).OnComplete([this, pick] { falling[pick] = false; });
}

bool G23::FallTimes(size_t _i, float& _reach, float& _past) const {
    if (!measured_ || !ninja || _i >= cons.size() || !cons[_i] || _i >= conShapes_.size() || !conShapes_[_i].solid)
        return false;
    const eng::Object* lane = cons[_i]->parent();
    const eng::Affine pw = lane ? lane->WorldTransform() : eng::Affine{};
    const float from = pw.Apply({0, kFallFrom}).y, speed = (from - pw.Apply({0, kFallTo}).y) / kFallTime;
    if (speed <= 0) return false;
    const float ny = ninja->WorldTransform().ty, h = conShapes_[_i].halfHeight;
    _reach = (from - h - (ny + ninjaShape_.halfHeight)) / speed;
    _past = (from + h - (ny - ninjaShape_.halfHeight)) / speed;
    return true;
}

float G23::LaneX(size_t _i) const {
    if (DropsOnFace(_i)) return float(rowSide) * laneX_[_i];
    // Beside the climb by the row's spike, out of the sweeping figure's reach.
    const eng::Object* lane = cons[_i]->parent();
    const float unit = lane && lane->parent() ? std::fabs(lane->parent()->WorldTransform().a) : 1.f;
    float aside = 2 * laneX_[_i];
    if (measured_ && _i < conShapes_.size() && unit > 0)
        aside = std::max(aside, (ninjaShape_.right + std::max(-conShapes_[_i].left, conShapes_[_i].right) + kClear) / unit);
    return float(rowSide) * aside;
}

bool G23::DropsOnFace(size_t _i) const {
    float reach, past;
    if (!spike || !FallTimes(_i, reach, past)) return false;
    if (rowAge + reach < kNotice) return false;
    // Past the ninja before the next row, which may ask for this face, can be answered: a flip
    // comes a reaction after that row comes in. A recoil only keeps this row longer.
    const float speed = constantSpeed * spikeSpd;
    return speed <= 0 || past < (spike->rect().anchoredPosition.y - offLimit) / speed + kAfterRow;
}

bool G23::GoalReached() const { return curRound >= maxRounds; }

EndBonus G23::Bonus() {
    return {.score = std::min<int>(maxScoreBonus, Points::PerRound(maxScoreBonus, maxRounds) * curRound),
            .time = Points::ForTime(run().TimeLeft(), 50, maxTimeBonus),
            .extra = -20 * int(hitSpike)};
}

// ---------------------------------------------------------------- the demo player's view

bool G23::MeasureShapes() {
    auto measure = [](const eng::Object* o, const eng::Collider* col, Shape& out) {
        if (!o || !col || !col->isActiveAndEnabled()) return true;  // nothing to touch: not solid
        auto outlines = col->WorldOutlines();
        if (outlines.empty()) return false;
        const eng::Affine w = o->WorldTransform();
        float x0 = std::numeric_limits<float>::max(), x1 = -x0, y0 = x0, y1 = -x0;
        for (auto& line : outlines)
            for (auto p : line) {
                x0 = std::min(x0, p.x - w.tx), x1 = std::max(x1, p.x - w.tx);
                y0 = std::min(y0, p.y - w.ty), y1 = std::max(y1, p.y - w.ty);
            }
        // Measured as the figure faces now; kept as it faces unmirrored.
        if (w.a < 0) std::swap(x0, x1), x0 = -x0, x1 = -x1;
        out = {std::max(std::fabs(y0), std::fabs(y1)), x0, x1, true};
        return true;
    };
    if (!ninja || std::fabs(std::fabs(ninja->WorldTransform().a) - std::fabs(ninja->WorldTransform().d)) > 1e-3f)
        return false;  // mid-flip
    if (!measure(ninja, ninjaCo, ninjaShape_)) return false;
    const eng::Object* live = InPlay(spikeL) ? spikeL : spikeR;
    if (live && !measure(live, live->GetComponent<eng::Collider>(), spikeShape_)) return false;
    conShapes_.assign(cons.size(), {});
    for (size_t i = 0; i < cons.size(); ++i)
        if (cons[i] && !measure(cons[i], cons[i]->GetComponent<eng::Collider>(), conShapes_[i])) return false;
    return true;
}

void G23::UpdateHint() {
    hint_ = kHintNone;
    if (!measured_) measured_ = MeasureShapes();
    if (!measured_ || !ninja || !canFlip || !started_) return;

    const eng::Affine nw = ninja->WorldTransform();
    const float ny = nw.ty, nx = nw.tx, scale = std::fabs(nw.d);
    const float top = world() ? world()->canvasSize().y - kTopCover : std::numeric_limits<float>::max();
    const float reachUp = ny + ninjaShape_.halfHeight, reachDown = ny - ninjaShape_.halfHeight;
    const int side = curPos ? -1 : 1;

    // The side the next thing to arrive asks for: away from the row's spike, away from a
    // falling object's lane. The soonest decides; what comes after it waits its turn.
    float soonest = std::numeric_limits<float>::max();
    int need = 0;
    bool sweepDanger = false;
    if (spike && (InPlay(spikeL) || InPlay(spikeR))) {
        const eng::Object* s = InPlay(spikeL) ? spikeL : spikeR;
        const float y = WorldY(s), h = spikeShape_.halfHeight * scale;
        const float speed = std::max(1.f, constantSpeed * spikeSpd * std::fabs(s->WorldTransform().d));
        if (y + h >= reachDown && y - h < top) {
            soonest = std::max(0.f, (y - h - reachUp) / speed);
            need = InPlay(spikeL) ? 1 : -1;
        }
    }
    const int rowNeed = need;
    for (size_t i = 0; i < cons.size(); ++i) {
        if (!falling[i] || !cons[i] || !conShapes_[i].solid) continue;
        const eng::Affine cw = cons[i]->WorldTransform();
        const float h = conShapes_[i].halfHeight;
        if (cw.ty + h < reachDown || cw.ty - h >= top) continue;
        const float speed = (kFallFrom - kFallTo) / kFallTime * std::fabs(cons[i]->parent() ? cons[i]->parent()->WorldTransform().d : 1.f);
        const float when = std::max(0.f, (cw.ty - h - reachUp) / speed);
        // Its lane against the figure's resting places on either side of the climb.
        const float x0 = cw.tx - nx + conShapes_[i].left, x1 = cw.tx - nx + conShapes_[i].right;
        const float in = ninjaShape_.left, out = ninjaShape_.right;
        const bool right = x1 > in && x0 < out, left = x0 < -in && x1 > -out;
        if (right != left) {
            const int away = right ? -1 : 1;
            if (away == side) {
                // Down the face a flip would go to: no bar to it if past before the figure gets there.
                float from, to;
                SweepWindow(side, x0, x1, from, to);
                if ((cw.ty + h - reachDown) / speed < from - kPressEarly) continue;
            }
            if (when < soonest) soonest = when, need = away;
        } else if (!right && x1 > -in && x0 < in) {
            // Between the resting places: only a flip now could meet it, while its lane lies
            // under the sweeping figure and it is level with the ninja.
            const float gone = std::max(0.f, (cw.ty + h - reachDown) / speed);
            float from, to;
            SweepWindow(side, x0, x1, from, to);
            if (when < to + kPressLate && gone > from - kPressEarly) sweepDanger = true;
        }
    }
    if (need == 0 || need == side || sweepDanger) {
        // A flip asked for and held back by something falling: seen coming.
        if ((rowNeed != 0 && rowNeed != side) || (need != 0 && need != side)) waitedForFall_ = true;
        return;
    }
    hint_ = 0;
}

void G23::SweepWindow(int _side, float _x0, float _x1, float& _from, float& _to) const {
    // The figure at x scale s spans [in s, out s] from the pivot (mirrored when s < 0); it meets
    // the lane [x0, x1] while s lies between these two scales.
    const float in = ninjaShape_.left, out = ninjaShape_.right;
    const float lo = std::clamp(_x0 < 0 ? _x0 / in : _x0 / out, -1.f, 1.f);
    const float hi = std::clamp(_x1 > 0 ? _x1 / in : _x1 / out, -1.f, 1.f);
    // The flip eases out (cubic) from the side it rests on to the other.
    const float a = float(_side), b = -a;
    auto at = [&](float s) {
        const float e = std::clamp((s - a) / (b - a), 0.f, 1.f);
        return (1 - std::cbrt(1 - e)) * flipSpd;
    };
    _from = std::min(at(lo), at(hi));
    _to = std::max(at(lo), at(hi));
}

int G23::Hint() const { return playing() ? hint_ : kHintNone; }

// A fresh row or a falling object is a reaction; a flip held back while something fell past was
// already seen coming.
GameSystem::HintPace G23::Pace() const { return waitedForFall_ ? HintPace::SeenAhead : HintPace::Reaction; }
