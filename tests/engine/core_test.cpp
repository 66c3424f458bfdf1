/*
 * Tests the engine's core value types: calendar ticks and date parsing, the device clock driven by
 * frames, seeded random numbers, colours and affine transforms. The clock test changes the shared
 * Time state and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Clock.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace eng;

TEST(Clock, TicksMatchTheSaveFormatsCalendarAndRoundTrip) {
    // 100-ns ticks since 0001-01-01: known values of the platform's calendar.
    EXPECT_EQ((DateTime{1, 1, 1, 0, 0, 0}).Ticks(), 0);
    // 719162 days lie before 1970; times 86400 seconds and 10000000 ticks per second, that gives
    // this value.
    EXPECT_EQ((DateTime{1970, 1, 1, 0, 0, 0}).Ticks(), 621355968000000000LL);
    EXPECT_EQ((DateTime{2000, 2, 29, 12, 30, 15}).Ticks(), 630874242150000000LL);
    DateTime t{2026, 12, 23, 9, 59, 59, 1234567};
    EXPECT_EQ(DateTime::FromTicks(t.Ticks()), t);

    struct Case { const char* text; bool ok; } cases[] = {
        {"2026-12-23T09:00:00", true}, {"2024-02-29T23:59:59", true}, {"2026-02-29T10:00:00", false},
        {"2026-13-01T10:00:00", false}, {"2026-12-23 09:00:00", false}, {"2026-12-23T24:00:00", false},
        {"1900-02-29T00:00:00", false}, {"2000-02-29T00:00:00", true}, {"", false}};
    for (auto& c : cases) EXPECT_EQ(DateTime::Parse(c.text).has_value(), c.ok) << c.text;
}

TEST(Clock, SteppedDeviceClockRunsWithGameTime) {
    // Sixty frames of 1/60 s add one second, which carries 09:59:59 over the hour.
    SteppedClock clock((DateTime{2026, 12, 23, 9, 59, 59}).Ticks());
    Time::SetDevice(&clock);
    Time::Reset();
    for (int i = 0; i < 60; ++i) Time::BeginFrame(1.0f / 60.0f);
    EXPECT_EQ(DateTime::FromTicks(Time::NowTicks()).ToString(), "2026-12-23T10:00:00");
    EXPECT_NEAR(Time::time(), 1.0, 1e-4);
    EXPECT_EQ(Time::frameCount(), 60u);
    // The clock is a local variable, so Time must let go of it before the test returns.
    Time::SetDevice(nullptr);
    Time::Reset();
}

TEST(Random, IntegersIncludeTheLowerBoundExcludeTheUpperRealsIncludeBoth) {
    Random r(42);
    std::map<int, int> counts;
    for (int i = 0; i < 30000; ++i) counts[r.Range(0, 3)]++;
    ASSERT_EQ(counts.size(), 3u);
    // Each value is expected 10000 times with a standard deviation of about 82, so 500 is a wide
    // margin.
    for (auto& [v, n] : counts) EXPECT_NEAR(n, 10000, 500) << v;
    // An empty or reversed range gives the lower bound.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);

    // Both start at the wrong end, so the first draw replaces them. Of 200000 even draws, about 20
    // fall within 1e-4 of either end.
    float lo = 1, hi = 0;
    Random small(1);
    for (int i = 0; i < 200000; ++i) {
        float v = small.Range(0.f, 1.f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
    }
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);

    Random a(9), b(9);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Next(), b.Next());
}

TEST(Math, ColoursParseAndAffineInverts) {
    EXPECT_EQ(Color::Parse("#ff0000"), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(Color::Parse("ff0000").has_value());
    EXPECT_FALSE(Color::Parse("#ff00zz").has_value());
    auto c = Color::Parse("#00000080");
    ASSERT_TRUE(c);
    // The last two digits are the alpha: hex 80 is 128 of 255.
    EXPECT_NEAR(c->a, 128 / 255.f, 1e-6);
    Affine m = Affine::Trs({10, 20}, 30, {2, 3});
    auto inv = m.Inverse();
    ASSERT_TRUE(inv);
    Vec2 p = inv->Apply(m.Apply({5, -7}));
    EXPECT_NEAR(p.x, 5, 1e-4);
    EXPECT_NEAR(p.y, -7, 1e-4);
}
