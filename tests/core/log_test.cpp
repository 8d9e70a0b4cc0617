/*
 * Checks the log through three outputs of one call: the captured line, the list entry and the
 * window title. The list holds the title texts, not the logged lines, and a six-step animation
 * supplies them. List and animation step live on from test to test, so the checks work from the
 * present state instead of assuming a fresh start. Tests that set a title target, the fixed clock
 * or the config table put them back before they end.
 */
#include "core/config.h"
#include "core/log.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
std::vector<std::string> titles;
void record_title(const char *t) { titles.emplace_back(t); }

// Holds the lock until the text is copied, since a later log call may drop or move the entry. The
// list must not be empty, so log something first.
std::string newest_text()
{
    sys_lock_guard guard(log_lock());
    return log_list_text(0);
}
}

TEST(Log, TitleAnimationCyclesThroughSixTexts)
{
    log_capture capture;
    // Find where the animation stands: log until the title NUV comes round.
    titles.clear();
    log_set_title_target(record_title);
    // Stopping right after TE. makes NUV the next title. Six calls go through the whole cycle, so
    // the loop ends in time from any starting step; the empty check keeps back() off an empty
    // vector.
    for (int i = 0; i < 6 && (titles.empty() || titles.back() != "TE."); ++i)
        log_printf("sync");
    titles.clear();
    // Seven calls, one more than the cycle has steps, so the wrap from TE. to NUV is seen too.
    for (int i = 0; i < 7; ++i)
        log_printf("> step < %d", i);
    log_set_title_target(nullptr);
    EXPECT_EQ(titles, (std::vector<std::string>{"NUV", "WRL", "QUI", "LLE", "VAN", "TE.", "NUV"}));
    EXPECT_TRUE(capture.has("> step < 6"));
}

TEST(Log, FormatAndPrintfAppendOneEntryEach)
{
    // Whatever ran before (the list may be full and drop its oldest entry on every call),
    // each call appends one title text: the text that was newest moves back by two, and the
    // two new ones follow it in the title cycle.
    const std::vector<std::string> cycle = {"NUV", "WRL", "QUI", "LLE", "VAN", "TE."};
    auto after = [&](const std::string &title) {
        auto at = std::find(cycle.begin(), cycle.end(), title);
        EXPECT_NE(at, cycle.end()) << title;
        // The remainder wraps the end of the cycle: TE. is at index 5, and (5 + 1) % 6 gives 0,
        // which is NUV.
        return at == cycle.end() ? std::string() : cycle[static_cast<size_t>(at - cycle.begin() + 1) % cycle.size()];
    };
    log_printf("before");
    const std::string newest_before = newest_text();
    const int count_before = log_list_count();
    log_capture capture;
    log_format("Datapack file not found: %s", "x");
    log_printf("> mixer < init");
    EXPECT_EQ(log_list_count(), std::min(count_before + 2, 4096));
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Datapack file not found: x", "> mixer < init"}));
    // Index 0 is the newest entry, so an append by another thread would shift all three texts; one
    // guard spans the reads. If the newest text was QUI, index 1 now holds LLE and index 0 holds
    // VAN.
    sys_lock_guard guard(log_lock());
    ASSERT_NE(log_list_text(2), nullptr);
    EXPECT_EQ(std::string(log_list_text(2)), newest_before);
    EXPECT_EQ(std::string(log_list_text(1)), after(newest_before));
    EXPECT_EQ(std::string(log_list_text(0)), after(after(newest_before)));
}

TEST(Log, FormatCutsLinesAt127Characters)
{
    log_capture capture;
    log_format("%s", std::string(300, 'a').c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].size(), 127u);
}

TEST(Log, TitleIsLeftAloneWithoutTarget)
{
    titles.clear();
    log_set_title_target(nullptr);
    log_capture capture;
    log_printf("after start-up");
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(Log, ListKeepsTheNewestEntries)
{
    log_capture capture;
    // 5000 calls overfill the list whatever it held before, so the count stops at 4096 and 4095 is
    // the last valid index, the oldest entry.
    for (int i = 0; i < 5000; ++i)
        log_printf("line %d", i);
    EXPECT_EQ(log_list_count(), 4096);
    sys_lock_guard guard(log_lock());
    EXPECT_NE(log_list_text(4095), nullptr);
    EXPECT_EQ(log_list_text(4096), nullptr);
}

TEST(Log, StartBannerBoxWithConfigNameAndTime)
{
    sys_local_time t{2025, 12, 31, 23, 59, 7};
    sys_fix_local_time(&t);
    // The whole table is copied because the test overwrites the file name twice; other tests would
    // otherwise see the altered name.
    config_store saved = config_table;
    std::strcpy(config_table.file_name, "wendarolith.ini");
    titles.clear();
    log_set_title_target(record_title);
    log_capture capture;
    log_start_banner();
    log_set_title_target(nullptr);

    const std::vector<std::string> &lines = capture.lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(titles.size(), 7u);
    const std::string rule(48, '*');
    EXPECT_EQ(lines[0], rule);
    EXPECT_EQ(lines[6], rule);
    EXPECT_NE(lines[1].find("WENDAROLITH"), std::string::npos);
    EXPECT_EQ(lines[3], "*     build: 0.79.0.0 beta                     *");
    // The name field is 33 wide: 48 less the 13 characters before it and the 2 after. This name
    // has 15 characters, so 18 blanks are added.
    EXPECT_EQ(lines[4], "*    config: wendarolith.ini                   *");
    EXPECT_EQ(lines[5], "* execution: 12/31/25 * 23:59:07               *");
    for (const std::string &line : lines)
        EXPECT_EQ(line.size(), 48u) << line;

    // A name of 33 characters or more gets no padding; the full field is printed.
    std::memset(config_table.file_name, 'n', sizeof config_table.file_name);
    capture.clear();
    log_start_banner();
    ASSERT_EQ(capture.lines().size(), 7u);
    EXPECT_EQ(capture.lines()[4], "*    config: " + std::string(256, 'n') + " *");

    config_table = saved;
    sys_fix_local_time(nullptr);
}

TEST(Log, CallsFromSeveralThreadsEachAppendOnce)
{
    titles.clear();
    log_set_title_target(record_title);
    // record_title appends to a plain vector with no lock of its own, so this test depends on the
    // log calling it from one thread at a time.
    log_capture capture;
    constexpr int threads = 4;
    constexpr int calls = 300;
    std::vector<sys_thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < calls; ++i)
                log_printf("worker %d call %d", t, i);
        });
    // All workers must have finished before the target is removed and the two lists are read
    // without a lock.
    for (sys_thread &w : workers)
        w.join();
    log_set_title_target(nullptr);

    EXPECT_EQ(capture.lines().size(), static_cast<size_t>(threads * calls));
    ASSERT_EQ(titles.size(), static_cast<size_t>(threads * calls));
    // The lock keeps the animation in order: each title follows the one before it.
    const std::vector<std::string> cycle = {"NUV", "WRL", "QUI", "LLE", "VAN", "TE."};
    // Starts at 1 because the first title depends on where earlier tests left the animation.
    for (size_t i = 1; i < titles.size(); ++i) {
        auto at = std::find(cycle.begin(), cycle.end(), titles[i - 1]);
        ASSERT_NE(at, cycle.end());
        size_t next = (static_cast<size_t>(at - cycle.begin()) + 1) % cycle.size();
        ASSERT_EQ(titles[i], cycle[next]) << i;
    }
}
