// Moving about the menu: pages, windows, the exit panel and the back key, taps during the
// slides, the settings, the game browser's filters and the way into a run.
#include <algorithm>

#include "tests/menu/menu_harness.h"

namespace {
using namespace menutest;

// The back key peels one layer per press, so every Escape gets a dump of its own: the exit panel
// over the main page, then the game window over the browser, then the browser itself. The last
// stretch presses Play, Escape and Play again with no settling wait between them, so that taps
// land while the page still slides.
TEST(MenuNavigation, TheBackKeyClosesWhatIsOnTopFirstAndTapsMidSlideLeaveNothingStuck) {
    Session s("back");
    s.WriteSave(*Session::LevelFive());
    // The script runs to its end before anything is checked. A state that matters therefore needs
    // its own dump file, taken after a wait long enough for the slide to finish.
    auto r = s.Play("wait 0.5\n"
                    "key Escape\n"
                    "wait 0.5\n"
                    "dump {dir}/exit.json\n"
                    "key Escape\n"
                    "wait 0.5\n"
                    "dump {dir}/main.json\n"
                    "click " + M + "MainGroup/MainPage/Play\n"
                    "wait 0.5\n"
                    "click " + Tiles + "StoneLifting\n"
                    "wait 0.5\n"
                    "dump {dir}/info.json\n"
                    "key Escape\n"
                    "wait 0.5\n"
                    "dump {dir}/page.json\n"
                    "key Escape\n"
                    "wait 0.5\n"
                    "dump {dir}/home.json\n"
                    // Into the browser and back out while it still slides, then in again.
                    "click " + M + "MainGroup/MainPage/Play\n"
                    "key Escape\n"
                    "frames 2\n"
                    "click " + M + "MainGroup/MainPage/Play\n"
                    "wait 0.5\n"
                    "dump {dir}/again.json\n"
                    "quit\n");
    // The checks below read dumps that a failed run may not have written, so the test stops here
    // and shows the game's output.
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string exitPanel = M + "ExitPanel", mainGroup = M + "MainGroup", bigWindows = M + "BigWindows";
    // The exit panel is judged by its width, not by an active flag: 520 when open and 0 when
    // closed.
    EXPECT_NEAR(r.Find("exit.json", exitPanel).w, 520.f, 1.f);  // on the main page the back key asks to leave
    EXPECT_NEAR(r.Find("main.json", exitPanel).w, 0.f, 1.f);    // and the second press takes it back

    Node info = r.Find("info.json", Big + "GameInfo");
    EXPECT_TRUE(info.active);
    // The layer of big windows moves as a whole. Its y is 0 while a window is in view and below
    // -1000 once it is put away.
    EXPECT_NEAR(r.Find("info.json", bigWindows).y, 0.f, 1.f);
    EXPECT_EQ(r.Find("info.json", Big + "GameInfo/Title").text, "Stone Lift");
    EXPECT_EQ(r.Find("info.json", Big + "GameInfo/Details/BestBack/HighScore").text, "720");
    EXPECT_EQ(r.Find("info.json", Big + "GameInfo/Goals/Goal5/Score").text, "950");

    // A big window over a page: the key closes the window and the page stays.
    EXPECT_LT(r.Find("page.json", bigWindows).y, -1000.f);
    // The main group slides sideways: x is 0 on the main page and -600 while a page is in view.
    // Here it must stay at -600 although Escape was pressed, because the window above took that
    // press.
    EXPECT_NEAR(r.Find("page.json", mainGroup).x, -600.f, 1.f);
    EXPECT_NEAR(r.Find("home.json", mainGroup).x, 0.f, 1.f);
    EXPECT_NEAR(r.Find("home.json", exitPanel).w, 0.f, 1.f);

    // The last tap wins even mid-slide: the browser is in view and answers.
    EXPECT_NEAR(r.Find("again.json", mainGroup).x, -600.f, 1.f);
    // Browser ends in a slash so that child names can be added to it. Cutting the last character
    // gives the path of the browser object itself.
    EXPECT_TRUE(r.Find("again.json", Browser.substr(0, Browser.size() - 1)).active);
    // The taps leave several page events in the log. Only the last one tells where the menu came
    // to rest, and index 0 is the browser.
    auto pages = r.Named("page");
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.back()["index"], 0);
}

// The run gets a content folder of its own with two games, one unfinished and one playable. The
// unfinished one is opened first and its Play button pressed, then the playable one is opened in
// the same window, which shows that the label and the button recover.
TEST(MenuNavigation, TheInfoOfAGameStillToComeSaysSoAndItsPlayButtonDoesNothing) {
    Session s("coming");
    // A game whose definition is in the catalogue but whose play is not built yet, owned.
    const fs::path extra = s.dir() / "content";
    fs::create_directories(extra / "games" / "g28_kite_race");
    // The two names serve different ends: "name" becomes the tile's object name, which the script
    // clicks as KiteRace, and "title" is the text the window shows, Kite Race. This folder gets a
    // game.json only, with no template beside it.
    std::ofstream(extra / "games" / "g28_kite_race" / "game.json")
        << R"({"id": 28, "premium": false, "name": "KiteRace", "image": "games/icon_g1", "title": "Kite Race",
              "button": 2, "time": 30, "bgmId": 101, "guide": [], "goals": [500, 600, 700, 800, 950],
              "fragment": [3, 4], "unReq": 1})";
    // The catalogue is read from the first content folder that has games: Stone Lifting joins it.
    fs::create_directories(extra / "games" / "g1_stone_lift");
    // Stone Lifting is copied from the real content, template included, so that it is a playable
    // game to compare with.
    for (const char* f : {"game.json", "template.json"})
        fs::copy_file(fs::path(QUORREL_CONTENT_SOURCE_DIR) / "games" / "g1_stone_lift" / f, extra / "games" / "g1_stone_lift" / f);
    auto d = Session::LevelFive();
    // Only owned games have a tile to click. Without this line Kite Race could not be opened from
    // the tile grid.
    Session::Own(*d, 28);
    s.WriteSave(*d);
    auto r = s.Play("wait 0.5\n"
                    "click " + M + "MainGroup/MainPage/Play\n"
                    "wait 0.5\n"
                    "click " + Tiles + "KiteRace\n"
                    "wait 0.5\n"
                    "dump {dir}/soon.json\n"
                    "click " + Big + "GameInfo/Play\n"
                    "wait 0.5\n"
                    "key Escape\n"
                    "wait 0.5\n"
                    "click " + Tiles + "StoneLifting\n"
                    "wait 0.5\n"
                    "dump {dir}/ready.json\n"
                    "quit\n",
                    "--content " + extra.string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.Find("soon.json", Big + "GameInfo/Title").text, "Kite Race");
    EXPECT_EQ(r.Find("soon.json", Big + "GameInfo/Play/Label").text, "COMING SOON");
    EXPECT_EQ(r.Find("ready.json", Big + "GameInfo/Play/Label").text, "PLAY") << "the next game's window is playable again";
    // A start would show in two places, as a play event and as a loaded game scene, and both must
    // be absent.
    EXPECT_TRUE(r.Named("play").empty()) << "the press started nothing";
    for (auto& e : r.Named("scene.loaded")) EXPECT_NE(e["scene"], "Game 2");
    // One event is logged for each opening, in script order: Kite Race first, Stone Lifting
    // second. The exact count also shows that the Play press did not open the window again.
    auto infos = r.Named("game.info");
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0]["playable"], false);
    EXPECT_EQ(infos[1]["playable"], true);
}

// Both runs share one session and so one save file. It is not written again between them, so the
// second run starts from whatever the first one stored.
TEST(MenuNavigation, SettingsAreStoredInTheSaveAndShownOnTheNextVisit) {
    Session s("settings");
    s.WriteSave(*Session::LevelFive());
    const std::string settings = Big + "Settings/";
    auto r = s.Play("wait 0.5\n"
                    "click " + M + "MainGroup/MainPage/Settings\n"
                    "wait 0.5\n"
                    "click " + settings + "Music/Toggle\n"
                    "click " + settings + "Vibration/Toggle\n"
                    "wait 0.2\n"
                    "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    auto saved = s.ReadSave();
    // The settings are read through this result, so it has to hold a save before the lines below
    // look inside it.
    ASSERT_TRUE(saved);
    // Music and vibration were tapped once and must be off. Sound and notifications were left
    // alone and must still be on, which shows that a toggle changes its own setting and not its
    // neighbours.
    EXPECT_FALSE(saved->bgm);
    EXPECT_FALSE(saved->vibration);
    EXPECT_TRUE(saved->sfx);
    EXPECT_TRUE(saved->notification);

    // The dump comes before the tap, so it shows what was loaded from the save and not what this
    // run changed.
    auto again = s.Play("wait 0.5\n"
                        "click " + M + "MainGroup/MainPage/Settings\n"
                        "wait 0.5\n"
                        "dump {dir}/settings.json\n"
                        "click " + settings + "Music/Toggle\n"
                        "wait 0.2\n"
                        "quit\n");
    ASSERT_EQ(again.status, 0) << again.output;
    // A toggle has an On and an Off child, and the active one shows the state. Both are checked
    // for music, since a toggle with both showing would pass a single check.
    EXPECT_TRUE(again.Find("settings.json", settings + "Music/Toggle/Off").active);
    EXPECT_FALSE(again.Find("settings.json", settings + "Music/Toggle/On").active);
    EXPECT_TRUE(again.Find("settings.json", settings + "Sound/Toggle/On").active);
    saved = s.ReadSave();
    // The second tap turns music back on, while vibration, untouched in this run, keeps the value
    // from the first. Saving one change must carry the other settings along.
    EXPECT_TRUE(saved->bgm);
    EXPECT_FALSE(saved->vibration);
}

// The chips are put on and off in a fixed order so that the number of visible games can be
// followed step by step. They are all off again before Random is pressed, so the draw is made from
// the unfiltered list.
TEST(MenuNavigation, TheBrowserShowsOwnedGamesFiltersThemAndTheRandomButtonStartsARun) {
    Session s("browser");
    s.WriteSave(*Session::LevelFive());
    const std::string chips = Browser;
    auto r = s.Play("wait 0.5\n"
                    "click " + M + "MainGroup/MainPage/Play\n"
                    "wait 0.5\n"
                    "dump {dir}/all.json\n"
                    "click " + chips + "ButtonFilters/Two\n"
                    "wait 0.1\n"
                    "click " + chips + "TrophyFilters/Gold\n"
                    "wait 0.1\n"
                    "click " + chips + "ButtonFilters/Two\n"
                    "wait 0.1\n"
                    "click " + chips + "ButtonFilters/Three\n"
                    "wait 0.1\n"
                    "dump {dir}/gold.json\n"
                    "click " + chips + "TrophyFilters/Gold\n"
                    "click " + chips + "ButtonFilters/Three\n"
                    "wait 0.1\n"
                    "click " + Browser + "Random\n"
                    "wait 0.5\n"
                    "click " + Big + "GameInfo/Play\n"
                    "wait 0.5\n"
                    "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // Owned games have tiles, the rest wait below in level order; the header counts them.
    EXPECT_EQ(r.Find("all.json", Browser + "Info/GamesPill/Owned").text, "7");
    EXPECT_EQ(r.Find("all.json", Browser + "Info/GamesPill/Max").text, "27");
    // The player is at level 5, which is why Signal Hunt, opened at level 6, is still in the
    // locked list below.
    EXPECT_EQ(r.Find("all.json", Browser + "Info/LevelPill/Value").text, "5");
    EXPECT_TRUE(r.Find("all.json", Tiles + "TotemStack").found);
    EXPECT_TRUE(r.Find("all.json", Browser + "Viewport/Content/LockedList/LockedSignalHunt").active);
    EXPECT_TRUE(r.Find("all.json", Browser + "Viewport/Content/LockedList/LockedEggSwap").active);
    // Every tile says its game's name; a locked one what opens it: a level, or the shop for a premium game.
    const std::string locked = Browser + "Viewport/Content/LockedList/";
    EXPECT_EQ(r.Find("all.json", Tiles + "TotemStack/Name").text, "Totem Stack");
    EXPECT_EQ(r.Find("all.json", locked + "LockedSignalHunt/Name").text, "Signal Hunt");
    EXPECT_EQ(r.Find("all.json", locked + "LockedSignalHunt/Level/Label").text, "Lv 6");
    EXPECT_EQ(r.Find("all.json", locked + "LockedEggSwap/Level/Label").text, "Shop");
    EXPECT_EQ(r.Find("all.json", Browser + "FilterCaption").text, "Chips show games by their buttons and trophy");
    // This dump is taken with two chips on, Three and Gold, and the caption names both.
    EXPECT_EQ(r.Find("gold.json", Browser + "FilterCaption").text, "Games for 3 buttons with gold");
    // Seven tiles make two rows of a hundred.
    EXPECT_NEAR(r.Find("all.json", Tiles.substr(0, Tiles.size() - 1)).h, 200.f, 0.5f);

    std::vector<int> visible;
    // Each filter event carries the number of tiles left showing. The first one comes from opening
    // the browser, before any chip is tapped.
    for (auto& e : r.Named("browser.filter")) visible.push_back(e["visible"]);
    // All 7; two buttons: 3; two buttons and gold: 0; gold alone: 1; three buttons and gold: 1.
    ASSERT_GE(visible.size(), 5u);
    // Taking the last chips off logs further events, so only the first five are compared. The size
    // check above must hold first, or the range would run past the end. Taking Two off moves the
    // count from 0 to 1 because gold alone is left.
    EXPECT_EQ(std::vector<int>(visible.begin(), visible.begin() + 5), (std::vector<int>{7, 3, 0, 1, 1}));
    EXPECT_TRUE(r.Find("gold.json", Tiles + "HighestNumber").active);
    EXPECT_FALSE(r.Find("gold.json", Tiles + "StoneLifting").active);
    // A filter hides the whole locked list, so only owned games are matched against the chips.
    EXPECT_FALSE(r.Find("gold.json", Browser + "Viewport/Content/LockedList").active);

    auto random = r.Named("browser.random");
    ASSERT_EQ(random.size(), 1u);
    // The draw is not fixed, so the test cannot name the game. It checks that the id is one of the
    // seven owned and then that the run started with that same id.
    const int id = random[0]["id"];
    const std::vector<int> owned{1, 2, 3, 4, 7, 8, 10};
    EXPECT_NE(std::find(owned.begin(), owned.end(), id), owned.end()) << id;
    auto plays = r.Named("play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0]["id"], id);
    EXPECT_EQ(plays[0]["mode"], "normal");
    // Other scenes may be logged as well, so one match among all the events is enough.
    bool gameScene = false;
    for (auto& e : r.Named("scene.loaded")) gameScene = gameScene || e["scene"] == "Game 2";
    EXPECT_TRUE(gameScene);
}

// The script visits a big window, a locked page button and a small window over the shop page. The
// exact lists of opened windows below show that nothing else opened on the way.
TEST(MenuNavigation, WindowsWithoutTheirPanelYetCloseWithTheBackKeyAndTheRankingSaysItIsComing) {
    Session s("placeholders");
    s.WriteSave(*Session::LevelFive());
    auto r = s.Play("wait 0.5\n"
                    "click " + M + "MainGroup/MainPage/More/Ranking\n"
                    "wait 0.5\n"
                    "dump {dir}/ranking.json\n"
                    "key Escape\n"
                    "wait 0.5\n"
                    "click " + M + "MainGroup/MainPage/PageButtons/Missions/Lock\n"
                    "wait 0.2\n"
                    "click " + M + "MainGroup/MainPage/More/Shop\n"
                    "wait 0.5\n"
                    "click " + M + "MainGroup/PageArea/Shop/Buttons/Fragments\n"
                    "wait 0.5\n"
                    "key Escape\n"
                    "wait 0.5\n"
                    "dump {dir}/shop.json\n"
                    "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // Big window 3 is the ranking. Tapping the lock on Missions must add nothing to this list,
    // only a toast.
    EXPECT_EQ(r.Opened("big"), (std::vector<int>{3}));
    EXPECT_TRUE(r.Find("ranking.json", Big + "Ranking").active);
    auto toasts = r.Named("toast");
    ASSERT_EQ(toasts.size(), 1u);
    // The level 5 player is below the 8 that Missions needs, so the tap is answered with the
    // reason and the page stays shut.
    EXPECT_EQ(toasts[0]["text"], "Missions open at level 8");
    EXPECT_EQ(r.Opened("small"), (std::vector<int>{5}));
    // The ranking was closed earlier in the run, so the last closing in the log is the one that
    // belongs to small window 5.
    EXPECT_EQ(r.Named("window.closed").back()["index"], 5);
    EXPECT_LT(r.Find("shop.json", M + "SmallWindows").y, -1000.f);
    EXPECT_NEAR(r.Find("shop.json", M + "MainGroup").x, -600.f, 1.f);  // the shop page is still there
}

}  // namespace

namespace {
using namespace menutest;

// The save holds numbers that play would not reach, to show that the menu still builds, counts and
// answers taps with them.
TEST(MenuNavigation, ARecordFarOutOfRangeBuildsAndShowsShortFigures) {
    Session s("out-of-range");
    auto d = Session::Returning();
    // This is above 2147483647, the largest signed 32-bit value, so it would turn negative
    // anywhere it passed through an int.
    d->level = 4000000000u;  // far above the level table
    // The largest unsigned 32-bit value: adding even 1 to it would wrap round to 0.
    d->coins = d->points = d->exp = 4294967295u;
    d->totalTapCounts = 4294967295u;
    // Trophies run from 0 to 5, where 5 is gold, so 9 lies past the top. The profile is expected
    // to count all three of these games as gold.
    for (int id : {1, 2, 7}) Session::Own(*d, id, 60000, 9);  // a score and a trophy no run gives
    s.WriteSave(*d);
    std::string script = "wait 0.5\n";
    // Such a level opens games the save does not own yet, and each is revealed in a window that
    // must be closed. With 3 of the 27 games owned at most 24 are left, so 30 rounds are enough
    // with some to spare.
    for (int i = 0; i < 30; ++i) script += "click " + Small + "UnlockGame/Close\nwait 0.2\n";  // every game is open
    script += "wait 0.5\n"
              "dump {dir}/main.json\n"
              "click " + M + "MainGroup/MainPage/PageButtons/Tower\n"
              "wait 0.5\n"
              "click " + M + "Header/Level\n"
              "wait 0.5\n"
              "dump {dir}/stats.json\n"
              "quit\n";
    auto r = s.Play(script);
    ASSERT_EQ(r.status, 0) << r.output;
    // 4294967295 is cut down to whole billions, which gives 4B.
    EXPECT_EQ(r.Find("main.json", M + "Header/Coins/Value").text, "4B");
    EXPECT_EQ(r.Find("main.json", M + "Header/Points/Value").text, "4B");
    EXPECT_EQ(r.Find("main.json", M + "Header/Exp/Value").text, "4B");
    // The level is written out in full, without the shortening used for the other header figures.
    EXPECT_EQ(r.Find("main.json", M + "Header/Level/Value").text, "4000000000");
    EXPECT_FALSE(r.Find("main.json", M + "MainGroup/MainPage/PageButtons/Tower/Lock").active);
    EXPECT_EQ(r.Named("page").back()["index"], 3);  // every page button is open
    // One for each of the three games that were given trophy 9 above.
    EXPECT_EQ(r.Find("stats.json", Big + "Profile/TrophyRow/Gold/Count").text, "3");
    EXPECT_EQ(r.Find("stats.json", Big + "Profile/Taps/Value").text, "4B");
}

}  // namespace

namespace {
using namespace menutest;

// Guide pages turn by time, so the waits decide how many changes are logged. The first game is
// left open for about 2.5 seconds and the second for about 3.5.
TEST(MenuNavigation, TheGuideCyclesThroughItsPagesAndANewOpeningStopsTheOldCycle) {
    Session s("guide");
    auto d = Session::Returning();
    d->level = 8;
    // The script closes no reveal window before it taps Play, so the save already owns the games
    // that level 8 opens.
    for (int id : {1, 2, 3, 4, 7, 8, 9, 10, 11, 15}) Session::Own(*d, id);
    s.WriteSave(*d);
    auto r = s.Play("wait 0.5\n"
                    "click " + M + "MainGroup/MainPage/Play\n"
                    "wait 0.5\n"
                    "click " + Tiles + "StoneLifting\n"  // two guide pages
                    "wait 2.5\n"
                    "key Escape\n"
                    "wait 0.5\n"
                    "click " + Tiles + "TwoChoiceQuiz\n"  // three
                    "wait 3.5\n"
                    "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::pair<int, int>> pages;
    for (auto& e : r.Named("guide.page")) pages.emplace_back(e["id"], e["page"]);
    // A page a second, over again; the second game's cycle alone once it opens.
    const std::vector<std::pair<int, int>> expected{{1, 0}, {1, 1}, {1, 0}, {11, 0}, {11, 1}, {11, 2}, {11, 0}};
    EXPECT_EQ(pages, expected);
    // Pages change a second apart, whatever the frame they land on.
    auto e = r.Named("guide.page");
    // The next check indexes the first two events, so the log must be long enough.
    ASSERT_GE(e.size(), 3u);
    // A change lands on the first frame after its second is up, so the gap may miss 1.0 by a
    // little.
    EXPECT_NEAR(double(e[1]["time"]) - double(e[0]["time"]), 1.0, 0.05);
}

}  // namespace
