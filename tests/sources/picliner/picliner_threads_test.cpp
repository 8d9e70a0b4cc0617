// picliner decks rendering at the same time on two threads, as on the render workers.
#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/picliner/picliner.h"
#include "tests/support/deck_pair.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Renders frames of two decks (both keeping their drawing in their row's background frame,
// one with columns and strips over a narrower photo), on two threads at once or one after
// the other; returns each deck's last frame.
std::vector<std::vector<uint32_t>> run(bool threaded)
{
    source_env env(96, 40);
    picture_world world;
    world.add("a.tga", "browser", 96, 60, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 2) << 8 | uint32_t(y); });
    world.add("b.tga", "browser", 70, 40, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y * 3) << 16 | uint32_t(x); });
    picliner_photos.count = 0;
    source_deck a(env, picliner_proc, 1);
    source_deck b(env, picliner_proc, 2);
    for (source_deck *d : {&a, &b}) {
        d->load("picliner");
        d->reset();
    }
    a.send(module_msg_all_loaded);
    a.read_lines({"v9,512", "v8,900", "v5,30", "v3,700"});
    b.read_lines({"photo,b.tga", "ver,1", "v9,300", "v8,600", "v7,5", "v12,200", "v10,60"});
    for (int32_t t = 0; t < 1600; t += 80) {
        env.set_clock(t);
        render_pair(a, b, threaded);
    }
    picliner_photos.count = 0;
    a.send(module_msg_shutdown);
    return frames_of(a, b, 96 * 40);
}

TEST(PiclinerThreads, TwoDecksRenderAtOnceEachIntoItsOwnRow)
{
    coltab_fill_default();
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
}

} // namespace
