// mtadist decks rendering at the same time on two threads, as on the render workers.
#include "sources/module_procs.h"
#include "sources/mtadist/mtadist.h"
#include "tests/support/deck_pair.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Renders frames of two decks, on two threads at once or one after the other; returns each
// deck's last frame.
std::vector<std::vector<uint32_t>> run(bool threaded)
{
    source_env env(96, 40);
    picture_world world;
    world.add("a.tga", "noise", 120, 60, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y); });
    world.add("b.tga", "noise", 96, 40, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y) << 16 | uint32_t(x); });
    mtadist_pictures.count = 0;
    source_deck a(env, mtadist_proc, 1);
    source_deck b(env, mtadist_proc, 2);
    a.load("mtadist");
    a.send(module_msg_all_loaded);
    for (source_deck *d : {&a, &b})
        d->reset();
    a.read_lines({"time1_amp,20", "time1_mul,40"});
    b.read_lines({"pic,b.tga", "time2,700", "hor_shift_speed,3"});
    for (int32_t t = 0; t < 2000; t += 40) {
        env.set_clock(t);
        render_pair(a, b, threaded);
    }
    mtadist_pictures.count = 0;
    return frames_of(a, b, 96 * 40);
}

TEST(MtadistThreads, TwoDecksRenderAtOnceEachIntoItsOwnRow)
{
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
}

} // namespace
