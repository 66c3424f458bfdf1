/*
 * Checks how InputManager ties titled buttons to captions, pictures and touch actions, how it
 * changes their pictures by panel name and title, and what its registry keeps once a button is
 * destroyed. The tests build buttons on a canvas, run one frame, and then register them as a named
 * panel through Init. Touches take the whole path from the input queue through UI dispatch to a
 * world step, so the button's own handling is tested along with the binding.
 */
#include <gtest/gtest.h>

#include "core/CustomButton.h"
#include "core/InputManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Widgets.h"
#include "tests/engine/TestWorld.h"

using namespace eng;

namespace {
struct Buttons : TestWorld {
    Object* canvas;
    InputManager* input;
    Buttons() {
        world.SetCanvasSize({600, 1000});
        canvas = world.CreateRoot("Canvas");
        canvas->rect().anchorMin = {0, 0};
        canvas->rect().anchorMax = {1, 1};
        canvas->rect().sizeDelta = {0, 0};
        input = InputManager::Instance();
    }
    // The tests place buttons 200 or more apart; at a width of 180 that leaves a gap of at least
    // 20, so a touch at one centre can't land on its neighbour.
    CustomButton* Make(const char* name, float x, bool label) {
        Object* o = canvas->AddChild(name);
        o->rect().anchoredPosition = {x, 0};
        o->rect().sizeDelta = {180, 180};
        o->AddComponent<Image>()->picture = {"ui/button_red"};
        auto* b = o->AddComponent<CustomButton>();
        b->pressedPicture = {"ui/button_red_down"};
        b->disabledPicture = {"ui/button_wide_grey"};
        // Without this child, Label() is null, which lets a test bind a button that has no caption
        // to write to.
        if (label) o->AddChild("Caption")->AddComponent<Text>()->text = "?";
        return b;
    }
    // The order matters: the event is queued, BeginFrame takes it into the current frame, and only
    // then can dispatch deliver it to the button.
    void Pointer(PointerPhase phase, CustomButton* b, int button = 0) {
        Input::QueuePointer({phase, b->obj().WorldCenter(), button, 3});
        Input::BeginFrame();
        UI::DispatchPointer(world);
        world.Step(1 / 60.f);
    }
};
}  // namespace

TEST(InputManager, BindsCaptionsPicturesAndActionsThatRunAtTheTouch) {
    Buttons w;
    CustomButton* labelled = w.Make("A", -200, true);
    CustomButton* bare = w.Make("B", 0, false);
    CustomButton* idle = w.Make("C", 200, true);
    w.Frames(1);
    int a = 0, b = 0;
    // The rows differ on purpose: a caption without a new picture, a picture without a caption,
    // and a button with no action.
    ButtonPanelDetails panel{"Panel", {{"0", labelled, {}, [&] { ++a; }},
                                       {"1", bare, {"ui/button_green"}, [&] { ++b; }},
                                       {"2", idle, {"ui/button_blue"}, nullptr}}};
    w.input->Init(panel);
    ASSERT_EQ(w.input->buttonPanelList.count("Panel"), 1u);
    EXPECT_EQ(labelled->Label()->text, "0");
    EXPECT_EQ(bare->Label(), nullptr);
    EXPECT_EQ(bare->normalPicture().name, "ui/button_green");
    EXPECT_EQ(labelled->normalPicture().name, "ui/button_red") << "no picture given: unchanged";
    EXPECT_EQ(idle->Label()->text, "2");
    EXPECT_EQ(idle->normalPicture().name, "ui/button_blue");
    EXPECT_EQ(idle->onDown.listenerCount(), 0u) << "no action binds nothing";

    w.Pointer(PointerPhase::Down, labelled);
    EXPECT_EQ(a, 1) << "at the touch, before the finger lifts";
    EXPECT_TRUE(labelled->pressed());
    w.Pointer(PointerPhase::Up, labelled);
    EXPECT_EQ(a, 1);
    w.Pointer(PointerPhase::Down, bare, 1);  // right mouse button
    w.Pointer(PointerPhase::Up, bare, 1);
    EXPECT_EQ(b, 0);
    w.Pointer(PointerPhase::Down, idle);
    w.Pointer(PointerPhase::Up, idle);
    // The sum is still 1 + 0, so touching the button without an action ran neither of the others.
    EXPECT_EQ(a + b, 1);

    // A second panel of a registered name is refused; clearing empties the registry.
    w.input->Init(ButtonPanelDetails{"Panel", {{"9", labelled, {}, [&] { a += 100; }}}});
    // The refused panel's action would add 100; a going from 1 to 2 shows that only the first
    // binding ran, and ran once.
    w.Pointer(PointerPhase::Down, labelled);
    w.Pointer(PointerPhase::Up, labelled);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(w.input->buttonPanelList.at("Panel").buttonDetailList.size(), 3u);
    w.input->ResetDictionary();
    EXPECT_TRUE(w.input->buttonPanelList.empty());
}

TEST(InputManager, ChangeButtonImageSwapsTheNormalAndPressedPicturesOfTheTitledButtons) {
    Buttons w;
    CustomButton* left = w.Make("A", -200, false);
    CustomButton* right = w.Make("B", 200, false);
    w.Frames(1);
    w.input->Init(ButtonPanelDetails{"Run", {{"0", left, {}, [] {}}, {"1", right, {}, [] {}}}});
    w.input->ChangeButtonImage("Run", "0", {"play/result_menu"}, {"play/result_menu_down"});
    // Title "7" matches neither "0" nor "1", so the call must leave both buttons as they are.
    w.input->ChangeButtonImage("Run", "7", {"play/result_next"}, {"play/result_next_down"});  // no such button
    EXPECT_EQ(left->normalPicture().name, "play/result_menu");
    EXPECT_EQ(left->pressedPicture.name, "play/result_menu_down");
    EXPECT_EQ(left->disabledPicture.name, "ui/button_wide_grey") << "other state pictures stay";
    EXPECT_EQ(right->normalPicture().name, "ui/button_red");
    // The fields were checked above; this press and release check that the new pictures also reach
    // the Image that is drawn.
    w.Pointer(PointerPhase::Down, left);
    EXPECT_EQ(left->obj().GetComponent<Image>()->picture.name, "play/result_menu_down");
    w.Pointer(PointerPhase::Up, left);
    EXPECT_EQ(left->obj().GetComponent<Image>()->picture.name, "play/result_menu");
}

TEST(InputManager, TheRegistryOutlivesTheButtonsItNames) {
    Buttons w;
    CustomButton* gone = w.Make("A", 0, false);
    w.Frames(1);
    w.input->Init(ButtonPanelDetails{"Old", {{"0", gone, {}, [] {}}}});
    gone->obj().Destroy();
    // The frame lets the destruction finish before the registry is used again.
    w.Frames(1);
    w.input->ChangeButtonImage("Old", "0", {"play/result_menu"}, {"play/result_menu_down"});  // must not touch freed memory
    // The entry itself stays in the list, and its buttonUI tests false once the button is gone.
    EXPECT_FALSE(w.input->buttonPanelList.at("Old").buttonDetailList[0].buttonUI);
}
