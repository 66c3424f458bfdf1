/*
 * Parses small input scripts and plays them frame by frame against a world, checking error texts
 * and the input that arrives. The loop order matters: BeforeFrame feeds in the script's commands
 * and returns false when the script is over, BeginFrame makes them this frame's input, and
 * AfterFrame closes the frame once the world has stepped. Buttons and keys are read in between,
 * while their down and up states hold.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/platform/Script.h"
#include "engine/ui/Widgets.h"

using namespace eng;

TEST(Script, BadLinesNameTheirLineAndWhatWasExpected) {
    struct Case {
        const char* text;
        // Only the start of the message; the error may go on after it.
        const char* expect;
    } cases[] = {
        {"wait\n", "s:1: expected 'wait SECONDS'"},
        {"# fine\nwait 1\nframes 2.5\n", "s:3: expected 'frames N'"},
        {"press Purple\n", "s:1: expected 'press Red|Green|Blue'"},
        {"key NoSuchKey\n", "s:1: expected 'key NAME'"},
        {"click\n", "s:1: expected 'click OBJECT/PATH'"},
        {"jump 3\n", "s:1: unknown command 'jump'"},
        {"quit now\n", "s:1: expected 'quit' alone"},
        {"wheel List\n", "s:1: expected 'wheel OBJECT/PATH NOTCHES'"},
        {"drag List 10\n", "s:1: expected 'drag OBJECT/PATH DX DY'"},
        {"type\n", "s:1: expected 'type TEXT'"},
        {"pad Z\n", "s:1: expected 'pad A|B|X|Y|Back|Start|Up|Down|Left|Right'"},
    };
    for (auto& c : cases) {
        Script s;
        EXPECT_FALSE(s.Parse(c.text, "s")) << c.text;
        // rfind with position 0 matches at the very start or not at all, so this is a prefix test.
        EXPECT_EQ(s.error().rfind(c.expect, 0), 0u) << s.error();
    }
    Script ok;
    EXPECT_TRUE(ok.Parse("wait 0.5\nframes 3\npress Red\nkey Escape\npad A\nclick Canvas/Play\ndump x.json\nquit\n", "s"));
}

TEST(Script, PressAndClickGoDownForOneFrameThroughTheRealInputPath) {
    TestWorld tw;
    tw.world.SetCanvasSize({600, 1000});
    Object* canvas = tw.world.CreateRoot("Canvas");
    canvas->rect().anchorMin = {0, 0};
    canvas->rect().anchorMax = {1, 1};
    canvas->rect().sizeDelta = {0, 0};
    Object* play = canvas->AddChild("Play");
    play->AddComponent<Image>();
    int clicks = 0;
    play->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    Script s;
    // Press takes frame 0, the wait frames 1 to 3, the click frame 4 and "frames 1" frame 5. The
    // click on the missing path takes none and does not stop the script.
    ASSERT_TRUE(s.Parse("press Green\nwait 0.05\nclick Canvas/Play\nclick Canvas/Nowhere\nframes 1\n", "s"));
    std::vector<std::string> seen;
    int frames = 0;
    while (s.BeforeFrame(tw.world, nullptr)) {
        Input::BeginFrame();
        UI::DispatchPointer(tw.world);
        if (Input::GetButtonDown("Green")) seen.push_back("down@" + std::to_string(frames));
        if (Input::GetButtonUp("Green")) seen.push_back("up@" + std::to_string(frames));
        tw.world.Step(1 / 60.f);
        s.AfterFrame();
        ++frames;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"down@0", "up@1"}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(frames, 1 + 3 + 1 + 1);  // press, wait 3 frames, click, frames 1 (the missing path is skipped)
}

TEST(Script, KeysAndPadButtonsGoThroughTheKeyboardAndGamepadPaths) {
    TestWorld tw;
    Script s;
    ASSERT_TRUE(s.Parse("key 1\nkey Left\npad B\npad A\n", "s"));
    std::vector<std::string> seen;
    while (s.BeforeFrame(tw.world, nullptr)) {
        Input::BeginFrame();
        // Buttons are asked before keys, so one "key 1" gives "Red" and then "1" in the same
        // frame. "Left" gives no button, and the pad's A arrives as Return.
        for (const char* b : {"Red", "Green", "Blue"})
            if (Input::GetButtonDown(b)) seen.push_back(b);
        for (Key k : {Key::Num1, Key::Left, Key::Escape, Key::Return})
            if (Input::GetKeyDown(k)) seen.push_back(std::string(KeyName(k)));
        tw.world.Step(1 / 60.f);
        s.AfterFrame();
    }
    // Outside a run an arrow only steers and the pad's B is the back key.
    EXPECT_EQ(seen, (std::vector<std::string>{"Red", "1", "Left", "Escape", "Return"}));
}
