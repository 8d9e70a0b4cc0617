// alfapic decks rendering at the same time on two threads, as on the render workers.
#include "gfx/tables.h"
#include "sources/alfapic/alfapic.h"
#include "sources/module_procs.h"
#include "tests/support/deck_pair.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Renders frames of two decks in blend mode (one exchanging frames for the displacement and
// rotozooming its first picture, one building its row's luma-key tables), on two threads at
// once or one after the other; returns each deck's last frame.
std::vector<std::vector<uint32_t>> run(bool threaded)
{
    source_env env(96, 40);
    picture_world world;
    world.add("a.tga", "browser", 96, 40, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 2) << 8 | uint32_t(y); });
    world.add("b.tga", "browser", 50, 30, [](int32_t x, int32_t y) { return 0x80000000u | uint32_t(y * 3) << 16 | uint32_t(x); });
    alfapic_pictures.count = 0;
    source_deck a(env, alfapic_proc, 1);
    source_deck b(env, alfapic_proc, 2);
    for (source_deck *d : {&a, &b}) {
        d->load("alfapic");
        d->reset();
    }
    a.send(module_msg_all_loaded);
    a.read_lines({"pic2,b.tga", "blend_mode,1", "blend,7", "level,100", "roto1,1", "roto1_angle_add,5000s"});
    b.read_lines({"pic1,b.tga", "blend_mode,1", "blend,1", "level,60", "x1addt,700", "x1add,20"});
    for (int32_t t = 0; t < 1600; t += 80) {
        env.set_clock(t);
        render_pair(a, b, threaded);
    }
    alfapic_pictures.count = 0;
    return frames_of(a, b, 96 * 40);
}

TEST(AlfapicThreads, TwoDecksRenderAtOnceEachIntoItsOwnRow)
{
    coltab_fill_default();
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
}

} // namespace
