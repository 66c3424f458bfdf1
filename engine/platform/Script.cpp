/*
 * Turns a line-based text script into synthetic input for a running game, checking the script in
 * full before anything runs and then playing it frame by frame. Load hands the file's text to
 * Parse, which fills a command list. The game loop must then call BeforeFrame and AfterFrame in
 * pairs around each frame: the first queues input and sets a count of frames to let pass, the
 * second counts it down. A release owed from the last command and the progress of a drag are
 * carried between calls, so one command can span several frames. The tree dump walks the scene
 * recursively and can be used without a script.
 */
#include "engine/platform/Script.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"

namespace eng {

// Carriage returns count as blank, so a script with Windows line ends parses the same. A string of
// blanks alone gives an empty one.
static std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool Script::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        error_ = path + ": cannot open script";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path);
}

// Arguments are checked here so that BeforeFrame can use them unchecked; only object paths wait
// until run time. Parsing stops at the first bad line and the commands before it stay in the list,
// so the result must be checked before running.
bool Script::Parse(const std::string& text, const std::string& name) {
    name_ = name;
    cmds_.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        error_ = name + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // Without a '#', find gives npos and substr keeps the whole line. A '#' cuts the line
        // wherever it stands, so the text of a type command cannot hold one.
        std::string line = Trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        size_t sp = line.find_first_of(" \t");
        Cmd c;
        c.op = line.substr(0, sp);
        // The argument is the rest of the line with its inner spaces kept, so click paths and
        // typed text may contain blanks.
        c.arg = sp == std::string::npos ? std::string() : Trim(line.substr(sp));
        c.line = lineNo;
        if (c.op == "wait" || c.op == "frames") {
            try {
                size_t used = 0;
                c.number = std::stod(c.arg, &used);
                // stod stops at the first character it cannot use, so "3x" is caught by comparing
                // the length used. NaN passes the test for negatives and needs isfinite. An empty
                // argument makes stod throw by itself, and the catch turns each of these into one
                // message.
                if (used != c.arg.size() || c.number < 0 || !std::isfinite(c.number)) throw std::invalid_argument("x");
                if (c.op == "frames" && c.number != std::floor(c.number)) throw std::invalid_argument("x");
            } catch (...) {
                return fail(c.op == "wait" ? "expected 'wait SECONDS' with a number of seconds >= 0"
                                           : "expected 'frames N' with a whole number >= 0");
            }
        } else if (c.op == "press" || c.op == "down" || c.op == "up") {
            bool ok = false;
            for (auto b : Input::kButtons) ok = ok || b == c.arg;
            if (!ok) return fail("expected '" + c.op + " Red|Green|Blue'");
        } else if (c.op == "key") {
            if (KeyFromName(c.arg) == Key::Unknown) return fail("expected 'key NAME' with a key name such as Escape, Space, Z");
        } else if (c.op == "pad") {
            if (PadFromName(c.arg) == Pad::Count) return fail("expected 'pad A|B|X|Y|Back|Start|Up|Down|Left|Right'");
        } else if (c.op == "wheel" || c.op == "drag") {
            std::istringstream parts(c.arg);
            std::string path;
            double a = 0, b = 0;
            parts >> path >> a;
            if (c.op == "drag") parts >> b;
            std::string rest;
            // The order matters: fail() must be read before the attempt at one more word, since on
            // good input that attempt fails too. "drag A/B 10" fails for want of DY, and "wheel
            // A/B 1 2" is refused for the extra word. The path is read as one word here, so it
            // cannot hold spaces.
            if (path.empty() || parts.fail() || (parts >> rest))
                return fail(c.op == "wheel" ? "expected 'wheel OBJECT/PATH NOTCHES'" : "expected 'drag OBJECT/PATH DX DY'");
            c.arg = path;
            c.number = a;
            c.number2 = b;
        } else if (c.op == "click" || c.op == "screenshot" || c.op == "dump") {
            if (c.arg.empty()) return fail("expected '" + c.op + (c.op == "click" ? " OBJECT/PATH'" : " FILE'"));
        } else if (c.op == "type") {
            if (c.arg.empty()) return fail("expected 'type TEXT'");
        } else if (c.op == "quit") {
            if (!c.arg.empty()) return fail("expected 'quit' alone");
        } else {
            return fail("unknown command '" + c.op +
                        "'; expected wait, frames, press, down, up, click, drag, wheel, key, pad, type, screenshot, dump or quit");
        }
        cmds_.push_back(std::move(c));
    }
    return true;
}

// Commands run only when no frames are owed, no drag is under way and the last release has been
// sent. Each command that sets pendingUp_ also sets framesLeft_ to 1 and so ends the call, which
// means at most one release is ever waiting.
bool Script::BeforeFrame(World& world, Renderer* renderer) {
    if (quit_) return false;
    if (framesLeft_ == 0 && dragStep_ < 0 && pc_ >= cmds_.size() && pendingUp_.empty()) return false;
    if (framesLeft_ > 0) return true;
    // A drag holds back the command list until its release is sent. With DX 80 the moves land 10,
    // 20 and so on up to 80 from the start, one a frame. With the press before and the release
    // after, a drag takes 10 frames.
    if (dragStep_ >= 0) {
        constexpr int kSteps = 8;
        if (dragStep_ < kSteps) {
            ++dragStep_;
            Input::QueuePointerMove(dragFrom_ + dragBy_ * (float(dragStep_) / kSteps));
            framesLeft_ = 1;
            return true;
        }
        Input::QueuePointer({PointerPhase::Up, dragFrom_ + dragBy_, 0, 0});
        dragStep_ = -1;
        framesLeft_ = 1;
        return true;
    }
    if (!pendingUp_.empty()) {
        // Searching backwards from position 0 is a test for a prefix, and the substr offsets below
        // are the prefix lengths. The release must be queued before the next command runs, so that
        // pressing the same button twice gives two separate presses.
        if (pendingUp_.rfind("button:", 0) == 0) Input::QueueButton(pendingUp_.substr(7), false);
        else if (pendingUp_.rfind("key:", 0) == 0) Input::QueueKeyboard(KeyFromName(pendingUp_.substr(4)), false, false);
        else if (pendingUp_.rfind("pad:", 0) == 0) Input::QueuePad(PadFromName(pendingUp_.substr(4)), false);
        else if (pendingUp_.rfind("pointer:", 0) == 0) {
            // The point was saved at the press, so the release lands there even if the object has
            // moved since.
            std::istringstream xy(pendingUp_.substr(8));
            float x = 0, y = 0;
            xy >> x >> y;
            Input::QueuePointer({PointerPhase::Up, {x, y}, 0, 0});
        }
        pendingUp_.clear();
    }
    while (pc_ < cmds_.size()) {
        // The counter moves on before the command runs, so a command skipped with continue is not
        // tried again.
        const Cmd& c = cmds_[pc_++];
        if (c.op == "wait") {
            // Time is counted at 60 frames a second whatever the real rate: 0.5 gives 30 frames. A
            // wait that rounds to 0 lets the next command run in the same call.
            framesLeft_ = int64_t(std::llround(c.number * 60.0));
        } else if (c.op == "frames") {
            framesLeft_ = int64_t(c.number);
        } else if (c.op == "press") {
            Input::QueueButton(c.arg, true);
            pendingUp_ = "button:" + c.arg;
            framesLeft_ = 1;
        } else if (c.op == "down") {
            Input::QueueButton(c.arg, true);
        } else if (c.op == "up") {
            Input::QueueButton(c.arg, false);
        } else if (c.op == "key") {
            // As the keyboard: the key, and the game button it stands for unless text is typed.
            Input::QueueKeyboard(KeyFromName(c.arg), true, InputField::Focused() != nullptr);
            pendingUp_ = "key:" + c.arg;
            framesLeft_ = 1;
        } else if (c.op == "pad") {
            Input::QueuePad(PadFromName(c.arg), true);
            pendingUp_ = "pad:" + c.arg;
            framesLeft_ = 1;
        } else if (c.op == "click") {
            // Paths are looked up when the command runs, since earlier commands may have changed
            // the scene. A missing or inactive object is logged and reported as an event, and the
            // script goes on without spending a frame.
            Object* o = world.Find(c.arg);
            if (!o || !o->activeInHierarchy()) {
                Log::Error("{}:{}: click: {} '{}'", name_, c.line, o ? "object is not active" : "no object at path", c.arg);
                Events::Emit("script.missing", {{"line", c.line}, {"path", c.arg}});
                continue;
            }
            Vec2 p = o->WorldCenter();
            Input::QueuePointer({PointerPhase::Down, p, 0, 0});
            pendingUp_ = "pointer:" + std::to_string(p.x) + " " + std::to_string(p.y);
            framesLeft_ = 1;
        } else if (c.op == "wheel" || c.op == "drag") {
            Object* o = world.Find(c.arg);
            if (!o || !o->activeInHierarchy()) {
                Log::Error("{}:{}: {}: no active object at path '{}'", name_, c.line, c.op, c.arg);
                Events::Emit("script.missing", {{"line", c.line}, {"path", c.arg}});
                continue;
            }
            Vec2 p = o->WorldCenter();
            if (c.op == "wheel") {
                Input::QueuePointerMove(p);
                Input::QueueWheel(float(c.number));
                framesLeft_ = 1;
            } else {
                // Down at the centre, then the move spread over the following frames, then up.
                Input::QueuePointer({PointerPhase::Down, p, 0, 0});
                dragFrom_ = p;
                dragBy_ = {float(c.number), float(c.number2)};
                dragStep_ = 0;
                framesLeft_ = 1;
            }
        } else if (c.op == "type") {
            // Typed into the focused text field over one frame.
            Input::QueueText(c.arg);
            framesLeft_ = 1;
        } else if (c.op == "screenshot") {
            // The world is drawn afresh for the picture, because this runs before the coming
            // frame. With no renderer the command does nothing and the script goes on.
            if (renderer) renderer->DrawWorld(world);
            if (renderer && !renderer->SavePng(c.arg)) Events::Emit("script.failed", {{"line", c.line}, {"file", c.arg}});
        } else if (c.op == "dump") {
            std::ofstream out(c.arg);
            out << DumpTree(world);
            // A stream that failed to open stays failed, so this one test covers that case too.
            if (!out) Log::Error("{}:{}: cannot write {}", name_, c.line, c.arg);
        } else if (c.op == "quit") {
            quit_ = true;
            return false;
        }
        // Commands that need no frame, such as down, up and dump, fall through to the next one, so
        // "down Red" followed by "down Blue" reaches the same frame.
        if (framesLeft_ > 0) return true;
    }
    return !pendingUp_.empty() || framesLeft_ > 0 || dragStep_ >= 0;
}

void Script::AfterFrame() {
    if (framesLeft_ > 0) --framesLeft_;
}

// Builds the JSON for one object and, by recursion, its children. Inactive objects are included
// with their flag false; destroyed ones are left out. Keys for text, picture and children appear
// only where there is something to tell.
static nlohmann::json DumpObject(const Object& o) {
    nlohmann::json j;
    j["path"] = o.Path();
    j["active"] = o.activeInHierarchy();
    Rect r = o.LocalRect();
    Affine m = o.WorldTransform();
    // Under rotation two opposite corners do not bound the shape, so four are transformed and
    // their extremes taken. A 10 by 20 rectangle turned by 90 degrees is reported as 20 by 10.
    Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.w, r.y + r.h});
    Vec2 c = m.Apply({r.x, r.y + r.h}), d = m.Apply({r.x + r.w, r.y});
    float x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    float y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    auto round2 = [](float v) { return std::round(v * 100.f) / 100.f; };
    j["rect"] = {round2(x0), round2(y0), round2(x1 - x0), round2(y1 - y0)};
    if (auto* t = o.GetComponent<Text>()) {
        j["text"] = t->text;
        // What the last frame made of it, for layout checks: authored size, drawn size and extent.
        const auto& fit = t->lastFit();
        j["font"] = {round2(t->fontSize), round2(fit.size), round2(fit.width), round2(fit.height), fit.lines};
        // The size before the world transform, unlike rect, so scaling by a parent does not show
        // in it.
        j["localSize"] = {round2(r.w), round2(r.h)};
    }
    if (auto* im = o.GetComponent<Image>(); im && !im->picture.empty()) j["picture"] = im->picture.name;
    auto kids = nlohmann::json::array();
    for (auto& ch : o.children())
        if (!ch->destroyed()) kids.push_back(DumpObject(*ch));
    if (!kids.empty()) j["children"] = std::move(kids);
    return j;
}

std::string DumpTree(World& world) {
    nlohmann::json roots = nlohmann::json::array();
    for (auto& r : world.roots())
        if (!r->destroyed()) roots.push_back(DumpObject(*r));
    nlohmann::json j = {{"scene", world.sceneName()}, {"roots", roots}};
    // nlohmann's default object type sorts its keys, so equal scenes give equal text that can be
    // compared line by line.
    return j.dump(1) + "\n";
}

}  // namespace eng
