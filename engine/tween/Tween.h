#pragma once
// Tweens: objects moved, scaled, rotated and shaken over time, plain values animated for a
// callback, and calls made after a delay. The world owns one TweenSystem and ticks it once a frame.
//
//   auto& tweens = world.tweens();
//   tweens.MoveY(window, -1200, 0.3f).Ease(Ease::Linear);
//   tweens.Move(coin, {0, 400}, 0.5f).Ease(Ease::OutExpo).Delay(1.2f).OnComplete([=] { coin->Destroy(); });
//   tweens.Scale(panel, {1, 1}, 0.3f);
//   tweens.Rotate(box, box->rect().localRotation + 90, 0.2f).Ease(Ease::OutCirc);
//   tweens.MoveX(arrow, 160, 1.f).Ease(Ease::InOutCirc).Loop(LoopMode::PingPong);   // for ever
//   TweenId countdown = tweens.Value(self, 6.f, 1.f, 5.f)
//                           .OnStart([&] { ShowTimer(); })
//                           .OnUpdate([&](float v) { SetTimer(v); })
//                           .OnComplete([&] { HideTimer(); }).id();
//   tweens.Cancel(countdown);
//   tweens.Shake(background, {50, 50}, 0.4f);
//   tweens.DelayedCall(self, 0.5f, [&] { NextRound(); });
//
// Object tweens read their starting value when they start (after any delay), so a tween queued
// behind another starts from wherever the first one left the object. A tween whose object (or
// owner, for values and delayed calls) is destroyed ends silently: no further callbacks.
// Callbacks may start, stop or cancel any tween, their own included; tweens started while the
// system ticks begin on the next tick.
//
// The Tween& that a starting call returns is for configuring the tween right away; it refers to
// pooled storage that is reused after the tween ends. Keep the id() to reach the tween later.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"

namespace eng {

using TweenId = int32_t;  // 0 is never a tween

// None: one pass. Clamp: each pass starts again from the start. PingPong: passes alternate
// there and back, retracing the same curve.
enum class LoopMode : uint8_t { None, Clamp, PingPong };

class TweenSystem;

class Tween {
public:
    Tween() = default;

    TweenId id() const { return id_; }

    Tween& Ease(eng::Ease ease);
    // Seconds before the tween starts; its start callback runs when the wait is over.
    Tween& Delay(float seconds);
    // count: passes in total (a ping-pong pass is one way, so 2 is there and back); 0 or less
    // loops for ever, and a tween that loops for ever never completes.
    Tween& Loop(LoopMode mode, int count = -1);
    // An explicit starting value instead of the one the object has when the tween starts.
    Tween& From(float v);
    Tween& From(Vec2 v);
    Tween& From(Color c);

    Tween& OnStart(std::function<void()> f);
    // Every tick once started, after the new value is applied. The value form must match the
    // tween's kind: float for MoveX/MoveY/ScaleX/ScaleY/Rotate/float values and rotation shakes,
    // Vec2 for Move/Scale/Vec2 values and position shakes (the offset), Color for colours.
    Tween& OnUpdate(std::function<void()> f);
    Tween& OnUpdate(std::function<void(float)> f);
    Tween& OnUpdate(std::function<void(Vec2)> f);
    Tween& OnUpdate(std::function<void(Color)> f);
    // At each turn of a looping tween.
    Tween& OnLoop(std::function<void()> f);
    // Once, when the last pass ends (or when stopped with finish = true).
    Tween& OnComplete(std::function<void()> f);

    bool alive() const { return state_ == State::Alive; }
    bool started() const { return started_; }
    bool paused() const { return paused_; }
    float duration() const { return duration_; }

private:
    friend class TweenSystem;
    enum class State : uint8_t { Free, Alive, Dead };
    enum class Channel : uint8_t {
        Call, Value, Property,
        Position, PositionX, PositionY, Scale, ScaleX, ScaleY, Rotation,
        ShakePosition, ShakeRotation,
    };
    bool isShake() const { return channel_ == Channel::ShakePosition || channel_ == Channel::ShakeRotation; }

    TweenId id_ = 0;
    State state_ = State::Free;
    Channel channel_ = Channel::Call;
    eng::Ease ease_ = eng::Ease::Linear;
    LoopMode loop_ = LoopMode::None;
    uint8_t dims_ = 0;  // 0 (calls), 1 (float), 2 (Vec2) or 4 (Color)
    bool hasTarget_ = false;
    bool started_ = false;
    bool paused_ = false;
    bool reverse_ = false;
    bool hasFrom_ = false;
    int loopsLeft_ = 1;  // passes still to play, the current one included; -1 for ever
    float duration_ = 0;
    double delayLeft_ = 0;
    double elapsed_ = 0;
    float from_[4]{};
    float to_[4]{};  // for shakes: the amplitude
    float value_[4]{};
    float frequency_ = 0;
    float decay_ = 0;
    int shakeSlot_ = -1;
    Vec2 shakeLast_{};
    Weak<Object> target_;
    std::function<void()> onStart_, onLoop_, onComplete_, onUpdate_;
    std::function<void(float)> onUpdateFloat_;
    std::function<void(Vec2)> onUpdateVec2_;
    std::function<void(Color)> onUpdateColor_;
    std::function<void(float*)> get_;
    std::function<void(const float*)> set_;
};

class TweenSystem {
public:
    TweenSystem();
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // Local layout of an object: anchoredPosition, localScale, localRotation (degrees).
    Tween& Move(Object* o, Vec2 to, float duration);
    Tween& MoveX(Object* o, float x, float duration);
    Tween& MoveY(Object* o, float y, float duration);
    Tween& Scale(Object* o, Vec2 to, float duration);
    Tween& ScaleX(Object* o, float x, float duration);
    Tween& ScaleY(Object* o, float y, float duration);
    Tween& Rotate(Object* o, float degrees, float duration);

    // Plain values for an update callback; with an owner the tween ends when the owner goes.
    Tween& Value(float from, float to, float duration);
    Tween& Value(Vec2 from, Vec2 to, float duration);
    Tween& Value(Color from, Color to, float duration);
    Tween& Value(Object* owner, float from, float to, float duration);
    Tween& Value(Object* owner, Vec2 from, Vec2 to, float duration);
    Tween& Value(Object* owner, Color from, Color to, float duration);

    // Any property reached through a getter (read when the tween starts) and a setter, e.g. the
    // colour or alpha of a widget on owner.
    Tween& Property(Object* owner, std::function<float()> get, std::function<void(float)> set, float to,
                    float duration);
    Tween& Property(Object* owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                    float duration);
    Tween& Property(Object* owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
                    float duration);

    // Shakes move the object by up to amplitude on each axis (or degrees), changing direction
    // `frequency` times a second, with the amplitude falling as (1 - t)^decay, and put it back when
    // they end however they end. Shakes of one object add up, and moves made meanwhile by other
    // code or tweens are kept.
    Tween& Shake(Object* o, Vec2 amplitude, float duration, float frequency = 20, float decay = 1);
    Tween& ShakeRotation(Object* o, float degrees, float duration, float frequency = 20, float decay = 1);

    // Calls fn after `seconds` (as its completion callback).
    Tween& DelayedCall(float seconds, std::function<void()> fn);
    Tween& DelayedCall(Object* owner, float seconds, std::function<void()> fn);

    // Advances every running tween. Called once a frame by the world.
    void Tick(float dt);

    void Pause(TweenId id);
    void Resume(TweenId id);
    void Pause(Object* o);
    void Resume(Object* o);
    // Ends a tween where it is, without its completion callback. With finish it jumps to the end
    // of its last pass (a tween looping for ever: of its current pass) and runs its update and
    // completion callbacks, and its start one first if it had not started. A shake always puts
    // its object back.
    void Stop(TweenId id, bool finish = false);
    void Stop(Object* o, bool finish = false);  // every tween of o (its target or owner)
    void Cancel(TweenId id) { Stop(id, false); }
    void Cancel(Object* o) { Stop(o, false); }
    void CancelAll();
    // Ends the value tweens and delayed calls started without an owner: nothing else ends them
    // when a scene goes, and their callbacks may point into it.
    void CancelUnowned();

    // Running includes waiting out a delay and being paused.
    bool IsRunning(TweenId id) const;
    bool IsTweening(const Object* o) const;
    Tween* Get(TweenId id);
    size_t count() const { return alive_; }

private:
    struct ShakeSlot {
        Object* key = nullptr;  // null: free
        Weak<Object> obj;
        bool rotation = false;
        int users = 0;
        Vec2 sum{};      // offsets of the running shakes
        Vec2 base{};     // the value without shaking
        Vec2 written{};  // what the slot last wrote, to notice other writers
    };

    Tween& Create(Tween::Channel channel, Object* target, bool hasTarget, uint8_t dims, float duration);
    Tween& CreateOn(Tween::Channel channel, Object* o, uint8_t dims, const float* to, float duration);
    Tween* FindAlive(TweenId id);
    const Tween* FindAlive(TweenId id) const;
    void Step(Tween& t, double dt);
    void Begin(Tween& t, Object* target);
    void Advance(Tween& t, Object* target, double dt);
    void AdvanceShake(Tween& t, Object* target, double dt);
    void Apply(Tween& t, Object* target, float frac);
    // Runs a callback of t; false when t is no longer alive afterwards.
    bool Call(Tween& t, const std::function<void()>& f);
    bool CallUpdate(Tween& t);
    void Complete(Tween& t);
    void Kill(Tween& t);
    void StopTween(Tween& t, bool finish);
    void Sweep();

    int AcquireShakeSlot(Object* o, bool rotation);
    void ReleaseShake(Tween& t);
    void ApplyShakeSlot(ShakeSlot& s);

    std::deque<Tween> slots_;  // a deque keeps Tween& valid while new tweens are added
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_;  // in start order
    std::vector<uint32_t> added_;   // started during a tick; joined after it
    std::vector<ShakeSlot> shakes_;
    size_t alive_ = 0;
    TweenId next_ = 1;
    bool ticking_ = false;
    int callbackDepth_ = 0;
};

}  // namespace eng
