// A whole visit with key presses alone: the first launch's lucky draw and the windows after it, the
// browser, a game's info, a run of Stone Lift played with the keys, the result page and back to the
// menu. Nothing is clicked; the focus ring carries every step.
#include <algorithm>

#include "tests/menu/menu_harness.h"

namespace {
using namespace menutest;

// The focus moves the event log saw, by the path of the control that took it.
std::vector<std::string> FocusPaths(const Run& r) {
    std::vector<std::string> out;
    for (auto& e : r.Named("focus")) out.push_back(e.value("path", ""));
    return out;
}

TEST(KeyboardJourney, FirstLaunchToARunOfStoneLiftAndBackWithKeysOnly) {
    Session s("keyboard-journey");
    std::string script =
        "wait 0.8\n"
        "key Down\n"          // wakes the ring on a chest
        "wait 0.3\n"
        "screenshot {dir}/draw.png\n"
        "key Return\n"        // picks it
        "wait 3\n"
        "key Return\n"        // the draw's OK, where the ring went as it showed
        "wait 1.5\n"
        "key Return\n"        // the prize's panel
        "wait 1.5\n";
    for (int i = 0; i < 3; ++i) script += "key Return\nwait 1.5\n";  // the three games of level 1
    script +=
        "screenshot {dir}/menu.png\n"
        "dump {dir}/menu.json\n"
        "key Return\n"        // PLAY: the browser, the ring on its first game
        "wait 1\n"
        "screenshot {dir}/browser.png\n"
        "key Return\n"        // that game's info
        "wait 1\n"
        "screenshot {dir}/info.png\n"
        "key Return\n"        // its PLAY
        "wait 4\n";
    // Stone Lift's two buttons, pressed with the arrows, the letters and the numbers.
    for (int i = 0; i < 12; ++i) script += std::string("key ") + (i % 3 == 0 ? "Left" : i % 3 == 1 ? "S" : "2") + "\nwait 0.25\n";
    script +=
        "wait 62\n"
        "screenshot {dir}/result.png\n"
        "key Left\n"          // from NEXT to REPLAY
        "wait 0.2\n"
        "key Left\n"          // to MENU
        "wait 0.2\n"
        "key Return\n"
        "wait 3\n"
        "dump {dir}/back.json\n"
        "quit\n";
    ASSERT_EQ(script.find("click"), std::string::npos);
    auto r = s.Play(script);
    ASSERT_EQ(r.status, 0) << r.output;

    // The lucky draw was taken and every window after it closed by its own first control.
    ASSERT_EQ(r.Named("luckydraw.pick").size(), 1u);
    EXPECT_EQ(r.Named("luckydraw.close").size(), 1u);
    EXPECT_EQ(r.Named("queue.done").size(), 1u);
    auto paths = FocusPaths(r);
    auto has = [&](const std::string& p) { return std::find(paths.begin(), paths.end(), p) != paths.end(); };
    EXPECT_TRUE(has(Small + "LuckyDraw/Buttons/Close"));
    EXPECT_TRUE(has(M + "MainGroup/MainPage/Play")) << "the main page starts on PLAY";
    EXPECT_TRUE(has(Tiles + "StoneLifting"));
    EXPECT_TRUE(has(Big + "GameInfo/Play")) << "the info window starts on PLAY";
    EXPECT_TRUE(has("Canvas/ButtonTray/Button2")) << "the result page starts on NEXT";
    EXPECT_TRUE(has("Canvas/ButtonTray/Button0"));
    EXPECT_TRUE(r.Find("menu.json", "FocusRing").active) << "the ring shows on the menu";

    // The run: Stone Lift, started from its info window, played to its end with keys that counted.
    auto info = r.Named("game.info");
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.back()["id"], 1);
    auto started = r.Named("run.started");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["game"], 1);
    EXPECT_EQ(r.Named("run.ended").size(), 1u);
    auto result = r.Named("run.result");
    ASSERT_EQ(result.size(), 1u);
    EXPECT_GT(result[0]["score"].get<int>(), 0) << "the key presses reached the game";

    // Out by the menu choice, into the menu scene.
    auto choice = r.Named("run.choice");
    ASSERT_EQ(choice.size(), 1u);
    EXPECT_EQ(choice[0]["choice"], "menu");
    std::vector<size_t> menuLoads;
    for (size_t i = 0; i < r.events.size(); ++i)
        if (r.events[i].value("event", "") == "scene.loaded" && r.events[i].value("scene", "") == "Menu 2") menuLoads.push_back(i);
    ASSERT_EQ(menuLoads.size(), 2u) << "the menu, then the menu again after the run";
    EXPECT_LT(r.Position("luckydraw.pick"), r.Position("run.started"));
    EXPECT_GT(menuLoads[1], r.Position("run.result"));
    EXPECT_TRUE(r.Find("back.json", M + "MainGroup/MainPage/Play").active);
    EXPECT_TRUE(r.Named("script.missing").empty());
}

// The gamepad's and the keyboard's back keys close a window as the back key does.
TEST(KeyboardJourney, TheBackKeysOfKeyboardAndGamepadCloseTheWindowOnTop) {
    Session s("pad-back");
    auto d = Session::Returning();
    for (int id : {1, 2, 7}) Session::Own(*d, id);  // the games of level 1: no window to show them
    for (const char* back : {"key Escape", "pad B", "pad Back"}) {
        s.WriteSave(*d);
        auto r = s.Play("wait 0.5\n"
                        "pad Down\n"      // wakes the ring on PLAY
                        "pad A\n"         // the browser
                        "wait 1\n"
                        "pad A\n"         // the first game's info
                        "wait 1\n"
                        "dump {dir}/info.json\n" +
                        std::string(back) + "\n"
                        "wait 1\n"
                        "dump {dir}/closed.json\n"
                        "quit\n");
        ASSERT_EQ(r.status, 0) << back << "\n" << r.output;
        EXPECT_EQ(r.Opened("big"), std::vector<int>{4}) << back;
        EXPECT_NEAR(r.Find("info.json", M + "BigWindows").y, 0.f, 1.f) << back;
        EXPECT_LT(r.Find("closed.json", M + "BigWindows").y, -500.f) << back << ": the window went";
        auto closed = r.Named("window.closed");
        ASSERT_FALSE(closed.empty()) << back;
        EXPECT_EQ(closed.back()["kind"], "big") << back;
        EXPECT_TRUE(r.Named("play").empty()) << back << ": the back key started nothing";
    }
}

}  // namespace
