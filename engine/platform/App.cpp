/*
 * Starts the game, feeds it input and drives it at a fixed step, in a window or offscreen.
 * ParseArgs fills config_ through the option handlers, then Run opens config, video, clock, world
 * and renderer in that order, loads the first scene and loops. With a window, PumpEvents turns SDL
 * events into Input queue calls and real time decides how many steps to take. Headless runs skip
 * both and step as fast as they can. Either way a step goes through Frame, and Exit ends the
 * process, quickly or with a status for a full teardown.
 */
#include "engine/platform/App.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/core/Events.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/net/HttpGet.h"
#include "engine/platform/Device.h"
#include "engine/platform/FocusPause.h"
#include "engine/platform/UserConfig.h"
#include "engine/platform/Script.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/World.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Widgets.h"

namespace eng {

namespace {
// Set by the constructor and cleared by the destructor. The free functions in Device have no App
// passed to them and find it here, so they must cope with null.
App* gApp = nullptr;

// The range checks rely on letters, digits and F-keys standing in unbroken order in both enums:
// SDLK_c is SDLK_a + 2, so it becomes Key::A + 2. Inserting a value inside one of those runs of
// Key would shift the keys after it. The codes are SDL keycodes, so they follow the keyboard
// layout and not the physical position.
Key KeyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE: return Key::Escape;
        // OpenVideo sets the hint that makes Android send this key instead of leaving the app.
        case SDLK_AC_BACK: return Key::Escape;  // the Android back key is the back key
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        default: return Key::Unknown;
    }
}

// Gamepad buttons by position; what they do (game buttons or interface focus) is the input's choice.
Pad PadFromSdl(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return Pad::A;
        case SDL_CONTROLLER_BUTTON_B: return Pad::B;
        case SDL_CONTROLLER_BUTTON_X: return Pad::X;
        case SDL_CONTROLLER_BUTTON_Y: return Pad::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return Pad::Back;
        case SDL_CONTROLLER_BUTTON_START: return Pad::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Pad::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Pad::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Pad::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Pad::Right;
        // Buttons without an entry, such as the shoulders, become Pad::Count, and PumpEvents hands
        // that to Input::QueuePad like the others.
        default: return Pad::Count;
    }
}
}  // namespace

// Sizes and centres the client area, while the area passed in must also hold the frame around it.
// OpenVideo calls it twice: first with an empty frame to create the window, then again with the
// measured one.
WindowPlace PlaceWindow(int storedWidth, int storedHeight, int areaX, int areaY, int areaW, int areaH,
                        WindowFrame frame) {
    // The client area may use what the frame leaves of the usable area.
    const int roomW = std::max(1, areaW - frame.left - frame.right);
    const int roomH = std::max(1, areaH - frame.top - frame.bottom);
    WindowPlace p;
    if (storedWidth > 0 && storedHeight > 0) {
        // One factor for both sides keeps the stored shape, and the 1.0 means a stored size is
        // shrunk but not enlarged. A stored 800 x 2000 in a room of 1920 x 1000 gives min(1, 2.4,
        // 0.5) = 0.5, so 400 x 1000.
        const double shrink = std::min({1.0, double(roomW) / storedWidth, double(roomH) / storedHeight});
        p.width = std::max(1, int(std::floor(storedWidth * shrink)));
        p.height = std::max(1, int(std::floor(storedHeight * shrink)));
    } else {
        // The largest 9:16 that fits, in whole steps of 9 x 16 so the shape is exact.
        const int step = std::max(1, std::min(roomW / 9, roomH / 16));
        // A room of 1920 x 1080 gives min(213, 67) = 67, so 603 x 1072. With a 30 pixel title bar
        // the room is 1050 high, the step drops to 65 and the window is 585 x 1040.
        p.width = 9 * step;
        p.height = 16 * step;
    }
    // The frame's left and top edges are added because the position is that of the client area,
    // not of the frame. In the 30 pixel title bar case y is 0 + 30 + (1050 - 1040) / 2 = 35.
    p.x = areaX + frame.left + (roomW - p.width) / 2;
    p.y = areaY + frame.top + (roomH - p.height) / 2;
    return p;
}

// A windowed run fills `window` and a headless one fills `offscreen`, so a null window is how the
// other methods tell that there is none. `renderer` draws into whichever exists. The destructor
// releases these handles by hand, as they are raw SDL pointers.
struct App::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* offscreen = nullptr;
    std::vector<SDL_GameController*> pads;
    Script script;
    bool haveScript = false;
    bool videoInit = false;
};

// Registers the command line options. The handlers run later, inside ParseArgs, and capture `this`
// to write config_. A handler that rejects its value returns the message to show.
App::App() : sdl_(std::make_unique<Sdl>()) {
    gApp = this;
    parser_ = std::make_unique<ArgParser>("quorrel", "Quorrel: twenty-seven quick games for one to three buttons.");
    auto& p = *parser_;
    p.Flag("--headless", "no window: fixed 1/60 s frames drawn offscreen", [this] { config_.headless = true; });
    p.Option("--data-dir", "DIR", "where the save file lives (default: the per-user data directory)",
             [this](const std::string& v) { config_.dataDir = v; return std::string(); });
    p.Option("--config-dir", "DIR",
             "where the settings of this computer live (window, comfort, volume); default: beside "
             "--data-dir when that is given, else $XDG_CONFIG_HOME/quorrel or ~/.config/quorrel; "
             "headless runs without either keep them in memory",
             [this](const std::string& v) {
                 if (v.empty()) return std::string("expected a folder");
                 config_.configDir = v;
                 return std::string();
             });
    p.Option("--seed", "N", "seed of the random source", [this](const std::string& v) {
        try {
            size_t used = 0;
            unsigned long long n = std::stoull(v, &used);
            // std::stoull stops at the first character it cannot use, so "12abc" would pass as 12;
            // comparing the count with the length turns it down. Text without a number, or one too
            // large, throws and lands in the catch. The other numeric options work the same way.
            if (used != v.size()) return std::string("expected a whole number");
            config_.seed = n;
        } catch (...) {
            return std::string("expected a whole number");
        }
        return std::string();
    });
    p.Option("--clock", "YYYY-MM-DDThh:mm:ss", "the device's local time at start (then it runs with the game)",
             [this](const std::string& v) {
                 auto t = DateTime::Parse(v);
                 if (!t) return std::string("expected a real date and time like 2026-12-23T09:00:00");
                 config_.clock = *t;
                 return std::string();
             });
    p.Option("--frames", "N", "stop after N frames", [this](const std::string& v) {
        try {
            size_t used = 0;
            long long n = std::stoll(v, &used);
            if (used != v.size() || n < 0) return std::string("expected a whole number >= 0");
            // Zero is a real limit and differs from leaving the option out: Run then takes no step
            // at all.
            config_.frames = n;
        } catch (...) {
            return std::string("expected a whole number >= 0");
        }
        return std::string();
    });
    p.Option("--seconds", "S", "stop after S seconds of game time", [this](const std::string& v) {
        try {
            size_t used = 0;
            double s = std::stod(v, &used);
            // std::stod also reads "inf" and "nan", and neither can be turned into a frame count,
            // hence the isfinite test.
            if (used != v.size() || s < 0 || !std::isfinite(s)) return std::string("expected a number of seconds >= 0");
            config_.seconds = s;
        } catch (...) {
            return std::string("expected a number of seconds >= 0");
        }
        return std::string();
    });
    p.Option("--script", "FILE", "input script: one command a line (wait, frames, press, down, up, click, drag, wheel, key, pad, type, screenshot, dump, quit)",
             [this](const std::string& v) { config_.script = v; return std::string(); });
    p.Option("--events", "FILE", "write what the game does as JSON lines", [this](const std::string& v) {
        config_.events = v;
        return std::string();
    });
    p.Option("--screenshot", "FILE", "write a PNG of the last frame at the end", [this](const std::string& v) {
        config_.screenshot = v;
        return std::string();
    });
    p.Option("--content", "DIR",
             "look for content in DIR first (layouts, definitions, pictures); the rest comes from "
             "$QUORREL_CONTENT, else from beside the program",
             [this](const std::string& v) {
                 std::error_code ec;
                 // The overload with an error code reports a missing or unreadable path as false
                 // instead of throwing out of the parser.
                 if (!std::filesystem::is_directory(v, ec)) return std::string("no such folder");
                 config_.contentDir = v;
                 return std::string();
             });
    p.Option("--log-level", "LEVEL", "debug, info, warn, error or off", [this](const std::string& v) {
        if (!Log::ParseLevel(v, config_.logLevel)) return std::string("expected debug, info, warn, error or off");
        return std::string();
    });
}

// Teardown runs from the users of a thing to the thing itself: renderer and world, then audio and
// fonts, then the SDL handles, then the libraries. It also has to work after a Run that stopped
// early, so handles are tested before they are released.
App::~App() {
    focusPause_.reset();
    // The current config is a bare pointer to an object this App owns. It is cleared just when it
    // still points at ours, so a config set by someone else stays in place.
    if (userConfig_ && &UserConfig::Current() == userConfig_.get()) UserConfig::SetCurrent(nullptr);
    renderer_.reset();
    world_.reset();
    // The voices and clips went with the world; the loader thread and the mixer go before SDL.
    AudioDevice::Close();
    Fonts::CloseAll();
    for (auto* pad : sdl_->pads) SDL_GameControllerClose(pad);
    // The renderer goes before the surface or window it draws into.
    if (sdl_->renderer) SDL_DestroyRenderer(sdl_->renderer);
    if (sdl_->offscreen) SDL_FreeSurface(sdl_->offscreen);
    if (sdl_->window) SDL_DestroyWindow(sdl_->window);
    // TTF_Init comes after OpenVideo in Run, so a failed start can get here without it.
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    Events::Close();
    // The device clock may be our steppedClock_, which dies with the members after this body;
    // unhooking it leaves Time without a dangling pointer.
    Time::SetDevice(nullptr);
    if (gApp == this) gApp = nullptr;
}

App* App::Current() { return gApp; }

// Decides whether Exit may end the process without running destructors. QUORREL_EXIT set to "full"
// or "quick" wins; another value, or none, falls through to the default of the build.
bool App::QuickExit() {
    if (const char* e = std::getenv("QUORREL_EXIT")) {
        if (std::strcmp(e, "full") == 0) return false;
        if (std::strcmp(e, "quick") == 0) return true;
    }
#if defined(__SANITIZE_ADDRESS__)
    return false;  // the leak checker runs at the end of a full teardown
#else
    return true;
#endif
}

// Ends the process with `status`, or returns it when a full teardown is wanted, leaving that to
// the caller and the App destructor. The window is hidden first, so it does not stay on screen
// during the wait for the sound to die away.
int App::Exit(int status) {
    using Clock = std::chrono::steady_clock;
    if (sdl_->window) SDL_HideWindow(sdl_->window);
    AudioDevice::FadeOut();
    Events::Close();
    // A mixer without the bus cannot fade: only closing it ends its sound cleanly.
    if (!AudioDevice::FadingOut() && !AudioDevice::Silent()) AudioDevice::Close();
    // The fade takes about 10 ms and the device one or two buffers more; a device that stopped
    // asking for sound does not hold the exit up for long.
    const auto giveUp = Clock::now() + std::chrono::milliseconds(250);
    while (!AudioDevice::Silent() && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!AudioDevice::Silent()) Log::Warn("audio: the device did not go quiet; ending anyway");
    // The disk writer's file is whole only once the device is closed.
    if (AudioDevice::WritesFile()) AudioDevice::Close();
    // std::_Exit does not flush stdio buffers, so output still waiting in open streams has to go
    // out here.
    std::fflush(nullptr);
    if (!QuickExit()) return status;
    // Everything that lasts is written: the save and the settings as they change, the events
    // file just now. Threads still running (picture decoding, the clip loader, the time server)
    // hold nothing that must be kept.
    std::_Exit(status);
}

// Hooks run in the order they were added, once per Frame, after the interface has had the input
// and before the world steps. Add them from outside a hook: Frame is walking this vector while
// they run, and growing it would invalidate the loop.
void App::AddFrameHook(std::function<void()> hook) { hooks_.push_back(std::move(hook)); }

// Returns 0 to go on, 1 when the parser itself answers 1, and 2 for other parser results or a
// script that does not load. The log level is applied before the script is read, so loading
// already obeys it, and a bad script is reported before a window opens.
int App::ParseArgs(int argc, char** argv) {
    int r = parser_->Parse(argc, argv);
    if (r == 1) return 1;
    if (r != 0) return 2;
    Log::SetLevel(config_.logLevel);
    if (!config_.script.empty()) {
        if (!sdl_->script.Load(config_.script)) {
            std::fprintf(stderr, "quorrel: %s\n", sdl_->script.error().c_str());
            return 2;
        }
        sdl_->haveScript = true;
    }
    return 0;
}

// Creates the renderer and what it draws into. False means a logged failure; what was made up to
// then stays in sdl_ for the destructor. A windowed run reads the saved size and fullscreen
// choice, so userConfig_ must be loaded first.
bool App::OpenVideo() {
    if (config_.headless) {
        // No sound card is needed, but sounds still go through the real mixer: SDL's silent
        // output driver takes them unless the caller chose another (the disk writer, say).
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The same draw code renders into a surface: screenshots are the real picture.
        if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            Log::Error("SDL: {}", SDL_GetError());
            return false;
        }
        // 1140 / 600 = 1.9 lies within the shapes UpdateLayout allows, so the canvas becomes 600 x
        // 1140: one canvas unit per pixel and no bars.
        sdl_->offscreen = SDL_CreateRGBSurfaceWithFormat(0, 600, 1140, 32, SDL_PIXELFORMAT_ARGB8888);
        // A failed surface leaves the renderer null as well, so the one test below catches both.
        if (sdl_->offscreen) sdl_->renderer = SDL_CreateSoftwareRenderer(sdl_->offscreen);
        if (!sdl_->renderer) {
            Log::Error("offscreen renderer: {}", SDL_GetError());
            return false;
        }
        return true;
    }
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER | SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Error("SDL: {}", SDL_GetError());
        return false;
    }
    sdl_->videoInit = true;
    const UserPrefs& prefs = userConfig_->prefs();
    SDL_Rect area{0, 0, 720, 1280};
    // The usable area leaves out taskbars and docks. When SDL cannot tell it, or gives an empty
    // one, the whole display is used.
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) SDL_GetDisplayBounds(0, &area);
    WindowPlace place = PlaceWindow(prefs.windowWidth, prefs.windowHeight, area.x, area.y, area.w, area.h);
    // Hidden until placed: the frame's size is known only once the window exists.
    sdl_->window = SDL_CreateWindow("Quorrel", place.x, place.y, place.width, place.height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!sdl_->window) {
        Log::Error("window: {}", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(sdl_->window, 240, 400);
    WindowFrame frame;
    // Some platforms cannot report borders, or report zeros; the first placement then stands.
    if (SDL_GetWindowBordersSize(sdl_->window, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
        (frame.top || frame.left || frame.bottom || frame.right)) {
        place = PlaceWindow(prefs.windowWidth, prefs.windowHeight, area.x, area.y, area.w, area.h, frame);
        SDL_SetWindowSize(sdl_->window, place.width, place.height);
        SDL_SetWindowPosition(sdl_->window, place.x, place.y);
    }
    SDL_ShowWindow(sdl_->window);
    // Runs before renderer_ and world_ exist, which is why SetFullscreen checks for them before it
    // lays out again.
    if (prefs.fullscreen) SetFullscreen(true);
    sdl_->renderer = Renderer::CreateForWindow(sdl_->window);
    if (!sdl_->renderer) {
        Log::Error("renderer: {}", SDL_GetError());
        return false;
    }
    SDL_DisableScreenSaver();
    return true;
}

// Fits the canvas to the output: 600 units wide, with a height that follows the shape within
// limits. Needs world_ and renderer_, so Run calls it once both are made, and again on each size
// change.
void App::UpdateLayout() {
    int w = 600, h = 1140;
    SDL_GetRendererOutputSize(sdl_->renderer, &w, &h);
    // Portrait 9:16 to 9:20; other shapes are letterboxed.
    float aspect = float(h) / float(std::max(1, w));
    // A 720 x 1440 output has aspect 2 and gets a canvas 1200 high. A 1920 x 1080 one would ask
    // for 337.5, is held at 1066.7 and rounds to 1067, and the rest of the output is bars.
    float canvasH = std::clamp(600.f * aspect, 600.f * 16.f / 9.f, 600.f * 20.f / 9.f);
    world_->SetCanvasSize({600, std::round(canvasH)});
    renderer_->SetLayout(world_->canvasSize(), w, h);
}

bool App::fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the plain fullscreen bit, so testing for non-zero
    // recognises either kind.
    return sdl_->window && (SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// The choice is saved after the switch succeeds, so a refused one leaves the stored preference as
// it was. Asking for the state the window already has skips the switch but still saves it.
void App::SetFullscreen(bool on) {
    if (!sdl_->window) return;
    if (on != fullscreen()) {
        if (SDL_SetWindowFullscreen(sdl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::Warn("fullscreen: {}", SDL_GetError());
            return;
        }
        if (renderer_ && world_) UpdateLayout();
    }
    userConfig_->Update([on](UserPrefs& p) { p.fullscreen = on; });
}

void App::RememberWindowSize() {
    // The windowed size is what comes back; a fullscreen or maximised window says nothing about it.
    if (!sdl_->window || (SDL_GetWindowFlags(sdl_->window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED |
                                                              SDL_WINDOW_MINIMIZED)))
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_->window, &w, &h);
    if (w < UserConfig::kMinWindow || h < UserConfig::kMinWindow) return;
    // These are window coordinates, not output pixels, the same unit PlaceWindow gets them back in
    // at the next start.
    userConfig_->Update([w, h](UserPrefs& p) {
        p.windowWidth = w;
        p.windowHeight = h;
    });
}

// Handles F11 and Alt+Enter. True means the event belongs to the window and PumpEvents must not
// queue it for the game. That covers matching repeats and releases too, though just the first
// press toggles; otherwise a held key would flip the window back and forth.
bool App::WindowKey(const SDL_KeyboardEvent& k) {
    const bool altEnter = (k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT);
    if (k.keysym.sym != SDLK_F11 && !altEnter) return false;
    if (k.type == SDL_KEYDOWN && !k.repeat) SetFullscreen(!fullscreen());
    return true;
}

// Drains SDL's queue in two stages for each event. The first switch lets the focus pause take a
// press, and `continue` there drops the event; the second routes what is left to the window, the
// world or Input. Input is queued here, and the steps that follow in Run consume it.
void App::PumpEvents() {
    SDL_Event e;
    FocusPause& focus = *focusPause_;
    while (SDL_PollEvent(&e)) {
        // While paused nothing reaches the game; the first press goes on, and its release is
        // dropped too.
        switch (e.type) {
            case SDL_KEYDOWN:
                // F11 is left out so that the window can change mode without ending the pause.
                if (!e.key.repeat && e.key.keysym.sym != SDLK_F11 && focus.TakePress()) {
                    // The swallow fields remember which press ended the pause. By the time its
                    // release arrives the game is running again, and it would otherwise see a
                    // button go up that it never saw go down. Zero stands for no key, -1 for no
                    // mouse button, finger or pad button.
                    swallowKey_ = e.key.keysym.sym;
                    continue;
                }
                break;
            case SDL_KEYUP:
                if (swallowKey_ && e.key.keysym.sym == swallowKey_) {
                    swallowKey_ = 0;
                    continue;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also makes mouse events out of touches. Skipping those here leaves a tap to
                // its finger event, so it is not handled twice.
                if (e.button.which != SDL_TOUCH_MOUSEID && focus.TakePress()) {
                    swallowMouse_ = e.button.button;
                    continue;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == swallowMouse_) {
                    swallowMouse_ = -1;
                    continue;
                }
                break;
            case SDL_FINGERDOWN:
                if (focus.TakePress()) {
                    swallowFinger_ = e.tfinger.fingerId;
                    continue;
                }
                break;
            case SDL_FINGERUP:
                if (e.tfinger.fingerId == swallowFinger_) {
                    swallowFinger_ = -1;
                    continue;
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                if (focus.TakePress()) {
                    swallowPad_ = e.cbutton.button;
                    continue;
                }
                break;
            case SDL_CONTROLLERBUTTONUP:
                if (e.cbutton.button == swallowPad_) {
                    swallowPad_ = -1;
                    continue;
                }
                break;
            default: break;
        }
        // Key presses get past this filter for WindowKey's sake and are stopped after it. Window
        // events must pass, as they carry the focus changes and resizes; a pad plugged in during
        // the pause still has to be opened.
        if (focus.paused() && e.type != SDL_QUIT && e.type != SDL_WINDOWEVENT && e.type != SDL_KEYDOWN &&
            e.type != SDL_CONTROLLERDEVICEADDED)
            continue;
        switch (e.type) {
            case SDL_QUIT: world_->Quit(); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        UpdateLayout();
                        // Each change restarts the wait, so Run saves the size once a full second
                        // has gone by without another.
                        resizedAt_ = SDL_GetTicks64();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: focus.FocusLost(); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: focus.FocusGained(); break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (WindowKey(e.key)) break;
                if (focus.paused()) break;
                // A held key counts as one press for the game. Repeated characters in a text field
                // come through SDL_TEXTINPUT instead.
                if (e.key.repeat) break;
                bool down = e.type == SDL_KEYDOWN;
                // Keys reach the game buttons only while no text field is being typed into.
                Input::QueueKeyboard(KeyFromSdl(e.key.keysym.sym), down, InputField::Focused() != nullptr);
                break;
            }
            case SDL_TEXTINPUT: Input::QueueText(e.text.text); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events
                int px = e.button.x, py = e.button.y;
                // Window coordinates to output pixels (they differ on HiDPI displays).
                int ww, wh, ow, oh;
                SDL_GetWindowSize(sdl_->window, &ww, &wh);
                SDL_GetRendererOutputSize(sdl_->renderer, &ow, &oh);
                // With a 600 wide window and a 1200 wide output the factor is 2, so x = 150
                // becomes pixel 300 before ToCanvas. The max keeps a window of zero size from
                // dividing by zero.
                float sx = float(ow) / float(std::max(1, ww)), sy = float(oh) / float(std::max(1, wh));
                Vec2 c = renderer_->ToCanvas(float(px) * sx, float(py) * sy);
                // Left is 0, right is 1, and the middle and side buttons share 2.
                int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                Input::QueuePointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up, c, button, 0});
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                int ww, wh, ow, oh;
                SDL_GetWindowSize(sdl_->window, &ww, &wh);
                SDL_GetRendererOutputSize(sdl_->renderer, &ow, &oh);
                Input::QueuePointerMove(renderer_->ToCanvas(float(e.motion.x) * float(ow) / float(std::max(1, ww)),
                                                            float(e.motion.y) * float(oh) / float(std::max(1, wh))));
                break;
            }
            case SDL_MOUSEWHEEL:
                Input::QueueWheel(e.wheel.preciseY);
                break;
            case SDL_FINGERMOTION: {
                int ow, oh;
                SDL_GetRendererOutputSize(sdl_->renderer, &ow, &oh);
                // SDL gives finger positions as fractions of the window from 0 to 1, so the output
                // size alone turns them into pixels.
                Input::QueuePointerMove(renderer_->ToCanvas(e.tfinger.x * float(ow), e.tfinger.y * float(oh)));
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP: {
                int ow, oh;
                SDL_GetRendererOutputSize(sdl_->renderer, &ow, &oh);
                Vec2 c = renderer_->ToCanvas(e.tfinger.x * float(ow), e.tfinger.y * float(oh));
                // The mouse uses pointer id 0, so fingers start at 1: finger 0 becomes 1 and
                // finger 1999 becomes 1000.
                Input::QueuePointer({e.type == SDL_FINGERDOWN ? PointerPhase::Down : PointerPhase::Up, c, 0,
                                     int(e.tfinger.fingerId % 1000) + 1});
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // SDL sends this event for pads already connected at the start too, so no separate
                // scan is needed. An opened pad is owned by the list until the destructor closes
                // it.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) sdl_->pads.push_back(pad);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                Input::QueuePad(PadFromSdl(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            }
            default: break;
        }
    }
}

// One game step of kFrameSeconds, whatever the real time. Interface and hooks act on the input
// before the world steps, so what they change takes effect in this step and not the next.
void App::Frame() {
    Input::BeginFrame();
    HttpClient::Global().Poll();
    {
        World::InputScope input(*world_);
        UI::DispatchInput(*world_);
        for (auto& h : hooks_) h();
    }
    world_->Step(kFrameSeconds);
}

// Returns 1 when startup or the first scene fails, or when the final screenshot cannot be written,
// and 0 otherwise. `onStarted` gets the world with its canvas size set but before a scene is
// loaded.
int App::Run(const std::string& firstScene, const std::function<void(World&)>& onStarted) {
    using Clock = std::chrono::steady_clock;
    // Content comes first: without it there is nothing to show, and the reason should be plain.
    auto roots = Resources::Roots();
    if (roots.empty() && config_.contentDir.empty()) {
        const std::string& why = Resources::LookupProblem();
        std::fprintf(stderr, "quorrel: %s; name the content folder with --content DIR or %s\n",
                     why.empty() ? "no content folder is set" : why.c_str(), Resources::kContentVariable);
        return 1;
    }
    if (roots.empty()) Log::Warn("content: {}; using {} alone", Resources::LookupProblem(), config_.contentDir);
    if (!config_.contentDir.empty()) {
        // The named folder goes in front because earlier roots are searched first.
        roots.insert(roots.begin(), config_.contentDir);
        Resources::SetRoots(roots);
    }
    if (!config_.events.empty() && !Events::Open(config_.events)) return 1;
    {
        // Headless runs read and write no config of the player's unless a folder was named.
        std::string dir = !config_.configDir.empty() ? config_.configDir
                          : !config_.dataDir.empty() ? config_.dataDir
                          : config_.headless         ? std::string()
                                                     : UserConfig::DefaultDirectory();
        // The config has to be current before OpenVideo, which takes the window size and
        // fullscreen choice from it.
        userConfig_ = std::make_unique<UserConfig>(dir);
        userConfig_->Load();
        UserConfig::SetCurrent(userConfig_.get());
        UserConfig::Apply(userConfig_->prefs());
        focusPause_ = std::make_unique<FocusPause>(config_.headless);
    }
    if (!OpenVideo()) return 1;
    IMG_Init(IMG_INIT_PNG);
    // A font failure is logged and the run goes on, unlike a video failure, which ends it.
    if (TTF_Init() != 0) Log::Error("fonts: {}", TTF_GetError());

    // The seed is optional, so --seed 0 is a real seed and still gives a repeatable run. Without
    // the option the system time picks one.
    Random::Global().Seed(config_.seed ? *config_.seed
                                       : uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
    if (config_.clock) {
        steppedClock_ = std::make_unique<SteppedClock>(config_.clock->Ticks());
        Time::SetDevice(steppedClock_.get());
    } else if (config_.headless) {
        // Headless runs are repeatable: without --clock the device time still advances only
        // with game time, from the moment the run began.
        steppedClock_ = std::make_unique<SteppedClock>(SystemClock().NowTicks());
        Time::SetDevice(steppedClock_.get());
    }
    Time::Reset();
    Input::Reset();

    world_ = std::make_unique<World>();
    renderer_ = std::make_unique<Renderer>(sdl_->renderer);
    if (sdl_->offscreen) renderer_->SetSoftwareTarget(sdl_->offscreen);
    // Letterbox bars show the menu's backdrop rather than flat black.
    renderer_->SetBarPicture({"cover/background"});
    // SDL sends SDL_TEXTINPUT while text input is on, and on phones this also raises the on-screen
    // keyboard, so it follows what the interface asks for.
    UI::onTextInputWanted = [](bool on) {
        if (on) SDL_StartTextInput();
        else SDL_StopTextInput();
    };
    UpdateLayout();
    if (onStarted) onStarted(*world_);
    world_->LoadScene(firstScene);
    if (!world_->sceneErrors().empty()) {
        std::fprintf(stderr, "quorrel: the scene \"%s\" could not be loaded: %s\n", firstScene.c_str(),
                     world_->sceneErrors().front().c_str());
        return 1;
    }

    // --frames wins over --seconds when both are given. Seconds become steps of 1/60: 2.5 gives
    // 150. With neither, -1 means no limit.
    const int64_t frameLimit = config_.frames ? *config_.frames
                               : config_.seconds ? int64_t(std::llround(*config_.seconds * 60.0))
                                                 : -1;
    // Headless without a script or a bound draws one frame: enough for a screenshot.
    const int64_t limit =
        frameLimit >= 0 ? frameLimit : (config_.headless && !sdl_->haveScript && !runUntilQuit_ ? 1 : -1);
    int64_t frames = 0;
    running_ = true;
    // One fixed step of the game: script input, input, interface, hooks, the world.
    auto stepOnce = [&]() -> bool {
        if (limit >= 0 && frames >= limit) return false;
        // A script that has nothing more to run ends the game unless a frame limit was given; then
        // the steps go on to that limit. An explicit quit from the script ends the run in both
        // cases.
        if (sdl_->haveScript && !sdl_->script.BeforeFrame(*world_, renderer_.get())) {
            if (sdl_->script.quitRequested() || frameLimit < 0) return false;
        }
        Frame();
        ++frames;
        if (sdl_->haveScript) sdl_->script.AfterFrame();
        return !world_->quitRequested();
    };
    if (config_.headless) {
        // Offscreen drawing happens when a picture is asked for (script screenshots, the end).
        while (running_ && stepOnce()) {}
        // No step draws in this mode, so without this the final screenshot would miss the state
        // the run ended in.
        renderer_->DrawWorld(*world_);
    } else {
        auto last = Clock::now();
        // Starting with one full step lets the first pass step the world before it is first drawn.
        double accumulator = kFrameSeconds;
        while (running_ && !world_->quitRequested()) {
            PumpEvents();
            // A new size is kept once the player has stopped dragging the frame for a moment.
            if (resizedAt_ && SDL_GetTicks64() - resizedAt_ > 1000) {
                resizedAt_ = 0;
                RememberWindowSize();
            }
            if (focusPause_->paused()) {
                // Nothing moves: the card is drawn over the frozen run until a press.
                renderer_->DrawWorld(*world_);
                renderer_->Present();
                SDL_Delay(16);
                // Moving `last` along and emptying the accumulator keeps the paused time from
                // being played back as a burst of steps.
                last = Clock::now();
                accumulator = 0;
                continue;
            }
            // Fixed-step game clock: as many 1/60 s steps as real time asks for (at most 4, so
            // a stall does not turn into a burst), then one draw per display refresh.
            auto now = Clock::now();
            // Time left over is carried to the next pass. From an empty accumulator, 40 ms gives
            // two steps and keeps about 6.7 ms.
            accumulator += std::chrono::duration<double>(now - last).count();
            last = now;
            int steps = 0;
            bool goOn = true;
            while (accumulator >= kFrameSeconds && steps < 4 && goOn) {
                accumulator -= kFrameSeconds;
                goOn = stepOnce();
                ++steps;
            }
            if (!goOn) break;
            // After a stall of 200 ms four steps cover about 67 ms and the rest is thrown away, so
            // the game falls behind real time rather than racing to catch up.
            if (steps == 4) accumulator = 0;
            renderer_->DrawWorld(*world_);
            renderer_->Present();
            // On a display faster than 60 Hz, or without vsync, some passes have no step due; the
            // short sleep keeps them from spinning the processor.
            if (steps == 0) SDL_Delay(1);
        }
    }
    // The sound fades while the last things are done (the screenshot, above all).
    AudioDevice::FadeOut();
    // A run stopped by its frame limit or its script has not asked the world to quit yet, so it is
    // done here, and the world gets its Quit however the loop ended.
    if (!world_->quitRequested()) world_->Quit();
    if (!config_.headless) RememberWindowSize();
    int status = 0;
    if (!config_.screenshot.empty() && !renderer_->SavePng(config_.screenshot)) status = 1;
    running_ = false;
    return status;
}

namespace Device {
void Vibrate() {
    // Headless runs never start SDL's controller subsystem, so they go straight to the log line.
    if (gApp && !gApp->config().headless) {
        bool any = false;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i))) {
                // Both motors get 0x7000 of a possible 0xFFFF, a little under half strength, for
                // 300 ms.
                SDL_GameControllerRumble(pad, 0x7000, 0x7000, 300);
                any = true;
            }
        if (any) return;
    }
    Log::Debug("vibrate: no rumble device");
}

// OpenVideo turns the screen saver off for a windowed run, so the screen stays on until this is
// called with true.
void SetScreenSleep(bool allowed) {
    if (allowed) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

void Quit() {
    if (World* w = World::Current()) w->Quit();
}

// False also when no App exists or its renderer has not been made yet, so a caller need not check
// first.
bool CaptureScreenshot(const std::string& path) {
    return gApp && gApp->renderer() && gApp->renderer()->SavePng(path);
}
}  // namespace Device

}  // namespace eng
