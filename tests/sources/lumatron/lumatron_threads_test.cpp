// lumatron decks rendering at the same time on two threads, as on the render workers.
#include "gfx/tables.h"
#include "sources/lumatron/lumatron.h"
#include "sources/module_procs.h"
#include "tests/support/deck_pair.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Renders frames of two drifting decks (each with its row's luminance plane, work frame and
// kept frame; one taking deck 0's previous frame), on two threads at once or one after the
// other; returns each deck's last frame.
std::vector<std::vector<uint32_t>> run(bool threaded)
{
    source_env env(96, 40);
    picture_world world;
    world.add("a.tga", "browser", 96, 40, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 2) << 8 | uint32_t(y * 6); });
    world.add("b.tga", "browser", 96, 40, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y * 3) << 16 | uint32_t(x); });
    lumatron_pictures.count = 0;
    source_deck a(env, lumatron_proc, 1);
    source_deck b(env, lumatron_proc, 2);
    for (source_deck *d : {&a, &b}) {
        d->load("lumatron");
        d->reset();
    }
    a.send(module_msg_all_loaded);
    auto &sa = a.instance_as<lumatron_state>();
    auto &sb = b.instance_as<lumatron_state>();
    sa.pic2 = 1;
    sa.range1_end = 120;
    sa.range2_start = 60;
    sa.range2_end = 255;
    sa.speed1_x = 1;
    sa.speed2_y = -1;
    sb.pic1 = 1;
    sb.pic2 = -1;
    sb.range1_end = 255;
    sb.range2_start = 100;
    sb.range2_end = 200;
    sb.speed2_x = 3;
    for (int32_t t = 0; t < 1600; t += 80) {
        env.set_clock(t);
        a.time_step(7);
        b.time_step(5);
        render_pair(a, b, threaded);
    }
    lumatron_pictures.count = 0;
    a.send(module_msg_shutdown);
    return frames_of(a, b, 96 * 40);
}

TEST(LumatronThreads, TwoDecksRenderAtOnceEachIntoItsOwnRow)
{
    coltab_fill_default();
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
}

} // namespace
