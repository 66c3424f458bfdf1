/*
 * Drives the widgets the way a player would: pointer, key and text events are queued in Input, a
 * frame is begun, the pointer is dispatched to the world and the world is stepped, and then
 * callbacks and widget state are checked. The queue and the focused field are reached through
 * static calls rather than through the fixture, so an event must be queued before the BeginFrame
 * that is meant to see it. Positions are canvas units on a 600 by 1000 canvas, with y growing
 * upwards.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Widgets.h"

using namespace eng;

namespace {
// The canvas is stretched over the whole 600x1000 area and widgets are placed from its middle, so
// one at {-150, 0} is touched at {300 - 150, 500 + 0} = {150, 500}.
struct Ui : TestWorld {
    Object* canvas;
    Ui() {
        world.SetCanvasSize({600, 1000});
        canvas = world.CreateRoot("Canvas");
        canvas->rect().anchorMin = {0, 0};
        canvas->rect().anchorMax = {1, 1};
        canvas->rect().sizeDelta = {0, 0};
    }
    template <class T> T* Widget(const char* name, Vec2 pos, Vec2 size = {100, 100}) {
        Object* o = canvas->AddChild(name);
        o->rect().anchoredPosition = pos;
        o->rect().sizeDelta = size;
        // The Image goes on before the T; the pressed-picture test reads a button's targetImage
        // without setting it first.
        o->AddComponent<Image>();
        return o->AddComponent<T>();
    }
    // One frame with the pointer events queued before it.
    void Pointer(PointerPhase phase, Vec2 at, int button = 0) {
        // The order matters: queue, begin the frame, dispatch, step. A tap takes two calls, Down
        // and Up, so the press is held across a frame boundary.
        Input::QueuePointer({phase, at, button, 0});
        Input::BeginFrame();
        UI::DispatchPointer(world);
        world.Step(1 / 60.f);
    }
};
}  // namespace

TEST(Ui, ButtonClicksOnReleaseOverItPressButtonActsOnPrimaryDown) {
    Ui ui;
    auto* button = ui.Widget<Button>("B", {-150, 0});
    auto* press = ui.Widget<PressButton>("P", {150, 0});
    int clicks = 0, downs = 0;
    button->onClick.AddListener([&] { ++clicks; });
    press->onDown.AddListener([&] { ++downs; });
    Vec2 b{150, 500}, p{450, 500};

    ui.Pointer(PointerPhase::Down, b);
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(clicks, 0);
    ui.Pointer(PointerPhase::Up, b);
    EXPECT_EQ(clicks, 1);

    ui.Pointer(PointerPhase::Down, b);
    // The button reaches from y 450 to 550, so y 900 is well outside it.
    ui.Pointer(PointerPhase::Up, {300, 900});  // released elsewhere: no click
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed());

    ui.Pointer(PointerPhase::Down, p);
    EXPECT_EQ(downs, 1);  // at the touch, before any release
    ui.Pointer(PointerPhase::Up, p);
    ui.Pointer(PointerPhase::Down, p, 1);  // right mouse button
    EXPECT_EQ(downs, 1);
}

TEST(Ui, TopmostGraphicWinsAndGroupsCanBlockOrDisable) {
    Ui ui;
    auto* under = ui.Widget<Button>("Under", {0, 0});
    // Both buttons fill the same rectangle; Over is the later child of the canvas, which puts it
    // on top.
    auto* over = ui.Widget<Button>("Over", {0, 0});
    int u = 0, o = 0;
    under->onClick.AddListener([&] { ++u; });
    over->onClick.AddListener([&] { ++o; });
    Vec2 at{300, 500};
    ui.Pointer(PointerPhase::Down, at);
    ui.Pointer(PointerPhase::Up, at);
    EXPECT_EQ(o, 1);
    EXPECT_EQ(u, 0);

    auto* group = over->obj().AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;  // the pointer passes through to what lies beneath
    ui.Pointer(PointerPhase::Down, at);
    ui.Pointer(PointerPhase::Up, at);
    EXPECT_EQ(u, 1);

    // Neither count may move now: the disabled button does not click, and it still shields the one
    // beneath it, which it did not do with blocksRaycasts off.
    group->blocksRaycasts = true;
    group->interactable = false;  // still catches the pointer, but nothing acts
    ui.Pointer(PointerPhase::Down, at);
    ui.Pointer(PointerPhase::Up, at);
    EXPECT_EQ(o, 1);
    EXPECT_EQ(u, 1);
}

TEST(Ui, PressedPictureSwapsWhileHeldAndRestPictureCanChangeMeanwhile) {
    Ui ui;
    auto* button = ui.Widget<Button>("B", {0, 0});
    button->targetImage->picture = {"ui/button_red"};
    button->pressedPicture = {"ui/button_red_down"};
    ui.Pointer(PointerPhase::Down, {300, 500});
    EXPECT_EQ(button->targetImage->picture.name, "ui/button_red_down");
    // Changed while the pressed picture is showing. The release must bring up this new picture,
    // not the red one that was there when the press began.
    button->SetNormalPicture({"ui/icon_menu"});
    ui.Pointer(PointerPhase::Up, {300, 500});
    EXPECT_EQ(button->targetImage->picture.name, "ui/icon_menu");
}

TEST(Ui, ToggleFlipsAndTextFieldTakesTyping) {
    Ui ui;
    auto* toggle = ui.Widget<Toggle>("T", {-150, 0});
    Object* onMark = toggle->obj().AddChild("On");
    toggle->onGraphic = onMark;
    toggle->isOn = true;
    // Starts as true so that only a callback carrying false can change it. Later the silent switch
    // back to on must leave it false, which shows that no callback ran.
    bool seen = true;
    toggle->onValueChanged.AddListener([&](bool v) { seen = v; });
    ui.Pointer(PointerPhase::Down, {150, 500});
    ui.Pointer(PointerPhase::Up, {150, 500});
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FALSE(seen);
    EXPECT_FALSE(onMark->activeSelf());
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_FALSE(seen);

    auto* field = ui.Widget<InputField>("F", {150, 0});
    std::string ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
    ui.Pointer(PointerPhase::Down, {450, 500});
    ui.Pointer(PointerPhase::Up, {450, 500});
    ASSERT_TRUE(field->focused());
    // Typing needs no pointer dispatch: the step alone hands the queued text and keys to the
    // focused field.
    auto frame = [&] {
        Input::BeginFrame();
        ui.world.Step(1 / 60.f);
    };
    Input::QueueText("héllo");
    frame();
    // Backspace must remove one character, here the final "o". The two-byte "é" further in has to
    // come through whole.
    Input::QueueKey(Key::Backspace, true);
    frame();
    Input::QueueKey(Key::Backspace, false);
    // Return both reports the text through onEndEdit and gives up the focus.
    Input::QueueKey(Key::Return, true);
    frame();
    EXPECT_EQ(ended, "héll");
    EXPECT_FALSE(field->focused());
}


TEST(Ui, ScrollViewDragsWithoutClickingAndWheelScrollsWithinBounds) {
    Ui ui;
    Object* view = ui.canvas->AddChild("View");
    view->rect().sizeDelta = {400, 300};
    view->AddComponent<Image>();
    view->AddComponent<RectMask>();
    auto* scroll = view->AddComponent<ScrollView>();
    Object* content = view->AddChild("Content");
    // 900 of content in a view 300 high leaves 600 to scroll. Position 0 is the top and 1 the
    // bottom.
    content->rect().sizeDelta = {400, 900};
    scroll->content = content;
    Object* row = content->AddChild("Row");
    row->rect().anchorMin = row->rect().anchorMax = {0.5f, 1};
    row->rect().pivot = {0.5f, 1};
    row->rect().sizeDelta = {400, 100};
    row->AddComponent<Image>();
    int clicks = 0;
    row->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    ui.Frames(1);

    // The row sits at the top of the view: a plain tap clicks it.
    Vec2 rowAt{300, 500 + 150 - 50};
    // The view's top edge is at 500 + 150 = 650, and the middle of the 100 high row lies 50 below
    // it, at y 600.
    ui.Pointer(PointerPhase::Down, rowAt);
    ui.Pointer(PointerPhase::Up, rowAt);
    EXPECT_EQ(clicks, 1);

    // Pressed and pulled up by 200: the content follows and the row is not clicked.
    ui.Pointer(PointerPhase::Down, rowAt);
    // Four frames of 50 each end at 200, where the pointer is then released. That is about a third
    // of the 600 there is to scroll, comfortably over the 0.2 asked for below.
    for (int i = 1; i <= 4; ++i) {
        Input::QueuePointerMove(rowAt + Vec2{0, 50.f * float(i)});
        Input::BeginFrame();
        UI::DispatchPointer(ui.world);
        ui.world.Step(1 / 60.f);
    }
    ui.Pointer(PointerPhase::Up, rowAt + Vec2{0, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_GT(scroll->normalizedPosition(), 0.2f);

    // A long wheel run stops at the top.
    Input::QueuePointerMove({300, 500});
    Input::QueueWheel(50);
    Input::BeginFrame();
    UI::DispatchPointer(ui.world);
    // Two seconds of steps give the scrolling time to come to rest before the exact comparison
    // with 0.
    for (int i = 0; i < 120; ++i) ui.world.Step(1 / 60.f);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition(), 0.f);
    // Takes effect at once: the position is read back with no step in between.
    scroll->SetNormalizedPosition(1);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition(), 1.f);
}

TEST(Ui, ASceneLoadAskedForByATapWaitsForTheEndOfTheFrame) {
    Ui ui;
    ui.Write("layouts/scenes/Next.json", R"({"roots": [{"name": "Fresh"}]})");
    auto* button = ui.Widget<PressButton>("Go", {0, 0});
    bool ranToTheEnd = false;
    // The handler touches its own button after asking for the load, so a load that replaced the
    // scene on the spot would pull the object from under it.
    button->onDown.AddListener([&] {
        ui.world.LoadScene("Next");
        // The button and its object are still here while its handler runs.
        ranToTheEnd = button->obj().name() == "Go";
    });
    Input::QueuePointer({PointerPhase::Down, {300, 500}, 0, 0});
    Input::BeginFrame();
    {
        // Dispatches by hand instead of through Pointer, which also steps the world. That leaves a
        // moment after the input scope has closed and before the step, in which the old canvas
        // must still be found.
        World::InputScope input(ui.world);
        UI::DispatchPointer(ui.world);
    }
    EXPECT_TRUE(ranToTheEnd);
    EXPECT_NE(ui.world.Find("Canvas"), nullptr);
    ui.world.Step(1 / 60.f);
    EXPECT_EQ(ui.world.Find("Canvas"), nullptr);
    EXPECT_NE(ui.world.Find("Fresh"), nullptr);
}

TEST(Ui, AFocusedFieldThatGoesIsNoLongerFocused) {
    Ui ui;
    auto* field = ui.Widget<InputField>("F", {0, 0});
    field->Focus();
    EXPECT_EQ(InputField::Focused(), field);
    // Switching the object off drops the focus immediately, while the destroyed one further down
    // is checked only after a frame has run.
    field->obj().SetActive(false);
    EXPECT_EQ(InputField::Focused(), nullptr);
    field->obj().SetActive(true);
    field->Focus();
    field->obj().Destroy();
    ui.Frames(1);
    EXPECT_EQ(InputField::Focused(), nullptr);
}
