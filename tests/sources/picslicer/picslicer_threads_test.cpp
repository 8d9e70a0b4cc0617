// picslicer decks rendering at the same time on two threads, as on the render workers.
#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/picslicer/picslicer.h"
#include "sources/picslicer/picslicer_work.h"
#include "tests/support/deck_pair.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace {

// Renders frames of two decks (both keeping their frames, one with shade and the mesh), on
// two threads at once or one after the other; returns each deck's last frame.
std::vector<std::vector<uint32_t>> run(bool threaded)
{
    source_env env(96, 40);
    picture_world world;
    world.add("a.tga", "browser", 120, 90, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 2) << 8 | uint32_t(y); });
    world.add("b.tga", "browser", 60, 40, [](int32_t x, int32_t y) { return 0x80000000u | uint32_t(y * 3) << 16 | uint32_t(x); });
    picslicer_photos.count = 0;
    source_deck a(env, picslicer_proc, 1);
    source_deck b(env, picslicer_proc, 2);
    for (source_deck *d : {&a, &b}) {
        d->load("picslicer");
        d->reset();
    }
    a.send(module_msg_all_loaded);
    a.read_lines({"keep_bg,1", "shade,1", "overlay,1", "dir_h,1", "photo_alfa,200", "v3,20"});
    b.read_lines({"photo,b.tga", "keep_bg,1", "levels,200", "skip,3", "v1,5"});
    for (int32_t t = 0; t < 1600; t += 80) {
        env.set_clock(t);
        render_pair(a, b, threaded);
    }
    picslicer_photos.count = 0;
    return frames_of(a, b, 96 * 40);
}

TEST(PicslicerThreads, TwoDecksRenderAtOnceEachIntoItsOwnRow)
{
    coltab_fill_default();
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
}

// The work tables a render thread keeps (here the shaded, blended strips of a photo of the
// frame's size, drawn through composed tables) belong to the module: message 9 lets go of
// them while their thread still runs, the thread's next render makes them anew with the same
// bytes, and a thread that ends lets go of its own.
TEST(PicslicerThreads, WorkTablesOfEveryRenderThreadGoAtMessage9)
{
    coltab_fill_default();
    picslicer_work_release();
    source_env env(64, 48);
    picture_world world;
    world.add("a.tga", "browser", 64, 48,
              [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 3) << 8 | uint32_t(y); });
    picslicer_photos.count = 0;
    source_deck deck(env, picslicer_proc, 1);
    deck.load("picslicer");
    deck.reset();
    deck.send(module_msg_all_loaded);
    deck.read_lines({"shade,1", "dir_h,1", "photo_alfa,120", "v1,1", "v9,40", "v2,0", "v5,0", "v7,0"});
    std::promise<void> released, ended;
    std::vector<uint32_t> first, again;
    auto render_from = [&deck](uint32_t fill) {
        deck.fill(fill);
        deck.render();
        return std::vector<uint32_t>(deck.frame(), deck.frame() + 64 * 48);
    };
    std::thread worker([&] {
        first = render_from(0x10203040u);
        ended.set_value();
        released.get_future().wait();
        again = render_from(0x10203040u);
    });
    ended.get_future().wait();
    EXPECT_GT(picslicer_work_stores(), 0u);
    deck.send(module_msg_shutdown);
    EXPECT_EQ(picslicer_work_stores(), 0u);
    released.set_value();
    worker.join();
    EXPECT_EQ(again, first);
    EXPECT_NE(first, std::vector<uint32_t>(64 * 48, 0x10203040u));
    EXPECT_EQ(picslicer_work_stores(), 0u); // the worker's new ones went with it
    picslicer_photos.count = 0;
}

} // namespace
