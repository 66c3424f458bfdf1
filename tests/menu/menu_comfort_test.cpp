// The comfort options of the settings window: kept in the per-user config file (beside the save
// when --data-dir is given), never in the save record.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/platform/UserConfig.h"
#include "tests/menu/menu_harness.h"

using namespace menutest;

namespace {

// Session::Play passes --data-dir and no --config-dir, so the config is looked for beside the
// save. A file that doesn't parse fails the test, yet the prefs are still returned and later
// checks run too.
eng::UserPrefs StoredPrefs(const Session& s) {
    eng::UserPrefs p;
    std::string problem;
    const std::string text = Slurp(s.dir() / "data" / eng::UserConfig::kFileName);
    EXPECT_TRUE(eng::UserConfig::Parse(text, p, problem)) << problem << "\n" << text;
    return p;
}

const std::string kSettings = Big + "Settings/";
// Script prefix shared by the tests: it lets the menu come up, opens the settings window and waits
// again before the next click. It ends in a newline, so further commands can be appended directly.
const std::string kOpen = "wait 0.5\nclick " + M + "MainGroup/MainPage/Settings\nwait 0.5\n";
}  // namespace

TEST(MenuComfort, CalmEffectsMarksAndVolumeAreKeptInTheConfigAndShownNextTime) {
    Session s("comfort");
    s.WriteSave(*Session::LevelFive());
    // The dump comes before the clicks, so before.json holds the defaults, while the config read
    // after the run holds the changes.
    auto r = s.Play(kOpen + "dump {dir}/before.json\n"
                    "click " + kSettings + "Calm/Toggle\n"
                    "click " + kSettings + "Marks/Toggle\n"
                    "click " + kSettings + "Volume/Down\n"
                    "click " + kSettings + "Volume/Down\n"
                    "wait 0.2\n"
                    "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(r.Find("before.json", kSettings + "Calm/Toggle/Off").active) << "off at first";
    EXPECT_EQ(r.Find("before.json", kSettings + "Volume/Bar/Value").text, "100%");
    eng::UserPrefs p = StoredPrefs(s);
    EXPECT_TRUE(p.reduceMotion);
    EXPECT_TRUE(p.buttonSymbols);
    // Two clicks down from 100%, at a tenth each, leave 0.8.
    EXPECT_FLOAT_EQ(p.masterVolume, 0.8f);
    auto saved = s.ReadSave();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->bgm && saved->sfx) << "the save record's own switches are untouched";

    // Second run on the same folder. Its dump is taken before the click, so it shows what was
    // loaded from the config; the click then turns one option off again.
    auto again = s.Play(kOpen + "dump {dir}/after.json\n"
                        "click " + kSettings + "Calm/Toggle\n"
                        "wait 0.2\nquit\n");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_TRUE(again.Find("after.json", kSettings + "Calm/Toggle/On").active);
    EXPECT_TRUE(again.Find("after.json", kSettings + "Marks/Toggle/On").active);
    EXPECT_EQ(again.Find("after.json", kSettings + "Volume/Bar/Value").text, "80%");
    p = StoredPrefs(s);
    EXPECT_FALSE(p.reduceMotion);
    // Writing one changed option must not drop the others.
    EXPECT_TRUE(p.buttonSymbols);
}

TEST(MenuComfort, TheVolumeStopsAtItsEnds) {
    Session s("volume");
    s.WriteSave(*Session::LevelFive());
    std::string script = kOpen;
    // Ten steps reach 0% from 100%; the other two push against the end.
    for (int i = 0; i < 12; ++i) script += "click " + kSettings + "Volume/Down\n";
    script += "dump {dir}/silent.json\nclick " + kSettings + "Volume/Up\nwait 0.2\nquit\n";
    auto r = s.Play(script);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.Find("silent.json", kSettings + "Volume/Bar/Value").text, "0%");
    // One step up from the bottom must give 0.1. Had the two extra clicks been counted below zero,
    // the volume would be at -0.1 here instead.
    EXPECT_FLOAT_EQ(StoredPrefs(s).masterVolume, 0.1f);
}

TEST(MenuComfort, ANonsenseConfigStartsTheGameNamesTheFileAndIsWrittenOverOnTheNextChange) {
    Session s("nonsense");
    s.WriteSave(*Session::LevelFive());
    const fs::path file = s.dir() / "data" / eng::UserConfig::kFileName;
    // Known keys with values that can't be read, then two control bytes. The file is closed at the
    // end of the statement, before the game starts.
    std::ofstream(file, std::ios::binary) << "reduce_motion = perhaps\nmaster_volume = loud\n\x01\x02";
    auto r = s.Play(kOpen + "dump {dir}/open.json\nclick " + kSettings + "Marks/Toggle\nwait 0.2\nquit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // The player has to be able to find the bad file, so its full path must appear in the output.
    EXPECT_NE(r.output.find(file.string()), std::string::npos) << r.output;
    EXPECT_EQ(r.Find("open.json", kSettings + "Volume/Bar/Value").text, "100%") << "the defaults";
    eng::UserPrefs p = StoredPrefs(s);
    // StoredPrefs has already checked that the file parses again, so the nonsense is gone: the
    // clicked option is stored and the other two hold their defaults.
    EXPECT_TRUE(p.buttonSymbols);
    EXPECT_FALSE(p.reduceMotion);
    EXPECT_FLOAT_EQ(p.masterVolume, 1.f);
}

TEST(MenuComfort, AHeadlessRunWithoutFoldersWritesNoConfigOfThePlayers) {
    Session s("home");
    const fs::path home = s.dir() / "home";
    s.WriteSave(*Session::LevelFive());
    fs::create_directories(home / ".local/share/quorrel");
    // The save goes where the game looks under HOME when no folder is named, so this run starts
    // from the same level 5 player as the other tests.
    fs::copy_file(s.saveFile(), home / ".local/share/quorrel/quorrel");
    // Without --data-dir the save would go to the player's folders too; this run only opens the
    // settings and changes one, with HOME pointed at a scratch folder to see what is written.
    std::ofstream(s.dir() / "script.txt") << kOpen << "click " << kSettings << "Calm/Toggle\nwait 0.2\nquit\n";
    // Built by hand because Session::Play always passes --data-dir. The XDG variables are emptied
    // so that the folders fall back to those under HOME; values inherited from the caller could
    // lead outside the scratch folder.
    std::string cmd = "HOME=" + home.string() + " XDG_CONFIG_HOME= XDG_DATA_HOME= SDL_AUDIODRIVER=dummy "
                      "LSAN_OPTIONS=suppressions=" QUORREL_TEST_DIR "/lsan.supp:print_suppressions=0 " +
                      std::string(QUORREL_BINARY_DIR) + "/quorrel --headless --seed 7 --clock " + kClock +
                      " --time-server " + s.url() + " --script " + (s.dir() / "script.txt").string() + " --events " +
                      (s.dir() / "events.jsonl").string() + " > " +
                      (s.dir() / "out.txt").string() + " 2>&1";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << Slurp(s.dir() / "out.txt");
    // Checked first, since a missing config folder would prove nothing if the click had never
    // changed the setting.
    EXPECT_NE(Slurp(s.dir() / "events.jsonl").find(R"("name":"reduce_motion")"), std::string::npos)
        << "the setting was changed";
    EXPECT_FALSE(fs::exists(home / ".config")) << "headless runs keep the config in memory";
}

TEST(MenuComfort, WithButtonMarksTheGuidesShowTheirMarkedCopies) {
    for (bool marks : {false, true}) {
        // Names the marks value in any failure message, as both rounds run the same checks.
        SCOPED_TRACE(marks);
        Session s(marks ? "guide-marked" : "guide-plain");
        s.WriteSave(*Session::LevelFive());
        // The option is set through the file before the start, so this also covers reading it at
        // launch. Without marks no config exists and the default applies.
        if (marks) std::ofstream(s.dir() / "data" / eng::UserConfig::kFileName) << "button_symbols = true\n";
        auto r = s.Play("wait 0.5\nclick " + M + "MainGroup/MainPage/Play\nwait 0.5\n"
                        "click " + Tiles + "StoneLifting\nwait 0.5\ndump {dir}/guide.json\nquit\n");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.Find("guide.json", Big + "GameInfo/GuideFrame/Guide").picture,
                  marks ? "guide/g1_1_marks" : "guide/g1_1");
    }
}

namespace {
// Pixels that differ between two pictures of the same size (-1: missing or of another size).
int Differing(const fs::path& a, const fs::path& b) {
    SDL_Surface* sa = IMG_Load(a.string().c_str());
    SDL_Surface* sb = IMG_Load(b.string().c_str());
    // Stays -1 unless both pictures load with equal sizes, so a missing file can't pass a check
    // for 0.
    int n = -1;
    if (sa && sb && sa->w == sb->w && sa->h == sb->h) {
        // Both are brought to the same four-byte format, because the files may load with different
        // pixel layouts and their bytes could not be compared.
        SDL_Surface* ca = SDL_ConvertSurfaceFormat(sa, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_Surface* cb = SDL_ConvertSurfaceFormat(sb, SDL_PIXELFORMAT_RGBA32, 0);
        n = 0;
        // Each row adds 0 or 1 however many of its pixels differ, so the result counts rows and is
        // at most the height. Rows are stepped by pitch, but only width times 4 bytes are
        // compared, which leaves out any padding.
        for (int y = 0; y < ca->h; ++y)
            n += std::memcmp(static_cast<uint8_t*>(ca->pixels) + y * ca->pitch,
                             static_cast<uint8_t*>(cb->pixels) + y * cb->pitch, size_t(ca->w) * 4) != 0;
        SDL_FreeSurface(ca);
        SDL_FreeSurface(cb);
    }
    if (sa) SDL_FreeSurface(sa);
    if (sb) SDL_FreeSurface(sb);
    return n;
}
}  // namespace

TEST(GuideMarks, EveryGuideHasAMarkedCopyAndOnlyButtonsAreMarked) {
    const fs::path built = fs::path(QUORREL_BINARY_DIR) / "content/pictures/guide";
    int guides = 0;
    // A game folder without a guide folder makes the inner iterator throw, which fails the test.
    for (auto& game : fs::directory_iterator(QUORREL_CONTENT_SOURCE_DIR "/games"))
        for (auto& svg : fs::directory_iterator(game.path() / "guide")) {
            ++guides;
            // A source g1_1.svg must have a built g1_1_marks.png.
            const std::string name = svg.path().stem().string();
            EXPECT_TRUE(fs::exists(built / (name + "_marks.png"))) << name;
        }
    // Keeps the loop from passing on an empty or half-filled content folder.
    EXPECT_GE(guides, 27);
    // Rows of pixels changed: a guide with three buttons gets marks; one whose red and blue
    // shapes are crabs, not buttons, stays as it was.
    EXPECT_GT(Differing(built / "g2_1.png", built / "g2_1_marks.png"), 20);
    EXPECT_EQ(Differing(built / "g24_3.png", built / "g24_3_marks.png"), 0);
    // A guide without buttons is its own marked copy.
    EXPECT_EQ(Differing(built / "g2_2.png", built / "g2_2_marks.png"), 0);
}
