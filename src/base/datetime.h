// The date forms that the formats carry.
#pragma once

#include <cstdint>
#include <optional>

#include "tessaro/tessaro.h"

namespace Korvane::Tessaro {

// No conversion validates a date: a recorder's clock is reported as it stood.
struct DATE_TIME_INFO {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;

    bool operator==(const DATE_TIME_INFO&) const = default;
};

// From the top bit down: 6 bits years since 2000, 4 month, 5 day, 5 hour, 6 minute, 6 second.
DATE_TIME_INFO PackedTimeToDateTime(uint32_t packed);

// Seconds since 1970-01-01 UTC, in local time. All 0 when the system cannot convert them.
DATE_TIME_INFO TimeToDateTime(int64_t seconds);

// The same for seconds since 1904-01-01 UTC.
DATE_TIME_INFO Mp4TimeToDateTime(int64_t seconds);

// Runs a clock on. A unit carries only when the one below it did, and a day beyond the end of its month
// becomes the first of the next.
void AdvanceClock(DATE_TIME_INFO& clock, uint32_t milliseconds);

// A date of the calendar as milliseconds since 1970-01-01, and back. Nothing for fields that name no day and
// time of the years -30000 to 30000.
std::optional<int64_t> CalendarMilliseconds(const DATE_TIME_INFO& date);
DATE_TIME_INFO CalendarDate(int64_t milliseconds);

DATE_TIME_INFO DateOf(const TZ_FRAME_INFO& frame);
void SetDate(TZ_FRAME_INFO& frame, const DATE_TIME_INFO& date);

}  // namespace Korvane::Tessaro
