// Moving through the interface with keys and the gamepad: which control is next in a direction,
// what can take the focus, windows keeping it, presses, scrolling, and the pointer hiding the ring.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Widgets.h"

using namespace eng;
namespace Focus = eng::UI::Focus;

namespace {
struct Ui : TestWorld {
    Object* canvas;
    Ui() {
        Focus::Reset();
        world.SetCanvasSize({600, 1000});
        canvas = Root("Canvas");
    }
    ~Ui() { Focus::Reset(); }
    Object* Root(const char* name) {
        Object* o = world.CreateRoot(name);
        o->rect().anchorMin = {0, 0};
        o->rect().anchorMax = {1, 1};
        o->rect().sizeDelta = {0, 0};
        return o;
    }
    // A control centred at pos (from the canvas centre).
    template <class T = Button> T* Widget(Object* parent, const char* name, Vec2 pos, Vec2 size = {100, 100}) {
        Object* o = parent->AddChild(name);
        o->rect().anchoredPosition = pos;
        o->rect().sizeDelta = size;
        o->AddComponent<Image>();
        return o->AddComponent<T>();
    }
    // One frame with a key going down (and, with tap, up again in the next).
    void Frame() {
        Input::BeginFrame();
        {
            World::InputScope input(world);
            UI::DispatchInput(world);
        }
        world.Step(1 / 60.f);
    }
    void KeyDown(Key k) {
        Input::QueueKeyboard(k, true, false);
        Frame();
    }
    void KeyUp(Key k) {
        Input::QueueKeyboard(k, false, false);
        Frame();
    }
    void Tap(Key k) {
        KeyDown(k);
        KeyUp(k);
    }
    std::string Focused() const {
        Component* c = Focus::Current();
        return c ? c->obj().name() : std::string("(none)");
    }
};

Rect Box(float x, float y, float w = 100, float h = 100) { return {x, y, w, h}; }

// A slider as a settings window might have: left and right are its own.
class Slider : public Component, public FocusTarget {
public:
    int value = 5, presses = 0;
    bool OnFocusSteer(UI::Focus::Dir d) override {
        if (d != UI::Focus::Dir::Left && d != UI::Focus::Dir::Right) return false;
        value += d == UI::Focus::Dir::Right ? 1 : -1;
        return true;
    }
    void OnFocusPress() override { ++presses; }
};
}  // namespace

TEST(Focus, NearestInTheDirectionPrefersWhatIsInLineAndStaysWhenNothingLiesThatWay) {
    using D = Focus::Dir;
    // A 3 x 3 grid of 100-unit boxes, 50 apart; the one in the middle is index 4.
    std::vector<Rect> grid;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) grid.push_back(Box(150.f * float(col), 300.f - 150.f * float(row)));
    struct Case {
        const char* what;
        Rect from;
        std::vector<Rect> rects;
        D dir;
        int want;
    } cases[] = {
        {"grid right", grid[4], grid, D::Right, 5},
        {"grid left", grid[4], grid, D::Left, 3},
        {"grid up (y grows upward)", grid[4], grid, D::Up, 1},
        {"grid down", grid[4], grid, D::Down, 7},
        {"top-left corner, up: nothing", grid[0], grid, D::Up, -1},
        {"top-left corner, left: nothing", grid[0], grid, D::Left, -1},
        {"bottom-right corner, right: nothing", grid[8], grid, D::Right, -1},
        {"an empty screen", Box(0, 0), {}, D::Down, -1},
        {"the same place is no step", Box(0, 0), {Box(0, 0)}, D::Right, -1},
        // Far in line beats near but far off to the side.
        {"in line beats off to the side", Box(0, 0), {Box(150, 320), Box(500, 0)}, D::Right, 1},
        // Two in line: the nearer.
        {"the nearer of two in line", Box(0, 0), {Box(500, 10), Box(200, -10)}, D::Right, 1},
        // Overlapping across the direction beats a slightly nearer one that does not.
        {"overlap across wins", Box(0, 0), {Box(140, 130), Box(180, 40)}, D::Right, 1},
        // A wide bar below: reached from a small box above any part of it.
        {"wide bar below", Box(400, 300), {Box(0, 0, 600, 80), Box(0, 300)}, D::Down, 0},
        // A small row under a wide button: the one under its middle.
        {"under the middle", Box(100, 300, 400, 120), {Box(60, 100), Box(250, 100), Box(440, 100)}, D::Down, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Focus::Nearest(c.from, c.rects, c.dir), c.want) << c.what;
}

TEST(Focus, OnlyControlsThePointerCouldPressTakeTheFocus) {
    Ui ui;
    auto* shown = ui.Widget(ui.canvas, "Shown", {-150, 200});
    auto* hidden = ui.Widget(ui.canvas, "Hidden", {150, 200});
    hidden->obj().SetActive(false);
    auto* disabled = ui.Widget(ui.canvas, "Disabled", {-150, 0});
    disabled->interactable = false;
    auto* covered = ui.Widget(ui.canvas, "Covered", {150, 0});
    ui.Widget<PressButton>(ui.canvas, "Cover", {150, 0}, {140, 140});  // drawn later, over it
    auto* offCanvas = ui.Widget(ui.canvas, "OffCanvas", {0, -1500});
    auto* groupOff = ui.Widget(ui.canvas, "InGroup", {0, -300});
    groupOff->obj().AddComponent<CanvasGroup>()->interactable = false;
    auto* field = ui.Widget<InputField>(ui.canvas, "Field", {0, 350}, {300, 60});
    ui.Frame();

    std::vector<std::string> names;
    for (Component* c : Focus::Candidates(ui.world)) names.push_back(c->obj().name());
    EXPECT_EQ(names, (std::vector<std::string>{"Shown", "Cover", "Field"}));
    (void)shown, (void)covered, (void)offCanvas, (void)field;
}

TEST(Focus, TheTopmostWindowKeepsTheFocusAndGivesItBackWhenItGoes) {
    Ui ui;
    auto* play = ui.Widget(ui.canvas, "Play", {0, 200}, {300, 120});
    ui.Widget(ui.canvas, "Left", {-200, -100});
    auto* right = ui.Widget(ui.canvas, "Right", {200, -100});
    int okClicks = 0, playClicks = 0;
    play->onClick.AddListener([&] { ++playClicks; });

    ui.Tap(Key::Down);  // wakes the ring on the biggest control, without moving
    EXPECT_TRUE(Focus::Visible());
    EXPECT_EQ(ui.Focused(), "Play");
    ui.Tap(Key::Down);
    ui.Tap(Key::Right);
    EXPECT_EQ(ui.Focused(), "Right");

    // A window with a shade over the whole screen; its first control is marked.
    Object* window = ui.Root("Window");
    Object* shade = window->AddChild("Shade");
    shade->rect().anchorMin = {0, 0};
    shade->rect().anchorMax = {1, 1};
    shade->rect().sizeDelta = {0, 0};
    shade->AddComponent<Image>();
    ui.Widget(window, "Close", {220, 300}, {64, 64});
    auto* ok = ui.Widget(window, "Ok", {0, -200}, {200, 80});
    ok->obj().AddComponent<FocusFirst>();
    ok->onClick.AddListener([&] { ++okClicks; });
    ui.Frame();
    EXPECT_EQ(ui.Focused(), "(none)") << "a lost focus waits for the screen to come to rest";
    for (int i = 0; i < 4; ++i) ui.Frame();
    EXPECT_EQ(ui.Focused(), "Ok") << "the window's own first control";

    // Every direction stays inside the window.
    for (Key k : {Key::Left, Key::Down, Key::Right, Key::Up, Key::Up, Key::Left}) {
        ui.Tap(k);
        EXPECT_TRUE(ui.Focused() == "Ok" || ui.Focused() == "Close") << ui.Focused();
    }
    ui.Tap(Key::Down);
    EXPECT_EQ(ui.Focused(), "Ok");
    ui.Tap(Key::Return);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(playClicks, 0);

    window->SetActive(false);
    for (int i = 0; i < 5; ++i) ui.Frame();
    EXPECT_EQ(ui.Focused(), "Right") << "back where the player was before the window";
    (void)right;
}

TEST(Focus, AWindowSlidingInGetsItsFirstControlOnceItArrives) {
    Ui ui;
    ui.Widget(ui.canvas, "Page", {0, 0}, {300, 300});
    ui.Tap(Key::Up);
    EXPECT_EQ(ui.Focused(), "Page");

    // The window's big Close comes onto the screen before its marked OK does.
    Object* window = ui.Root("Window");
    window->AddComponent<Image>();
    window->rect().anchoredPosition = {0, -900};
    ui.Widget(window, "Close", {0, 420}, {500, 120});
    auto* ok = ui.Widget(window, "Ok", {0, -300}, {200, 80});
    ok->obj().AddComponent<FocusFirst>();
    std::vector<std::string> seen;
    for (int i = 0; i <= 30; ++i) {
        window->rect().anchoredPosition = {0, -900.f + 30.f * float(i)};
        ui.Frame();
        if (seen.empty() || seen.back() != ui.Focused()) seen.push_back(ui.Focused());
    }
    for (int i = 0; i < 8; ++i) ui.Frame();
    EXPECT_EQ(ui.Focused(), "Ok");
    // While the window moved the ring did not hop onto its Close on the way.
    EXPECT_EQ(seen, (std::vector<std::string>{"Page", "(none)"}));
}

TEST(Focus, KeysPressThroughTheControlsOwnHandlers) {
    Ui ui;
    auto* toggle = ui.Widget<Toggle>(ui.canvas, "Toggle", {0, 300}, {200, 100});
    auto* press = ui.Widget<PressButton>(ui.canvas, "Press", {0, 0}, {150, 100});
    auto* button = ui.Widget(ui.canvas, "Button", {0, -300}, {150, 100});
    int downs = 0, clicks = 0;
    press->onDown.AddListener([&] { ++downs; });
    button->onClick.AddListener([&] { ++clicks; });

    ui.Tap(Key::Return);  // only wakes the ring
    EXPECT_EQ(ui.Focused(), "Toggle");
    EXPECT_TRUE(toggle->isOn);
    ui.Tap(Key::Return);
    EXPECT_FALSE(toggle->isOn) << "a toggle flips as it would under a tap";
    ui.Tap(Key::Space);
    EXPECT_TRUE(toggle->isOn);

    ui.Tap(Key::Down);
    ASSERT_EQ(ui.Focused(), "Press");
    ui.KeyDown(Key::Return);
    EXPECT_EQ(downs, 1) << "a press button acts as the key goes down";
    EXPECT_TRUE(press->pressed());
    ui.KeyUp(Key::Return);
    EXPECT_FALSE(press->pressed());

    ui.Tap(Key::Down);
    ASSERT_EQ(ui.Focused(), "Button");
    ui.KeyDown(Key::Return);
    EXPECT_EQ(clicks, 0) << "a button clicks when the key is let go";
    ui.KeyUp(Key::Return);
    EXPECT_EQ(clicks, 1);
    // Held, then moved away before letting go: no click, nothing left pressed.
    ui.KeyDown(Key::Space);
    ui.Tap(Key::Up);
    ui.KeyUp(Key::Space);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed());
}

TEST(Focus, ATargetThatIsNotAButtonTakesTheFocusAndKeepsTheArrowsItUses) {
    Ui ui;
    ui.Widget(ui.canvas, "Above", {0, 250}, {300, 100});
    auto* slider = ui.Widget<Slider>(ui.canvas, "Slider", {0, 0}, {300, 60});
    ui.Widget(ui.canvas, "Right", {250, 0}, {60, 60});
    ui.Widget(ui.canvas, "Below", {0, -250}, {300, 100});
    ui.Tap(Key::Up);
    ASSERT_EQ(ui.Focused(), "Above");
    ui.Tap(Key::Down);
    ASSERT_EQ(ui.Focused(), "Slider");
    ui.Tap(Key::Right);
    ui.Tap(Key::Right);
    ui.Tap(Key::Left);
    EXPECT_EQ(slider->value, 6);
    EXPECT_EQ(ui.Focused(), "Slider") << "the arrows it used did not move the focus";
    ui.Tap(Key::Return);
    EXPECT_EQ(slider->presses, 1);
    ui.Tap(Key::Down);
    EXPECT_EQ(ui.Focused(), "Below");
    slider->obj().SetActive(false);
    ui.Tap(Key::Up);
    EXPECT_EQ(ui.Focused(), "Above") << "a hidden target is passed over";
}

TEST(Focus, ThePointerHidesTheRingAndTheNextKeyShowsItWhereItWas) {
    Ui ui;
    ui.Widget(ui.canvas, "Top", {0, 200}, {200, 100});
    ui.Widget(ui.canvas, "Bottom", {0, -200}, {200, 100});
    ui.Tap(Key::Up);
    ui.Tap(Key::Down);
    ASSERT_EQ(ui.Focused(), "Bottom");
    Object* ring = ui.world.roots().back().get();
    EXPECT_EQ(ring->name(), "FocusRing") << "drawn over everything else";
    EXPECT_TRUE(ring->activeSelf());

    // A tap on empty space: no control is pressed, but the ring goes.
    Input::QueuePointer({PointerPhase::Down, {20, 980}, 0, 0});
    ui.Frame();
    Input::QueuePointer({PointerPhase::Up, {20, 980}, 0, 0});
    ui.Frame();
    EXPECT_FALSE(Focus::Visible());
    EXPECT_FALSE(ring->activeSelf());
    // The mouse moving hides it too.
    ui.Tap(Key::Up);
    EXPECT_TRUE(Focus::Visible());
    Input::QueuePointerMove({300, 300});
    ui.Frame();
    EXPECT_FALSE(Focus::Visible());

    ui.Tap(Key::Up);  // shows it again, on the same control
    EXPECT_TRUE(Focus::Visible());
    EXPECT_EQ(ui.Focused(), "Bottom");
    ui.Tap(Key::Up);
    EXPECT_EQ(ui.Focused(), "Top");
}

TEST(Focus, MovingIntoAScrollAreaScrollsTheFocusedRowIntoView) {
    Ui ui;
    Object* view = ui.canvas->AddChild("View");
    view->rect().sizeDelta = {400, 300};
    view->AddComponent<Image>();
    view->AddComponent<RectMask>();
    auto* scroll = view->AddComponent<ScrollView>();
    Object* content = view->AddChild("Content");
    content->rect().anchorMin = {0, 1};
    content->rect().anchorMax = {1, 1};
    content->rect().pivot = {0.5f, 1};
    content->rect().sizeDelta = {0, 1200};
    scroll->content = content;
    for (int i = 0; i < 10; ++i) {
        Object* row = content->AddChild(("Row" + std::to_string(i)).c_str());
        row->rect().anchorMin = row->rect().anchorMax = {0.5f, 1};
        row->rect().pivot = {0.5f, 1};
        row->rect().anchoredPosition = {0, -120.f * float(i) - 10};
        row->rect().sizeDelta = {360, 100};
        row->AddComponent<Image>();
        row->AddComponent<Button>();
    }
    ui.Frames(1);
    EXPECT_EQ(Focus::Candidates(ui.world).size(), 10u) << "rows out of view can still be reached";

    ui.Tap(Key::Down);
    ASSERT_EQ(ui.Focused(), "Row0");
    for (int i = 0; i < 6; ++i) ui.Tap(Key::Down);
    ASSERT_EQ(ui.Focused(), "Row6");
    // Held down, the arrow goes on stepping after a pause.
    ui.KeyDown(Key::Down);
    EXPECT_EQ(ui.Focused(), "Row7");
    for (int i = 0; i < 20; ++i) ui.Frame();  // a third of a second: still
    EXPECT_EQ(ui.Focused(), "Row7");
    for (int i = 0; i < 6; ++i) ui.Frame();
    EXPECT_EQ(ui.Focused(), "Row8");
    ui.KeyUp(Key::Down);
    for (int i = 0; i < 30; ++i) ui.Frame();
    EXPECT_EQ(ui.Focused(), "Row8") << "let go, it stops";
    ui.Tap(Key::Up);
    ASSERT_EQ(ui.Focused(), "Row7");
    for (int i = 0; i < 60; ++i) ui.Frame();
    Rect v = Focus::CanvasRect(*scroll), r = Focus::CanvasRect(*Focus::Current());
    EXPECT_GE(r.y, v.y - 0.5f);
    EXPECT_LE(r.y + r.h, v.y + v.h + 0.5f);
    EXPECT_GT(scroll->normalizedPosition(), 0.3f);

    // Covered by a window, the area's rows are out of reach.
    Object* shade = ui.Root("Shade");
    shade->AddComponent<Image>();
    ui.Frame();
    EXPECT_TRUE(Focus::Candidates(ui.world).empty());
}

TEST(Focus, WhileARunIsPlayedTheArrowsPressGameButtonsAndTheFocusRests) {
    Ui ui;
    ui.Widget(ui.canvas, "A", {-150, 0});
    ui.Widget(ui.canvas, "B", {150, 0});
    ui.Tap(Key::Left);
    ASSERT_EQ(ui.Focused(), "A");

    Input::SetPlayMode(true);
    Input::QueueKeyboard(Key::Right, true, false);
    ui.Frame();
    EXPECT_TRUE(Input::GetButtonDown("Blue"));
    EXPECT_EQ(ui.Focused(), "(none)") << "the run's buttons are pressed, not focused";
    EXPECT_FALSE(ui.world.Find("FocusRing")->activeSelf());
    Input::SetPlayMode(false);
    Input::QueueKeyboard(Key::Right, false, false);
    ui.Frame();
    EXPECT_TRUE(Input::GetButtonUp("Blue")) << "let go although the mode changed while it was held";
    // After the run the focus starts afresh on the screen's first control, and the arrows steer.
    for (int i = 0; i < 4; ++i) ui.Frame();
    EXPECT_EQ(ui.Focused(), "A");
    ui.Tap(Key::Right);
    EXPECT_EQ(ui.Focused(), "B");
    EXPECT_TRUE(ui.world.Find("FocusRing")->activeSelf());
}

TEST(Input, KeysAndGamepadButtonsByMode) {
    struct Case {
        const char* what;
        bool play;
        Key key;       // or Unknown with a pad button
        Pad pad;
        Key wantKey;   // the key seen down (Unknown: none but the key itself)
        int wantButton;
    } cases[] = {
        {"menu: arrow is only a key", false, Key::Left, Pad::Count, Key::Left, -1},
        {"menu: letter still presses", false, Key::A, Pad::Count, Key::A, 0},
        {"menu: number still presses", false, Key::Num3, Pad::Count, Key::Num3, 2},
        {"play: arrow presses", true, Key::Down, Pad::Count, Key::Down, 1},
        {"menu: pad A is Return", false, Key::Unknown, Pad::A, Key::Return, -1},
        {"menu: pad B is the back key", false, Key::Unknown, Pad::B, Key::Escape, -1},
        {"menu: d-pad steers", false, Key::Unknown, Pad::Up, Key::Up, -1},
        {"play: pad X is red", true, Key::Unknown, Pad::X, Key::Unknown, 0},
        {"play: pad A is green", true, Key::Unknown, Pad::A, Key::Unknown, 1},
        {"play: pad B is blue", true, Key::Unknown, Pad::B, Key::Unknown, 2},
        {"play: d-pad right is blue", true, Key::Unknown, Pad::Right, Key::Unknown, 2},
        {"play: Back is still the back key", true, Key::Unknown, Pad::Back, Key::Escape, -1},
    };
    for (const Case& c : cases) {
        Input::Reset();
        Input::SetPlayMode(c.play);
        if (c.pad != Pad::Count) Input::QueuePad(c.pad, true);
        else Input::QueueKeyboard(c.key, true, false);
        Input::BeginFrame();
        if (c.wantKey != Key::Unknown) {
            EXPECT_TRUE(Input::GetKeyDown(c.wantKey)) << c.what;
        }
        for (int b = 0; b < 3; ++b) EXPECT_EQ(Input::GetButtonDown(Input::kButtons[b]), b == c.wantButton) << c.what << " " << b;
        // Going up lets go of what went down, whatever the mode is by then.
        Input::SetPlayMode(!c.play);
        if (c.pad != Pad::Count) Input::QueuePad(c.pad, false);
        else Input::QueueKeyboard(c.key, false, false);
        Input::BeginFrame();
        if (c.wantKey != Key::Unknown) {
            EXPECT_TRUE(Input::GetKeyUp(c.wantKey)) << c.what;
        }
        for (int b = 0; b < 3; ++b) EXPECT_FALSE(Input::GetButton(Input::kButtons[b])) << c.what << " " << b;
    }
    // Typing into a field: letters are only keys.
    Input::Reset();
    Input::QueueKeyboard(Key::A, true, true);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetButtonDown("Red"));
    EXPECT_EQ(PadFromName("start"), Pad::Start);
    EXPECT_EQ(PadFromName("Z"), Pad::Count);
    Input::Reset();
}
