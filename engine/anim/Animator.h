#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/scene/Component.h"

namespace eng {

// Plays an AnimationDef on its object: the current state's picture goes to onPicture (the image
// widget listens), its tracks to the object's layout rectangle and to onAlpha.
//
//   anim->Play("ANIM_Arcade_1");
//   anim->SetTrigger("Flash");
//   anim->speed = 0;
//
// A trigger stays set until a transition from the current state (or from any) uses it, or until
// ResetTrigger. Position tracks are offsets from where the object rests: the offset applies while
// a state animates position, and the object goes back to rest when a state without one begins.
// Other properties keep the last value a state gave them.
//
// Authored fields: "animation" (a file name under content/anim/, e.g. "chest", or a definition
// written in place) and "speed".
class Animator : public Component {
public:
    float speed = 1;  // playback rate; 0 holds the pose
    std::function<void(const std::string&)> onPicture;
    std::function<void(float)> onAlpha;
    // A state that does not loop reached its end (before it moves on to its "next").
    std::function<void(const std::string&)> onStateEnd;

    // A definition object, or the name of an animation under content/anim/ ("chest",
    // "anim/chest.json"). Errors are logged and leave the animator as it was.
    bool Load(const nlohmann::json& value);
    bool LoadFile(const std::string& path);
    // Shared definitions are fine: many objects can play one.
    void SetDefinition(std::shared_ptr<const AnimationDef> def);
    const AnimationDef* definition() const { return def_.get(); }

    // Starts a state from the beginning (or at a fraction of its length), also the current one.
    void Play(const std::string& state, float normalizedTime = 0);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;
    void SetSpeed(float s) { speed = s; }

    const std::string& currentState() const;
    bool IsPlaying(const std::string& state) const { return currentState() == state; }
    const std::string& currentPicture() const { return picture_; }
    float alpha() const { return alpha_; }
    float stateTime() const { return time_; }
    float normalizedTime() const;
    // The current state does not loop and has reached its end.
    bool stateEnded() const { return endFired_; }

    // Advances by dt seconds of game time (scaled by speed). Update calls it once a frame.
    void Tick(float dt);

    void Awake() override;
    void Update() override;
    void bind(Binder& b) override;

private:
    void Enter(int state, float time);
    bool TakeTrigger();
    void ApplyPose();
    const AnimState* state() const;

    std::shared_ptr<const AnimationDef> def_;
    nlohmann::json animation_;  // as authored, to write back out when the object is copied
    int state_ = -1;
    float time_ = 0;
    bool endFired_ = false;
    unsigned generation_ = 0;  // changes whenever a state is entered
    std::vector<std::string> triggers_;
    std::string picture_;
    float alpha_ = 1;
    bool offsetApplied_ = false;
    Vec2 rest_{};
    Vec2 written_{};
};

}  // namespace eng
