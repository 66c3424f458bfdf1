#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

// Preferences that belong to this machine and player rather than to the save record: how the
// window was left and the comfort options.
struct UserPrefs {
    int windowWidth = 0, windowHeight = 0;  // 0: fit the display
    bool fullscreen = false;
    // No full-screen flash, no screen shake, gentler bursts.
    bool reduceMotion = false;
    // A symbol on each game button besides its colour.
    bool buttonSymbols = false;
    float masterVolume = 1.0f;  // 0..1

    bool operator==(const UserPrefs&) const = default;
};

// The per-user config file (quorrel.cfg, "key = value" lines). A file that cannot be read or
// holds nonsense gives the defaults and a log line naming it; it is written over on the next
// change. Without a directory the config lives in memory only, so tests and headless runs never
// touch the player's own file.
class UserConfig {
public:
    static constexpr const char* kFileName = "quorrel.cfg";
    static constexpr int kMinWindow = 240, kMaxWindow = 16384;

    explicit UserConfig(std::string dir = {});
    // $XDG_CONFIG_HOME/quorrel, else ~/.config/quorrel; empty when neither can be found.
    static std::string DefaultDirectory();

    // Empty for a memory-only config.
    const std::string& path() const { return path_; }
    // Reads the file; a missing file is not a problem. False when it was there but unusable in
    // part or whole (the unusable entries keep their defaults).
    bool Load();
    // Writes the whole file; false (and a log line) when it cannot be written.
    bool Save();

    const UserPrefs& prefs() const { return prefs_; }
    // Changes the preferences; when anything changed, writes the file, puts them into effect and
    // tells the listeners.
    void Update(const std::function<void(UserPrefs&)>& change);

    // Called after every change made through Update.
    int AddListener(std::function<void(const UserPrefs&)> listener);
    void RemoveListener(int id);

    // Text of the file for these preferences, and the other way round (false: nonsense found).
    static std::string Format(const UserPrefs& p);
    static bool Parse(const std::string& text, UserPrefs& out, std::string& problem);

    // Puts preferences into effect: the master volume and how much shakes move. Update does this
    // after every change.
    static void Apply(const UserPrefs& p);

    // The running game's config, else a memory-only one: callers never need to check.
    static UserConfig& Current();
    static void SetCurrent(UserConfig* config);

private:
    std::string dir_, path_;
    UserPrefs prefs_;
    std::vector<std::pair<int, std::function<void(const UserPrefs&)>>> listeners_;
    int nextListener_ = 1;
};

}  // namespace eng
