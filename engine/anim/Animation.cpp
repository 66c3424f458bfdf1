/*
 * Parses animation definitions from JSON into states, keyed tracks and transitions, and samples
 * them at a given time. FromFile hands the file's JSON to FromJson, which parses all states first
 * and only then checks the names that states and transitions refer to. The first error ends the
 * parse with a message saying where it is, and no partial definition is returned. Sampling stores
 * no position: the caller passes the time on each call.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/resources/Resources.h"

namespace eng {

namespace {

using nlohmann::json;

// Frame times add up in floating point; three steps of 1/12 s must show frame 3 at 12 fps.
constexpr float kFrameEps = 1e-4f;

// Stores the message if the caller wants one and returns false, so a parser can leave with "return
// fail(...)".
struct Fail {
    std::string* out;
    bool operator()(std::string what) const {
        if (out) *out = std::move(what);
        return false;
    }
};

bool IsNumber(const json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// "position" and "scale" fill two tracks; the others one.
bool PropertyTracks(const std::string& name, AnimProperty out[2], int& count) {
    // Set ahead of the chain for the single-track names; the two pairs raise it to 2.
    count = 1;
    if (name == "position") { out[0] = AnimProperty::PositionX; out[1] = AnimProperty::PositionY; count = 2; }
    else if (name == "scale") { out[0] = AnimProperty::ScaleX; out[1] = AnimProperty::ScaleY; count = 2; }
    else if (name == "x") out[0] = AnimProperty::PositionX;
    else if (name == "y") out[0] = AnimProperty::PositionY;
    else if (name == "scaleX") out[0] = AnimProperty::ScaleX;
    else if (name == "scaleY") out[0] = AnimProperty::ScaleY;
    else if (name == "rotation") out[0] = AnimProperty::Rotation;
    else if (name == "alpha") out[0] = AnimProperty::Alpha;
    else return false;
    return true;
}

// Reads one JSON track into one or two AnimTracks. They join the state only after all keys have
// parsed.
bool ParseTrack(const json& j, const std::string& where, AnimState& state, std::string* error) {
    Fail fail{error};
    if (!j.is_object()) return fail(where + ": a track must be an object");
    if (!j.contains("property") || !j["property"].is_string()) return fail(where + ": \"property\" is missing");
    AnimProperty props[2] = {};
    int count = 0;
    std::string prop = j["property"].get<std::string>();
    if (!PropertyTracks(prop, props, count)) return fail(where + ": unknown property \"" + prop + "\"");
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
        return fail(where + ": \"keys\" must be a non-empty list");
    AnimTrack tracks[2];
    for (int c = 0; c < count; ++c) tracks[c].property = props[c];
    for (size_t k = 0; k < j["keys"].size(); ++k) {
        const json& key = j["keys"][k];
        std::string at = where + " key " + std::to_string(k);
        if (!key.is_object()) return fail(at + ": a key must be an object");
        if (!key.contains("t") || !IsNumber(key["t"]) || key["t"].get<double>() < 0)
            return fail(at + ": \"t\" must be a time of 0 or more");
        float values[2];
        // A missing "v" becomes a JSON null, which fails both tests below and ends in the same
        // error as a wrong type.
        const json& v = key.contains("v") ? key["v"] : json();
        if (IsNumber(v)) {
            // A single number drives both axes: "scale" with 2 gives 2 and 2, while [1, 3] gives 1
            // and 3.
            values[0] = values[1] = v.get<float>();
        } else if (count == 2 && v.is_array() && v.size() == 2 && IsNumber(v[0]) && IsNumber(v[1])) {
            values[0] = v[0].get<float>();
            values[1] = v[1].get<float>();
        } else {
            return fail(at + (count == 2 ? ": \"v\" must be a number or [x, y]" : ": \"v\" must be a number"));
        }
        Ease ease = Ease::Linear;
        // The easing shapes the stretch from this key to the next, so on the last key it has no
        // effect.
        if (key.contains("ease")) {
            auto parsed = key["ease"].is_string() ? ParseEase(key["ease"].get<std::string>()) : std::nullopt;
            if (!parsed) return fail(at + ": unknown easing " + key["ease"].dump());
            ease = *parsed;
        }
        for (int c = 0; c < count; ++c) tracks[c].keys.push_back({key["t"].get<float>(), values[c], ease});
    }
    for (int c = 0; c < count; ++c) {
        // Keys may be listed in any order, but Sample and the length need them by time. The sort
        // is stable so that two keys at the same time keep their listed order, which makes a jump:
        // with values 1 then 5 at t = 1, between other keys, the track reaches 1 and continues
        // from 5.
        std::stable_sort(tracks[c].keys.begin(), tracks[c].keys.end(),
                         [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
        state.tracks.push_back(std::move(tracks[c]));
    }
    return true;
}

// Fields absent from the JSON keep the defaults of the AnimState passed in, apart from the name,
// which is required, and the length, which is worked out.
bool ParseState(const json& j, size_t index, AnimState& s, std::string* error) {
    Fail fail{error};
    std::string where = "state " + std::to_string(index);
    if (!j.is_object()) return fail(where + ": a state must be an object");
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        return fail(where + ": \"name\" is missing");
    s.name = j["name"].get<std::string>();
    where = "state \"" + s.name + "\"";
    if (j.contains("frames")) {
        const json& f = j["frames"];
        if (!f.is_array()) return fail(where + ": \"frames\" must be a list of picture names");
        for (auto& name : f) {
            if (!name.is_string()) return fail(where + ": \"frames\" must be a list of picture names");
            s.frames.push_back(name.get<std::string>());
        }
    }
    // Zero is refused because the length below divides by fps.
    if (j.contains("fps")) {
        if (!IsNumber(j["fps"]) || j["fps"].get<double>() <= 0) return fail(where + ": \"fps\" must be above 0");
        s.fps = j["fps"].get<float>();
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) return fail(where + ": \"loop\" must be true or false");
        s.loop = j["loop"].get<bool>();
    }
    // Only the type is checked here, since the state named may come later in the list; FromJson
    // checks that it exists.
    if (j.contains("next")) {
        if (!j["next"].is_string()) return fail(where + ": \"next\" must be a state name");
        s.next = j["next"].get<std::string>();
    }
    if (j.contains("tracks")) {
        if (!j["tracks"].is_array()) return fail(where + ": \"tracks\" must be a list");
        for (size_t t = 0; t < j["tracks"].size(); ++t)
            if (!ParseTrack(j["tracks"][t], where + " track " + std::to_string(t), s, error)) return false;
    }
    // A given length wins even when it is shorter than the frames or tracks.
    if (j.contains("length")) {
        if (!IsNumber(j["length"]) || j["length"].get<double>() < 0)
            return fail(where + ": \"length\" must be 0 or more seconds");
        s.length = j["length"].get<float>();
    } else {
        // Takes the longer of frames and tracks: 6 frames at 12 fps last 0.5 s, but a track whose
        // last key is at 0.8 makes it 0.8. The last key is the latest because ParseTrack has
        // sorted them and refuses an empty list.
        float len = s.frames.empty() ? 0.f : static_cast<float>(s.frames.size()) / s.fps;
        for (auto& t : s.tracks) len = std::max(len, t.keys.back().time);
        s.length = len;
    }
    return true;
}

}  // namespace

// Holds the first value before the first key and the last value after the last one, and eases
// between neighbours otherwise. The keys must be in time order.
float AnimTrack::Sample(float time) const {
    if (keys.empty()) return 0.f;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the last key at or before the time. The two early returns leave at least two keys
    // here, and the bound keeps i + 1 inside the list.
    size_t i = 0;
    while (i + 2 < keys.size() && keys[i + 1].time <= time) ++i;
    const AnimKey& a = keys[i];
    const AnimKey& b = keys[i + 1];
    float span = b.time - a.time;
    // Guards the division below against two keys at the same time.
    if (span <= 0.f) return b.value;
    // From 10 at t = 0 to 20 at t = 2 with linear easing, time 0.5 is a quarter of the span and
    // gives 12.5.
    return a.value + (b.value - a.value) * Evaluate(a.ease, (time - a.time) / span);
}

// Returns a reference into frames, or to a lasting empty string when there are none, so it must
// not outlive the state.
const std::string& AnimState::PictureAt(float time) const {
    static const std::string kNone;
    if (frames.empty()) return kNone;
    // A negative time counts as 0, so the index is never below 0.
    auto index = static_cast<long long>(std::floor(std::max(0.f, time) * fps + kFrameEps));
    auto n = static_cast<long long>(frames.size());
    // With four frames at 12 fps, 0.5 s gives index 6: a looping state shows 6 % 4 = 2, any other
    // stays on 3, its last.
    index = loop ? index % n : std::min(index, n - 1);
    return frames[size_t(index)];
}

// The pointer goes into the states vector, so adding or removing states can invalidate it.
const AnimState* AnimationDef::Find(const std::string& name) const {
    int i = IndexOf(name);
    return i < 0 ? nullptr : &states[size_t(i)];
}

// Returns the first match, or -1; FromJson refuses duplicate names, so there a match is the only
// one.
int AnimationDef::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

std::optional<AnimationDef> AnimationDef::FromJson(const nlohmann::json& j, std::string* error) {
    auto bad = [error](std::string what) -> std::optional<AnimationDef> {
        if (error) *error = std::move(what);
        return std::nullopt;
    };
    if (!j.is_object()) return bad("an animation must be an object");
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
        return bad("\"states\" must be a non-empty list");
    AnimationDef def;
    for (size_t i = 0; i < j["states"].size(); ++i) {
        AnimState s;
        if (!ParseState(j["states"][i], i, s, error)) return std::nullopt;
        // Tested before the state is added, or it would find itself.
        if (def.IndexOf(s.name) >= 0) return bad("state \"" + s.name + "\" is defined twice");
        def.states.push_back(std::move(s));
    }
    // Runs once all states are in, so "next" may name a later state. An empty "next" is left
    // unchecked.
    for (auto& s : def.states)
        if (!s.next.empty() && def.IndexOf(s.next) < 0)
            return bad("state \"" + s.name + "\": \"next\" names no state: " + s.next);
    if (j.contains("transitions")) {
        const json& list = j["transitions"];
        if (!list.is_array()) return bad("\"transitions\" must be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& t = list[i];
            std::string where = "transition " + std::to_string(i);
            if (!t.is_object()) return bad(where + ": a transition must be an object");
            AnimTransition tr;
            // Stands when "from" is absent, and is the one value excused from the state-name check
            // below.
            tr.from = "*";
            if (t.contains("from")) {
                if (!t["from"].is_string()) return bad(where + ": \"from\" must be a state name");
                tr.from = t["from"].get<std::string>();
            }
            if (!t.contains("trigger") || !t["trigger"].is_string() || t["trigger"].get<std::string>().empty())
                return bad(where + ": \"trigger\" is missing");
            tr.trigger = t["trigger"].get<std::string>();
            if (!t.contains("to") || !t["to"].is_string()) return bad(where + ": \"to\" is missing");
            tr.to = t["to"].get<std::string>();
            if (tr.from != "*" && def.IndexOf(tr.from) < 0)
                return bad(where + ": \"from\" names no state: " + tr.from);
            if (def.IndexOf(tr.to) < 0) return bad(where + ": \"to\" names no state: " + tr.to);
            def.transitions.push_back(std::move(tr));
        }
    }
    // The first state is the default unless one is named; the list was checked above, so it is not
    // empty.
    def.defaultState = def.states.front().name;
    if (j.contains("default")) {
        if (!j["default"].is_string() || def.IndexOf(j["default"].get<std::string>()) < 0)
            return bad("\"default\" names no state: " + j["default"].dump());
        def.defaultState = j["default"].get<std::string>();
    }
    return def;
}

std::optional<AnimationDef> AnimationDef::FromFile(const std::string& path, std::string* error) {
    auto read = Resources::ReadJsonFile(path);
    if (!read) {
        if (error) *error = read.error;
        return std::nullopt;
    }
    // The reason is caught locally so that the path can go in front of it; a read error is passed
    // on as it is.
    std::string why;
    auto def = FromJson(read.value, &why);
    if (!def && error) *error = path + ": " + why;
    return def;
}

}  // namespace eng
