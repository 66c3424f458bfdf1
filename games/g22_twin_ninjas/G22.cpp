#include "games/g22_twin_ninjas/G22.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "play/Points.h"

QUORREL_COMPONENT(G22);

namespace {
// What a row has on one side: nothing, a spike by the pillar (jump) or one out by the wall (stay).
enum Lane : uint8_t { kNone, kNear, kFar };
struct Pattern {
    Lane left, right;
};
// Patterns 1 to 8.
constexpr Pattern kPatterns[8] = {
    {kNear, kNone}, {kNone, kNear}, {kFar, kNone}, {kNone, kFar},
    {kNear, kNear}, {kFar, kFar},   {kNear, kFar}, {kFar, kNear},
};
// A recoil lasts this long.
constexpr float kRecoil = 0.5f;

float& Y(eng::Object* o) { return o->rect().anchoredPosition.y; }
}  // namespace

void G22::bind(eng::Binder& b) {
    b.ref("ninjaL", ninjaL);
    b.ref("ninjaR", ninjaR);
    b.ref("ninjaLCo", ninjaLCo);
    b.ref("ninjaRCo", ninjaRCo);
    b.ref("spikes", spikes);
    b.ref("spikeLG", spikeLG);
    b.ref("spikeRG", spikeRG);
    b.ref("spikeLU", spikeLU);
    b.ref("spikeRU", spikeRU);
    b.ref("bg", bg);
    b.ref("walls", walls);
    b.value("wallPeriod", wallPeriod);
}

void G22::OnAwake() {
    maxScoreBonus = 900;
    maxTimeBonus = 100;
    constantSpeed = ScreenScale();  // a row takes as long to come down on every phone
}

std::string G22::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G22::OnStart() { StartRoutine(StartRound(kCountIn), "StartRound"); }

eng::Routine G22::StartRound(float _wait) {
    co_await eng::Wait(_wait);
    begun_ = true;
    bgScroll = true;
    canJumpL = true;
    canJumpR = true;
}

void G22::OnPress(int _index) { StartRoutine(Jump(_index), "Jump"); }

eng::Routine G22::Jump(int _index) {
    if (_index != 0 && _index != 1) co_return;
    bool& can = _index == 0 ? canJumpL : canJumpR;
    eng::Object* ninja = _index == 0 ? ninjaL : ninjaR;
    if (!can) co_return;
    can = false;
    const float side = _index == 0 ? -1.f : 1.f;
    auto& tweens = run().Tweens();
    if (ninja) tweens.MoveX(ninja, side * ninjaPos[1], jumpSpd).Ease(eng::Ease::OutCubic);
    co_await eng::Wait(jumpSpd + jumpHold);
    if (ninja) tweens.MoveX(ninja, side * ninjaPos[0], jumpSpd).Ease(eng::Ease::InCubic);
    co_await eng::Wait(jumpSpd);
    can = true;
}

void G22::OnPlaying() {
    // The count-in's last frame may already read as playing: nothing moves before the first row
    // is let go, or it would start with a recoil.
    if (!begun_) return;
    const float dt = eng::Time::deltaTime();
    BackgroundScroll(dt);
    SpikeScroll(dt);
    HitSpike();
}

void G22::BackgroundScroll(float _dt) {
    if (bgScroll) {
        bgBack = kRecoil;
        if (bg && Y(bg) > -bgLimit) Y(bg) -= constantSpeed * bgSpeed * _dt;
    } else if (bgBack > 0) {
        bgBack -= _dt;
        if (bg) Y(bg) += constantSpeed * bgSpeed * 0.5f * _dt;
    } else {
        bgScroll = true;
    }
}

void G22::SpikeScroll(float _dt) {
    float dy;
    if (bgScroll) {
        if (spikeSpd < maxSpikeSpd) spikeSpd += incSpd;
        dy = -constantSpeed * spikeSpd * _dt;
    } else {
        // A row slows down as it recoils, to a stop at worst: a speed below zero would send it
        // back up while sliding and down while recoiling.
        spikeSpd = std::max(0.f, spikeSpd - decSpd);
        dy = constantSpeed * spikeSpd * _dt;
    }
    if (spikes) Y(spikes) += dy;
    if (walls && wallPeriod > 0) {
        float& y = Y(walls);
        y += dy;
        while (y <= -wallPeriod) y += wallPeriod;
        while (y > 0) y -= wallPeriod;
    }
}

bool G22::InPlay(const eng::Object* _spike) const {
    return _spike && std::fabs(_spike->rect().anchoredPosition.x) < spikePos[2];
}

void G22::HitSpike() {
    // A touch counts only with a spike still in play: the contacts are those of the last physics
    // step, and a frame without a step would otherwise count the spike just moved away again.
    auto touching = [this](eng::Collider* co, std::array<eng::Contact, 1>& buf, uint8_t& count) {
        count = co ? uint8_t(co->GetContacts(buf)) : 0;
        return count > 0 && buf[0].other && InPlay(buf[0].other->object());
    };
    const bool hitL = touching(ninjaLCo, conL, conCountL);
    const bool hitR = touching(ninjaRCo, conR, conCountR);
    if (hitL || hitR) {
        bgScroll = false;
        run().Answer(false);
        // Kept from wrapping: a wrapped count would turn the penalty into a bonus.
        if (hitSpike < INT8_MAX) hitSpike = int8_t(hitSpike + 1);
        if (hitL) Hit(0);
        if (hitR) Hit(1);
    }
    if (spikes && Y(spikes) < offLimit) {
        spikes->rect().anchoredPosition = {0, initPos};
        run().PlaySound("right");
        SpikePattern();
        curRound = uint16_t(curRound + 1);
        eng::Events::Emit("g22.row", {{"round", curRound}, {"pattern", lastPattern}});
    }
}

void G22::Hit(int _side) {
    const float out = (_side == 0 ? -1.f : 1.f) * spikePos[2];
    for (eng::Object* s : _side == 0 ? std::array{spikeLG, spikeLU} : std::array{spikeRG, spikeRU})
        if (s) s->rect().anchoredPosition = {out, 0};
    if (eng::Object* ninja = _side == 0 ? ninjaL : ninjaR) run().Tweens().ShakeRotation(ninja, 18, 0.4f);
    eng::Events::Emit("g22.hit", {{"side", _side}, {"round", curRound}});
}

void G22::SpikePattern() {
    auto& rand = run().Rand();
    if (curRound < 7) lastPattern = rand.Range(1, 5);
    else if (curRound < 16) lastPattern = rand.Range(1, 7);
    else lastPattern = rand.Range(5, 9);
    LayPattern(lastPattern);
}

void G22::LayPattern(int _pattern) {
    if (_pattern < 1 || _pattern > 8) return;
    const Pattern& p = kPatterns[_pattern - 1];
    const float out = spikePos[2];
    auto lay = [&](eng::Object* s, float x) {
        if (s) s->rect().anchoredPosition = {x, 0};
    };
    lay(spikeLU, p.left == kFar ? -spikePos[1] : -out);
    lay(spikeLG, p.left == kNear ? -spikePos[0] : -out);
    lay(spikeRG, p.right == kNear ? spikePos[0] : out);
    lay(spikeRU, p.right == kFar ? spikePos[1] : out);
}

EndBonus G22::Bonus() {
    return {.score = std::min<int32_t>(maxScoreBonus, Points::PerRound(maxScoreBonus, maxRounds) * curRound),
            .time = Points::ForTime(run().TimeLeft(), 50, maxTimeBonus),
            .extra = -int32_t(hitSpike) * kHitPenalty};
}

int G22::Hint() const {
    if (!playing() || !begun_ || !bgScroll || !spikes) return kHintNone;
    // The pillar's spike of a side whose ninja is home, close enough that a jump now has the ninja
    // out as it passes.
    const float rowY = spikes->rect().anchoredPosition.y;
    const float lead = constantSpeed * spikeSpd * kJumpLead;
    const bool can[2] = {canJumpL, canJumpR};
    const eng::Object* ninja[2] = {ninjaL, ninjaR};
    const eng::Object* near[2] = {spikeLG, spikeRG};
    for (int side = 0; side < 2; ++side) {
        if (!can[side] || !ninja[side] || !InPlay(near[side])) continue;
        const float ahead = rowY - ninja[side]->rect().anchoredPosition.y;
        if (ahead > 0 && ahead <= lead) return side;
    }
    return kHintNone;
}
