#include "base/datetime.h"

#include <chrono>
#include <ctime>
#include <utility>

#include "base/bytes.h"

namespace Korvane::Tessaro {
namespace {

constexpr int32_t kPackedBaseYear = 2000;
constexpr int32_t kTmBaseYear = 1900;
constexpr int64_t kSecondsFrom1904To1970 = 2082844800;
constexpr int32_t kMonthsPerYear = 12;

// Far beyond any date that a recording can have, and well inside what a 32-bit year can hold.
constexpr int64_t kTimeLimit = int64_t{1} << 48;

bool ToLocalTime(int64_t seconds, std::tm& local)
{
#if defined(_WIN32)
    // The C run time converts 1970 to 3000 only; an MP4 without a date has 1904. Beyond those years the zone
    // has no daylight rules, so its standard offset applies.
    const __time64_t time = seconds;
    if (_localtime64_s(&local, &time) == 0) {
        return true;
    }
    _tzset();
    constexpr int64_t kMillisecondsPerSecond = 1000;
    const int64_t shifted = (seconds - _timezone) * kMillisecondsPerSecond;
    const DATE_TIME_INFO date = CalendarDate(shifted);
    if (CalendarMilliseconds(date) != shifted) {
        return false;  // beyond the years that the calendar holds
    }
    local.tm_year = date.year - kTmBaseYear;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = date.hour;
    local.tm_min = date.minute;
    local.tm_sec = date.second;
    return true;
#else
    const auto time = static_cast<std::time_t>(seconds);
    return std::cmp_equal(time, seconds) && localtime_r(&time, &local) != nullptr;
#endif
}

// Adds to a unit that counts up to `limit`, and gives the carry.
int64_t Add(int32_t& unit, int64_t amount, int32_t limit)
{
    if (amount == 0) {
        return 0;
    }
    const int64_t sum = unit + amount;
    unit = static_cast<int32_t>(sum % limit);
    return sum / limit;
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    const auto last = std::chrono::year(year) / month / std::chrono::last;
    return static_cast<int32_t>(static_cast<unsigned>(last.day()));
}

}  // namespace

DATE_TIME_INFO PackedTimeToDateTime(uint32_t packed)
{
    const auto field = [packed](unsigned low, unsigned count) {
        return static_cast<int32_t>(Bits(packed, low, count));
    };
    return {kPackedBaseYear + field(26, 6),
            field(22, 4),
            field(17, 5),
            field(12, 5),
            field(6, 6),
            field(0, 6),
            0};
}

DATE_TIME_INFO TimeToDateTime(int64_t seconds)
{
    std::tm local{};
    if (seconds < -kTimeLimit || seconds > kTimeLimit || !ToLocalTime(seconds, local)) {
        return {};
    }
    return {local.tm_year + kTmBaseYear,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            0};
}

DATE_TIME_INFO Mp4TimeToDateTime(int64_t seconds)
{
    return seconds < -kTimeLimit ? DATE_TIME_INFO{} : TimeToDateTime(seconds - kSecondsFrom1904To1970);
}

void AdvanceClock(DATE_TIME_INFO& clock, uint32_t milliseconds)
{
    const int64_t seconds = Add(clock.millisecond, milliseconds, 1000);
    const int64_t minutes = Add(clock.second, seconds, 60);
    const int64_t hours = Add(clock.minute, minutes, 60);
    const int64_t days = Add(clock.hour, hours, 24);
    if (days == 0) {
        return;
    }
    clock.day = static_cast<int32_t>(std::min<int64_t>(clock.day + days, INT32_MAX));
    if (clock.month >= 1 && clock.month <= kMonthsPerYear &&
        clock.day > DaysInMonth(clock.year, clock.month)) {
        clock.day = 1;
        clock.year += clock.month / kMonthsPerYear;
        clock.month = clock.month % kMonthsPerYear + 1;
    }
}

std::optional<int64_t> CalendarMilliseconds(const DATE_TIME_INFO& date)
{
    using namespace std::chrono;
    constexpr int32_t kYearLimit = 30000;
    const auto within = [](int32_t value, int32_t low, int32_t high) {
        return value >= low && value <= high;
    };
    if (!within(date.year, -kYearLimit, kYearLimit) || !within(date.month, 1, 12) ||
        !within(date.day, 1, 31) || !within(date.hour, 0, 23) || !within(date.minute, 0, 59) ||
        !within(date.second, 0, 59) || !within(date.millisecond, 0, 999)) {
        return std::nullopt;
    }
    const year_month_day day{year(date.year), month(static_cast<unsigned>(date.month)),
                             std::chrono::day(static_cast<unsigned>(date.day))};
    if (!day.ok()) {
        return std::nullopt;
    }
    const auto time = sys_days(day) + hours(date.hour) + minutes(date.minute) + seconds(date.second) +
                      milliseconds(date.millisecond);
    return duration_cast<milliseconds>(time.time_since_epoch()).count();
}

DATE_TIME_INFO CalendarDate(int64_t milliseconds)
{
    using namespace std::chrono;
    const sys_time<std::chrono::milliseconds> time{std::chrono::milliseconds(milliseconds)};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    return {static_cast<int32_t>(date.year()),
            static_cast<int32_t>(static_cast<unsigned>(date.month())),
            static_cast<int32_t>(static_cast<unsigned>(date.day())),
            static_cast<int32_t>(clock.hours().count()),
            static_cast<int32_t>(clock.minutes().count()),
            static_cast<int32_t>(clock.seconds().count()),
            static_cast<int32_t>(clock.subseconds().count())};
}

DATE_TIME_INFO DateOf(const TZ_FRAME_INFO& frame)
{
    return {frame.year, frame.month, frame.day, frame.hour, frame.minute, frame.second, frame.millisecond};
}

void SetDate(TZ_FRAME_INFO& frame, const DATE_TIME_INFO& date)
{
    frame.year = date.year;
    frame.month = date.month;
    frame.day = date.day;
    frame.hour = date.hour;
    frame.minute = date.minute;
    frame.second = date.second;
    frame.millisecond = date.millisecond;
}

}  // namespace Korvane::Tessaro
