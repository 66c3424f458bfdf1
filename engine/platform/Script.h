#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class World;
class Renderer;

// A headless input script, one command a line ('#' starts a comment):
//   wait SECONDS | frames N | press Red|Green|Blue | down NAME | up NAME | click OBJECT/PATH
//   key NAME | pad A|B|X|Y|Back|Start|Up|Down|Left|Right | type TEXT | wheel OBJECT/PATH NOTCHES
//   drag OBJECT/PATH DX DY | screenshot FILE | dump FILE | quit
// press, click, key and pad go down before one frame and up before the next (a key and a pad
// button as the keyboard and the gamepad would: also the game button they stand for); drag moves
// over 8 frames.
class Script {
public:
    // Parses the file; on a bad line, error() names the file, line and what was expected.
    bool Load(const std::string& path);
    bool Parse(const std::string& text, const std::string& name);
    const std::string& error() const { return error_; }

    // Before each frame: runs commands until one needs frames to pass. Returns false once the
    // script has ended (or said quit).
    bool BeforeFrame(World& world, Renderer* renderer);
    void AfterFrame();
    bool quitRequested() const { return quit_; }
    bool finished() const { return pc_ >= cmds_.size() && framesLeft_ == 0 && pendingUp_.empty(); }

private:
    struct Cmd {
        std::string op, arg;
        double number = 0, number2 = 0;
        int line = 0;
    };
    std::vector<Cmd> cmds_;
    size_t pc_ = 0;
    int64_t framesLeft_ = 0;
    std::string pendingUp_;  // "button:Red", "key:Escape" or "pointer"
    bool quit_ = false;
    Vec2 dragFrom_, dragBy_;
    int dragStep_ = -1;
    std::string error_;
    std::string name_;
};

// The active scene tree as JSON: path, active flag, rectangle in canvas units, text.
std::string DumpTree(World& world);

}  // namespace eng
