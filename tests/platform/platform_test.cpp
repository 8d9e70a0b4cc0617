/*
 * Compares the platform layer's basic services with fixed expected values or with what the C
 * library reports. The clock and random tests set state that outlives a single call, so each seeds
 * before it draws, and the local-time test releases the time it fixed. The path tests run tables
 * of names through several functions at once, so one row shows how the mappings of a name differ.
 * The file test follows one handle through reads, seeks and close, where each result depends on
 * the position the call before it left.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

TEST(Clock, MillisecondsAdvanceAcrossASleep)
{
    uint32_t before = sys_milliseconds();
    sys_sleep_ms(20);
    uint32_t elapsed = sys_milliseconds() - before; // unsigned difference survives a wrap
    EXPECT_GE(elapsed, 20u);
}

TEST(Clock, FixedLocalTimeIsReturnedUntilReleased)
{
    sys_local_time fixed{2026, 3, 5, 7, 8, 9};
    sys_fix_local_time(&fixed);
    sys_local_time t = sys_local_time_now();
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.second, 9);
    // Null ends the fixed time. Without this the comparison below would read 2026 instead of the
    // running clock.
    sys_fix_local_time(nullptr);
    // Released, it is the system's local time again: the C library's reading of the clock,
    // taken just before and just after (a second may turn in between).
    const std::time_t before = std::time(nullptr);
    const sys_local_time now = sys_local_time_now();
    const std::time_t after = std::time(nullptr);
    bool matches = false;
    // Either reading may match: if the clock turns from :59 to :00 between the first reading and
    // the call, the later one fits.
    for (std::time_t t : {before, after}) {
        std::tm local{};
        ASSERT_NE(localtime_r(&t, &local), nullptr);
        // The C library counts years from 1900 and months from 0, so March 2026 is tm_year 126 and
        // tm_mon 2.
        matches = matches || (now.year == local.tm_year + 1900 && now.month == local.tm_mon + 1 &&
                              now.day == local.tm_mday && now.hour == local.tm_hour &&
                              now.minute == local.tm_min && now.second == local.tm_sec);
    }
    EXPECT_TRUE(matches) << now.year << "-" << now.month << "-" << now.day << " " << now.hour << ":" << now.minute
                         << ":" << now.second;
}

TEST(Random, FirstDrawsFromSeedOne)
{
    sys_srand(1);
    // One step from seed 1 gives 1 * 214013 + 2531011 = 2745024, and 2745024 / 65536 is 41. The
    // next state, 3357800067, gives 51235, which without its top bit (32768) is 18467.
    EXPECT_EQ(sys_rand(), 41);
    EXPECT_EQ(sys_rand(), 18467);
    EXPECT_EQ(sys_rand(), 6334);
}

TEST(Random, OwnStateFollowsTheSameRuleApart)
{
    sys_srand(7);
    uint32_t own = 1;
    EXPECT_EQ(sys_rand_next(&own), 41);
    EXPECT_EQ(sys_rand_next(&own), 18467);
    // Two steps multiplied out, (1 * a + c) * a + c, in unsigned arithmetic that wraps at 32 bits
    // as the state does.
    EXPECT_EQ(own, 1u * 214013u * 214013u + 2531011u * 214013u + 2531011u);
    EXPECT_EQ(sys_rand_state(), 7u);
}

TEST(Random, EachThreadStartsAtOneAndKeepsItsOwnState)
{
    // Moves this thread's state away from 1, so that a new thread inheriting it could not draw 41
    // first.
    sys_srand(12345);
    sys_rand();
    std::vector<int> seen;
    sys_thread t([&] {
        for (int i = 0; i < 3; ++i)
            seen.push_back(sys_rand());
    });
    // The vector has no lock; the join is what makes it ready to be read here.
    t.join();
    EXPECT_EQ(seen, (std::vector<int>{41, 18467, 6334}));
    // The other thread's draws left this thread's sequence alone.
    uint32_t state = sys_rand_state();
    EXPECT_EQ(state, 12345u * 214013u + 2531011u);
}

TEST(Paths, MapsEngineNamesToLinuxPaths)
{
    struct row {
        const char *name;
        bool full;
        const char *native;
        const char *data_file;
        const char *pack_entry;
    };
    // Full paths keep their folder and case as data files; other names are lowercased and put
    // under dat/ unless they already start there. Pack entries are lowercase with backslashes.
    const row rows[] = {
        {"wendarolith\\coltab.dat", false, "wendarolith/coltab.dat", "dat/wendarolith/coltab.dat", "wendarolith\\coltab.dat"},
        {"Wendarolith\\DotCol.TGA", false, "Wendarolith/DotCol.TGA", "dat/wendarolith/dotcol.tga", "wendarolith\\dotcol.tga"},
        {"dat\\velm-010126-120000.tga", false, "dat/velm-010126-120000.tga", "dat/velm-010126-120000.tga", "dat\\velm-010126-120000.tga"},
        {"c:\\temp\\x.avi", true, "c:/temp/x.avi", "c:/temp/x.avi", "c:\\temp\\x.avi"},
        {"/tmp/Shot.tga", true, "/tmp/Shot.tga", "/tmp/Shot.tga", "\\tmp\\shot.tga"},
        {"list.txt", false, "list.txt", "dat/list.txt", "list.txt"},
        {"", false, "", "dat/", ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(sys_is_full_path(r.name), r.full);
        EXPECT_EQ(sys_native_path(r.name), r.native);
        EXPECT_EQ(sys_data_file_path(r.name), r.data_file);
        EXPECT_EQ(sys_pack_entry_name(r.name), r.pack_entry);
    }
}

TEST(Memory, PointerSwapExchangesWholePointers)
{
    uint32_t a[2] = {1, 2}, b[3] = {3, 4, 5};
    uint32_t *pa = a, *pb = b;
    sys_swap_pointers(pa, pb);
    EXPECT_EQ(pa, b);
    EXPECT_EQ(pb, a);
}

TEST(System, ExecutablePathAndFreeSpace)
{
    EXPECT_NE(sys_executable_path().find("test_platform"), std::string::npos);
    EXPECT_GT(sys_free_disk_bytes("."), 0);
    EXPECT_EQ(sys_free_disk_bytes("/no/such/folder/anywhere"), -1);
    EXPECT_GE(sys_cpu_count(), 1);
}

TEST(Paths, NamesThatStayInsideTheirFolder)
{
    // A part that is exactly ".." refuses the name, even in a/../b, which would end up inside
    // again. Dots within a longer part, as in ..x.txt, do no harm.
    const struct {
        const char *name;
        bool inside;
    } rows[] = {
        {"shot.tga", true},          {"lists\\a.txt", true},       {"a/b/c.txt", true},
        {"..x.txt", true},           {"x..\\y", true},             {".\\here.txt", true},
        {"..", false},               {"..\\escaped.txt", false},   {"../escaped.txt", false},
        {"a\\..\\..\\x", false},     {"lists\\..", false},         {"a/../b", false},
        {"/etc/passwd", false},      {"\\root.txt", false},        {"c:\\x.txt", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(sys_name_stays_inside(r.name), r.inside) << r.name;
}

TEST(Files, MemoryHandlesReadAndSeekLikeFiles)
{
    const char text[] = "line one\nline two";
    const int h = sys_file_open_memory(text, sizeof text - 1);
    ASSERT_GE(h, 0);
    char buffer[32] = {};
    EXPECT_EQ(sys_file_read(h, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "line");
    EXPECT_EQ(sys_file_seek(h, 0, sys_seek_end), static_cast<int64_t>(sizeof text - 1));
    EXPECT_EQ(sys_file_seek(h, 9, sys_seek_start), 9);
    // Asks for 32 bytes but gets the 8 that remain: 17 in all, less the offset 9.
    EXPECT_EQ(sys_file_read(h, buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(buffer, 8), "line two");
    EXPECT_EQ(sys_file_read(h, buffer, 1), 0);
    EXPECT_EQ(sys_file_close(h), 0);
    // Null is accepted as an empty file when the size is 0, but refused with -1 when a size is
    // claimed.
    const int empty = sys_file_open_memory(nullptr, 0);
    ASSERT_GE(empty, 0);
    EXPECT_EQ(sys_file_read(empty, buffer, 1), 0);
    sys_file_close(empty);
    EXPECT_EQ(sys_file_open_memory(nullptr, 5), -1);
}
