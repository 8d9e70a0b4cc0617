// Copper decks rendering at the same time on two threads, as on the render workers.
#include "gfx/tables.h"
#include "sources/copper/copper.h"
#include "sources/module_procs.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Renders frames of two decks, on two threads at once or one after the other; returns each
// deck's last frame.
std::vector<std::vector<uint32_t>> run(bool threaded)
{
    source_env env(96, 40);
    source_deck a(env, copper_proc, 1);
    source_deck b(env, copper_proc, 2);
    for (source_deck *d : {&a, &b}) {
        d->load();
        d->reset();
    }
    a.read_lines({"keep_bg,1", "levels,200", "erase,0", "shade,1", "bar_cnt,9"});
    b.read_lines({"keep_bg,1", "dir_v,1", "ax,20", "sx,700", "col_rm,90"});
    for (int32_t t = 0; t < 2000; t += 40) {
        env.set_clock(t);
        if (threaded) {
            std::thread worker([&] { b.render(); });
            a.render();
            worker.join();
        } else {
            a.render();
            b.render();
        }
    }
    return {std::vector<uint32_t>(a.frame(), a.frame() + 96 * 40), std::vector<uint32_t>(b.frame(), b.frame() + 96 * 40)};
}

TEST(CopperThreads, TwoDecksRenderAtOnceEachIntoItsOwnRow)
{
    coltab_fill_default();
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
}

} // namespace
