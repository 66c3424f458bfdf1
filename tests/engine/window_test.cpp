// The real window under the test's X display (skipped without one): where the first window
// opens, and what the per-user config keeps of it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/UserConfig.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace {
// Each test runs the built game as a child process and learns what it did only from its exit code,
// its output and the config file it leaves. A test may write that file before Play; Stored reads
// it back afterwards. Both folders are new for each test, while two Play calls within one test
// share them.
struct Windowed : ::testing::Test {
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        // Process id and test name keep tests that run side by side out of each other's folders.
        dir = fs::temp_directory_path() / ("quorrel-window-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "config");
        fs::create_directories(dir / "data");
        // The screen the game sees, for the checks.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0) << SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void TearDown() override {
        std::error_code ec;
        // A failed test keeps its folder for inspection. TearDown also runs after a skip, when dir
        // is still empty.
        if (!HasFailure()) fs::remove_all(dir, ec);
    }
    int Play(std::string* output = nullptr) {
        const fs::path out = dir / "out.txt";
        // The display libraries keep a few bytes to the end; the leak check is for headless runs.
        std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " +
                          std::string(QUORREL_BINARY_DIR) + "/quorrel --frames 20 --seed 7 --data-dir " +
                          (dir / "data").string() + " --config-dir " + (dir / "config").string() + " > " +
                          out.string() + " 2>&1";
        int raw = std::system(cmd.c_str());
        if (output) *output = Slurp(out);
        // system() returns a wait status, not the exit code; a child ended by a signal gives -1,
        // so it can't pass for 0.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    eng::UserPrefs Stored() {
        eng::UserPrefs p;
        std::string problem;
        // EXPECT, because ASSERT can't be used in a function that returns a value; after a failed
        // parse the test goes on with p as it stands.
        EXPECT_TRUE(eng::UserConfig::Parse(Slurp(dir / "config" / eng::UserConfig::kFileName), p, problem)) << problem;
        return p;
    }
    fs::path dir;
    SDL_Rect area{};
};
}  // namespace

TEST_F(Windowed, TheFirstWindowIsTheLargestPortraitThatFitsAndItsSizeIsKept) {
    std::string out;
    ASSERT_EQ(Play(&out), 0) << out;
    eng::UserPrefs p = Stored();
    EXPECT_LE(p.windowHeight, area.h);
    EXPECT_LE(p.windowWidth, area.w);
    // Whole-number form of 9:16, with no rounding allowed: 540x960 gives 8640 on both sides.
    EXPECT_EQ(p.windowWidth * 16, p.windowHeight * 9) << p.windowWidth << "x" << p.windowHeight;
    // With 1080 usable rows the height must be above 972. This expects height, not width, to be
    // the limiting side.
    EXPECT_GT(p.windowHeight, area.h * 9 / 10) << "as large as the screen allows";
    EXPECT_FALSE(fs::exists(dir / "data" / eng::UserConfig::kFileName)) << "the named config folder is used";

    // A size the player chose comes back.
    std::ofstream(dir / "config" / eng::UserConfig::kFileName) << "window = 300x500\nbutton_symbols = true\n";
    ASSERT_EQ(Play(&out), 0) << out;
    p = Stored();
    // 300x500 is not 9:16, so this also shows that a stored shape isn't forced back to the default
    // one.
    EXPECT_EQ(p.windowWidth, 300);
    EXPECT_EQ(p.windowHeight, 500);
    EXPECT_TRUE(p.buttonSymbols) << "the other settings are kept as they were";
}

TEST_F(Windowed, AStoredSizeLargerThanTheScreenIsMadeToFit) {
    // The temporary stream closes at the end of this statement, so the text is on disk before Play
    // starts the game.
    std::ofstream(dir / "config" / eng::UserConfig::kFileName) << "window = 9000x16000\n";
    std::string out;
    ASSERT_EQ(Play(&out), 0) << out;
    eng::UserPrefs p = Stored();
    EXPECT_LE(p.windowHeight, area.h);
    EXPECT_LE(p.windowWidth, area.w);
    // Whole pixels can't always hit 0.5625 exactly, hence the tolerance.
    EXPECT_NEAR(double(p.windowWidth) / p.windowHeight, 9.0 / 16, 0.01) << "its shape is kept";
}

TEST_F(Windowed, ANonsenseConfigStartsWithDefaultsSaysWhichFileAndIsWrittenAnew) {
    const fs::path file = dir / "config" / eng::UserConfig::kFileName;
    // The literal is split after \x7f because E is a hex digit and would join the escape. The
    // explicit length carries the string past its zero bytes.
    std::ofstream(file, std::ios::binary) << std::string("\x7f" "ELF\0\0\x01garbage\nwindow = lots\n", 26);
    std::string out;
    ASSERT_EQ(Play(&out), 0) << out;
    EXPECT_NE(out.find(file.string()), std::string::npos) << out;
    eng::UserPrefs p = Stored();
    EXPECT_GT(p.windowWidth, 0) << "written over with what this run knew";
}
