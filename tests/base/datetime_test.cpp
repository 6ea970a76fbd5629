/*
 * Checks that advancing a clock carries correctly through the calendar, and that seconds counted
 * from 1970 or from 1904 convert to the same local dates. Values too extreme for a date must give
 * an all-zero structure.
 */
#include "base/datetime.h"

#include <gtest/gtest.h>

#include <utility>

namespace Korvane::Tessaro::Test {
namespace {

TEST(DateTime, CarriesThroughTheCalendar)
{
    // 2024 has a 29 February; 2100, divisible by 100 but not by 400, has none. The last row is no
    // real date, and only its milliseconds change.
    const struct {
        DATE_TIME_INFO from;
        uint32_t milliseconds;
        DATE_TIME_INFO to;
    } kCases[] = {
        {{2023, 2, 28, 23, 59, 59, 990}, 20, {2023, 3, 1, 0, 0, 0, 10}},
        {{2024, 2, 28, 23, 59, 59, 990}, 20, {2024, 2, 29, 0, 0, 0, 10}},
        {{2100, 2, 28, 23, 59, 59, 990}, 20, {2100, 3, 1, 0, 0, 0, 10}},
        {{2024, 12, 31, 23, 59, 0, 0}, 61000, {2025, 1, 1, 0, 0, 1, 0}},
        {{2000, 0, 0, 31, 63, 63, 0}, 40, {2000, 0, 0, 31, 63, 63, 40}},
    };
    // Copied by value, because AdvanceClock changes the clock in place and the table is const.
    for (auto [clock, milliseconds, expected] : kCases) {
        AdvanceClock(clock, milliseconds);
        EXPECT_EQ(clock, expected) << expected.year;
    }
}

TEST(DateTime, ConvertsBothEpochsAndRefusesWhatCannotBeADate)
{
    // Noon UTC on 15 July, so year and month are the same in every time zone.
    constexpr int64_t kMidJuly2017 = 1500120000;
    EXPECT_EQ(TimeToDateTime(kMidJuly2017).year, 2017);
    EXPECT_EQ(TimeToDateTime(kMidJuly2017).month, 7);
    EXPECT_EQ(Mp4TimeToDateTime(kMidJuly2017 + 2082844800), TimeToDateTime(kMidJuly2017));
    EXPECT_EQ(TimeToDateTime(INT64_MAX), DATE_TIME_INFO{});
    EXPECT_EQ(Mp4TimeToDateTime(INT64_MIN), DATE_TIME_INFO{});
}

// An MP4 writer that has no date writes 0: 1904-01-01 00:00:00 UTC, a day earlier or later by the local zone.
TEST(DateTime, ConvertsDatesBefore1970)
{
    constexpr int64_t kDay = 86400;
    constexpr int64_t kDaysOf1904 = 366;
    for (const auto& [seconds, year] : {std::pair{int64_t{0}, 1904}, {kDaysOf1904 * kDay, 1905}}) {
        const DATE_TIME_INFO date = Mp4TimeToDateTime(seconds);
        const DATE_TIME_INFO next = Mp4TimeToDateTime(seconds + kDay);
        const bool onTheDay = date.year == year && date.month == 1 && date.day == 1;
        const bool dayBefore = date.year == year - 1 && date.month == 12 && date.day == 31;
        EXPECT_TRUE(onTheDay || dayBefore) << date.year << '-' << date.month << '-' << date.day;
        // If local time shows 31 December, a day later must be the 1st, otherwise the 2nd.
        EXPECT_EQ(next.day, onTheDay ? 2 : 1) << year;
        EXPECT_EQ(next.hour, date.hour) << year;
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
