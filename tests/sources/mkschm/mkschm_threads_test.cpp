// mk-schm decks rendering at the same time on two threads, as on the render workers: the
// tile grid works in each row's own work frame.
#include "gfx/resample.h"
#include "gfx/tables.h"
#include "sources/mkschm/mkschm.h"
#include "sources/module_procs.h"
#include "tests/support/deck_pair.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each call builds its own environment, pictures and decks and empties the shared list at both
// ends, so the serial and threaded runs start alike and differ only in how render_pair draws.
std::vector<std::vector<uint32_t>> run(bool threaded)
{
    source_env env(96, 40);
    picture_world world;
    // The largest values, 149 for x and 69 * 3 = 207 for y, each fit in their colour byte.
    world.add("a.tga", "browser", 150, 70, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y * 3); });
    mkscheme_pictures.count = 0;
    source_deck a(env, mkscheme_proc, 1);
    source_deck b(env, mkscheme_proc, 2);
    for (source_deck *d : {&a, &b}) {
        d->load("mk-schm");
        d->reset();
    }
    a.send(module_msg_all_loaded);
    a.read_lines({"type,6", "v1,300", "v2,5", "v3,4", "v6,700", "v7,90"});
    b.read_lines({"type,6", "v1,500", "v2,1", "v3,2", "v6,900", "scheme,-1"});
    // Twenty frames up to 1520 ms take a through more than two of its 700 ms periods.
    for (int32_t t = 0; t < 1600; t += 80) {
        env.set_clock(t);
        a.time_step(40);
        b.time_step(40);
        render_pair(a, b, threaded);
    }
    mkscheme_pictures.count = 0;
    return frames_of(a, b, 96 * 40);
}

TEST(MkschmThreads, TwoTileGridsRenderAtOnceEachInItsOwnRow)
{
    coltab_fill_default();
    bilinear_weights_init();
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    // Equal frames would hide one deck drawing into the other's work frame.
    EXPECT_NE(serial[0], serial[1]);
}

} // namespace
