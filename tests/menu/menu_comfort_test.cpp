// The comfort options of the settings window: kept in the per-user config file (beside the save
// when --data-dir is given), never in the save record.
#include "engine/platform/UserConfig.h"
#include "tests/menu/menu_harness.h"

using namespace menutest;

namespace {
// A player with a few games, so that the menu opens on its main page with nothing to announce.
std::shared_ptr<SaveFile::Data> Player() {
    auto d = Session::Returning();
    d->level = 5;
    d->exp = 8000;
    d->coins = 20;
    d->points = 12345;
    const int games[][3] = {{1, 720, 3}, {2, 960, 5}, {7, 300, 0}, {4, 610, 2}, {3, 0, 0}, {10, 805, 4}, {8, 0, 0}};
    for (auto& g : games) Session::Own(*d, g[0], g[1], g[2]);
    return d;
}

eng::UserPrefs StoredPrefs(const Session& s) {
    eng::UserPrefs p;
    std::string problem;
    const std::string text = Slurp(s.dir() / "data" / eng::UserConfig::kFileName);
    EXPECT_TRUE(eng::UserConfig::Parse(text, p, problem)) << problem << "\n" << text;
    return p;
}

const std::string kSettings = Big + "Settings/";
const std::string kOpen = "wait 0.5\nclick " + M + "MainGroup/MainPage/Settings\nwait 0.5\n";
}  // namespace

TEST(MenuComfort, CalmEffectsMarksAndVolumeAreKeptInTheConfigAndShownNextTime) {
    Session s("comfort");
    s.WriteSave(*Player());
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
    EXPECT_FLOAT_EQ(p.masterVolume, 0.8f);
    auto saved = s.ReadSave();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->bgm && saved->sfx) << "the save record's own switches are untouched";

    auto again = s.Play(kOpen + "dump {dir}/after.json\n"
                        "click " + kSettings + "Calm/Toggle\n"
                        "wait 0.2\nquit\n");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_TRUE(again.Find("after.json", kSettings + "Calm/Toggle/On").active);
    EXPECT_TRUE(again.Find("after.json", kSettings + "Marks/Toggle/On").active);
    EXPECT_EQ(again.Find("after.json", kSettings + "Volume/Bar/Value").text, "80%");
    p = StoredPrefs(s);
    EXPECT_FALSE(p.reduceMotion);
    EXPECT_TRUE(p.buttonSymbols);
}

TEST(MenuComfort, TheVolumeStopsAtItsEnds) {
    Session s("volume");
    s.WriteSave(*Player());
    std::string script = kOpen;
    for (int i = 0; i < 12; ++i) script += "click " + kSettings + "Volume/Down\n";
    script += "dump {dir}/silent.json\nclick " + kSettings + "Volume/Up\nwait 0.2\nquit\n";
    auto r = s.Play(script);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.Find("silent.json", kSettings + "Volume/Bar/Value").text, "0%");
    EXPECT_FLOAT_EQ(StoredPrefs(s).masterVolume, 0.1f);
}

TEST(MenuComfort, ANonsenseConfigStartsTheGameNamesTheFileAndIsWrittenOverOnTheNextChange) {
    Session s("nonsense");
    s.WriteSave(*Player());
    const fs::path file = s.dir() / "data" / eng::UserConfig::kFileName;
    std::ofstream(file, std::ios::binary) << "reduce_motion = perhaps\nmaster_volume = loud\n\x01\x02";
    auto r = s.Play(kOpen + "dump {dir}/open.json\nclick " + kSettings + "Marks/Toggle\nwait 0.2\nquit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(file.string()), std::string::npos) << r.output;
    EXPECT_EQ(r.Find("open.json", kSettings + "Volume/Bar/Value").text, "100%") << "the defaults";
    eng::UserPrefs p = StoredPrefs(s);
    EXPECT_TRUE(p.buttonSymbols);
    EXPECT_FALSE(p.reduceMotion);
    EXPECT_FLOAT_EQ(p.masterVolume, 1.f);
}

TEST(MenuComfort, AHeadlessRunWithoutFoldersWritesNoConfigOfThePlayers) {
    Session s("home");
    const fs::path home = s.dir() / "home";
    s.WriteSave(*Player());
    fs::create_directories(home / ".local/share/quorrel");
    fs::copy_file(s.saveFile(), home / ".local/share/quorrel/quorrel");
    // Without --data-dir the save would go to the player's folders too; this run only opens the
    // settings and changes one, with HOME pointed at a scratch folder to see what is written.
    std::ofstream(s.dir() / "script.txt") << kOpen << "click " << kSettings << "Calm/Toggle\nwait 0.2\nquit\n";
    std::string cmd = "HOME=" + home.string() + " XDG_CONFIG_HOME= XDG_DATA_HOME= SDL_AUDIODRIVER=dummy "
                      "LSAN_OPTIONS=suppressions=" QUORREL_TEST_DIR "/lsan.supp:print_suppressions=0 " +
                      std::string(QUORREL_BINARY_DIR) + "/quorrel --headless --seed 7 --clock " + kClock +
                      " --time-server " + s.url() + " --script " + (s.dir() / "script.txt").string() + " --events " +
                      (s.dir() / "events.jsonl").string() + " > " +
                      (s.dir() / "out.txt").string() + " 2>&1";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << Slurp(s.dir() / "out.txt");
    EXPECT_NE(Slurp(s.dir() / "events.jsonl").find(R"("name":"reduce_motion")"), std::string::npos)
        << "the setting was changed";
    EXPECT_FALSE(fs::exists(home / ".config")) << "headless runs keep the config in memory";
}
