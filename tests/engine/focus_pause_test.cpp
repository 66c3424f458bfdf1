/*
 * Checks that losing window focus pauses a run and silences the master bus, and that a shake scale
 * of zero stills shakes without shortening them. The pause tests register a fake handler, send
 * focus events to a watcher, then read back its paused state, the handler's recorded calls and the
 * bus's peak. Handler, bus quiet and shake scale are shared beyond one test, so scoped objects
 * undo what each test sets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/MasterBus.h"
#include "engine/platform/FocusPause.h"
#include "engine/scene/Object.h"
#include "engine/tween/ShakeScale.h"
#include "engine/tween/Tween.h"

namespace {
struct FakeRun : eng::PauseHandler {
    bool wants = true;
    std::vector<bool> shown;
    bool WantsPause() const override { return wants; }
    void ShowPause(bool on) override { shown.push_back(on); }
};

// Declared after the handler and before the watcher, so destruction runs in reverse: the watcher
// goes first, then the registration, and the handler last, never leaving a dangling pointer
// registered.
struct Registered {
    explicit Registered(eng::PauseHandler* h) : h_(h) { eng::FocusPause::SetHandler(h); }
    ~Registered() { eng::FocusPause::ClearHandler(h_); }
    eng::PauseHandler* h_;
};

// The loudest a full-scale frame leaves the master bus at: 0 while everything is quiet.
int Heard() {
    // 30000 is close to the int16_t limit of 32767, so a peak of 0 must come from the bus and not
    // from a faint input.
    std::vector<int16_t> loud(882, 30000);
    return eng::AudioDevice::BusPeak(loud.data(), loud.size());
}
}  // namespace

TEST(FocusPause, ARunPausesInTheBackgroundAndOnlyAPressAfterwardsGoesOn) {
    FakeRun run;
    Registered reg(&run);
    eng::FocusPause focus(false);
    EXPECT_FALSE(focus.TakePress()) << "presses pass while playing";

    focus.FocusLost();
    EXPECT_TRUE(focus.paused());
    EXPECT_EQ(run.shown, std::vector<bool>{true});
    EXPECT_EQ(Heard(), 0) << "silent in the background";
    focus.FocusLost();  // minimised after losing focus: one pause
    EXPECT_EQ(run.shown.size(), 1u);

    focus.FocusGained();
    EXPECT_TRUE(focus.paused()) << "focus alone does not go on: the player may not be ready";
    EXPECT_GT(Heard(), 0) << "but the sound may come back";

    EXPECT_TRUE(focus.TakePress()) << "the press that goes on is not a game press";
    EXPECT_FALSE(focus.paused());
    EXPECT_EQ(run.shown, (std::vector<bool>{true, false}));
    EXPECT_FALSE(focus.TakePress());
}

TEST(FocusPause, MenusAndHeadlessRunsAreNeverPaused) {
    FakeRun menu;
    menu.wants = false;
    {
        Registered reg(&menu);
        eng::FocusPause focus(false);
        focus.FocusLost();
        EXPECT_FALSE(focus.paused());
        EXPECT_TRUE(menu.shown.empty());
        EXPECT_EQ(Heard(), 0) << "the menu goes on, quietly";
        focus.FocusGained();
        EXPECT_GT(Heard(), 0);
    }
    {
        eng::FocusPause focus(false);  // no scene asked for pauses
        focus.FocusLost();
        EXPECT_FALSE(focus.paused());
        EXPECT_FALSE(focus.TakePress());
    }
    FakeRun run;
    Registered reg(&run);
    // The handler still wants pauses here, so the true passed to the constructor is what makes the
    // difference from the first test.
    eng::FocusPause headless(true);
    headless.FocusLost();
    EXPECT_FALSE(headless.paused());
    EXPECT_TRUE(run.shown.empty());
    EXPECT_GT(Heard(), 0);
}

TEST(FocusPause, TheQuietEndsWhenTheWatcherDoes) {
    FakeRun run;
    Registered reg(&run);
    {
        // The inner scope destroys the watcher without any FocusGained, so its end alone has to
        // bring the sound back.
        eng::FocusPause focus(false);
        focus.FocusLost();
        ASSERT_EQ(Heard(), 0);
    }
    EXPECT_GT(Heard(), 0) << "a pause that ends with the program leaves no quiet behind";
}

TEST(ShakeScale, CalmEffectsKeepAShakesTimeButMoveNothing) {
    // Puts the scale back to 1 however the test ends, so later tests shake normally.
    struct Restore {
        ~Restore() { eng::SetShakeScale(1); }
    } restore;
    for (float scale : {1.f, 0.f}) {
        SCOPED_TRACE(scale);
        eng::SetShakeScale(scale);
        eng::TweenSystem tweens;
        eng::Object o("Layer");
        o.rect().anchoredPosition = {10, 20};
        bool done = false;
        tweens.Shake(&o, {50, 50}, 0.4f).OnComplete([&] { done = true; });
        tweens.ShakeRotation(&o, 30, 0.4f);
        float furthest = 0, turned = 0;
        // 20 ticks of 1/60 make 0.33 s, short of the 0.4 s shake; the 10 further ticks below reach
        // 0.5 s, past its end. The peaks are gathered on each tick because the object is back at
        // rest by the end.
        for (int i = 0; i < 20; ++i) {
            tweens.Tick(1.f / 60);
            furthest = std::max({furthest, std::abs(o.rect().anchoredPosition.x - 10),
                                 std::abs(o.rect().anchoredPosition.y - 20)});
            turned = std::max(turned, std::abs(o.rect().localRotation));
        }
        EXPECT_FALSE(done) << "a third of a second in";
        for (int i = 0; i < 10; ++i) tweens.Tick(1.f / 60);
        EXPECT_TRUE(done) << "the shake ends on time either way";
        if (scale > 0) {
            // The limits are a tenth of the strengths asked for, 50 and 30, which leaves room for
            // a shake that varies.
            EXPECT_GT(furthest, 5.f);
            EXPECT_GT(turned, 3.f);
        } else {
            EXPECT_EQ(furthest, 0.f);
            EXPECT_EQ(turned, 0.f);
        }
        EXPECT_EQ(o.rect().anchoredPosition.x, 10.f);
    }
}
