/*
 * Pins down the short text of counts for integers and reals: which unit is chosen, how the rest is
 * cut off, and what happens at the ends of each type. The last test holds the results against the
 * width that kWidest promises.
 */
#include "core/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// Most pairs sit on either side of a unit change, where a wrong comparison would show: 999999 is
// still "999K", and one more is "1M".
TEST(NumberFormat, CutsToTheLargestUnitAtEveryBoundary) {
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "0"},
        {1, "1"},
        {999, "999"},
        {1'000, "1K"},
        {1'999, "1K"},  // cut, never rounded up
        {999'999, "999K"},
        {1'000'000, "1M"},
        {999'999'999, "999M"},
        {1'000'000'000, "1B"},
        {4'000'000'000, "4B"},
        {UINT32_MAX, "4B"},
        {999'999'999'999ULL, "999B"},
        {1'000'000'000'000ULL, "1T"},
        {UINT64_MAX, "9223372T"},  // beyond any record: held at the largest signed value
    };
    for (auto& [value, text] : cases) EXPECT_EQ(NumberFormat::Short(value), text) << value;
}

TEST(NumberFormat, EveryIntegerTypeOfARecordReadsTheSame) {
    EXPECT_EQ(NumberFormat::Short(uint32_t(4'000'000'000u)), "4B");
    EXPECT_EQ(NumberFormat::Short(int32_t(INT32_MAX)), "2B");
    EXPECT_EQ(NumberFormat::Short(int32_t(INT32_MIN)), "-2B");
    EXPECT_EQ(NumberFormat::Short(int64_t(INT64_MIN)), "-9223372T");
    EXPECT_EQ(NumberFormat::Short(int32_t(-999'999)), "-999K");
    EXPECT_EQ(NumberFormat::Short(int32_t(-1)), "-1");
}

// The fraction is dropped first, so -0.5 becomes 0 and loses its sign. A finite value that is too
// large, such as 1e30, is held at the limit.
TEST(NumberFormat, RealCountsAreTruncatedAndNonsenseReadsAsZero) {
    EXPECT_EQ(NumberFormat::Short(999.9), "999");
    EXPECT_EQ(NumberFormat::Short(143'000.f), "143K");
    EXPECT_EQ(NumberFormat::Short(-0.5), "0");
    EXPECT_EQ(NumberFormat::Short(4e9), "4B");
    EXPECT_EQ(NumberFormat::Short(1e30), "9223372T");
    EXPECT_EQ(NumberFormat::Short(std::numeric_limits<double>::quiet_NaN()), "0");
    EXPECT_EQ(NumberFormat::Short(std::numeric_limits<double>::infinity()), "0");
}

// Compares lengths in characters: -999999 gives "-999K", so kWidest needs at least five.
TEST(NumberFormat, NoThirtyTwoBitValueIsWiderThanTheWidestText) {
    const std::string widest = NumberFormat::kWidest;
    for (int64_t v : {int64_t(INT32_MIN), int64_t(-999'999), int64_t(-100'000), int64_t(-999), int64_t(0),
                      int64_t(999'999), int64_t(999'999'999), int64_t(UINT32_MAX)})
        EXPECT_LE(NumberFormat::Short(v).size(), widest.size()) << v;
}
