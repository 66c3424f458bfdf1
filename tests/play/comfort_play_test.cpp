// The play scene and the window's comfort: the pause card over a run that went to the
// background, the button marks and calm effects.
#include <gtest/gtest.h>

#include "engine/platform/FocusPause.h"
#include "engine/platform/UserConfig.h"
#include "play/PauseCard.h"
#include "tests/play/PlayWorld.h"

namespace {
// Comfort options for one test; the defaults come back after it.
struct Comfort {
    // Both flags are plain bools side by side, so their order matters: (false, true) keeps full
    // effects and turns the marks on.
    explicit Comfort(bool calm, bool marks) {
        eng::UserConfig::Current().Update([&](eng::UserPrefs& p) {
            p.reduceMotion = calm;
            p.buttonSymbols = marks;
        });
    }
    // Assigning a fresh UserPrefs resets every preference, not only the two set by the
    // constructor.
    ~Comfort() {
        eng::UserConfig::Current().Update([](eng::UserPrefs& p) { p = eng::UserPrefs{}; });
    }
};

// A missing object gives false just as an inactive one does, and an inactive parent hides its
// children here too.
bool Shown(PlayWorld& w, const std::string& path) {
    eng::Object* o = w.world.Find(path);
    return o && o->activeInHierarchy();
}
}  // namespace

TEST(PauseCard, ARunInTheBackgroundShowsTheCardAndAPressTakesItAway) {
    PlayWorld w;
    w.Own(1);
    w.Start(1);
    w.Frame();
    ASSERT_NE(eng::FocusPause::handler(), nullptr) << "the play scene takes the pause";
    EXPECT_FALSE(Shown(w, "Canvas/Pause/Card"));

    eng::FocusPause focus(false);
    // During the count-in already: the count-in is part of the run.
    focus.FocusLost();
    EXPECT_TRUE(focus.paused());
    EXPECT_TRUE(Shown(w, "Canvas/Pause/Card"));
    eng::Object* hint = w.world.Find("Canvas/Pause/Card/Panel/Hint");
    ASSERT_TRUE(hint);
    // The first letter is left out so that the check holds for a capital or a small P.
    EXPECT_NE(hint->GetComponent<eng::Text>()->text.find("ress any button"), std::string::npos) << "says how to go on";
    focus.FocusGained();
    EXPECT_TRUE(focus.TakePress());
    EXPECT_FALSE(Shown(w, "Canvas/Pause/Card"));

    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // No frame is run between this reading and TakePress, so the drop checked below has to come
    // from the three frames after the press.
    const float left = w.arcade()->TimeLeft();
    focus.FocusLost();
    ASSERT_TRUE(focus.paused()) << "and during the play";
    EXPECT_TRUE(Shown(w, "Canvas/Pause/Card"));
    EXPECT_TRUE(focus.TakePress());
    w.Frames(3);
    EXPECT_LT(w.arcade()->TimeLeft(), left) << "the clock runs again";

    w.arcade()->End(RunEnd::TimeUp);
    ASSERT_TRUE(w.Until(GameState::Result, 20));
    focus.FocusLost();
    EXPECT_FALSE(focus.paused()) << "the result page waits by itself";
    EXPECT_FALSE(Shown(w, "Canvas/Pause/Card"));
    focus.FocusGained();

    w.arcade()->ToMenu();
    w.Frames(2);
    EXPECT_EQ(eng::FocusPause::handler(), nullptr) << "the menu is not paused";
}

TEST(ComfortInPlay, ButtonMarksShowOnTheGameAndResultButtonsWhenAskedFor) {
    // Comfort is built before the world, so the scene starts with the options already set, and the
    // world is destroyed before the defaults return.
    for (bool marks : {false, true}) {
        SCOPED_TRACE(marks);
        Comfort c(false, marks);
        PlayWorld w;
        w.Own(2);  // three buttons
        w.Start(2);
        w.Frame();
        // The button itself must be shown first; otherwise a hidden button would make its mark
        // look switched off.
        for (int i = 0; i < 3; ++i) {
            const std::string b = "Canvas/ButtonTray/Button" + std::to_string(i);
            ASSERT_TRUE(Shown(w, b)) << b;
            EXPECT_EQ(Shown(w, b + "/Symbol"), marks) << b;
        }
        w.arcade()->End(RunEnd::TimeUp);
        ASSERT_TRUE(w.Until(GameState::Result, 20));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Shown(w, "Canvas/ButtonTray/Button" + std::to_string(i) + "/Symbol"), marks)
                << "on the result page's menu, replay and next too";
    }
}

TEST(ComfortInPlay, CalmEffectsDropTheFullScreenFlash) {
    for (bool calm : {false, true}) {
        SCOPED_TRACE(calm);
        Comfort c(calm, false);
        PlayWorld w;
        w.Own(1);
        w.Start(1);
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        w.Press(0);  // the stone lift flashes and shakes on every press
        // One comparison covers both cases: with calm false the state must be "Flash", with calm
        // true it must be anything else.
        EXPECT_EQ(w.arcade()->animOverlay->currentState() == "Flash", !calm);
    }
}
