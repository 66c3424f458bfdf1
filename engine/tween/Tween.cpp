/*
 * Animates object transforms, properties, free values and shakes, one Tick per frame. The factory
 * methods take a slot through Create and return it for chaining; Tick then drives running tweens
 * through Step, Begin and Advance, which apply the value, call back and end in Complete. Kill just
 * marks a tween dead, and its slot is reused after the Sweep that ends a tick, because a callback
 * stored in it may still be running. Shakes add offsets into a slot shared per object and kind,
 * written once the tweens have moved the object.
 */
#include "engine/tween/Tween.h"
#include "engine/tween/ShakeScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace eng {

namespace {

// Frame times are summed in floating point; a pass that ends within this of its length has ended,
// so a 0.3 s tween stepped at 0.1 s ends on its third tick.
constexpr double kTimeEps = 1e-6;

// Shake samples: direction alternates from one sample to the next, strength varies, and sample 0
// is zero so a shake starts from where the object is. Hashed from the tween id so shakes replay
// the same way every run without drawing from the game's random numbers.
float ShakeSample(uint32_t seed, int64_t k, uint32_t axis) {
    if (k == 0) return 0.f;
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(k) * 0x85EBCA77u ^ (axis + 1) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // h >> 8 keeps 24 bits, 0 to 16777215, so strength runs from 0.4 to 1 and no sample after the
    // first is near zero.
    float strength = 0.4f + 0.6f * static_cast<float>(h >> 8) / 16777215.f;
    // Odd k + axis is negative: at sample 1 x goes negative while y goes positive, and both flip
    // at sample 2.
    bool negative = ((k + axis) & 1) != 0;
    return negative ? -strength : strength;
}

// Blends neighbouring samples with a curve that is flat at both, so the motion has no kinks. For x
// = 2.25 the fraction 0.25 becomes 0.0625 * 2.5, about 0.156 of the way from sample 2 to sample 3.
float ShakeNoise(uint32_t seed, double x, uint32_t axis) {
    double fk = std::floor(x);
    auto k = static_cast<int64_t>(fk);
    auto f = static_cast<float>(x - fk);
    float s = f * f * (3 - 2 * f);
    float a = ShakeSample(seed, k, axis), b = ShakeSample(seed, k + 1, axis);
    return a + (b - a) * s;
}

}  // namespace

Tween& Tween::Ease(eng::Ease ease) {
    ease_ = ease;
    return *this;
}

Tween& Tween::Delay(float seconds) {
    if (!started_) delayLeft_ = std::max(0.f, seconds);
    return *this;
}

Tween& Tween::Loop(LoopMode mode, int count) {
    if (isShake()) return *this;
    loop_ = mode;
    // loopsLeft_ counts passes including the current one: 1 is the last and -1 is endless.
    // PingPong with a count of 2 goes there and back once.
    loopsLeft_ = mode == LoopMode::None ? 1 : (count > 0 ? count : -1);
    return *this;
}

// An explicit start sets hasFrom_, which makes Begin skip reading the target. The value count must
// match the channel, or from_ would be partly filled.
Tween& Tween::From(float v) {
    if (dims_ != 1) {
        Log::Warn("tween {}: a float start value for a tween of {} values", id_, int(dims_));
        return *this;
    }
    from_[0] = v;
    hasFrom_ = true;
    return *this;
}

Tween& Tween::From(Vec2 v) {
    if (dims_ != 2 || isShake()) {
        Log::Warn("tween {}: a Vec2 start value for a tween of {} values", id_, int(dims_));
        return *this;
    }
    from_[0] = v.x;
    from_[1] = v.y;
    hasFrom_ = true;
    return *this;
}

Tween& Tween::From(Color c) {
    if (dims_ != 4) {
        Log::Warn("tween {}: a colour start value for a tween of {} values", id_, int(dims_));
        return *this;
    }
    from_[0] = c.r;
    from_[1] = c.g;
    from_[2] = c.b;
    from_[3] = c.a;
    hasFrom_ = true;
    return *this;
}

Tween& Tween::OnStart(std::function<void()> f) {
    onStart_ = std::move(f);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> f) {
    onUpdate_ = std::move(f);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void(float)> f) {
    if (dims_ != 1) Log::Warn("tween {}: a float update callback for a tween of {} values; ignored", id_, int(dims_));
    else onUpdateFloat_ = std::move(f);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void(Vec2)> f) {
    if (dims_ != 2) Log::Warn("tween {}: a Vec2 update callback for a tween of {} values; ignored", id_, int(dims_));
    else onUpdateVec2_ = std::move(f);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void(Color)> f) {
    if (dims_ != 4) Log::Warn("tween {}: a colour update callback for a tween of {} values; ignored", id_, int(dims_));
    else onUpdateColor_ = std::move(f);
    return *this;
}

Tween& Tween::OnLoop(std::function<void()> f) {
    onLoop_ = std::move(f);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> f) {
    onComplete_ = std::move(f);
    return *this;
}

TweenSystem::TweenSystem() {
    active_.reserve(256);
    added_.reserve(64);
}

// Objects may already be gone, so shakes are not put back here.
TweenSystem::~TweenSystem() = default;

// Reuses a freed slot before adding one; Sweep has already reset it, so fields not set here hold
// their defaults. A tween made during a tick waits in added_ and takes its first step on the next
// tick.
Tween& TweenSystem::Create(Tween::Channel channel, Object* target, bool hasTarget, uint8_t dims, float duration) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slots_.emplace_back();
        slot = static_cast<uint32_t>(slots_.size() - 1);
    }
    // References like this one are held across callbacks that may add tweens, so slots_ must keep
    // its elements in place as it grows.
    Tween& t = slots_[slot];
    t.id_ = next_;
    // Wraps to 1 rather than 0, because FindAlive treats 0 as no tween.
    next_ = next_ == std::numeric_limits<TweenId>::max() ? 1 : next_ + 1;
    t.state_ = Tween::State::Alive;
    t.channel_ = channel;
    t.dims_ = dims;
    t.hasTarget_ = hasTarget;
    t.target_.Reset(target);
    // A negative, infinite or NaN duration becomes 0, which finishes on the first step after the
    // delay.
    t.duration_ = std::isfinite(duration) ? std::max(0.f, duration) : 0.f;
    (ticking_ ? added_ : active_).push_back(slot);
    ++alive_;
    return t;
}

Tween& TweenSystem::CreateOn(Tween::Channel channel, Object* o, uint8_t dims, const float* to, float duration) {
    // The tween is still created so the caller can chain on it. With hasTarget_ set and no target,
    // Step kills it without callbacks.
    if (!o) Log::Warn("tween of a missing object; it ends at once");
    Tween& t = Create(channel, o, true, dims, duration);
    std::copy(to, to + dims, t.to_);
    return t;
}

Tween& TweenSystem::Move(Object* o, Vec2 to, float duration) {
    float v[2] = {to.x, to.y};
    return CreateOn(Tween::Channel::Position, o, 2, v, duration);
}
Tween& TweenSystem::MoveX(Object* o, float x, float duration) {
    return CreateOn(Tween::Channel::PositionX, o, 1, &x, duration);
}
Tween& TweenSystem::MoveY(Object* o, float y, float duration) {
    return CreateOn(Tween::Channel::PositionY, o, 1, &y, duration);
}
Tween& TweenSystem::Scale(Object* o, Vec2 to, float duration) {
    float v[2] = {to.x, to.y};
    return CreateOn(Tween::Channel::Scale, o, 2, v, duration);
}
Tween& TweenSystem::ScaleX(Object* o, float x, float duration) {
    return CreateOn(Tween::Channel::ScaleX, o, 1, &x, duration);
}
Tween& TweenSystem::ScaleY(Object* o, float y, float duration) {
    return CreateOn(Tween::Channel::ScaleY, o, 1, &y, duration);
}
Tween& TweenSystem::Rotate(Object* o, float degrees, float duration) {
    return CreateOn(Tween::Channel::Rotation, o, 1, &degrees, duration);
}

Tween& TweenSystem::Value(float from, float to, float duration) {
    // Both ends are known, so hasFrom_ is set and Begin reads nothing; the values reach the caller
    // through OnUpdate.
    Tween& t = Create(Tween::Channel::Value, nullptr, false, 1, duration);
    t.from_[0] = from;
    t.to_[0] = to;
    t.hasFrom_ = true;
    return t;
}
Tween& TweenSystem::Value(Vec2 from, Vec2 to, float duration) {
    Tween& t = Create(Tween::Channel::Value, nullptr, false, 2, duration);
    t.from_[0] = from.x;
    t.from_[1] = from.y;
    t.to_[0] = to.x;
    t.to_[1] = to.y;
    t.hasFrom_ = true;
    return t;
}
Tween& TweenSystem::Value(Color from, Color to, float duration) {
    Tween& t = Create(Tween::Channel::Value, nullptr, false, 4, duration);
    float f[4] = {from.r, from.g, from.b, from.a}, e[4] = {to.r, to.g, to.b, to.a};
    std::copy(f, f + 4, t.from_);
    std::copy(e, e + 4, t.to_);
    t.hasFrom_ = true;
    return t;
}

Tween& TweenSystem::Value(Object* owner, float from, float to, float duration) {
    if (!owner) Log::Warn("value tween of a missing object; it ends at once");
    Tween& t = Value(from, to, duration);
    // Set even for a null owner: hasTarget_ without a live target is what ends the tween, while an
    // unowned one runs on.
    t.hasTarget_ = true;
    t.target_.Reset(owner);
    return t;
}
Tween& TweenSystem::Value(Object* owner, Vec2 from, Vec2 to, float duration) {
    if (!owner) Log::Warn("value tween of a missing object; it ends at once");
    Tween& t = Value(from, to, duration);
    t.hasTarget_ = true;
    t.target_.Reset(owner);
    return t;
}
Tween& TweenSystem::Value(Object* owner, Color from, Color to, float duration) {
    if (!owner) Log::Warn("value tween of a missing object; it ends at once");
    Tween& t = Value(from, to, duration);
    t.hasTarget_ = true;
    t.target_.Reset(owner);
    return t;
}

Tween& TweenSystem::Property(Object* owner, std::function<float()> get, std::function<void(float)> set, float to,
                             float duration) {
    if (!owner) Log::Warn("property tween of a missing object; it ends at once");
    Tween& t = Create(Tween::Channel::Property, owner, true, 1, duration);
    t.to_[0] = to;
    // Wraps the typed getter to fill a float array, so Begin and Apply treat one, two and four
    // values alike. An empty getter is left out and not called.
    if (get) t.get_ = [get = std::move(get)](float* v) { v[0] = get(); };
    if (set) t.set_ = [set = std::move(set)](const float* v) { set(v[0]); };
    return t;
}
Tween& TweenSystem::Property(Object* owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                             float duration) {
    if (!owner) Log::Warn("property tween of a missing object; it ends at once");
    Tween& t = Create(Tween::Channel::Property, owner, true, 2, duration);
    t.to_[0] = to.x;
    t.to_[1] = to.y;
    if (get) t.get_ = [get = std::move(get)](float* v) { Vec2 x = get(); v[0] = x.x; v[1] = x.y; };
    if (set) t.set_ = [set = std::move(set)](const float* v) { set(Vec2{v[0], v[1]}); };
    return t;
}
Tween& TweenSystem::Property(Object* owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
                             float duration) {
    if (!owner) Log::Warn("property tween of a missing object; it ends at once");
    Tween& t = Create(Tween::Channel::Property, owner, true, 4, duration);
    float e[4] = {to.r, to.g, to.b, to.a};
    std::copy(e, e + 4, t.to_);
    if (get) t.get_ = [get = std::move(get)](float* v) { Color c = get(); v[0] = c.r; v[1] = c.g; v[2] = c.b; v[3] = c.a; };
    if (set) t.set_ = [set = std::move(set)](const float* v) { set(Color{v[0], v[1], v[2], v[3]}); };
    return t;
}

namespace {
float gShakeScale = 1;
}

void SetShakeScale(float s) { gShakeScale = std::max(0.f, s); }
float ShakeScale() { return gShakeScale; }

// The scale is multiplied in at creation, so a running shake keeps its strength when the setting
// changes. At 0.5 an amplitude of 10 by 4 becomes 5 by 2.
Tween& TweenSystem::Shake(Object* o, Vec2 amplitude, float duration, float frequency, float decay) {
    float v[2] = {amplitude.x * gShakeScale, amplitude.y * gShakeScale};
    Tween& t = CreateOn(Tween::Channel::ShakePosition, o, 2, v, duration);
    t.frequency_ = std::max(0.f, frequency);
    t.decay_ = std::max(0.f, decay);
    return t;
}

Tween& TweenSystem::ShakeRotation(Object* o, float degrees, float duration, float frequency, float decay) {
    degrees *= gShakeScale;
    Tween& t = CreateOn(Tween::Channel::ShakeRotation, o, 1, &degrees, duration);
    t.frequency_ = std::max(0.f, frequency);
    t.decay_ = std::max(0.f, decay);
    return t;
}

Tween& TweenSystem::DelayedCall(float seconds, std::function<void()> fn) {
    // A tween of zero values: its duration is the wait and fn is its completion callback, so
    // calling OnComplete on the result replaces fn.
    Tween& t = Create(Tween::Channel::Call, nullptr, false, 0, seconds);
    t.onComplete_ = std::move(fn);
    return t;
}

Tween& TweenSystem::DelayedCall(Object* owner, float seconds, std::function<void()> fn) {
    if (!owner) Log::Warn("delayed call for a missing object; it is dropped");
    Tween& t = DelayedCall(seconds, std::move(fn));
    t.hasTarget_ = true;
    t.target_.Reset(owner);
    return t;
}

void TweenSystem::Tick(float dt) {
    // A nested tick would end in Sweep, which resets slots whose callback is still on the stack.
    if (ticking_ || callbackDepth_ > 0) {
        Log::Warn("tween tick from inside a tween callback; ignored");
        return;
    }
    // The negated test also catches NaN. A tick of 0 still starts tweens that have no delay and
    // sweeps dead ones.
    if (!(dt >= 0.f) || !std::isfinite(dt)) dt = 0.f;
    ticking_ = true;
    // Only tweens that were running when the tick began are stepped; active_ does not change
    // during the tick (new tweens go to added_), so indexing stays valid.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        Tween& t = slots_[active_[i]];
        if (t.state_ == Tween::State::Alive) Step(t, dt);
    }
    // Shakes are written after the tweens, so a Move on the same object sets the resting place and
    // the offset goes on top.
    for (auto& s : shakes_)
        if (s.key) ApplyShakeSlot(s);
    ticking_ = false;
    Sweep();
}

void TweenSystem::Step(Tween& t, double dt) {
    Object* target = nullptr;
    if (t.hasTarget_) {
        // Checked before the pause, so a paused tween ends with its object too. OnComplete is not
        // called for a lost target.
        target = t.target_.get();
        if (!target || target->destroyed()) return Kill(t);
    }
    if (t.paused_) return;
    if (!t.started_) {
        t.delayLeft_ -= dt;
        if (t.delayLeft_ > kTimeEps) return;
        // Time past the delay goes into the motion: with 0.05 s left, a step of 0.1 s advances it
        // by 0.05 s. A remainder within kTimeEps counts as over, hence the clamp at 0.
        dt = std::max(0.0, -t.delayLeft_);
        t.delayLeft_ = 0;
        Begin(t, target);
        // The callback may stop or pause the tween, and then this step goes no further.
        if (!Call(t, t.onStart_) || t.paused_) return;
    }
    Advance(t, target, dt);
}

// Start values are read when the delay is over, not at creation, so a delayed tween starts from
// where the object is by then. This runs before OnStart, so a move made in that callback does not
// change the start.
void TweenSystem::Begin(Tween& t, Object* target) {
    t.started_ = true;
    if (t.isShake()) {
        t.shakeSlot_ = AcquireShakeSlot(target, t.channel_ == Tween::Channel::ShakeRotation);
        return;
    }
    if (t.hasFrom_) return;
    if (t.channel_ == Tween::Channel::Property) {
        if (t.get_) t.get_(t.from_);
        return;
    }
    if (!target) return;
    const RectTransform& r = target->rect();
    switch (t.channel_) {
        case Tween::Channel::Position: t.from_[0] = r.anchoredPosition.x; t.from_[1] = r.anchoredPosition.y; break;
        case Tween::Channel::PositionX: t.from_[0] = r.anchoredPosition.x; break;
        case Tween::Channel::PositionY: t.from_[0] = r.anchoredPosition.y; break;
        case Tween::Channel::Scale: t.from_[0] = r.localScale.x; t.from_[1] = r.localScale.y; break;
        case Tween::Channel::ScaleX: t.from_[0] = r.localScale.x; break;
        case Tween::Channel::ScaleY: t.from_[0] = r.localScale.y; break;
        case Tween::Channel::Rotation: t.from_[0] = r.localRotation; break;
        default: break;
    }
}

void TweenSystem::Advance(Tween& t, Object* target, double dt) {
    if (t.isShake()) return AdvanceShake(t, target, dt);
    t.elapsed_ += dt;
    const double d = t.duration_;
    // A zero duration finishes at once, endless loops included, and keeps d = 0 out of the
    // divisions below.
    bool finished = d <= 0;
    if (!finished && t.loopsLeft_ < 0 && t.elapsed_ > d * 64) {
        // A long hitch on a short endless loop: skip whole there-and-back cycles at once.
        double cycles = std::floor(t.elapsed_ / (2 * d)) - 1;
        // An even number of passes is dropped, so reverse_ stays right. With d = 0.5 and 40.25 s
        // elapsed, 39 cycles go and 1.25 s remains, which the loop below turns into two passes and
        // 0.25 s. OnLoop is not called for the skipped passes.
        t.elapsed_ -= cycles * 2 * d;
    }
    // One step can cover several passes: with d = 0.5, three passes and 1.2 s, OnLoop runs twice
    // and the last pass stands at 0.2 s.
    while (!finished && t.elapsed_ >= d - kTimeEps) {
        if (t.loopsLeft_ == 1) {
            finished = true;
            break;
        }
        // The tolerance can end a pass slightly early, so the remainder is kept from going below
        // 0.
        t.elapsed_ = std::max(0.0, t.elapsed_ - d);
        if (t.loopsLeft_ > 0) --t.loopsLeft_;
        if (t.loop_ == LoopMode::PingPong) t.reverse_ = !t.reverse_;
        if (!Call(t, t.onLoop_)) return;
    }
    float u = finished ? 1.f : static_cast<float>(t.elapsed_ / d);
    // Turned before easing, so the way back retraces the same curve: with InQuad a quarter into
    // it, u is 0.75 and the fraction 0.5625.
    if (t.reverse_) u = 1.f - u;
    Apply(t, target, Evaluate(t.ease_, u));
    if (!CallUpdate(t)) return;
    if (finished) Complete(t);
}

void TweenSystem::AdvanceShake(Tween& t, Object* target, double dt) {
    t.elapsed_ += dt;
    const double d = t.duration_;
    bool finished = t.elapsed_ >= d - kTimeEps;
    Vec2 offset{};
    if (!finished) {
        auto u = static_cast<float>(t.elapsed_ / d);
        // Fades towards the end: with decay 2 the strength halfway is 0.25. Decay 0 holds full
        // strength until the shake ends.
        float envelope = t.decay_ > 0 ? std::pow(1.f - u, t.decay_) : 1.f;
        double x = t.elapsed_ * t.frequency_;
        auto seed = static_cast<uint32_t>(t.id_);
        offset.x = t.to_[0] * envelope * ShakeNoise(seed, x, 0);
        if (t.dims_ == 2) offset.y = t.to_[1] * envelope * ShakeNoise(seed, x, 1);
    }
    if (t.shakeSlot_ >= 0) {
        ShakeSlot& s = shakes_[size_t(t.shakeSlot_)];
        // Adds the change since the last step, not the whole offset, so several shakes can share
        // one sum: going from 3 to 5 adds 2.
        s.sum += offset - t.shakeLast_;
        t.shakeLast_ = offset;
        // Outside a tick (a finishing Stop) there is no end-of-tick pass to write it.
        if (!ticking_ && target) ApplyShakeSlot(s);
    }
    t.value_[0] = offset.x;
    t.value_[1] = offset.y;
    if (!CallUpdate(t)) return;
    if (finished) Complete(t);
}

// frac leaves 0..1 on Back and Elastic curves, and the value then overshoots: from 100 to 200 at
// 1.1 gives 210.
void TweenSystem::Apply(Tween& t, Object* target, float frac) {
    for (int i = 0; i < t.dims_; ++i) t.value_[i] = t.from_[i] + (t.to_[i] - t.from_[i]) * frac;
    // Land exactly on the ends: from + (to - from) * 1 need not equal to in floating point.
    if (frac == 1.f) std::copy(t.to_, t.to_ + t.dims_, t.value_);
    if (frac == 0.f) std::copy(t.from_, t.from_ + t.dims_, t.value_);
    const float* v = t.value_;
    if (t.channel_ == Tween::Channel::Property) {
        if (t.set_) t.set_(v);
        return;
    }
    if (!target) return;
    RectTransform& r = target->rect();
    switch (t.channel_) {
        case Tween::Channel::Position: r.anchoredPosition = {v[0], v[1]}; break;
        case Tween::Channel::PositionX: r.anchoredPosition.x = v[0]; break;
        case Tween::Channel::PositionY: r.anchoredPosition.y = v[0]; break;
        case Tween::Channel::Scale: r.localScale = {v[0], v[1]}; break;
        case Tween::Channel::ScaleX: r.localScale.x = v[0]; break;
        case Tween::Channel::ScaleY: r.localScale.y = v[0]; break;
        case Tween::Channel::Rotation: r.localRotation = v[0]; break;
        default: break;
    }
}

// Tells the caller whether it may go on with t. The callback can stop its own tween, and the id is
// compared in case the slot holds another by then.
bool TweenSystem::Call(Tween& t, const std::function<void()>& f) {
    if (f) {
        TweenId id = t.id_;
        ++callbackDepth_;
        f();
        --callbackDepth_;
        return t.state_ == Tween::State::Alive && t.id_ == id;
    }
    return t.state_ == Tween::State::Alive;
}

bool TweenSystem::CallUpdate(Tween& t) {
    TweenId id = t.id_;
    ++callbackDepth_;
    if (t.onUpdate_) t.onUpdate_();
    if (t.state_ == Tween::State::Alive && t.id_ == id) {
        const float* v = t.value_;
        if (t.dims_ == 1 && t.onUpdateFloat_) t.onUpdateFloat_(v[0]);
        else if (t.dims_ == 2 && t.onUpdateVec2_) t.onUpdateVec2_(Vec2{v[0], v[1]});
        else if (t.dims_ == 4 && t.onUpdateColor_) t.onUpdateColor_(Color{v[0], v[1], v[2], v[3]});
    }
    --callbackDepth_;
    return t.state_ == Tween::State::Alive && t.id_ == id;
}

void TweenSystem::Complete(Tween& t) {
    // Marked dead first, so inside OnComplete this tween is no longer running and stopping it
    // again does nothing.
    Kill(t);
    // The tween is no longer running inside its own completion callback; the callback itself
    // stays stored until the sweep, so it may cancel or restart anything.
    ++callbackDepth_;
    if (t.onComplete_) t.onComplete_();
    --callbackDepth_;
}

// A second call does nothing, so alive_ drops once per tween. Tweened values stay where they are,
// but a shake takes its offset back.
void TweenSystem::Kill(Tween& t) {
    if (t.state_ != Tween::State::Alive) return;
    t.state_ = Tween::State::Dead;
    --alive_;
    if (t.isShake()) ReleaseShake(t);
}

// With finish set, the tween jumps to its end and runs its callbacks, even if it was paused or
// still waiting. Passes skipped this way get no OnLoop.
void TweenSystem::StopTween(Tween& t, bool finish) {
    if (!finish) return Kill(t);
    Object* target = nullptr;
    if (t.hasTarget_) {
        target = t.target_.get();
        if (!target || target->destroyed()) return Kill(t);
    }
    if (!t.started_) {
        t.delayLeft_ = 0;
        Begin(t, target);
        if (!Call(t, t.onStart_)) return;
    }
    if (t.isShake()) {
        t.elapsed_ = t.duration_;
        return AdvanceShake(t, target, 0);
    }
    // The end of the last pass: a finite ping-pong ends at the start when its pass count is even.
    bool lastReverse = t.reverse_;
    // After the current pass loopsLeft_ - 1 remain, and an odd number flips the direction: a fresh
    // tween of 2 passes ends at its start value, one of 3 at its target value. An endless one ends
    // with its current pass.
    if (t.loop_ == LoopMode::PingPong && t.loopsLeft_ > 0 && (t.loopsLeft_ - 1) % 2 == 1) lastReverse = !lastReverse;
    if (t.loop_ != LoopMode::PingPong) lastReverse = false;
    Apply(t, target, lastReverse ? 0.f : 1.f);
    if (!CallUpdate(t)) return;
    Complete(t);
}

// Searches added_ too, so a tween made in a callback can be found during the same tick.
Tween* TweenSystem::FindAlive(TweenId id) {
    if (id == 0) return nullptr;
    for (auto* list : {&active_, &added_})
        for (uint32_t slot : *list) {
            Tween& t = slots_[slot];
            if (t.id_ == id && t.state_ == Tween::State::Alive) return &t;
        }
    return nullptr;
}

const Tween* TweenSystem::FindAlive(TweenId id) const { return const_cast<TweenSystem*>(this)->FindAlive(id); }

void TweenSystem::Pause(TweenId id) {
    if (Tween* t = FindAlive(id)) t->paused_ = true;
}

void TweenSystem::Resume(TweenId id) {
    if (Tween* t = FindAlive(id)) t->paused_ = false;
}

void TweenSystem::Pause(Object* o) {
    if (!o) return;
    for (auto* list : {&active_, &added_})
        for (uint32_t slot : *list) {
            Tween& t = slots_[slot];
            if (t.state_ == Tween::State::Alive && t.hasTarget_ && t.target_.get() == o) t.paused_ = true;
        }
}

void TweenSystem::Resume(Object* o) {
    if (!o) return;
    for (auto* list : {&active_, &added_})
        for (uint32_t slot : *list) {
            Tween& t = slots_[slot];
            if (t.state_ == Tween::State::Alive && t.hasTarget_ && t.target_.get() == o) t.paused_ = false;
        }
}

void TweenSystem::Stop(TweenId id, bool finish) {
    if (Tween* t = FindAlive(id)) StopTween(*t, finish);
}

void TweenSystem::Stop(Object* o, bool finish) {
    if (!o) return;
    // Collect first: finishing runs callbacks, which may start tweens (on o too; those stay).
    std::vector<TweenId> ids;
    for (auto* list : {&active_, &added_})
        for (uint32_t slot : *list) {
            Tween& t = slots_[slot];
            if (t.state_ == Tween::State::Alive && t.hasTarget_ && t.target_.get() == o) ids.push_back(t.id_);
        }
    for (TweenId id : ids) Stop(id, finish);
}

// Kill runs no callbacks, so the lists do not change while they are walked.
void TweenSystem::CancelAll() {
    for (auto* list : {&active_, &added_})
        for (uint32_t slot : *list) Kill(slots_[slot]);
}

void TweenSystem::CancelUnowned() {
    for (auto* list : {&active_, &added_})
        for (uint32_t slot : *list)
            if (!slots_[slot].hasTarget_) Kill(slots_[slot]);
}

bool TweenSystem::IsRunning(TweenId id) const { return FindAlive(id) != nullptr; }

bool TweenSystem::IsTweening(const Object* o) const {
    if (!o) return false;
    for (auto* list : {&active_, &added_})
        for (uint32_t slot : *list) {
            const Tween& t = slots_[slot];
            if (t.state_ == Tween::State::Alive && t.hasTarget_ && t.target_.get() == o) return true;
        }
    return false;
}

// The pointer must not be kept over a tick: once the tween is dead, Sweep resets the slot for a
// later one.
Tween* TweenSystem::Get(TweenId id) { return FindAlive(id); }

void TweenSystem::Sweep() {
    auto release = [this](uint32_t slot) {
        slots_[slot] = Tween();
        free_.push_back(slot);
    };
    size_t w = 0;
    for (uint32_t slot : active_) {
        // Compacts in place and keeps the order, so of two tweens on one property the later in the
        // list still writes last.
        if (slots_[slot].state_ == Tween::State::Alive) active_[w++] = slot;
        else release(slot);
    }
    active_.resize(w);
    for (uint32_t slot : added_) {
        if (slots_[slot].state_ == Tween::State::Alive) active_.push_back(slot);
        else release(slot);
    }
    added_.clear();
}

int TweenSystem::AcquireShakeSlot(Object* o, bool rotation) {
    if (!o) return -1;
    int freeSlot = -1;
    for (size_t i = 0; i < shakes_.size(); ++i) {
        ShakeSlot& s = shakes_[i];
        // A new object can stand at the address of an old one, so the weak reference must agree. A
        // slot whose last shake ended earlier in this tick is also found here, with its resting
        // place intact.
        if (s.key == o && s.rotation == rotation && s.obj.get() == o) {
            ++s.users;
            return int(i);
        }
        if (!s.key && freeSlot < 0) freeSlot = int(i);
    }
    if (freeSlot < 0) {
        shakes_.emplace_back();
        freeSlot = int(shakes_.size() - 1);
    }
    ShakeSlot& s = shakes_[size_t(freeSlot)];
    s = ShakeSlot{};
    s.key = o;
    s.obj.Reset(o);
    s.rotation = rotation;
    s.users = 1;
    s.base = rotation ? Vec2{o->rect().localRotation, 0} : o->rect().anchoredPosition;
    s.written = s.base;
    return freeSlot;
}

void TweenSystem::ReleaseShake(Tween& t) {
    if (t.shakeSlot_ < 0) return;
    ShakeSlot& s = shakes_[size_t(t.shakeSlot_)];
    t.shakeSlot_ = -1;
    s.sum -= t.shakeLast_;
    t.shakeLast_ = {};
    // With no users left the sum is set to exactly zero, which clears rounding left by the adds
    // and subtracts.
    if (--s.users <= 0) s.sum = {};
    // Within a tick the end-of-tick pass writes it; otherwise the object goes back now.
    if (!ticking_) ApplyShakeSlot(s);
}

void TweenSystem::ApplyShakeSlot(ShakeSlot& s) {
    Object* o = s.obj.get();
    if (!o) {
        s = ShakeSlot{};
        return;
    }
    RectTransform& r = o->rect();
    Vec2 cur = s.rotation ? Vec2{r.localRotation, 0} : r.anchoredPosition;
    // Someone else placed the object since the last write: that is the new resting place. Per
    // axis, since a tween of x alone leaves y as the shake wrote it.
    if (cur.x != s.written.x) s.base.x = cur.x;
    if (cur.y != s.written.y) s.base.y = cur.y;
    // Take base 100, sum 3 and written 103. If a tween then sets 110, that differs from 103, so
    // base becomes 110 and 113 is written.
    Vec2 next = s.users > 0 ? s.base + s.sum : s.base;
    if (s.rotation) {
        next.y = 0;
        r.localRotation = next.x;
    } else {
        r.anchoredPosition = next;
    }
    s.written = next;
    // Freed after the object is back at its base. The entry is blanked, not erased, so the slot
    // numbers other tweens hold stay valid.
    if (s.users <= 0) s = ShakeSlot{};
}

}  // namespace eng
