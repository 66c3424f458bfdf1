/*
 * Pins down the text format of a server time: six whole numbers separated by colons, from year to
 * second, in at most 1024 bytes. Two tables feed ParseServerTime bodies it must accept or reject,
 * and the last test checks that FormatServerTime output reads back to the same moment. No server
 * is involved.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/net/ServerTime.h"

using eng::DateTime;
using eng::FormatServerTime;
using eng::ParseServerTime;

TEST(ServerTime, ReadsSixIntegerFieldsOfARealMoment) {
    struct Case {
        std::string body;
        DateTime want;
    };
    // The longest case is 14 characters, 1009 spaces and a final digit, 1024 bytes in all, so it
    // also shows that the last byte is still read.
    const Case cases[] = {
        {"2019:7:3:15:4:59", {2019, 7, 3, 15, 4, 59}},
        {"2024:02:29:00:00:00", {2024, 2, 29, 0, 0, 0}},          // zero padding, leap day
        {" 2019 :\t7: 3:15:4:59\r\n", {2019, 7, 3, 15, 4, 59}},   // white space around fields
        {"+2019:+7:3:15:4:59", {2019, 7, 3, 15, 4, 59}},          // a leading plus sign
        {"2019:7:3:15:4:59:123", {2019, 7, 3, 15, 4, 59}},        // fields after the sixth are ignored
        {"2019:7:3:15:4:59:", {2019, 7, 3, 15, 4, 59}},
        {"2000:12:31:23:59:59", {2000, 12, 31, 23, 59, 59}},
        {"1:1:1:0:0:0", {1, 1, 1, 0, 0, 0}},
        {"9999:12:31:23:59:59", {9999, 12, 31, 23, 59, 59}},
        {"2019:7:3:15:4:" + std::string(1024 - 15, ' ') + "9", {2019, 7, 3, 15, 4, 9}},  // exactly 1 KiB
    };
    for (const auto& c : cases) {
        auto got = ParseServerTime(c.body);
        // Fatal, because the next line dereferences the result.
        ASSERT_TRUE(got.has_value()) << '"' << c.body << '"';
        EXPECT_EQ(*got, c.want) << '"' << c.body << '"';
    }
}

TEST(ServerTime, RejectsAnythingElse) {
    // Many cases sit one step past a limit: hour 24, minute 60, second 60, year 0 and year 10000.
    // The year 1900 divides by 100 but not by 400, so it has no leap day. The string with an
    // explicit length of 16 keeps its zero byte, which a plain literal would lose. Trailing spaces
    // are otherwise accepted, so the final case fails on size alone.
    const std::string cases[] = {
        "",
        "2019:7:3:15:4",                     // five fields
        "2019:7:3:15:4:",                    // sixth field empty
        "2019-07-03T15:04:59",
        "2019:7:3:15:4:5x",
        "2019:7:3:15:4:5.0",
        "2019:7:3:15:4:5 9",                 // space inside a number
        "2019:7:3:15:4:+-5",
        "2019:7:3:15:4:--5",
        "2019:7:3:15:4:-",
        "2019:7:3:15:4:0x1",
        "2019:7::15:4:59",
        std::string("2019:7:3:15:4:5\0", 16),
        "2023:2:29:0:0:0",                   // not a leap year
        "1900:2:29:0:0:0",
        "2019:13:1:0:0:0",
        "2019:0:1:0:0:0",
        "2019:4:31:0:0:0",
        "2019:7:0:0:0:0",
        "2019:7:3:24:0:0",
        "2019:7:3:15:60:0",
        "2019:7:3:15:4:60",
        "0:1:1:0:0:0",
        "-2019:7:3:15:4:59",
        "10000:1:1:0:0:0",
        "4294969315:7:3:15:4:59",            // 2019 + 2^32: must not wrap around to 2019
        "99999999999999999999:7:3:15:4:59",  // beyond 64 bits
        "<html><body>Service Unavailable</body></html>",
        "2019:7:3:15:4:59" + std::string(1024 - 16 + 1, ' '),  // one byte over 1 KiB
    };
    for (const auto& body : cases) EXPECT_FALSE(ParseServerTime(body).has_value()) << '"' << body << '"';
}

TEST(ServerTime, WritesFieldsWithoutPaddingAndReadsThemBack) {
    EXPECT_EQ(FormatServerTime({2019, 7, 3, 15, 4, 59}), "2019:7:3:15:4:59");
    EXPECT_EQ(FormatServerTime({2030, 1, 2, 0, 0, 5}), "2030:1:2:0:0:5");
    // The round trip covers the first and last years allowed and a leap day.
    for (DateTime t : {DateTime{1, 1, 1, 0, 0, 0}, DateTime{2024, 2, 29, 23, 59, 59}, DateTime{9999, 12, 31, 12, 30, 0}})
        EXPECT_EQ(ParseServerTime(FormatServerTime(t)), t);
}
