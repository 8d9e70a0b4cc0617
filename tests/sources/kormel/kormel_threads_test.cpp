// The about screen rendering on two threads at once, as decks on two render workers: the
// module's lock keeps the renders apart (ThreadSanitizer would see two renders writing the
// feedback image or the model).
#include "gfx/scale.h"
#include "sources/kormel/kormel.h"
#include "sources/module_procs.h"
#include "tests/sources/kormel/kormel_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(KormelThreads, TwoDecksRenderTheAboutScreenAtOnce)
{
    gfxlib_bilinear_weights_fill();
    source_env env(160, 90);
    source_data_tree tree;
    kormel_fixture::put_assets(tree);
    source_deck a(env, kormel_proc, 1);
    source_deck b(env, kormel_proc, 2);
    ASSERT_TRUE(a.load("kormel"));
    a.reset();
    b.reset();
    for (int k = 0; k < 12; ++k) {
        // Time steps come from the core thread; renders from the workers at once.
        a.time_step(20);
        b.time_step(20);
        std::thread worker([&] { b.render(); });
        a.render();
        worker.join();
    }
    // 24 time steps of 20 ms, none lost.
    EXPECT_EQ(kormel_working.dot_phase, 24);
    EXPECT_EQ(kormel_working.texture_row, 480 % 128);
}

} // namespace
