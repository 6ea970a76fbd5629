#include "base/datetime.h"

#include <gtest/gtest.h>

namespace Korvane::Tessaro::Test {
namespace {

TEST(DateTime, CarriesThroughTheCalendar)
{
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
    for (auto [clock, milliseconds, expected] : kCases) {
        AdvanceClock(clock, milliseconds);
        EXPECT_EQ(clock, expected) << expected.year;
    }
}

TEST(DateTime, ConvertsBothEpochsAndRefusesWhatCannotBeADate)
{
    constexpr int64_t kMidJuly2017 = 1500120000;
    EXPECT_EQ(TimeToDateTime(kMidJuly2017).year, 2017);
    EXPECT_EQ(TimeToDateTime(kMidJuly2017).month, 7);
    EXPECT_EQ(Mp4TimeToDateTime(kMidJuly2017 + 2082844800), TimeToDateTime(kMidJuly2017));
    EXPECT_EQ(TimeToDateTime(INT64_MAX), DATE_TIME_INFO{});
    EXPECT_EQ(Mp4TimeToDateTime(INT64_MIN), DATE_TIME_INFO{});
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
