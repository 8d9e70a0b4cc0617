/*
 * Checks the log through what log_capture sees, what the entry list returns and what the title
 * callback receives. The log keeps its state from one test to the next, so the animation test
 * first steps to a known position.
 */
#include "engine/log.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> titles;
void record_title(const char *t) { titles.emplace_back(t); }

std::string newest_text()
{
    // The text is copied into the returned string before the guard gives up the lock.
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
    // Stopping right after TE. makes NUV the next title, and six tries cover the cycle from
    // whatever position it stands at.
    for (int i = 0; i < 6 && (titles.empty() || titles.back() != "TE."); ++i)
        log_printf("sync");
    titles.clear();
    for (int i = 0; i < 7; ++i)
        log_printf("> step < %d", i);
    log_set_title_target(nullptr);
    EXPECT_EQ(titles, (std::vector<std::string>{"NUV", "WRL", "QUI", "LLE", "VAN", "TE.", "NUV"}));
    EXPECT_TRUE(capture.has("> step < 6"));
}

TEST(Log, FormatAndPrintfAppendOneEntryEach)
{
    log_capture capture;
    int before = log_list_count();
    log_format("Datapack file not found: %s", "x");
    log_printf("> mixer < init");
    int after = log_list_count();
    if (before < 4096) {
        EXPECT_EQ(after, before + 2);
    }
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Datapack file not found: x", "> mixer < init"}));
    EXPECT_EQ(newest_text().size(), 3u);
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
    for (int i = 0; i < 5000; ++i)
        log_printf("line %d", i);
    EXPECT_EQ(log_list_count(), 4096);
    sys_lock_guard guard(log_lock());
    // Index 0 is the newest entry, so 4095 is the oldest one of a full list and 4096 lies just
    // past it.
    EXPECT_NE(log_list_text(4095), nullptr);
    EXPECT_EQ(log_list_text(4096), nullptr);
}
