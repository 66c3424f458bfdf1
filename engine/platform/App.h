#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/platform/Args.h"

struct SDL_KeyboardEvent;

namespace eng {

class World;
class Renderer;
class UserConfig;
class FocusPause;

struct AppConfig {
    bool headless = false;
    std::string dataDir;                  // empty: the per-user data directory
    std::optional<uint64_t> seed;
    std::optional<DateTime> clock;        // device local time at start
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    std::string script, events, screenshot;
    std::string contentDir;               // searched before the built-in content
    LogLevel logLevel = LogLevel::Info;
    std::string configDir;                // empty: beside --data-dir, else the per-user config directory
};

// Where the first window goes on a display whose usable area (without panels and docks) is given:
// the stored size when there is one, made smaller (keeping its shape) when it does not fit; else the
// largest 9:16 window that fits. Centred in the area, frame included.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};
struct WindowFrame {
    int top = 0, left = 0, bottom = 0, right = 0;
};
WindowPlace PlaceWindow(int storedWidth, int storedHeight, int areaX, int areaY, int areaW, int areaH,
                        WindowFrame frame = {});

// The platform layer: parses the engine's flags, opens the window (or the offscreen surface of
// the headless runner), runs the fixed-step frame loop and owns the renderer and the world.
class App {
public:
    App();
    ~App();
    // The engine's own flags; the game adds its flags to parser() before Parse.
    ArgParser& parser() { return *parser_; }
    // 0: go on; otherwise the exit status (1 after --help is mapped to 0 by the caller).
    int ParseArgs(int argc, char** argv);
    const AppConfig& config() const { return config_; }

    // Opens the window or the offscreen surface, loads the first scene and runs until quit.
    // onStarted runs after the platform is up and before the scene loads.
    int Run(const std::string& firstScene, const std::function<void(World&)>& onStarted = {});

    // Ends the process after Run: the window goes at once, the sound fades to silence, files
    // still open are closed and the streams flushed. Then, unless this build tears down in full
    // (the leak-checked ones; QUORREL_EXIT=full or quick chooses), the process ends there without
    // freeing what the system takes back anyway. Returns the status only when it did not end the
    // process; the caller then returns it from main and everything is torn down in order.
    int Exit(int status);
    // Whether Exit ends the process itself.
    static bool QuickExit();

    static App* Current();
    World* world() const { return world_.get(); }
    Renderer* renderer() const { return renderer_.get(); }
    // Runs once a frame before the step (after input), e.g. to poll network requests.
    void AddFrameHook(std::function<void()> hook);
    // A headless run without a script or a bound goes on until the game quits (for a game that
    // plays by itself), instead of drawing a single frame.
    void RunUntilQuit() { runUntilQuit_ = true; }

    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    UserConfig& userConfig() { return *userConfig_; }
    FocusPause& focusPause() { return *focusPause_; }
    bool fullscreen() const;
    void SetFullscreen(bool on);

private:
    bool OpenVideo();
    void PumpEvents();
    // Keys the window itself answers (fullscreen); true when taken.
    bool WindowKey(const SDL_KeyboardEvent& k);
    void RememberWindowSize();
    void UpdateLayout();
    void Frame();

    AppConfig config_;
    std::unique_ptr<ArgParser> parser_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<SteppedClock> steppedClock_;
    std::unique_ptr<UserConfig> userConfig_;
    std::unique_ptr<FocusPause> focusPause_;
    // The press that resumed from a pause: its release is not passed on either.
    int swallowKey_ = 0, swallowMouse_ = -1, swallowPad_ = -1;
    int64_t swallowFinger_ = -1;
    uint64_t resizedAt_ = 0;  // SDL ticks of the last size change not yet kept
    struct Sdl;
    std::unique_ptr<Sdl> sdl_;
    std::vector<std::function<void()>> hooks_;
    bool running_ = false;
    bool runUntilQuit_ = false;
};

}  // namespace eng
