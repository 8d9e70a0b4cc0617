// vectvid decks rendering at the same time on two threads, as on the render workers: each
// render channel moves its own copy of the lotus, so each deck gets the frame it gets alone.
#include "tests/sources/vectvid/vectvid_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace vectvid_test;

constexpr int32_t W = 320, H = 240;

std::vector<uint32_t> frame_of(source_deck &d)
{
    return {d.frame(), d.frame() + W * H};
}

TEST(VectvidThreads, TwoDecksAtOnceDrawWhatEachDrawsAlone)
{
    source_env env(W, H);
    source_data_tree tree;
    // Triangles of every value, so that both faces of the square are aimed at.
    bytes video;
    for (int k = 0; k < 8; ++k) {
        const bytes r = rec(static_cast<uint8_t>(30 * k), 0, 255, static_cast<uint8_t>(30 * k), 0, 255,
                            static_cast<uint8_t>(k * 30 + 10));
        video.insert(video.end(), r.begin(), r.end());
    }
    const bytes e = end_rec();
    video.insert(video.end(), e.begin(), e.end());
    tree.put(video0, video);
    tree.put(video1, video);
    tree.put(model, square_model());
    source_deck a(env, vectvid_proc, 1);
    source_deck b(env, vectvid_proc, 2);
    env.set_clock(0);
    a.load("vectvid");
    a.reset();
    b.reset();
    b.read_line("vid,1");
    // The decks started apart: another turn, depth and morph.
    a.instance_as<vectvid_state>().start_ms = -3000;
    for (int32_t t = 6000; t < 30000; t += 4000) {
        env.set_clock(t);
        a.render();
        b.render();
        const std::vector<uint32_t> alone_a = frame_of(a), alone_b = frame_of(b);
        for (int round = 0; round < 3; ++round) {
            std::thread ta([&] { a.render(); });
            std::thread tb([&] { b.render(); });
            ta.join();
            tb.join();
            EXPECT_EQ(frame_of(a), alone_a) << t;
            EXPECT_EQ(frame_of(b), alone_b) << t;
        }
    }
}

} // namespace
