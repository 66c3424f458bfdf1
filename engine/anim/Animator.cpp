/*
 * Steps through the states of a shared, read-only definition and writes the resulting pose to the
 * object's rectangle and to the picture and alpha callbacks. Tick takes at most one waiting
 * trigger, moves the clock on, follows ended states through their "next", then has ApplyPose
 * sample whatever state and time result. Each state change goes through Enter, whose generation
 * count lets Tick notice that a callback has switched states. A definition must be set before Play
 * or Tick has any effect.
 */
#include "engine/anim/Animator.h"
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"

namespace eng {

QUORREL_COMPONENT(Animator);

namespace {

// Summed float steps can stop just short of a state's length; within this many seconds of it the
// state counts as ended.
constexpr float kEndEps = 1e-5f;
// Non-looping states that end within one tick and chain on through "next"; a ring of empty
// states must not hang the frame.
constexpr int kMaxChain = 16;

// "chest" becomes "anim/chest.json"; "anim/chest.json" comes back unchanged. The size test keeps
// size() - 5 from wrapping on short names.
std::string AnimationPath(const std::string& name) {
    std::string rel = name;
    if (rel.size() < 5 || rel.compare(rel.size() - 5, 5, ".json") != 0) rel += ".json";
    if (rel.rfind("anim/", 0) != 0) rel = "anim/" + rel;
    return rel;
}

std::string Where(const Animator& a) { return a.object() ? a.object()->Path() : std::string("animator"); }

}  // namespace

bool Animator::Load(const nlohmann::json& value) {
    std::string error;
    std::optional<AnimationDef> def;
    if (value.is_string()) {
        std::string rel = AnimationPath(value.get<std::string>());
        auto full = Resources::Find(rel);
        if (!full) {
            Log::Error("{}: no animation {}", Where(*this), rel);
            return false;
        }
        def = AnimationDef::FromFile(*full, &error);
    } else if (value.is_object()) {
        def = AnimationDef::FromJson(value, &error);
    } else {
        error = "expected an animation name or definition, got " + value.dump();
    }
    if (!def) {
        Log::Error("{}: {}", Where(*this), error);
        return false;
    }
    // Recorded only after parsing succeeded. bind passes animation_ itself as the value, which
    // works because json assignment takes its operand by copy.
    animation_ = value;
    SetDefinition(std::make_shared<const AnimationDef>(std::move(*def)));
    return true;
}

// Leaves animation_ alone, so bind goes on writing the value last given to Load.
bool Animator::LoadFile(const std::string& path) {
    std::string error;
    auto def = AnimationDef::FromFile(path, &error);
    if (!def) {
        Log::Error("{}: {}", Where(*this), error);
        return false;
    }
    SetDefinition(std::make_shared<const AnimationDef>(std::move(*def)));
    return true;
}

void Animator::SetDefinition(std::shared_ptr<const AnimationDef> def) {
    def_ = std::move(def);
    triggers_.clear();
    // With a null definition the animator stays stateless: state() returns null, and Tick and
    // ApplyPose return at once.
    state_ = -1;
    if (!def_) return;
    Enter(def_->IndexOf(def_->defaultState), 0);
    // Only the picture now: the layout may not have placed the object yet, and position tracks
    // measure from where it rests. The first tick applies the rest of the pose.
    if (const AnimState* s = state()) {
        const std::string& pic = s->PictureAt(0);
        if (!pic.empty() && pic != picture_) {
            picture_ = pic;
            if (onPicture) onPicture(picture_);
        }
    }
}

const AnimState* Animator::state() const {
    if (!def_ || state_ < 0 || size_t(state_) >= def_->states.size()) return nullptr;
    return &def_->states[size_t(state_)];
}

const std::string& Animator::currentState() const {
    static const std::string kNone;
    const AnimState* s = state();
    return s ? s->name : kNone;
}

float Animator::normalizedTime() const {
    const AnimState* s = state();
    if (!s) return 0;
    // A state without length counts as complete, which also avoids dividing by zero.
    return s->length > 0 ? time_ / s->length : 1.f;
}

void Animator::Enter(int index, float time) {
    state_ = index;
    time_ = std::max(0.f, time);
    endFired_ = false;
    // Counts re-entry of the same state too, which comparing state_ would miss.
    ++generation_;
}

void Animator::Play(const std::string& name, float normalizedTime) {
    if (!def_) {
        Log::Warn("{}: Play(\"{}\") before an animation was loaded", Where(*this), name);
        return;
    }
    int index = def_->IndexOf(name);
    if (index < 0) {
        Log::Warn("{}: no animation state \"{}\"", Where(*this), name);
        return;
    }
    const AnimState& s = def_->states[size_t(index)];
    // A fraction of 0.5 in a state 0.25 s long starts at 0.125 s. At 1 a non-looping state shows
    // its last pose now, and the next Tick reports its end.
    Enter(index, std::clamp(normalizedTime, 0.f, 1.f) * s.length);
    ApplyPose();
}

void Animator::SetTrigger(const std::string& name) {
    if (!IsTriggerSet(name)) triggers_.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) {
    triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), name), triggers_.end());
}

bool Animator::IsTriggerSet(const std::string& name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

// The definition's order of transitions decides, not the order in which triggers were set. One is
// used per call; the others wait for later ticks.
bool Animator::TakeTrigger() {
    if (triggers_.empty() || !def_) return false;
    const std::string& current = currentState();
    for (const AnimTransition& t : def_->transitions) {
        if (t.from != "*" && t.from != current) continue;
        auto it = std::find(triggers_.begin(), triggers_.end(), t.trigger);
        if (it == triggers_.end()) continue;
        triggers_.erase(it);
        Enter(def_->IndexOf(t.to), 0);
        return true;
    }
    return false;
}

void Animator::Awake() {
    // By default the animation shows on the object's own picture and colour.
    if (auto* img = obj().GetComponent<Image>()) {
        // Handlers set before Awake are kept. The defaults hold a bare pointer, so the image must
        // outlive their use.
        if (!onPicture) onPicture = [img](const std::string& name) { img->picture = {name}; };
        if (!onAlpha) onAlpha = [img](float a) { img->color.a = a; };
        // A definition set before this point chose its picture while no handler was listening, so
        // it is handed over here.
        if (!picture_.empty()) img->picture = {picture_};
    }
}

void Animator::Update() { Tick(Time::deltaTime()); }

void Animator::Tick(float dt) {
    if (!state()) return;
    // Taken before the clock moves, so a state entered here already receives this tick's step.
    TakeTrigger();
    float step = dt * speed;
    // Zero, negative and non-finite steps leave the time as it is, but triggers and state ends are
    // still handled below.
    if (std::isfinite(step) && step > 0) time_ += step;
    for (int chain = 0; chain < kMaxChain; ++chain) {
        const AnimState& s = *state();
        if (s.loop) {
            // The remainder carries over: at 0.6 s in a 0.5 s loop, play resumes at 0.1 s. The
            // length test keeps fmod from a zero divisor, which would give NaN.
            if (s.length > 0 && time_ >= s.length) time_ = std::fmod(time_, s.length);
            break;
        }
        // The end was already reported; without this, onStateEnd would be called again on every
        // tick.
        if (endFired_) {
            time_ = std::min(time_, s.length);
            break;
        }
        if (time_ < s.length - kEndEps) break;
        // Time past the end goes to the next state: 0.27 s in a 0.25 s state hands on 0.02 s. The
        // max covers a time that stopped just below the length.
        float over = std::max(0.f, time_ - s.length);
        time_ = s.length;
        endFired_ = true;
        unsigned generation = generation_;
        ApplyPose();  // the last pose is shown before anyone hears of the end
        if (onStateEnd) onStateEnd(s.name);
        if (generation_ != generation || s.next.empty()) break;  // the callback played another state
        Enter(def_->IndexOf(s.next), over);
    }
    ApplyPose();
}

// Samples everything from time_, so it can be repeated at the same time without effect; the
// callbacks hear only of changed values.
void Animator::ApplyPose() {
    const AnimState* s = state();
    if (!s) return;
    const std::string& pic = s->PictureAt(time_);
    if (!pic.empty() && pic != picture_) {
        picture_ = pic;
        if (onPicture) onPicture(picture_);
    }
    bool hasX = false, hasY = false, hasAlpha = false;
    Vec2 offset{};
    float a = alpha_;
    Object* o = object();
    for (const AnimTrack& t : s->tracks) {
        float v = t.Sample(time_);
        switch (t.property) {
            case AnimProperty::PositionX: hasX = true; offset.x = v; break;
            case AnimProperty::PositionY: hasY = true; offset.y = v; break;
            case AnimProperty::ScaleX: if (o) o->rect().localScale.x = v; break;
            case AnimProperty::ScaleY: if (o) o->rect().localScale.y = v; break;
            case AnimProperty::Rotation: if (o) o->rect().localRotation = v; break;
            case AnimProperty::Alpha: hasAlpha = true; a = v; break;
        }
    }
    if (o) {
        Vec2& pos = o->rect().anchoredPosition;
        if (hasX || hasY) {
            // First offset, or someone else placed the object since: that is where it rests.
            if (!offsetApplied_) rest_ = pos;
            // A coordinate that differs from the one last written was moved by other code, and
            // becomes the new rest. With rest 100 and offset 10, 110 is written; if layout then
            // sets 200, the rest is 200 and 210 is written. Each axis is judged alone.
            if (pos.x != written_.x) rest_.x = pos.x;
            if (pos.y != written_.y) rest_.y = pos.y;
            pos = rest_ + offset;
            written_ = pos;
            offsetApplied_ = true;
        } else if (offsetApplied_) {
            // Only an axis still holding the animated value goes back; one placed by other code
            // since keeps its new position.
            if (pos.x == written_.x) pos.x = rest_.x;
            if (pos.y == written_.y) pos.y = rest_.y;
            offsetApplied_ = false;
        }
    }
    if (hasAlpha && a != alpha_) {
        alpha_ = a;
        if (onAlpha) onAlpha(alpha_);
    }
}

void Animator::bind(Binder& b) {
    b.value("animation", animation_);
    b.value("speed", speed);
    // Loading restarts the default state and drops waiting triggers, so it happens only on
    // reading; writing leaves playback untouched.
    if (b.reading() && !animation_.is_null()) Load(animation_);
}

}  // namespace eng
