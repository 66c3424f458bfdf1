/*
 * Launches the built quorrel binary through the shell and judges it from outside: by exit status,
 * by what it printed and by the files it left. Game does the launching and returns the status with
 * the captured text. Scratch gives a test its own directory for scripts, layouts and results, and
 * Colours turns a screenshot into a number that tells a drawn picture from a blank one. Input
 * files have to be on disk before Game is called, and results can be read as soon as it returns,
 * since it waits for the process.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>

#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace {
struct Run {
    int status;
    std::string output;
};

// Runs the game binary with arguments; stdout and stderr together.
Run Game(const std::string& args, const std::string& env = "") {
    // The process id keeps test binaries running side by side apart. Within one process the name
    // is reused, so calls to Game must follow one another.
    fs::path out = fs::temp_directory_path() / ("quorrel-run-" + std::to_string(::getpid()) + ".txt");
    std::string cmd = env + " " QUORREL_BINARY_DIR "/quorrel " + args + " > " + out.string() + " 2>&1";
    int raw = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    fs::remove(out);
    // std::system gives a wait status, not an exit code, so an exit with 2 has to be unpacked. -1
    // means the shell did not exit normally, and matches no status expected here.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ss.str()};
}

fs::path Scratch(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("quorrel-headless-" + std::to_string(::getpid())) / name;
    fs::create_directories(d);
    return d;
}

// Distinct colours in a PNG, counted coarsely: a blank picture has one.
int Colours(const fs::path& png) {
    SDL_Surface* s = IMG_Load(png.string().c_str());
    if (!s) return 0;
    // RGBA32 fixes the byte order in memory, so p[0] is red on any machine.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    std::set<uint32_t> seen;
    for (int y = 0; y < c->h; y += 7)
        for (int x = 0; x < c->w; x += 7) {
            auto* p = static_cast<uint8_t*>(c->pixels) + y * c->pitch + x * 4;
            // Four bits a channel are kept, so 0x12 and 0x1F count as the same red; alpha is
            // ignored.
            seen.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        }
    SDL_FreeSurface(c);
    return int(seen.size());
}
}  // namespace

TEST(Headless, DrawsTheLoadingCoverIntoARealPicture) {
    fs::path dir = Scratch("cover");
    auto r = Game("--headless --frames 60 --screenshot " + (dir / "out.png").string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_GT(Colours(dir / "out.png"), 20);
}

TEST(Headless, BadFlagsAndScriptsExitWithTwoAndSayWhy) {
    auto flag = Game("--headless --frobnicate");
    EXPECT_EQ(flag.status, 2);
    EXPECT_NE(flag.output.find("unknown option '--frobnicate'"), std::string::npos) << flag.output;
    EXPECT_NE(flag.output.find("usage: quorrel"), std::string::npos);

    auto value = Game("--headless --clock 2026-02-30T10:00:00");
    EXPECT_EQ(value.status, 2);
    EXPECT_NE(value.output.find("expected a real date"), std::string::npos) << value.output;

    fs::path dir = Scratch("script");
    // The temporary stream closes at the end of this statement, so the script is complete before
    // the game reads it. The bad colour is on its second line, hence "bad.txt:2".
    std::ofstream(dir / "bad.txt") << "wait 1\npress Yellow\n";
    auto script = Game("--headless --script " + (dir / "bad.txt").string());
    EXPECT_EQ(script.status, 2);
    EXPECT_NE(script.output.find("bad.txt:2: expected 'press Red|Green|Blue'"), std::string::npos) << script.output;

    auto help = Game("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* f : {"--headless", "--data-dir", "--seed", "--clock", "--frames", "--seconds", "--script",
                          "--events", "--screenshot", "--log-level"})
        EXPECT_NE(help.output.find(f), std::string::npos) << f;
}

TEST(Headless, AMalformedSceneIsNamedWithItsLineAndTheRunFails) {
    fs::path dir = Scratch("content");
    fs::create_directories(dir / "layouts/scenes");
    std::ofstream(dir / "layouts/scenes/Menu 2.json") << "{\n  \"roots\": [\n    { \"name\": 3 \n";
    auto r = Game("--headless --frames 2 --content " + dir.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Menu 2.json:4"), std::string::npos) << r.output;
}

TEST(Headless, SameSeedClockAndScriptGiveTheSameEventsByteForByte) {
    fs::path dir = Scratch("determinism");
    std::ofstream(dir / "s.txt") << "wait 0.5\npress Red\nkey Escape\nscreenshot " << (dir / "mid.png").string()
                                 << "\ndump " << (dir / "tree.json").string() << "\nwait 0.2\nquit\n";
    std::string common = "--headless --seed 7 --clock 2026-12-23T09:00:00 --script " + (dir / "s.txt").string();
    // Each run gets its own data directory, so the second cannot start from what the first saved.
    auto a = Game(common + " --data-dir " + (dir / "da").string() + " --events " + (dir / "a.jsonl").string());
    auto b = Game(common + " --data-dir " + (dir / "db").string() + " --events " + (dir / "b.jsonl").string());
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    std::string ea = Slurp(dir / "a.jsonl");
    // Looking for a known event first keeps two empty logs from passing as equal.
    EXPECT_NE(ea.find("startup.ok"), std::string::npos) << ea;
    EXPECT_EQ(ea, Slurp(dir / "b.jsonl"));
    std::string sa = Slurp(dir / "da" / "quorrel");
    EXPECT_FALSE(sa.empty());
    EXPECT_EQ(sa, Slurp(dir / "db" / "quorrel"));
    EXPECT_GT(Colours(dir / "mid.png"), 20);
    std::string tree = Slurp(dir / "tree.json");
    EXPECT_NE(tree.find("\"scene\": \"Menu 2\""), std::string::npos) << tree.substr(0, 400);
}

TEST(Window, OpensARealWindowAndCapturesIt) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    fs::path dir = Scratch("window");
    // The display driver stack (X11, GL) keeps allocations to the end; leaks are checked headless.
    auto r = Game("--frames 30 --screenshot " + (dir / "win.png").string(), "ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_GT(Colours(dir / "win.png"), 20);
}
