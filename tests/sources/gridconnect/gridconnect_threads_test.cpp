// Gridconnect decks rendering at the same time on two threads, as on the render workers:
// each deck row projects its own copy of the model, so each deck gets the frame it gets
// alone.
#include "sources/gridconnect/gridconnect.h"
#include "sources/module_procs.h"
#include "tests/support/model3d_bytes.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

constexpr int32_t W = 320, H = 240;

std::vector<uint32_t> frame_of(source_deck &d)
{
    return {d.frame(), d.frame() + W * H};
}

TEST(GridconnectThreads, TwoDecksAtOnceDrawWhatEachDrawsAlone)
{
    source_env env(W, H);
    source_data_tree tree;
    std::vector<std::array<float, 3>> grid;
    for (int j = -4; j <= 4; ++j)
        for (int i = -4; i <= 4; ++i)
            grid.push_back({25.0f * i, 0, 25.0f * j});
    tree.put("gridconnect\\grid.3d", model3d_bytes(grid, {}));
    source_deck a(env, gridconnect_proc, 1);
    source_deck b(env, gridconnect_proc, 2);
    a.load("gridconnect");
    a.reset();
    b.reset();
    a.read_lines({"type,0", "distance,-900"});
    b.read_lines({"type,1", "distance,-700", "col_pen_g,40"});
    for (int32_t t = 0; t < 4000; t += 500) {
        env.set_clock(t);
        // Twice: vertices out of view keep where this row's previous render put them.
        for (int k = 0; k < 2; ++k) {
            a.render();
            b.render();
        }
        const std::vector<uint32_t> alone_a = frame_of(a), alone_b = frame_of(b);
        for (int round = 0; round < 4; ++round) {
            std::thread worker([&] { b.render(); });
            a.render();
            worker.join();
            EXPECT_EQ(frame_of(a), alone_a) << t;
            EXPECT_EQ(frame_of(b), alone_b) << t;
        }
    }
}

} // namespace
