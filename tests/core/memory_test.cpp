/*
 * Checks allocation with its usage counter, the time stamps, the direction angles and a word swap.
 * The counter, the error flag and the fixed clock are global, so the tests compare with a value
 * read at the start or reset what they changed.
 */
#include "core/memory.h"
#include "platform/platform.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(AllocMem, CountsWhenAskedAndZeroFills)
{
    int64_t before = mem_usage.load();
    uint8_t *p = nullptr;
    ASSERT_EQ(alloc_mem(&p, 100, 1), 1);
    EXPECT_EQ(mem_usage.load(), before + 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], 0);
    std::free(p);
    ASSERT_EQ(alloc_mem(&p, 100, 0), 1);
    // Still 100 above the start: the uncounted block adds nothing, and the plain free above took
    // nothing off.
    EXPECT_EQ(mem_usage.load(), before + 100);
    std::free(p);
}

TEST(AllocMem, RefusedAllocationLogsAndFlags)
{
    log_capture capture;
    io_error_flag = 0;
    int64_t before = mem_usage.load();
    // A non-null start value shows that a refused allocation clears the pointer.
    void *p = reinterpret_cast<void *>(1);
    EXPECT_EQ(alloc_mem(&p, -5, 1), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(io_error_flag.load(), 1);
    EXPECT_EQ(mem_usage.load(), before);
    EXPECT_TRUE(capture.has("ALLOC_MEM ERROR [size:-5]"));
    // The flag stays set until someone clears it, and the file tests expect to find 0.
    io_error_flag = 0;
}

TEST(TimeStamp, DayMonthYearDashTime)
{
    sys_local_time t{2026, 3, 5, 7, 8, 9};
    sys_fix_local_time(&t);
    // Exactly 13 characters and the zero. With 8 bytes the stamp is cut to 7 characters, and the
    // result is the length written.
    char stamp[14];
    EXPECT_EQ(date_time_stamp(stamp), 13);
    EXPECT_STREQ(stamp, "050326-070809");
    char small[8];
    EXPECT_EQ(date_time_stamp(small), 7);
    EXPECT_STREQ(small, "050326-");
    t = {2026, 12, 31, 13, 45, 30};
    sys_fix_local_time(&t);
    EXPECT_EQ(time_of_day_ms(), 13 * 3600000 + 45 * 60000 + 30 * 1000);
    sys_fix_local_time(nullptr);
}

TEST(Direction, QuadrantsAndAxes)
{
    // A full turn is 512 or 1024 steps, growing from +x towards +y. Results may lie one step off
    // the exact eighth: 45 degrees gives 63, not 64, and +x gives 511, not 0. Equal points give
    // 256 in one function and 0 in the other.
    struct row { int x1, y1, x2, y2, a512, a1024; };
    const row rows[] = {
        {0, 0, 10, 10, 63, 127},   {0, 0, -10, 10, 193, 385}, {0, 0, -10, -10, 319, 639},
        {0, 0, 10, -10, 448, 896}, {0, 0, 10, 0, 511, 1023},  {0, 0, -10, 0, 256, 512},
        {0, 0, 0, 10, 129, 257},   {0, 0, 0, -10, 383, 767},  {5, 5, 5, 5, 256, 0},
        // Far-apart points: the differences do not fit 32 bits.
        {INT32_MIN, 0, INT32_MAX, 0, 511, 1023}, {0, INT32_MAX, 0, INT32_MIN, 383, 767},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.x2 << "," << r.y2);
        EXPECT_EQ(direction_angle_512(r.x1, r.y1, r.x2, r.y2), r.a512);
        EXPECT_EQ(direction_angle_1024(r.x1, r.y1, r.x2, r.y2), r.a1024);
    }
}

TEST(MemSwap32, ExchangesWords)
{
    uint32_t a = 1, b = 2;
    mem_swap32(&a, &b);
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 1u);
}
