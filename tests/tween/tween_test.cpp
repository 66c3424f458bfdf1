/*
 * Steps a TweenSystem by hand with fixed time steps and compares object transforms, callback
 * counts and logs with values worked out from the elapsed time. A tween is configured through
 * chained calls, does nothing until a tick, and is then addressed by its id or its object. Most
 * tests share the fixture's system and objects; the loop and replay tests build fresh systems, and
 * the last test reaches the tweens through World::Step. The groups cover timing and callbacks,
 * loops, pausing and ending, changes made from inside callbacks, object lifetime, and shakes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"

using eng::Color;
using eng::Ease;
using eng::LoopMode;
using eng::Object;
using eng::TweenId;
using eng::TweenSystem;
using eng::Vec2;

namespace {

class TweenTest : public ::testing::Test {
protected:
    // The fixture owns the object. Holding it by unique_ptr keeps the returned pointer valid when
    // the vector grows.
    Object* Make(const std::string& name = "obj") {
        objects.push_back(std::make_unique<Object>(name));
        return objects.back().get();
    }
    // With the default step, Run(5) is half of a one-second tween and Run(10) the whole of it.
    void Run(int ticks, float dt = 0.1f) {
        for (int i = 0; i < ticks; ++i) tweens.Tick(dt);
    }

    // Members are destroyed in reverse order, so the objects go before the tween system, which may
    // still hold tweens for them at that point.
    TweenSystem tweens;
    std::vector<std::unique_ptr<Object>> objects;
};

}  // namespace

TEST_F(TweenTest, ObjectTweensMoveOneChannelEachAndLandExactlyOnTarget) {
    // One way of starting a tween, with the expected values at half time and at the end. read
    // returns a second channel as well, so a tween that disturbs a channel it does not own is
    // caught.
    struct Case {
        const char* name;
        std::function<void(TweenSystem&, Object*)> start;
        std::function<std::vector<float>(const eng::RectTransform&)> read;
        std::vector<float> halfway, end;
    };
    // Every object starts at position (10, 20), scale (1, 1), rotation 0.
    const std::vector<Case> cases = {
        {"Move", [](TweenSystem& t, Object* o) { t.Move(o, {110, -1180}, 1.f); },
         [](auto& r) { return std::vector<float>{r.anchoredPosition.x, r.anchoredPosition.y}; }, {60, -580},
         {110, -1180}},
        {"MoveX", [](TweenSystem& t, Object* o) { t.MoveX(o, -590, 1.f); },
         [](auto& r) { return std::vector<float>{r.anchoredPosition.x, r.anchoredPosition.y}; }, {-290, 20},
         {-590, 20}},
        {"MoveY", [](TweenSystem& t, Object* o) { t.MoveY(o, 0, 1.f); },
         [](auto& r) { return std::vector<float>{r.anchoredPosition.x, r.anchoredPosition.y}; }, {10, 10}, {10, 0}},
        {"Scale", [](TweenSystem& t, Object* o) { t.Scale(o, {0, 3}, 1.f); },
         [](auto& r) { return std::vector<float>{r.localScale.x, r.localScale.y}; }, {0.5f, 2}, {0, 3}},
        {"ScaleX", [](TweenSystem& t, Object* o) { t.ScaleX(o, -1, 1.f); },
         [](auto& r) { return std::vector<float>{r.localScale.x, r.localScale.y}; }, {0, 1}, {-1, 1}},
        {"ScaleY", [](TweenSystem& t, Object* o) { t.ScaleY(o, 0, 1.f); },
         [](auto& r) { return std::vector<float>{r.localScale.x, r.localScale.y}; }, {1, 0.5f}, {1, 0}},
        {"Rotate", [](TweenSystem& t, Object* o) { t.Rotate(o, -90, 1.f); },
         [](auto& r) { return std::vector<float>{r.localRotation, r.anchoredPosition.x}; }, {-45, 10}, {-90, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* o = Make();
        o->rect().anchoredPosition = {10, 20};
        c.start(tweens, o);
        // After 0.5 s of 1 s a linear tween is at the mean of start and target: for Move, (10 +
        // 110) / 2 = 60 and (20 - 1180) / 2 = -580.
        Run(5);
        auto mid = c.read(o->rect());
        for (size_t i = 0; i < mid.size(); ++i) EXPECT_NEAR(mid[i], c.halfway[i], 1e-3f);
        Run(5);
        // Exact equality: the last step must give the target itself, not an interpolation that
        // comes close. The tween is also gone within that same tick.
        EXPECT_EQ(c.read(o->rect()), c.end);
        EXPECT_FALSE(tweens.IsTweening(o));
    }
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, EndsOnTheTickThatReachesItsDurationDespiteRounding) {
    Object* o = Make();
    int completed = 0;
    // Three float steps of 0.1 need not add up to exactly 0.3, yet the third must end the tween.
    // After two steps it is at -1200 * 2 / 3 = -800.
    TweenId id = tweens.MoveY(o, -1200, 0.3f).OnComplete([&] { ++completed; }).id();
    Run(2);
    EXPECT_TRUE(tweens.IsRunning(id));
    EXPECT_NEAR(o->rect().anchoredPosition.y, -800, 1e-3f);
    Run(1);
    EXPECT_FALSE(tweens.IsRunning(id));
    EXPECT_EQ(o->rect().anchoredPosition.y, -1200);
    // Further ticks must not complete it again, and a finished id no longer finds a tween.
    Run(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.Get(id), nullptr);
}

TEST_F(TweenTest, EasingShapesTheWay) {
    Object* o = Make();
    tweens.MoveX(o, 100, 1.f).Ease(Ease::OutCubic);
    Run(5);
    // OutCubic at 0.5 is 1 - 0.5^3 = 0.875, hence 87.5 of 100.
    EXPECT_NEAR(o->rect().anchoredPosition.x, 87.5f, 1e-3f);
}

TEST_F(TweenTest, CallbacksRunStartThenUpdatesThenCompleteOnce) {
    std::vector<std::string> log;
    // The delay takes the first two ticks. Tick 2 uses it up with nothing left over, so the start
    // and an update with 0 fall there; ticks 3 to 5 give one, two and three thirds of 1000.
    // Rounding before the cast keeps a value just under 667 from being logged as 666.
    tweens.Value(0.f, 1000.f, 0.3f)
        .Delay(0.2f)
        .OnStart([&] { log.push_back("start"); })
        .OnUpdate([&](float v) { log.push_back("update " + std::to_string(int(std::round(v)))); })
        .OnComplete([&] { log.push_back("complete"); });
    Run(1);
    EXPECT_TRUE(log.empty()) << "nothing happens during the delay";
    Run(6);
    const std::vector<std::string> expected = {"start", "update 0", "update 333", "update 667", "update 1000",
                                               "complete"};
    EXPECT_EQ(log, expected);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEndsAndLeftoverTimeCarriesOver) {
    Object* o = Make();
    tweens.MoveX(o, 100, 1.f).Delay(0.25f);
    Run(2);
    EXPECT_EQ(o->rect().anchoredPosition.x, 0) << "still waiting";
    o->rect().anchoredPosition.x = 50;  // moved by someone else before the tween begins
    Run(1);                            // 0.05 s past the delay
    // The tween runs from 50 to 100 and is already 0.05 s in, so it is at 50 + 50 * 0.05 = 52.5.
    // With the start read at creation it would be at 5.
    EXPECT_NEAR(o->rect().anchoredPosition.x, 52.5f, 1e-3f);
}

TEST_F(TweenTest, ExplicitFromOverridesTheObjectsValue) {
    Object* o = Make();
    o->rect().localScale = {1, 1};
    // The target equals the object's present scale, so without From the value would stay at 1 and
    // the halfway check would fail.
    tweens.Scale(o, {1, 1}, 1.f).From(Vec2{0, 0});
    Run(5);
    EXPECT_NEAR(o->rect().localScale.x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, LoopModesAndCounts) {
    // A final value that is repeated in the list shows that no update follows completion.
    struct Case {
        const char* name;
        LoopMode mode;
        int count;
        std::vector<float> values;  // after each tick of 0.25 s on a 1 s tween from 0 to 1
        int loops;
        bool completes;
    };
    // A finished pass wraps at once: in clamp mode the tick at 1 s already shows the 0 of the next
    // pass, and only the last pass shows its 1. In ping-pong the turn has the same value from both
    // sides. OnLoop counts the changes from one pass to the next, so three passes give 2 loops.
    // Counts of 0 and -1 run without end, and LoopMode::None ignores its count of 5.
    const std::vector<Case> cases = {
        {"none", LoopMode::None, 5, {0.25f, 0.5f, 0.75f, 1, 1, 1}, 0, true},
        {"clamp twice", LoopMode::Clamp, 2, {0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 1, 1}, 1, true},
        {"ping-pong there and back", LoopMode::PingPong, 2, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0}, 1,
         true},
        {"ping-pong three ways", LoopMode::PingPong, 3,
         {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1, 1}, 2, true},
        {"ping-pong for ever", LoopMode::PingPong, -1,
         {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1, 0.75f}, 3, false},
        {"clamp for ever", LoopMode::Clamp, 0, {0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 0, 0.25f}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenSystem sys;
        // The start value lies outside 0 to 1, so a missing first update would show.
        float value = -1;
        int loops = 0, completes = 0;
        TweenId id = sys.Value(0.f, 1.f, 1.f)
                         .Loop(c.mode, c.count)
                         .OnUpdate([&](float v) { value = v; })
                         .OnLoop([&] { ++loops; })
                         .OnComplete([&] { ++completes; })
                         .id();
        std::vector<float> seen;
        for (size_t i = 0; i < c.values.size(); ++i) {
            sys.Tick(0.25f);
            seen.push_back(value);
        }
        ASSERT_EQ(seen.size(), c.values.size());
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.values[i], 1e-5f) << "tick " << i + 1;
        EXPECT_EQ(loops, c.loops);
        EXPECT_EQ(completes, c.completes ? 1 : 0);
        // The endless cases are still running after their last listed tick.
        EXPECT_EQ(sys.IsRunning(id), !c.completes);
    }
}

TEST_F(TweenTest, PingPongRetracesTheEasedPathOnTheWayBack) {
    std::vector<float> seen;
    // The way back uses the same curve with the fraction running down. Tick 5 is at fraction 0.75,
    // giving 0.75^2 = 0.5625, and tick 7 is at 0.25, giving 0.0625 as on tick 1. Easing the return
    // as a new InQuad move would give 0.9375 on tick 5.
    tweens.Value(0.f, 1.f, 1.f).Ease(Ease::InQuad).Loop(LoopMode::PingPong, 2).OnUpdate([&](float v) {
        seen.push_back(v);
    });
    Run(8, 0.25f);
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_NEAR(seen[0], 0.0625f, 1e-5f);
    EXPECT_NEAR(seen[6], 0.0625f, 1e-5f);
    EXPECT_NEAR(seen[4], 0.5625f, 1e-5f);
    EXPECT_EQ(seen[7], 0.f);
}

TEST_F(TweenTest, LongFrameOnAnEndlessShortLoopStaysOnItsPath) {
    float value = -1;
    tweens.Value(0.f, 1.f, 0.01f).Loop(LoopMode::PingPong).OnUpdate([&](float v) { value = v; });
    tweens.Tick(1000.0025f);  // 100000.25 passes: an even number of turns, a quarter into the next
    // The tolerance is wide because floats near 1000 lie about 0.00006 apart, which is already 0.6
    // percent of a 0.01 s pass.
    EXPECT_NEAR(value, 0.25f, 0.05f);
    EXPECT_EQ(tweens.count(), 1u);
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstTick) {
    Object* o = Make();
    int completed = 0;
    // A duration of zero gives no fraction to divide out, but the target must still be written and
    // the completion reported, both on the tick and not at creation.
    tweens.Move(o, {5, 6}, 0).OnComplete([&] { ++completed; });
    EXPECT_EQ(o->rect().anchoredPosition, Vec2(0, 0)) << "nothing happens before the tick";
    Run(1);
    EXPECT_EQ(o->rect().anchoredPosition, Vec2(5, 6));
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, PauseHoldsAndResumeContinues) {
    Object* o = Make();
    TweenId id = tweens.MoveX(o, 100, 1.f).id();
    Run(3);
    tweens.Pause(id);
    Run(10);
    // Three ticks before the pause give 30; the ten paused ticks must count neither now nor after
    // resuming, when two more ticks lead to 50.
    EXPECT_NEAR(o->rect().anchoredPosition.x, 30, 1e-3f);
    // A paused tween still counts as running, so IsRunning alone does not tell whether it moves.
    EXPECT_TRUE(tweens.IsRunning(id));
    EXPECT_TRUE(tweens.Get(id)->paused());
    tweens.Resume(id);
    Run(2);
    EXPECT_NEAR(o->rect().anchoredPosition.x, 50, 1e-3f);
}

TEST_F(TweenTest, PauseAndResumeByObjectReachItsTweensOnly) {
    Object* a = Make("a");
    Object* b = Make("b");
    tweens.MoveX(a, 100, 1.f);
    tweens.ScaleX(a, 2, 1.f);
    tweens.MoveX(b, 100, 1.f);
    // Pausing by object stops its position and scale tweens together, while the tween on b goes
    // on.
    tweens.Pause(a);
    Run(5);
    EXPECT_EQ(a->rect().anchoredPosition.x, 0);
    EXPECT_EQ(a->rect().localScale.x, 1);
    EXPECT_NEAR(b->rect().anchoredPosition.x, 50, 1e-3f);
    tweens.Resume(a);
    Run(5);
    EXPECT_NEAR(a->rect().anchoredPosition.x, 50, 1e-3f);
}

TEST_F(TweenTest, StopLeavesTheValueWhereItIsAndFinishJumpsToTheEnd) {
    Object* o = Make();
    int completes = 0;
    TweenId held = tweens.MoveY(o, 1920, 1.f).OnComplete([&] { ++completes; }).id();
    Run(4);
    tweens.Stop(held);
    Run(5);
    // Four ticks cover 1920 * 0.4 = 768, and a plain Stop keeps that value without reporting
    // completion.
    EXPECT_NEAR(o->rect().anchoredPosition.y, 768, 1e-2f);
    EXPECT_EQ(completes, 0);

    // Finishing a tween that has not started yet still runs start, update, complete in order.
    std::vector<std::string> log;
    TweenId finished = tweens.MoveY(o, 0, 1.f)
                           .Delay(5)
                           .OnStart([&] { log.push_back("start"); })
                           .OnUpdate([&](float y) { log.push_back("update " + std::to_string(int(y))); })
                           .OnComplete([&] { log.push_back("complete"); })
                           .id();
    Run(1);
    // The second argument asks for a finish: the rest of the 5 s delay is skipped and the single
    // update carries the target, which is 0 here.
    tweens.Stop(finished, true);
    EXPECT_EQ(o->rect().anchoredPosition.y, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update 0", "complete"}));
    EXPECT_FALSE(tweens.IsRunning(finished));

    // A ping-pong that goes there and back ends where it began.
    o->rect().anchoredPosition.x = 0;
    TweenId swing = tweens.MoveX(o, 180, 0.4f).Loop(LoopMode::PingPong, 2).id();
    Run(1);
    // After an even number of passes the end is the start value, so finishing must give 0 and not
    // the target of 180.
    tweens.Stop(swing, true);
    EXPECT_EQ(o->rect().anchoredPosition.x, 0);
}

TEST_F(TweenTest, CancelByIdAndByObject) {
    Object* a = Make("a");
    Object* b = Make("b");
    TweenId ax = tweens.MoveX(a, 100, 1.f).id();
    tweens.Rotate(a, 90, 1.f);
    // A value tween can have an owner too; it moves nothing on the object but is cancelled along
    // with it.
    tweens.Value(a, 0.f, 1.f, 1.f);
    TweenId bx = tweens.MoveX(b, 100, 1.f).id();
    EXPECT_NE(ax, bx);
    tweens.Cancel(0);  // no tween has id 0
    EXPECT_EQ(tweens.count(), 4u);
    Run(2);
    tweens.Cancel(a);
    EXPECT_FALSE(tweens.IsTweening(a));
    EXPECT_FALSE(tweens.IsRunning(ax));
    EXPECT_TRUE(tweens.IsRunning(bx));
    // Three of the four tweens belonged to a, so one is left.
    EXPECT_EQ(tweens.count(), 1u);
    Run(3);
    // Cancelling leaves the object where the first two ticks put it, at 20.
    EXPECT_NEAR(a->rect().anchoredPosition.x, 20, 1e-3f);
    EXPECT_NEAR(b->rect().anchoredPosition.x, 50, 1e-3f);
    tweens.CancelAll();
    EXPECT_EQ(tweens.count(), 0u);

    // Leaving a scene: tweens without an owner go, those of objects stay with their objects.
    int fired = 0;
    tweens.DelayedCall(0.5f, [&] { ++fired; });
    tweens.Value(0.f, 1.f, 1.f).OnComplete([&] { ++fired; });
    TweenId owned = tweens.DelayedCall(b, 0.5f, [&] { ++fired; }).id();
    tweens.CancelUnowned();
    EXPECT_EQ(tweens.count(), 1u);
    Run(10);
    // Just the call owned by b fires; the two without an owner were dropped before their time.
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(tweens.IsRunning(owned));
}

TEST_F(TweenTest, CallbacksMayCancelThemselvesAndOthersWhileTicking) {
    Object* o = Make();
    int updates = 0, completes = 0;
    TweenId self = 0;
    // The id is known only once the chain has been built, so the callback captures the variable by
    // reference. Updates run on ticks, by which time it has been assigned.
    self = tweens.MoveX(o, 100, 1.f)
               .OnUpdate([&] {
                   if (++updates == 2) tweens.Cancel(self);
               })
               .OnComplete([&] { ++completes; })
               .id();
    // A later tween cancelled by an earlier one in the same tick is not stepped again.
    int laterUpdates = 0;
    TweenId later = 0;
    // The call was made before the later tween and fires on tick 3, at 0.3 s. The later tween was
    // therefore updated on ticks 1 and 2 alone.
    tweens.DelayedCall(0.25f, [&] { tweens.Cancel(later); });
    later = tweens.Value(0.f, 1.f, 1.f).OnUpdate([&](float) { ++laterUpdates; }).id();
    Run(5);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(completes, 0);
    // The second update cancels the tween after its value has been applied, so the object stays at
    // 20.
    EXPECT_NEAR(o->rect().anchoredPosition.x, 20, 1e-3f);
    EXPECT_EQ(laterUpdates, 2);
    EXPECT_EQ(tweens.count(), 0u);

    // CancelAll from inside a callback ends everything, the caller included.
    int a = 0, b = 0;
    tweens.Value(0.f, 1.f, 1.f).OnUpdate([&] {
        ++a;
        tweens.CancelAll();
    });
    tweens.Value(0.f, 1.f, 1.f).OnUpdate([&] { ++b; });
    Run(3);
    EXPECT_EQ(a, 1);
    // The second tween's turn in the first tick comes after CancelAll, so it is never updated.
    EXPECT_EQ(b, 0);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, CompletionMayStartTheNextLegWhichBeginsNextTick) {
    // A sweep that turns round each time it arrives, started again from its own completion.
    Object* arrow = Make();
    // x is captured by value because the parameter is gone when the completion runs. sweep is
    // captured by reference and must exist for as long as ticks can complete a leg.
    std::function<void(float)> sweep = [&](float x) {
        tweens.MoveX(arrow, x, 0.2f).OnComplete([&, x] { sweep(-x); });
    };
    sweep(230);
    std::vector<float> xs;
    for (int i = 0; i < 7; ++i) {
        tweens.Tick(0.1f);
        xs.push_back(arrow->rect().anchoredPosition.x);
    }
    // Arrives at 230 on tick 2; the way back starts on tick 3 from there.
    EXPECT_EQ(xs[1], 230);
    // A leg takes two ticks. Halfway from 230 to -230 is 0, reached on tick 3; a new leg stepped
    // in the tick that created it would already be there on tick 2.
    EXPECT_NEAR(xs[2], 0, 1e-3f);
    EXPECT_EQ(xs[3], -230);
    EXPECT_NEAR(xs[4], 0, 1e-3f);
    EXPECT_EQ(xs[5], 230);
    EXPECT_EQ(tweens.count(), 1u);
}

TEST_F(TweenTest, ConfiguringReferenceSurvivesTweensStartedMeanwhile) {
    Object* o = Make();
    // The reference must stay valid while 2000 more tweens are added, so the storage may not move
    // existing tweens as it grows.
    auto& t = tweens.MoveX(o, 100, 1.f);
    for (int i = 0; i < 2000; ++i) tweens.Value(0.f, 1.f, 1.f);
    int completes = 0;
    t.Ease(Ease::InQuad).OnComplete([&] { ++completes; });
    Run(10);
    // The completion set through the old reference must reach the real tween.
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(o->rect().anchoredPosition.x, 100);
}

TEST_F(TweenTest, TweensOfADestroyedObjectEndSilently) {
    auto owner = std::make_unique<Object>("panel");
    Object* o = owner.get();
    int calls = 0;
    tweens.MoveX(o, 100, 1.f).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
    tweens.Value(o, 6.f, 1.f, 1.f).OnUpdate([&](float) { ++calls; }).OnComplete([&] { ++calls; });
    tweens.DelayedCall(o, 0.5f, [&] { ++calls; });
    tweens.Shake(o, {50, 50}, 1.f).OnComplete([&] { ++calls; });
    Run(2);
    // The counter is 4 here: two ticks with one update each from the move and the value tween.
    int before = calls;
    // Destroying the object must silence updates, completions and the delayed call alike. The next
    // ticks also remove the tweens, with no Cancel from the caller.
    owner.reset();
    Run(20);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(tweens.count(), 0u);

    // A missing object from the start: logged, and nothing runs.
    tweens.Move(nullptr, {1, 1}, 1.f).OnStart([&] { ++calls; });
    Run(1);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, DelayedCallsFireOnceAfterTheirTime) {
    std::vector<int> fired;
    tweens.DelayedCall(0.5f, [&] { fired.push_back(1); });
    // Made second but due first: calls fire by their time, not in the order they were made.
    tweens.DelayedCall(0.2f, [&] { fired.push_back(2); });
    Run(2);
    EXPECT_EQ(fired, std::vector<int>{2});
    Run(2);
    EXPECT_EQ(fired, std::vector<int>{2});
    // The tick that reaches 0.5 s exactly is the one that fires the first call.
    Run(1);
    EXPECT_EQ(fired, (std::vector<int>{2, 1}));
    Run(10);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(TweenTest, ValueAndPropertyTweensOfEachKind) {
    Vec2 v{};
    Color c{};
    tweens.Value(Vec2{0, 0}, Vec2{10, -10}, 1.f).OnUpdate([&](Vec2 x) { v = x; });
    tweens.Value(Color{0, 0, 0, 1}, Color{1, 0.5f, 0, 0}, 1.f).OnUpdate([&](Color x) { c = x; });
    Object* owner = Make();
    float alpha = 0.8f;
    // The delay uses two of the seven ticks, leaving half of the way from 1 to 0, so alpha is 0.5.
    // Had the getter been read at creation, it would be 0.4.
    tweens.Property(owner, [&] { return alpha; }, [&](float a) { alpha = a; }, 0.f, 1.f).Delay(0.2f);
    alpha = 1.f;  // the getter is read when the tween starts, not when it is made
    Run(7);
    EXPECT_NEAR(v.x, 7, 1e-4f);
    EXPECT_NEAR(v.y, -7, 1e-4f);
    EXPECT_NEAR(c.r, 0.7f, 1e-4f);
    EXPECT_NEAR(c.g, 0.35f, 1e-4f);
    EXPECT_NEAR(c.a, 0.3f, 1e-4f);
    EXPECT_NEAR(alpha, 0.5f, 1e-4f);
    Run(10);
    EXPECT_EQ(alpha, 0.f);
    EXPECT_EQ(c, (Color{1, 0.5f, 0, 0}));
}

TEST_F(TweenTest, MismatchedUpdateCallbackIsRefused) {
    Object* o = Make();
    int floats = 0, vecs = 0;
    // A move carries a Vec2, so the float callback is dropped. The refusal does not break the
    // chain: the matching callback set after it gets both ticks.
    tweens.Move(o, {1, 1}, 1.f).OnUpdate([&](float) { ++floats; }).OnUpdate([&](Vec2) { ++vecs; });
    Run(2);
    EXPECT_EQ(floats, 0);
    EXPECT_EQ(vecs, 2);
}

TEST_F(TweenTest, ShakeStaysWithinItsAmplitudeAndPutsTheObjectBack) {
    Object* o = Make();
    o->rect().anchoredPosition = {12.5f, -40.25f};
    float maxX = 0, maxY = 0;
    bool moved = false;
    int completes = 0;
    tweens.Shake(o, {50, 20}, 0.4f).OnComplete([&] { ++completes; });
    // 23 steps of 1/60 s make about 0.383 s, just short of the duration, so each sampled offset
    // comes from a running shake. The tick after the loop ends it.
    for (int i = 0; i < 23; ++i) {
        tweens.Tick(1 / 60.f);
        Vec2 d = o->rect().anchoredPosition - Vec2{12.5f, -40.25f};
        maxX = std::max(maxX, std::fabs(d.x));
        maxY = std::max(maxY, std::fabs(d.y));
        // Without this, a shake that never moved the object would pass the amplitude checks.
        moved = moved || d.Length() > 5;
    }
    Run(1);
    EXPECT_TRUE(moved);
    EXPECT_LE(maxX, 50.001f);
    EXPECT_LE(maxY, 20.001f);
    // The resting position must come back exactly; a small error would add up over repeated
    // shakes.
    EXPECT_EQ(o->rect().anchoredPosition, Vec2(12.5f, -40.25f));
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, OverlappingShakesAndOtherMovesLeaveNoDrift) {
    // A tap shakes the background again while the last shake is still running.
    Object* bg = Make();
    bg->rect().anchoredPosition = {3, 7};
    for (int tap = 0; tap < 12; ++tap) {
        // A shake lasts about twelve of these steps, so up to twelve overlap. If each took the
        // already shaken position as its resting place, the object would end up away from (3, 7).
        tweens.Shake(bg, {50, 50}, 0.4f);
        Run(1, 1 / 30.f);
    }
    Run(30, 1 / 30.f);
    EXPECT_EQ(bg->rect().anchoredPosition, Vec2(3, 7));

    // Something else places the object during a shake: that becomes its resting place.
    Object* plank = Make();
    tweens.Shake(plank, {50, 50}, 0.7f);
    Run(3, 1 / 30.f);
    // The shake is still running here, and ending it must not bring back the (0, 0) it started
    // from.
    plank->rect().anchoredPosition = {0, -300};
    Run(30, 1 / 30.f);
    EXPECT_EQ(plank->rect().anchoredPosition, Vec2(0, -300));

    // A move tween running alongside a shake ends on its target.
    Object* box = Make();
    tweens.Shake(box, {30, 30}, 0.5f);
    tweens.MoveX(box, 200, 0.3f);
    Run(30, 1 / 30.f);
    // x ends on the move's target although the shake outlasts the move, and y returns to 0.
    EXPECT_EQ(box->rect().anchoredPosition, Vec2(200, 0));
}

TEST_F(TweenTest, CancelledOrStoppedShakePutsTheObjectBackAtOnce) {
    Object* o = Make();
    o->rect().localRotation = 15;
    TweenId spin = tweens.ShakeRotation(o, 10, 1.f).id();
    Run(3, 1 / 30.f);
    EXPECT_NE(o->rect().localRotation, 15);
    // Unlike a cancelled move, which stays where it is, a cancelled shake restores the resting
    // value immediately, without waiting for a tick.
    tweens.Cancel(spin);
    EXPECT_EQ(o->rect().localRotation, 15);

    int completes = 0;
    TweenId shake = tweens.Shake(o, {40, 40}, 1.f).OnComplete([&] { ++completes; }).id();
    Run(3, 1 / 30.f);
    EXPECT_NE(o->rect().anchoredPosition, Vec2(0, 0));
    // Finishing a shake also restores the position at once, but reports completion as well.
    tweens.Stop(shake, true);
    EXPECT_EQ(o->rect().anchoredPosition, Vec2(0, 0));
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, ShakesReplayTheSameWay) {
    // Each trace uses a new system and object, so equal results mean that the offsets do not
    // depend on the clock or on random state kept between runs.
    auto trace = [] {
        TweenSystem sys;
        Object o("o");
        sys.Shake(&o, {50, 50}, 0.4f);
        std::vector<float> xs;
        for (int i = 0; i < 20; ++i) {
            sys.Tick(1 / 60.f);
            xs.push_back(o.rect().anchoredPosition.x);
        }
        return xs;
    };
    EXPECT_EQ(trace(), trace());
}

TEST(TweenWorld, WorldStepsItsTweensAndADestroyedObjectsTweensEnd) {
    eng::World world;
    Object* window = world.CreateRoot("Window");
    Object* coin = world.CreateRoot("Coin");
    int coinCalls = 0;
    world.tweens().MoveY(window, -1200, 0.3f).Ease(Ease::Linear);
    world.tweens().MoveX(coin, 600, 1.f).OnUpdate([&] { ++coinCalls; }).OnComplete([&] { ++coinCalls; });
    world.Step(0.1f);
    EXPECT_NEAR(window->rect().anchoredPosition.y, -400, 1e-3f);
    // One update from the first step; the count must stay at 1 after the coin is destroyed, with
    // neither further updates nor a completion.
    EXPECT_EQ(coinCalls, 1);
    coin->Destroy();
    world.Step(0.1f);
    world.Step(0.1f);
    world.Step(0.1f);
    // The window's tween reaches its end even though another object's tweens were dropped on the
    // way.
    EXPECT_EQ(window->rect().anchoredPosition.y, -1200);
    EXPECT_EQ(coinCalls, 1);
    EXPECT_EQ(world.tweens().count(), 0u);
}
