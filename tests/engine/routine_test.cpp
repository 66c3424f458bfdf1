/*
 * Runs coroutines on a bare component and counts frames to pin down when they start, wait, resume
 * and end. StartRoutine runs a body up to its first wait; after that the world's frames carry it
 * on, and world.routines() holds it until it ends or is stopped. The bodies report through logs,
 * counters and flags that they hold by reference, so those must outlive the routine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

using namespace eng;

namespace {
class Host : public Component {};

Routine Steps(std::vector<std::string>& log) {
    log.push_back("begin@" + std::to_string(Time::frameCount()));
    co_await Wait(0.5f);
    log.push_back("half@" + std::to_string(Time::frameCount()));
    co_await NextFrame();
    log.push_back("next@" + std::to_string(Time::frameCount()));
}

// The child's first step runs inside this await, which is why its "begin" is logged before
// StartRoutine returns.
Routine Outer(std::vector<std::string>& log) {
    co_await Steps(log);
    log.push_back("outer@" + std::to_string(Time::frameCount()));
}

Routine Throws(bool& reached) {
    // Waiting first moves the exception out of StartRoutine and into a later frame of the world.
    co_await NextFrame();
    throw std::runtime_error("boom");
    reached = true;
}
}  // namespace

TEST(Routine, RunsAtOnceToItsFirstWaitThenResumesOnTheFrameItsWaitEnds) {
    TestWorld tw;
    auto* host = tw.world.CreateRoot("H")->AddComponent<Host>();
    std::vector<std::string> log;
    host->StartRoutine(Outer(log));
    EXPECT_EQ(log, std::vector<std::string>{"begin@0"});
    // 29 frames come to about 0.483 s, just short of the 0.5 s wait.
    tw.Frames(29);
    EXPECT_EQ(log.size(), 1u);
    tw.Frames(1);  // 30 frames of 1/60 s make exactly 0.5 s
    EXPECT_EQ(log.back(), "half@30");
    tw.Frames(1);
    // The child ends and its parent goes on in the same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0", "half@30", "next@31", "outer@31"}));
    EXPECT_EQ(tw.world.routines().count(), 0u);
}

TEST(Routine, EndsWithItsOwnerOrWhenStoppedAndAFailureIsLoggedNotThrown) {
    TestWorld tw;
    Object* o = tw.world.CreateRoot("H");
    auto* host = o->AddComponent<Host>();
    std::vector<std::string> log;
    host->StartRoutine(Steps(log));
    o->SetActive(false);  // deactivation stops the object's routines
    tw.Frames(40);
    EXPECT_EQ(log.size(), 1u);

    // Activating again does not revive the stopped routine: the log grows only by the new
    // routine's "begin", from 1 to 2.
    o->SetActive(true);
    auto id = host->StartRoutine(Steps(log));
    host->StopRoutine(id);
    tw.Frames(40);
    EXPECT_EQ(log.size(), 2u);

    bool reached = false;
    host->StartRoutine(Throws(reached));
    tw.Frames(2);
    EXPECT_FALSE(reached);
    EXPECT_EQ(tw.world.routines().count(), 0u);
}

TEST(Routine, AsyncOperationsAndConditionsArePolledEachFrame) {
    TestWorld tw;
    auto* host = tw.world.CreateRoot("H")->AddComponent<Host>();
    // The state is held by shared_ptr, so setting done through op is seen by the waiting routine.
    auto op = AsyncOp<AsyncState>{std::make_shared<AsyncState>()};
    int stage = 0;
    bool flag = false;
    // A lambda coroutine reads its captures from the lambda object, not from the coroutine frame,
    // so the lambda must be a named local that outlives the routine.
    auto body = [&]() -> Routine {
        co_await op;
        stage = 1;
        co_await Until([&] { return flag; });
        stage = 2;
    };
    host->StartRoutine(body());
    tw.Frames(5);
    EXPECT_EQ(stage, 0);
    op.state->done = true;
    tw.Frames(1);
    EXPECT_EQ(stage, 1);
    flag = true;
    tw.Frames(1);
    EXPECT_EQ(stage, 2);
}

TEST(Routine, ARoutineMayStopItselfOrStartOthers) {
    TestWorld tw;
    auto* host = tw.world.CreateRoot("H")->AddComponent<Host>();
    int after = 0, started = 0;
    auto other = [&]() -> Routine {
        ++started;
        co_await NextFrame();
        ++started;
    };
    auto self = [&]() -> Routine {
        co_await NextFrame();
        host->StartRoutine(other());
        host->StopAllRoutines();  // the new one is stopped too: it belongs to the same host
        ++after;                  // the rest of this step still runs; the routine ends at its next wait
        co_await NextFrame();
        ++after;
    };
    host->StartRoutine(self());
    // The first frame does everything counted below. The other three would let a second step of
    // either routine show, raising after or started to 2.
    tw.Frames(4);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(tw.world.routines().count(), 0u);
}
