// picblock decks rendering at the same time on two threads, as on the render workers.
#include "gfx/resample.h"
#include "gfx/tables.h"
#include "platform/platform.h"
#include "sources/module_procs.h"
#include "sources/picblock/picblock.h"
#include "tests/support/deck_pair.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Renders frames of two decks, deck b always on a thread of its own (each new thread's
// generator starts alike), at the same time as deck a or after it; returns each deck's last
// frame.
std::vector<std::vector<uint32_t>> run(bool at_once)
{
    source_env env(96, 40);
    source_data_tree tree; // no mask
    picture_world world;
    world.add("a.tga", "browser", 300, 200, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x & 255) << 8 | uint32_t(y); });
    world.add("b.tga", "browser", 120, 90, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y * 2) << 16 | uint32_t(x); });
    picblock_photos.count = 0;
    source_deck a(env, picblock_proc, 1);
    source_deck b(env, picblock_proc, 2);
    a.load("picblock");
    a.send(module_msg_all_loaded);
    for (source_deck *d : {&a, &b})
        d->reset();
    a.read_lines({"shad,1", "v9,40"});
    b.read_lines({"photo,b.tga", "fade_pic,1", "v9,200", "shad,1", "shad_dir,1"});
    sys_srand(1);
    for (int32_t t = 0; t < 600; t += 20) {
        env.set_clock(t);
        std::thread worker([&] { b.render(); });
        if (!at_once)
            worker.join();
        a.render();
        if (at_once)
            worker.join();
    }
    picblock_photos.count = 0;
    return frames_of(a, b, 96 * 40);
}

TEST(PicblockThreads, TwoDecksRenderAtOnceEachIntoItsOwnRow)
{
    coltab_fill_default();
    bilinear_weights_init();
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
}

} // namespace
