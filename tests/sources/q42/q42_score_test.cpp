// Reading the score and replaying the records that come due.
#include "tests/sources/q42/q42_support.h"
#include "tests/support/log_capture.h"

#include <cstring>
#include <string>

namespace {

TEST(Q42Score, RecordsAreReadLittleEndianFieldByField)
{
    std::vector<uint8_t> bytes = q42_score_bytes_of({});
    const uint8_t first[24] = {0x10, 0x27, 0, 0,       // time 10000
                               0x0D, 0, 0, 0,          // channel 13
                               1, 0, 0, 0,             // trigger 1
                               0xFF, 0xFF, 0xFF, 0xFF, // on -1
                               0x5F, 0, 0, 0,          // param 95
                               0, 0, 0, 0x80};         // param2 INT32_MIN
    std::memcpy(bytes.data(), first, 24);
    ASSERT_EQ(q42_score_decode(bytes.data(), static_cast<int64_t>(bytes.size())), 11677);
    const q42_event &e = q42_events[0];
    EXPECT_EQ(e.time, 10000);
    EXPECT_EQ(e.channel, 13);
    EXPECT_EQ(e.trigger_flag, 1);
    EXPECT_EQ(e.on, -1);
    EXPECT_EQ(e.param, 95);
    EXPECT_EQ(e.param2, INT32_MIN);
    EXPECT_EQ(q42_events[11676].time, INT32_MAX);
}

class Q42Load : public Q42 {};

TEST_F(Q42Load, AMissingOrShortScoreIsEmptyAndLogged)
{
    struct load_case {
        const char *what;
        int64_t size; // bytes written; -1 writes no file
        int32_t count;
    };
    const load_case cases[] = {
        {"full", 280248, 11677}, {"longer", 280300, 11677}, {"one byte short", 280247, 0},
        {"one record", 24, 0},   {"empty", 0, 0},           {"missing", -1, 0},
    };
    for (const load_case &c : cases) {
        source_data_tree own;
        // Record 0 would fire at once on channel 1 if any part of the file were used.
        if (c.size >= 0)
            own.put("demos\\q42\\inst.dat", q42_score_bytes_of({{0, 1, 1, 1, 0, 0}}, static_cast<size_t>(c.size)));
        log_capture log;
        ASSERT_TRUE(deck.load("q42")) << c.what;
        EXPECT_EQ(q42_event_count, c.count) << c.what;
        EXPECT_EQ(log.contains("WARNING (q42) >> score demos\\q42\\inst.dat missing or short"), c.count == 0)
            << c.what;
        env.set_clock(500);
        deck.reset();
        deck.render();
        EXPECT_EQ(entry(1).on, c.count ? 1 : 0) << c.what;
        EXPECT_EQ(row().replay_cursor, c.count ? 1 : 0) << c.what;
    }
}

class Q42Replay : public Q42 {
protected:
    void render_at(int32_t elapsed)
    {
        env.set_clock(1000 + elapsed);
        deck.render();
    }
};

TEST_F(Q42Replay, DueRecordsOnlyInOrderTheLastOfAChannelWinning)
{
    load({
        {0, 1, 1, 1, 7, 8},     // 0
        {100, 2, 1, 1, 11, 12}, // 1
        {100, 2, 0, 1, 13, 14}, // 2: same channel, same render: its values win, the trigger is lost
        {300, 5, 1, 1, 15, 16}, // 3
        {200, 6, 1, 1, 17, 18}, // 4: out of order, waits for record 3
        {400, 63, 1, 1, 19, 20},
    });
    env.set_clock(1000);
    deck.reset();
    render_at(0);
    EXPECT_EQ(row().replay_cursor, 1);
    EXPECT_EQ(entry(1).on, 1);
    EXPECT_EQ(entry(1).param, 7);
    EXPECT_EQ(entry(1).param2, 8);
    render_at(99);
    EXPECT_EQ(row().replay_cursor, 1);
    render_at(150);
    EXPECT_EQ(row().replay_cursor, 3);
    EXPECT_EQ(entry(2).trigger_flag, 0);
    EXPECT_EQ(entry(2).on, 1);
    EXPECT_EQ(entry(2).param, 13);
    render_at(299);
    EXPECT_EQ(row().replay_cursor, 3);
    EXPECT_EQ(entry(6).on, 0);
    render_at(300);
    EXPECT_EQ(row().replay_cursor, 5);
    EXPECT_EQ(entry(5).param2, 16);
    EXPECT_EQ(entry(6).param2, 18);
    render_at(100000);
    EXPECT_EQ(row().replay_cursor, 6);
    EXPECT_EQ(entry(63).param2, 20);
}

TEST_F(Q42Replay, RecordsOutsideTheChannelsAreSkipped)
{
    load({
        {0, 64, 0x41, 0x42, 0x43, 0x44},
        {0, -1, 0x51, 0x52, 0x53, 0x54},
        {0, INT32_MIN, 0x61, 0x62, 0x63, 0x64},
        {0, 1000000, 0x71, 0x72, 0x73, 0x74},
        {0, 9, 1, 1, 5, 6},
    });
    env.set_clock(1000);
    deck.reset();
    const q42_row_data before = row();
    render_at(0);
    // All five spent; only channel 9 written; the path and the cursor untouched by the rest.
    EXPECT_EQ(row().replay_cursor, 5);
    EXPECT_EQ(std::memcmp(row().quad_points, before.quad_points, sizeof before.quad_points), 0);
    for (int ch = 0; ch < 64; ++ch)
        if (ch != 9) {
            EXPECT_EQ(std::memcmp(&entry(ch), &before.values[ch], sizeof(q42_value_entry)), 0) << ch;
        }
    EXPECT_EQ(entry(9).param2, 6);
}

TEST_F(Q42Replay, ResetsNeverRewindTheScore)
{
    load({{0, 1, 1, 1, 1, 0}, {500, 2, 1, 1, 2, 0}, {900, 3, 1, 1, 3, 0}});
    env.set_clock(1000);
    deck.reset();
    render_at(600);
    EXPECT_EQ(row().replay_cursor, 2);
    // A second showing: records 0 and 1 are spent; record 2 fires 900 ms after the new reset.
    env.set_clock(5000);
    deck.reset();
    EXPECT_EQ(entry(1).on, 0);
    EXPECT_EQ(entry(1).param, 1); // param and param2 kept
    env.set_clock(5899);
    deck.render();
    EXPECT_EQ(row().replay_cursor, 2);
    EXPECT_EQ(entry(1).on, 0);
    env.set_clock(5900);
    deck.render();
    EXPECT_EQ(row().replay_cursor, 3);
    EXPECT_EQ(entry(3).on, 1);
}

TEST_F(Q42Replay, TimesCompareSignedAgainstTheClockSinceTheReset)
{
    load({{-5, 1, 1, 1, 0, 0}, {0, 2, 1, 1, 0, 0}});
    // A reset time later than the clock: elapsed -1, so only the record at -5 is due.
    env.set_clock(2000);
    deck.reset();
    env.set_clock(1999);
    deck.render();
    EXPECT_EQ(row().replay_cursor, 1);
    // Across the clock's wrap the elapsed time is still 0.
    env.set_clock(INT32_MAX);
    deck.reset();
    deck.render();
    EXPECT_EQ(row().replay_cursor, 2);
}

TEST_F(Q42Replay, TheScoreEndsAfterItsLastRecord)
{
    std::vector<q42_event> all(11677, q42_event{0, 4, 1, 1, 0, 0});
    all.back() = {10, 7, 1, 1, 0, 42};
    load(all);
    env.set_clock(1000);
    deck.reset();
    render_at(10);
    EXPECT_EQ(row().replay_cursor, 11677);
    EXPECT_EQ(entry(7).param2, 42);
    entry(7).param2 = 0;
    deck.reset();
    render_at(100000);
    EXPECT_EQ(row().replay_cursor, 11677);
    EXPECT_EQ(entry(7).param2, 0);
    EXPECT_EQ(entry(4).on, 0);
}

} // namespace
