#pragma once
// Sprite animation definitions: named states of picture frames and property tracks, and the
// transitions between them. Authored as JSON under content/anim/:
//
//   { "default": "Idle",
//     "states": [
//       { "name": "Idle", "frames": ["fx/star_0"], "loop": true },
//       { "name": "Burst", "frames": ["fx/star_0", "fx/star_1", "fx/star_2"], "fps": 12,
//         "next": "Idle",
//         "tracks": [ { "property": "scale", "keys": [ { "t": 0, "v": 0.2, "ease": "easeOutBack" },
//                                                      { "t": 0.25, "v": [1, 1] } ] },
//                     { "property": "alpha", "keys": [ { "t": 0.15, "v": 1 }, { "t": 0.25, "v": 0 } ] } ] } ],
//     "transitions": [ { "from": "*", "trigger": "StarBurst", "to": "Burst" } ] }
//
// A state lasts "length" seconds if given, else as long as its frames (count / fps) or its last
// key, whichever is longer. A looping state starts over; one that does not loop holds its last
// pose, and moves on to "next" if it names one. Track properties: "position" (an offset from
// where the object rests), "x", "y", "scale" (one number for both axes or [x, y]), "scaleX",
// "scaleY", "rotation" (degrees), "alpha". A key's "ease" shapes the way to the next key (linear
// if absent). Transitions go from one state, or from any ("*"), when their trigger is set.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/tween/Ease.h"

namespace eng {

enum class AnimProperty : uint8_t { PositionX, PositionY, ScaleX, ScaleY, Rotation, Alpha };
inline constexpr int kAnimPropertyCount = 6;

struct AnimKey {
    float time = 0;
    float value = 0;
    Ease ease = Ease::Linear;  // towards the next key
};

// One scalar property over time; "position" and "scale" are stored as two tracks.
struct AnimTrack {
    AnimProperty property = AnimProperty::PositionX;
    std::vector<AnimKey> keys;  // by time
    float Sample(float time) const;
};

struct AnimState {
    std::string name;
    std::vector<std::string> frames;  // picture names
    float fps = 12;
    bool loop = false;
    float length = 0;
    std::string next;  // where a non-looping state goes when it ends; empty: it stays
    std::vector<AnimTrack> tracks;
    // The picture shown `time` seconds into the state; empty when it has no frames.
    const std::string& PictureAt(float time) const;
};

struct AnimTransition {
    std::string from;  // a state name, or "*" for any state
    std::string trigger;
    std::string to;
};

struct AnimationDef {
    std::string defaultState;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;

    const AnimState* Find(const std::string& name) const;
    int IndexOf(const std::string& name) const;  // -1 when absent

    // Nothing, with the reason in *error, when the definition is malformed.
    static std::optional<AnimationDef> FromJson(const nlohmann::json& j, std::string* error = nullptr);
    static std::optional<AnimationDef> FromFile(const std::string& path, std::string* error = nullptr);
};

}  // namespace eng
