// picmaze decks rendering at the same time on two threads, as on the render workers.
#include "gfx/tables.h"
#include "platform/platform.h"
#include "sources/module_procs.h"
#include "sources/picmaze/picmaze.h"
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
    world.add("a.tga", "browser", 120, 50, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 2) << 8 | uint32_t(y); });
    world.add("b.tga", "browser", 96, 40, [](int32_t x, int32_t y) { return 0x80000000u | uint32_t(y * 3) << 16 | uint32_t(x); });
    picmaze_pictures.count = 0;
    source_deck a(env, picmaze_proc, 1);
    source_deck b(env, picmaze_proc, 2);
    sys_srand(1);
    for (source_deck *d : {&a, &b}) {
        d->load("picmaze");
        d->reset();
    }
    a.send(module_msg_all_loaded);
    a.read_lines({"pic2,b.tga", "levels,250", "overlay,1", "v9,20", "v12,60", "slides,30"});
    b.read_lines({"type,1", "pic1,b.tga", "pic2,-1", "overlay,1", "v1,256", "slides,200"});
    for (int32_t t = 0; t < 1600; t += 80) {
        env.set_clock(t);
        a.time_step(40);
        b.time_step(40);
        render_pair(a, b, threaded);
    }
    picmaze_pictures.count = 0;
    return frames_of(a, b, 96 * 40);
}

TEST(PicmazeThreads, TwoDecksRenderAtOnceEachIntoItsOwnRow)
{
    coltab_fill_default();
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
}

} // namespace
