/*
 * Checks how user preferences travel between text, disk and the running program, and where a
 * window is placed on a screen. Format and Parse turn preferences into text and back; a UserConfig
 * loads them from a file in its folder, and its Update edits them, writes them if something
 * changed, applies their effects and tells the listeners. Those effects are process-wide and
 * outlast the UserConfig, so each test that calls Update also holds an EffectsGuard. The window
 * cases only hand numbers to PlaceWindow.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/audio/MasterBus.h"
#include "engine/platform/App.h"
#include "engine/platform/UserConfig.h"
#include "engine/tween/ShakeScale.h"
#include "engine/tween/Tween.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;
using eng::UserConfig;
using eng::UserPrefs;

namespace {
// Gives back an existing, empty folder. The process id keeps test runs going on at the same time
// apart, and clearing the folder first removes what an earlier use of the same name left.
fs::path Scratch(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("quorrel-config-" + std::to_string(::getpid())) / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Puts the process-wide effects back however a test ends.
struct EffectsGuard {
    // A failed ASSERT returns from the test early, and this destructor still runs then. Without it
    // a changed master volume or shake scale would carry over into later tests in the same
    // process.
    ~EffectsGuard() { UserConfig::Apply(UserPrefs{}); }
};
}  // namespace

TEST(UserConfig, WhatIsWrittenReadsBackTheSame) {
    UserPrefs plain;
    UserPrefs all;
    all.windowWidth = 405;
    all.windowHeight = 720;
    all.fullscreen = true;
    all.reduceMotion = true;
    all.buttonSymbols = true;
    all.masterVolume = 0.3f;
    // Zero volume is a real setting and must not come back as the default of 1.
    UserPrefs silent;
    silent.masterVolume = 0;
    for (const UserPrefs& p : {plain, all, silent}) {
        // Starts from the defaults, so a setting that Format leaves out or Parse skips shows up as
        // a difference in the case where all of them are changed.
        UserPrefs back;
        std::string problem;
        ASSERT_TRUE(UserConfig::Parse(UserConfig::Format(p), back, problem)) << problem;
        EXPECT_EQ(back, p) << UserConfig::Format(p);
    }
}

TEST(UserConfig, NonsenseGivesTheDefaultsOfWhatItSpoiltAndSaysWhere) {
    struct Case {
        const char* text;
        const char* problemHas;  // empty: no problem
        int width;
        bool fullscreen;
        float volume;
    };
    // One bad line costs only its own setting: "window = 10x10" leaves the width at 0, yet
    // "fullscreen = on" after it still counts, although Parse returns false.
    const Case cases[] = {
        {"window = 500x900\nfullscreen = on\nmaster_volume = 0.5\n", "", 500, true, 0.5f},
        {"# a note\n\n  window=500x900  \r\n", "", 500, false, 1.f},
        {"some later key = 3\nwindow = 500x900\n", "", 500, false, 1.f},  // unknown keys are left alone
        {"window = 10x10\nfullscreen = on\n", "line 1", 0, true, 1.f},       // too small for a window
        {"window = 500x\n", "line 1", 0, false, 1.f},
        {"window = 99999x900\n", "line 1", 0, false, 1.f},
        {"window = -500x900\n", "line 1", 0, false, 1.f},
        {"fullscreen = maybe\nwindow = 500x900\n", "maybe", 500, false, 1.f},
        {"master_volume = 2\n", "line 1", 0, false, 1.f},
        {"master_volume = nan\n", "line 1", 0, false, 1.f},
        {"master_volume = 0.5x\n", "line 1", 0, false, 1.f},
        {"window 500x900\n", "expected key = value", 0, false, 1.f},
        {"\x89PNG\r\n\x1a\n\0\0\0", "not a text file", 0, false, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UserPrefs p;
        std::string problem;
        std::string text(c.text, c.text + std::char_traits<char>::length(c.text));
        // Copying up to the first zero byte gives only 8 bytes of this case. The explicit length
        // of 11 keeps the three zero bytes at its end.
        if (std::string(c.problemHas) == "not a text file") text = std::string("\x89PNG\r\n\x1a\n\0\0\0", 11);
        const bool ok = UserConfig::Parse(text, p, problem);
        EXPECT_EQ(ok, std::string(c.problemHas).empty()) << problem;
        // An empty string is found in any text, so for the good cases it is the check above that
        // decides.
        EXPECT_NE(problem.find(c.problemHas), std::string::npos) << problem;
        EXPECT_EQ(p.windowWidth, c.width);
        EXPECT_EQ(p.fullscreen, c.fullscreen);
        EXPECT_FLOAT_EQ(p.masterVolume, c.volume);
    }
}

TEST(UserConfig, ABadFileStartsWithDefaultsNamesTheFileAndIsWrittenOverOnTheNextChange) {
    fs::path dir = Scratch("bad");
    const fs::path file = dir / UserConfig::kFileName;
    // The length is given because the text begins with a zero byte: three odd bytes, a space,
    // seven letters and the literal's own terminator make 12. The temporary stream closes at the
    // end of the statement, so the file is complete before Load.
    std::ofstream(file, std::ios::binary) << std::string("\0\xff\xfe garbage", 12);

    UserConfig cfg(dir.string());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cfg.Load());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(file.string()), std::string::npos) << log;
    EXPECT_EQ(cfg.prefs(), UserPrefs{});
    EXPECT_EQ(Slurp(file).size(), 12u) << "reading alone leaves the file as it was";

    EffectsGuard guard;
    cfg.Update([](UserPrefs& p) { p.buttonSymbols = true; });
    UserPrefs back;
    std::string problem;
    ASSERT_TRUE(UserConfig::Parse(Slurp(file), back, problem)) << problem << "\n" << Slurp(file);
    EXPECT_TRUE(back.buttonSymbols);

    // A second config on the same folder proves that the change reached the disk and not just the
    // first object's memory.
    UserConfig again(dir.string());
    EXPECT_TRUE(again.Load());
    EXPECT_TRUE(again.prefs().buttonSymbols);
}

TEST(UserConfig, AFileThatCannotBeReadOrWrittenNeverStopsTheGame) {
    fs::path dir = Scratch("unreadable");
    // A folder where the file should be: it can be neither read nor replaced.
    fs::create_directories(dir / UserConfig::kFileName / "inside");
    UserConfig cfg(dir.string());
    // The capture spans both Load and Update, so neither the failed read nor the failed write
    // prints into the test output.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cfg.Load());
    EffectsGuard guard;
    cfg.Update([](UserPrefs& p) { p.reduceMotion = true; });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find((dir / UserConfig::kFileName).string()), std::string::npos) << log;
    EXPECT_TRUE(cfg.prefs().reduceMotion) << "the session keeps the change it could not store";
    // Update carries on when it cannot store the change, but a direct Save still tells its caller
    // that it failed.
    EXPECT_FALSE(cfg.Save());
}

TEST(UserConfig, ChangesAreWrittenOnlyWhenSomethingChangedAndListenersHearThem) {
    // Scratch makes only "changes"; the three folders below it do not exist until the first real
    // change has to be written.
    fs::path dir = Scratch("changes") / "not/yet/made";
    UserConfig cfg(dir.string());
    ASSERT_TRUE(cfg.Load()) << "no file yet is not a problem";
    EXPECT_FALSE(fs::exists(dir)) << "loading creates nothing";

    int heard = 0;
    int id = cfg.AddListener([&](const UserPrefs&) { ++heard; });
    EffectsGuard guard;
    // 1 is already the default volume, so this edit changes nothing and must neither call the
    // listener nor write.
    cfg.Update([](UserPrefs& p) { p.masterVolume = 1.f; });
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(fs::exists(dir / UserConfig::kFileName)) << "nothing changed, nothing written";

    cfg.Update([](UserPrefs& p) { p.masterVolume = 0.4f; });
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(fs::exists(dir / UserConfig::kFileName));
    EXPECT_FLOAT_EQ(eng::MasterBus::Volume(), 0.4f) << "a change takes effect at once";

    cfg.RemoveListener(id);
    // With the listener gone the count stays at 1, but the change itself still takes effect:
    // reduced motion brings the shake scale to 0.
    cfg.Update([](UserPrefs& p) { p.reduceMotion = true; });
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(eng::ShakeScale(), 0.f);
}

TEST(UserConfig, AMemoryOnlyConfigWritesNothingAndTheDefaultFolderFollowsXdg) {
    fs::path home = Scratch("home");
    testsupport::ScopedEnv h("HOME", home.string());
    {
        testsupport::ScopedEnv x("XDG_CONFIG_HOME", "/xdg/conf");
        EXPECT_EQ(UserConfig::DefaultDirectory(), "/xdg/conf/quorrel");
    }
    {
        // A relative path in this variable is passed over, and the folder falls back to .config
        // under HOME.
        testsupport::ScopedEnv x("XDG_CONFIG_HOME", "relative/ignored");
        EXPECT_EQ(UserConfig::DefaultDirectory(), (home / ".config/quorrel").string());
    }
    UserConfig memory;
    EXPECT_TRUE(memory.path().empty());
    EffectsGuard guard;
    memory.Update([](UserPrefs& p) { p.fullscreen = true; });
    EXPECT_TRUE(memory.prefs().fullscreen);
    // HOME points at this empty folder, so a file written to the fallback place would be noticed
    // here.
    EXPECT_TRUE(fs::is_empty(home));
}

TEST(WindowPlace, TheFirstWindowFitsTheUsableAreaAndAStoredSizeIsKeptWhenItFits) {
    struct Case {
        // 0x0 stands for no stored size.
        int storedW, storedH;
        int areaX, areaY, areaW, areaH;
        eng::WindowFrame frame;
        int x, y, w, h;
    };
    // Without a stored size the window is a whole multiple of 9x16. With the title bar, 693 - 30 =
    // 663 is left in height; 663 / 16 gives 41, so the size is 369x656. It is centred with halves
    // dropped: x = (1280 - 369) / 2 = 455, y = 27 + 30 + 3 = 60. A stored size that is too large
    // is scaled instead: 2000x700 times 0.64 is 1280x448.
    const Case cases[] = {
        // A 1280x720 screen: the largest 9:16 window, centred; nothing above the top.
        {0, 0, 0, 0, 1280, 720, {}, 437, 0, 405, 720},
        // The same with a title bar and a panel: the frame stays on the screen too.
        {0, 0, 0, 27, 1280, 693, {30, 0, 0, 0}, 455, 60, 369, 656},
        // A tall screen: width decides.
        {0, 0, 0, 0, 720, 1280, {}, 0, 0, 720, 1280},
        // A second screen to the right.
        {0, 0, 1920, 0, 1920, 1080, {}, 2578, 4, 603, 1072},
        // A stored size that fits comes back as it was.
        {500, 800, 0, 0, 1920, 1080, {}, 710, 140, 500, 800},
        // One larger than the screen is made smaller, keeping its shape.
        {900, 1600, 0, 0, 1280, 720, {}, 437, 0, 405, 720},
        {2000, 700, 0, 0, 1280, 720, {}, 0, 136, 1280, 448},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.storedW << "x" << c.storedH << " in " << c.areaW << "x" << c.areaH);
        auto p = eng::PlaceWindow(c.storedW, c.storedH, c.areaX, c.areaY, c.areaW, c.areaH, c.frame);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
        // The position is that of the window's contents, with the frame lying outside it. In the
        // title bar case 60 - 30 = 30 is not above 27, and 60 + 656 = 716 stays within 720.
        EXPECT_GE(p.y - c.frame.top, c.areaY);
        EXPECT_LE(p.y + p.height + c.frame.bottom, c.areaY + c.areaH);
    }
}
