// Painter decks rendering at the same time on two threads, as on the render workers: each
// row stamps its own coloured brush, and both put their frames into fader maps.
#include "tests/sources/painter/painter_fixture.h"
#include "tests/support/deck_pair.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PainterThreads : public PainterTest {
protected:
    // Paints a stroke on two decks of different colours and modes, on two threads at once or
    // one after the other; returns both frames and the two maps.
    std::vector<std::vector<uint32_t>> run(bool threaded)
    {
        source_deck a(env, painter_proc, 1);
        source_deck b(env, painter_proc, 2);
        a.reset();
        b.reset();
        painter_state &sa = a.instance_as<painter_state>();
        painter_state &sb = b.instance_as<painter_state>();
        sa.alpha_mode = 0;
        sa.red = 200;
        sa.green = 10;
        sa.blue = 90;
        sa.size = 20;
        sa.alfa = 200;
        sa.live = 1;
        sa.map = 0;
        sb.mode = painter_erase;
        sb.red = 30;
        sb.size = 40;
        sb.alfa = 90;
        sb.live = 1;
        sb.map = 1;
        a.fill(0x00402010u);
        b.fill(0x00FFFFFFu);
        for (int step = 0; step < 24; ++step) {
            a.mouse(2 + step * 3, 10 + step, 1);
            b.mouse(60 - step * 2, 40 - step, 1);
            render_pair(a, b, threaded);
        }
        std::vector<uint32_t> map0(fader_maps[0].map.pixels, fader_maps[0].map.pixels + W * H);
        std::vector<uint32_t> map1(fader_maps[1].map.pixels, fader_maps[1].map.pixels + W * H);
        std::vector<std::vector<uint32_t>> out = frames_of(a, b, W * H);
        out.push_back(map0);
        out.push_back(map1);
        return out;
    }
};

TEST_F(PainterThreads, TwoRowsPaintAtOnceEachWithItsOwnBrush)
{
    const auto serial = run(false);
    ASSERT_TRUE(deck.load("painter")); // fresh layers
    const auto parallel = run(true);
    for (size_t k = 0; k < serial.size(); ++k)
        EXPECT_EQ(parallel[k], serial[k]) << k;
    EXPECT_NE(serial[0], serial[1]);
}

} // namespace
