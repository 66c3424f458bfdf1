/*
 * Keeps a player's preferences in memory and mirrors them to a small text file in a per-user
 * folder. Load reads the file through Parse, while Update edits the values, saves them, puts them
 * into effect and then tells the listeners. Load does neither of the last two, so the caller must
 * call Apply after it. An empty folder name turns reading and writing into successful no-ops. One
 * instance can be registered as the current one for the whole process.
 */
#include "engine/platform/UserConfig.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>

#include "engine/audio/MasterBus.h"
#include "engine/core/Log.h"
#include "engine/tween/ShakeScale.h"

namespace eng {

namespace {
UserConfig* gCurrent = nullptr;

// A config file is a few hundred bytes; anything far larger is not ours.
constexpr size_t kMaxFileSize = 64 * 1024;

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

// The spellings are exact and in lower case. On any other text out is left as it was, which is how
// a bad line keeps its default; the two parsers below do the same.
bool ParseBool(const std::string& v, bool& out) {
    if (v == "true" || v == "on" || v == "1") return out = true, true;
    if (v == "false" || v == "off" || v == "0") return out = false, true;
    return false;
}

bool ParseInt(const std::string& v, int lo, int hi, int& out) {
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // from_chars stops at the first character that is not a digit, so the end must be the end of
    // the text: "12px" fails. A number too big for int comes back as an error, not as a wrapped
    // value.
    if (ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi) return false;
    out = n;
    return true;
}

bool ParseVolume(const std::string& v, float& out) {
    // strtod rather than from_chars<float>: the locale is "C" in the game, and older libstdc++
    // lacks the floating-point overload.
    if (v.empty()) return false;
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    // The empty text was refused above because strtod would use nothing of it, and the end test
    // would then accept it as 0. NaN is neither below 0 nor above 1, so it takes isfinite to
    // refuse it.
    if (end != v.c_str() + v.size() || !std::isfinite(d) || d < 0 || d > 1) return false;
    out = float(d);
    return true;
}
}  // namespace

// Trailing slashes go, so "/a/b//" becomes "/a/b", but a lone "/" is kept as the root. An empty
// folder leaves path_ empty, which is the mark of a memory-only config.
UserConfig::UserConfig(std::string dir) : dir_(std::move(dir)) {
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    if (!dir_.empty()) path_ = dir_ + "/" + kFileName;
}

std::string UserConfig::DefaultDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value is ignored, since it would make the location depend on the working
    // directory.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/quorrel";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.config/quorrel";
    return {};
}

// The window line is left out while either size is 0, so reading the file back gives "fit the
// display" again. Volume is kept to two decimals: 0.333 returns as 0.33. Only the keys below are
// written, so unknown lines in an old file are gone after the next save.
std::string UserConfig::Format(const UserPrefs& p) {
    std::string s = "# Quorrel settings for this computer; the game writes this file.\n";
    if (p.windowWidth > 0 && p.windowHeight > 0)
        s += fmt::format("window = {}x{}\n", p.windowWidth, p.windowHeight);
    s += fmt::format("fullscreen = {}\n", p.fullscreen ? "true" : "false");
    s += fmt::format("reduce_motion = {}\n", p.reduceMotion ? "true" : "false");
    s += fmt::format("button_symbols = {}\n", p.buttonSymbols ? "true" : "false");
    s += fmt::format("master_volume = {:.2f}\n", p.masterVolume);
    return s;
}

// A bad line is skipped and reading goes on, so out holds every good value even when the result is
// false. Only the first problem is reported.
bool UserConfig::Parse(const std::string& text, UserPrefs& out, std::string& problem) {
    out = UserPrefs{};
    problem.clear();
    auto complain = [&](int line, const std::string& what) {
        if (problem.empty()) problem = fmt::format("line {}: {}", line, what);
    };
    if (text.find('\0') != std::string::npos) {
        problem = "not a text file";
        return false;
    }
    size_t at = 0;
    int line = 0;
    // The test is <= so that a last line without a newline and an empty text both end cleanly: nl
    // becomes the size, and at then steps one past it.
    while (at <= text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        std::string l = Trim(std::string_view(text).substr(at, nl - at));
        at = nl + 1;
        ++line;
        if (l.empty() || l[0] == '#') continue;
        size_t eq = l.find('=');
        if (eq == std::string::npos) {
            complain(line, "expected key = value");
            continue;
        }
        std::string key = Trim(std::string_view(l).substr(0, eq)), value = Trim(std::string_view(l).substr(eq + 1));
        bool ok = true;
        if (key == "window") {
            size_t x = value.find('x');
            int w = 0, h = 0;
            // Both halves must pass before either is stored, so a bad height cannot leave a new
            // width behind. "1280x720" is accepted; "1280 x 720" is not, because the halves are
            // not trimmed.
            ok = x != std::string::npos && ParseInt(value.substr(0, x), kMinWindow, kMaxWindow, w) &&
                 ParseInt(value.substr(x + 1), kMinWindow, kMaxWindow, h);
            if (ok) out.windowWidth = w, out.windowHeight = h;
        } else if (key == "fullscreen") {
            ok = ParseBool(value, out.fullscreen);
        } else if (key == "reduce_motion") {
            ok = ParseBool(value, out.reduceMotion);
        } else if (key == "button_symbols") {
            ok = ParseBool(value, out.buttonSymbols);
        } else if (key == "master_volume") {
            ok = ParseVolume(value, out.masterVolume);
        }
        // Keys of a later version are left alone.
        if (!ok) complain(line, fmt::format("\"{}\" is not a value for {}", value.substr(0, 40), key));
    }
    return problem.empty();
}

bool UserConfig::Load() {
    prefs_ = UserPrefs{};
    std::error_code ec;
    // An error while looking for the file counts as a missing one, and the defaults stand.
    if (path_.empty() || !std::filesystem::exists(path_, ec)) return true;
    std::string text;
    std::string why;
    if (!std::filesystem::is_regular_file(path_, ec)) {
        why = "not a file";
    } else if (std::filesystem::file_size(path_, ec) > kMaxFileSize) {
        why = "far too large";
    } else {
        std::ifstream in(path_, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) why = std::strerror(errno);
        else if (!in.is_open()) why = "cannot be opened";
    }
    if (!why.empty()) {
        Log::Warn("config {}: cannot be read ({}); using the defaults", path_, why);
        return false;
    }
    std::string problem;
    // Parse fills prefs_ directly, so after a false result the good lines are still in force.
    if (!Parse(text, prefs_, problem)) {
        Log::Warn("config {}: {}; using the defaults there", path_, problem);
        return false;
    }
    return true;
}

bool UserConfig::Save() {
    if (path_.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    // The error code is tested and not the return value, which is also false when the folder
    // already exists.
    if (ec) {
        Log::Warn("config {}: cannot make its folder ({})", path_, ec.message());
        return false;
    }
    // Written beside and renamed over, so the file is always the old one or the new one whole.
    const std::string text = Format(prefs_);
    // The temporary file sits in the same folder because a rename can replace a file in one step
    // only within one file system.
    const std::string tmp = path_ + ".tmp";
    bool ok = false;
    if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
        // The order is needed: the C buffer goes to the system, then to the disk, and only then
        // may the rename below happen. Without fsync a power cut could leave the new name on an
        // incomplete file.
        ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
        // fclose stands first so that the file is closed even when writing failed.
        ok = std::fclose(f) == 0 && ok;
    }
    if (ok) {
        std::filesystem::rename(tmp, path_, ec);
        ok = !ec;
    }
    if (!ok) {
        Log::Warn("config {}: cannot be written ({})", path_, ec ? ec.message() : std::string(std::strerror(errno)));
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// The new values stay in force for this run even if saving fails, since the result of Save is not
// used. A change that leaves the values equal writes nothing and tells nobody.
void UserConfig::Update(const std::function<void(UserPrefs&)>& change) {
    UserPrefs before = prefs_;
    change(prefs_);
    if (prefs_ == before) return;
    Save();
    Apply(prefs_);
    // A copy: a listener may remove itself.
    auto listeners = listeners_;
    // Listeners get the live prefs_, so if one calls Update, those after it see the newer values.
    // One removed during this round is still called from the copy.
    for (auto& [id, fn] : listeners) fn(prefs_);
}

// Ids count up from 1 and are not reused, so a stale id cannot remove a later listener.
int UserConfig::AddListener(std::function<void(const UserPrefs&)> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void UserConfig::RemoveListener(int id) {
    std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void UserConfig::Apply(const UserPrefs& p) {
    MasterBus::SetVolume(p.masterVolume);
    SetShakeScale(p.reduceMotion ? 0.f : 1.f);
}

// The fallback is one shared object: changes made to it last until the process ends and are never
// written to disk.
UserConfig& UserConfig::Current() {
    static UserConfig memoryOnly;
    return gCurrent ? *gCurrent : memoryOnly;
}

// The pointer is borrowed. The owner must pass null before destroying the config, which brings the
// fallback back.
void UserConfig::SetCurrent(UserConfig* config) { gCurrent = config; }

}  // namespace eng
