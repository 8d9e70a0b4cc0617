// geoplay decks rendering at the same time on two threads, as on the render workers: each
// gets the frame it gets alone.
#include "tests/sources/geoplay/geoplay_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace geoplay_test;
using namespace vec_test;

constexpr int32_t W = 320, H = 240;

std::vector<uint32_t> frame_of(source_deck &d)
{
    return {d.frame(), d.frame() + W * H};
}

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
        a.render();
        b.render();
        const std::vector<uint32_t> alone_a = frame_of(a), alone_b = frame_of(b);
        for (int round = 0; round < 3; ++round) {
            std::thread ta([&] { a.render(); });
            std::thread tb([&] { b.render(); });
            ta.join();
            tb.join();
            EXPECT_EQ(frame_of(a), alone_a) << step;
            EXPECT_EQ(frame_of(b), alone_b) << step;
        }
    }
}

} // namespace
