// Millisecond clock, sleeps and local time over POSIX clocks.
#include "platform/platform.h"

#include <atomic>
#include <ctime>

// Elapsed time is read from the monotonic clock, which setting the date does not move, and
// calendar time from the system clock unless a fixed value has been set to stand in for it.
uint32_t sys_milliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // The cut to 32 bits wraps to 0 after about 49.7 days, so differences need unsigned
    // subtraction.
    return static_cast<uint32_t>(ms);
}

void sys_sleep_ms(uint32_t ms)
{
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted nanosleep leaves the remaining time in ts, so the next round sleeps only the
    // rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

namespace {
std::atomic<bool> time_is_fixed{false};
sys_local_time fixed_time{};
}

sys_local_time sys_local_time_now()
{
    if (time_is_fixed.load(std::memory_order_acquire))
        return fixed_time;
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0; a negative tm_isdst (unknown) becomes 0.
    return sys_local_time{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, local.tm_wday, local.tm_yday, local.tm_isdst > 0 ? 1 : 0};
}

void sys_fix_local_time(const sys_local_time *fixed)
{
    if (fixed) {
        fixed_time = *fixed;
        // Set after the value, with release, so that a reader whose acquire load sees true also
        // sees the value written before it.
        time_is_fixed.store(true, std::memory_order_release);
    } else {
        time_is_fixed.store(false, std::memory_order_release);
    }
}

int64_t sys_precise_ticks()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t sys_precise_frequency()
{
    return 1000000000;
}
