// shifter decks rendering at the same time on two threads, as on the render workers.
#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/shifter/shifter.h"
#include "tests/support/deck_pair.h"
#include "tests/support/source_harness.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> grey_ramp(int32_t w, int32_t h, int32_t step)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * static_cast<size_t>(step));
    return tga_file(3, 8, static_cast<uint16_t>(w), static_cast<uint16_t>(h), bytes);
}

// Renders frames of two decks over their maps, on two threads at once or one after the
// other; returns each deck's last frame.
std::vector<std::vector<uint32_t>> run(bool threaded)
{
    source_env env(96, 40);
    source_data_tree tree;
    tree.put("shifter\\twirl_x.tga", grey_ramp(96, 40, 7));
    tree.put("shifter\\twirl_y.tga", grey_ramp(96, 40, 3));
    tree.put("shifter\\shift.tga", grey_ramp(96, 40, 5));
    source_deck a(env, shifter_proc, 1);
    source_deck b(env, shifter_proc, 2);
    a.load("shifter");
    for (source_deck *d : {&a, &b}) {
        d->reset();
        for (int32_t i = 0; i < 96 * 41; ++i)
            d->frame()[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    }
    a.read_lines({"step_x,1.5", "twirl", "fade_speed,120", "fire"});
    b.read_lines({"step_y,-0.75", "shift", "clear_count,5", "pos_x,7"});
    for (int k = 0; k < 20; ++k) {
        a.time_step(40);
        b.time_step(40);
        render_pair(a, b, threaded);
    }
    return frames_of(a, b, 96 * 40);
}

TEST(ShifterThreads, TwoDecksRenderAtOnceEachIntoItsOwnRow)
{
    coltab_fill_default();
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
}

} // namespace
