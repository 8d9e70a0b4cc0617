// The score that gen_q42 writes for the q42 source, and what the source shows when it
// plays it.
#include "platform/platform.h"
#include "sources/module_procs.h"
#include "sources/q42/q42.h"
#include "tests/support/run_tool.h"
#include "tests/support/source_harness.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace {

// Builds the value byte by byte, so neither alignment nor the host's byte order matters; bytes 10
// 01 00 00 (hex) give 0x110 = 272. Widening to uint32_t before the shift keeps the top byte out of
// the sign bit of an int. The caller must make sure that at + 3 lies inside the vector.
int32_t le32(const std::vector<uint8_t> &b, size_t at)
{
    return static_cast<int32_t>(uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
                                uint32_t{b[at + 3]} << 24);
}

TEST(gen_q42, a_full_score_in_time_order_on_the_figure_channels)
{
    temp_folder folder;
    ASSERT_EQ(run_tool("gen_q42", "inst.dat"), 0);
    const std::vector<uint8_t> bytes = temp_folder::read("inst.dat");
    // 11677 records of 24 bytes; asserting the size first keeps all the reads in the loop in
    // range.
    ASSERT_EQ(bytes.size(), 280248u);
    std::set<int32_t> channels;
    int32_t last_time = 0, triggers = 0, offs = 0;
    for (size_t k = 0; k < 11677; ++k) {
        // A record is six 32-bit values in the order read below, so record 2 starts at byte 48 and
        // its channel is at byte 52.
        const size_t at = k * 24;
        const int32_t time = le32(bytes, at), channel = le32(bytes, at + 4), trigger = le32(bytes, at + 8),
                      on = le32(bytes, at + 12), param = le32(bytes, at + 16), param2 = le32(bytes, at + 20);
        // Equal times are allowed, since several events may fall together; a negative first time
        // fails because last_time starts at 0.
        ASSERT_GE(time, last_time) << k;
        last_time = time;
        channels.insert(channel);
        ASSERT_TRUE((trigger == 1 && on == 1) || (trigger == 0 && on == 0)) << k;
        (trigger ? triggers : offs) += 1;
        ASSERT_TRUE(param >= 0 && param < 96) << k;
        // Only switched-on events of channels 7 and 12 carry a second parameter. Their off events
        // fall through to the last branch and must hold 0 like the other channels.
        if (on && channel == 7)
            ASSERT_TRUE(param2 >= 40 && param2 <= 112) << k;
        else if (on && channel == 12)
            ASSERT_TRUE(param2 >= 2 && param2 <= 6) << k;
        else
            ASSERT_EQ(param2, 0) << k;
    }
    // Comparing whole sets demands that each listed channel occurs and that no other does, so 0, 4
    // and 11 must be absent.
    EXPECT_EQ(channels, (std::set<int32_t>{1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 13}));
    EXPECT_GT(offs, 0);
    EXPECT_GT(triggers, offs);
    // Another run writes the same bytes.
    ASSERT_EQ(run_tool("gen_q42", "again.dat"), 0);
    EXPECT_EQ(temp_folder::read("again.dat"), bytes);
    EXPECT_EQ(run_tool("gen_q42", ""), 2);
}

// A figure's defining shape and how often the played score showed it.
struct figure_shape {
    const char *what;
    // Gets the state and the score row read after the same render, so a shape can require both a
    // channel that is on and enough live parts.
    std::function<bool(const q42_state &, const q42_row_data &)> shown; // after a render
    int32_t frames = 0;
    // Stays -1 until the shape is first seen, because 0 ms is a valid first time.
    int32_t first_ms = -1;
};

bool channel_on(const q42_row_data &row, int channel)
{
    return row.values[channel].on != 0;
}

// The caller supplies the test for a live element because the arrays hold different things, such
// as ages or heights; n must not exceed the array's length.
int32_t live_count(const int32_t *values, int n, const std::function<bool(int32_t)> &alive)
{
    int32_t live = 0;
    for (int k = 0; k < n; ++k)
        live += alive(values[k]) ? 1 : 0;
    return live;
}

// Plays the score as the demo shows it, at 1280 x 720 and 50 frames a second (a time step of
// one 20-ms period before every render, so two animation steps a render), and checks that
// every figure reaches the state in which it shows its shape within the first two minutes,
// and that the trail does not play alone through the first 15 seconds.
TEST(gen_q42, every_figure_shows_its_shape_within_two_minutes)
{
    constexpr int32_t width = 1280, height = 720, frame_ms = 20, play_ms = 120000;
    source_env env(width, height);
    source_data_tree tree;
    ASSERT_EQ(run_tool("gen_q42", "score.dat"), 0);
    // The score has to be in the tree under this name before the deck loads the source.
    tree.put("demos\\q42\\inst.dat", temp_folder::read("score.dat"));
    source_deck deck(env, q42_proc, 1);
    ASSERT_TRUE(deck.load("q42"));
    ASSERT_EQ(q42_event_count, q42_score_records);
    // A fixed seed, set before the reset, makes the random draws from sys_srand's generator repeat
    // from run to run.
    sys_srand(1);
    env.set_clock(0);
    deck.reset();
    figure_shape shapes[] = {
        {"the path trail", [](const q42_state &, const q42_row_data &r) { return channel_on(r, 1); }},
        {"the spiral burst", [](const q42_state &, const q42_row_data &r) { return channel_on(r, 5); }},
        {"two star-tunnel rings (the tunnel's spokes)",
         [](const q42_state &st, const q42_row_data &r) {
             // The channel being on is not enough: spokes need two rings active at once.
             int32_t rings = 0;
             for (const star_ring &ring : st.star_rings)
                 rings += ring.active ? 1 : 0;
             return channel_on(r, 2) && rings >= 2;
         }},
        {"two trail sparks (the amber polyline)",
         [](const q42_state &st, const q42_row_data &r) {
             return channel_on(r, 3) && live_count(st.fig_d_age, 64, [](int32_t age) { return age >= 0; }) >= 2;
         }},
        {"a branch tree",
         [](const q42_state &st, const q42_row_data &r) { return channel_on(r, 10) && st.branch_shown > 0; }},
        {"two rising bubbles (a dotted link)",
         [](const q42_state &st, const q42_row_data &r) {
             return channel_on(r, 6) && live_count(st.bubble_y, 64, [](int32_t y) { return y >= 0; }) >= 2;
         }},
        {"a bead chain with two live beads (a dotted link)",
         [](const q42_state &st, const q42_row_data &r) {
             bool linked = false;
             // The beads of 16 chains lie in one flat array, 15 to a chain, so bead 3 of chain 2
             // is element 33. Counting restarts for each chain, as two live beads in different
             // chains make no link.
             for (int chain = 0; chain < 16; ++chain) {
                 int32_t live = 0;
                 for (int bead = 0; bead < 15; ++bead)
                     live += st.fig_j_beads[15 * chain + bead].x >= 0 ? 1 : 0;
                 linked = linked || live >= 2;
             }
             return channel_on(r, 9) && linked;
         }},
        {"a sun with rays",
         [](const q42_state &, const q42_row_data &r) { return channel_on(r, 7) && r.values[7].param2 > 0; }},
        {"the orbit flower", [](const q42_state &, const q42_row_data &r) { return channel_on(r, 8); }},
        {"two corner marks (a joining line)",
         [](const q42_state &st, const q42_row_data &r) {
             int32_t live = 0;
             // A mark counts as live while its age is below 720 / 15 = 48.
             for (const corner_mark &m : st.corner_marks)
                 live += m.age < height / 15 ? 1 : 0;
             return channel_on(r, 13) && live >= 2;
         }},
        {"a mirror net of a cube wider than a point",
         [](const q42_state &, const q42_row_data &r) { return channel_on(r, 12) && r.values[12].param2 > 0; }},
    };
    int32_t first_with_others_ms = -1;
    // 6000 frames are played. Each sets the clock, steps the time and renders before the state and
    // row are read, so the shapes are judged on what was just drawn.
    for (int32_t ms = 0; ms < play_ms; ms += frame_ms) {
        env.set_clock(ms);
        deck.time_step(1);
        deck.render();
        const q42_state &st = deck.instance_as<q42_state>();
        const q42_row_data &row = q42_rows[deck.row()];
        for (figure_shape &shape : shapes)
            if (shape.shown(st, row)) {
                shape.frames += 1;
                if (shape.first_ms < 0)
                    shape.first_ms = ms;
                // The path trail is the first shape and is left out by its address, so this
                // records the first frame in which some other figure shows.
                if (&shape != &shapes[0] && first_with_others_ms < 0)
                    first_with_others_ms = ms;
            }
    }
    for (const figure_shape &shape : shapes) {
        EXPECT_GE(shape.first_ms, 0) << shape.what << " never shown";
        // The five frames, 100 ms of play, need not be consecutive.
        EXPECT_GE(shape.frames, 5) << shape.what << " shown in " << shape.frames << " frames, first at "
                                   << shape.first_ms << " ms";
    }
    // Needed beside the upper limit, since the -1 of a run with no other figure would pass that
    // one.
    EXPECT_GE(first_with_others_ms, 0);
    EXPECT_LT(first_with_others_ms, 15000) << "the trail plays alone until " << first_with_others_ms << " ms";
}

} // namespace
