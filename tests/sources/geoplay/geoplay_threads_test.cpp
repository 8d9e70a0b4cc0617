// geoplay decks rendering at the same time on two threads, as on the render workers: each
// gets the frame it gets alone.
#include "tests/sources/geoplay/geoplay_fixture.h"
#include "tests/support/deck_pair.h"

#include <gtest/gtest.h>

namespace {

using namespace geoplay_test;
using namespace vec_test;

constexpr int32_t W = 320, H = 240;

TEST(GeoplayThreads, TwoDecksAtOnceDrawWhatEachDrawsAlone)
{
    geoplay_world w(W, H);
    bytes v;
    for (int k = 0; k < 4; ++k) {
        for (int s = 0; s < 12; ++s) {
            const auto b = static_cast<uint8_t>(20 * s + k);
            line_start(v, b, 10, static_cast<uint8_t>(b / 2 + 30), 120, static_cast<uint8_t>(s * 20), 200, 90);
            continuation(v, static_cast<uint8_t>(250 - b), 200);
            continuation(v, 127, static_cast<uint8_t>(40 + s * 15));
        }
        frame_end(v, 30, 17, static_cast<uint8_t>(k * 40));
    }
    w.list({"a.vec"});
    w.put("a.vec", v);
    source_deck a(w.env, geoplay_proc, 0);
    source_deck b(w.env, geoplay_proc, 1);
    ASSERT_TRUE(a.load("geoplay"));
    a.reset();
    b.reset();
    a.read_lines({"disp_type,1", "fill_freq,2", "fill_alfa,160"});
    b.read_lines({"disp_type,1", "fill_freq,1"});
    for (int step = 0; step < 4; ++step) {
        a.time_step(25);
        b.time_step(50);
        render_pair(a, b, false);
        const auto alone = frames_of(a, b, W * H);
        // Both decks draw, and draw apart, so that equal frames below say something.
        EXPECT_NE(alone[0], std::vector<uint32_t>(W * H, 0u)) << step;
        EXPECT_NE(alone[0], alone[1]) << step;
        for (int round = 0; round < 3; ++round) {
            render_pair(a, b, true);
            EXPECT_EQ(frames_of(a, b, W * H), alone) << step;
        }
    }
}

} // namespace
