// extra3d decks rendering at the same time on two threads, as on the render workers: each
// render channel places and projects its own copies of the models and keeps its own
// callback context and layers, so each deck gets the frame it gets alone.
#include "tests/sources/extra3d/extra3d_fixture.h"
#include "tests/support/picture_world.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace extra3d_test;

constexpr int32_t thread_w = 320, thread_h = 240;

std::vector<uint32_t> frame_of(source_deck &d)
{
    return {d.frame(), d.frame() + thread_w * thread_h};
}

TEST(Extra3dThreads, TwoDecksAtOnceDrawWhatEachDrawsAlone)
{
    source_env env(thread_w, thread_h);
    source_data_tree tree;
    put_models(tree);
    picture_world world;
    source_deck a(env, extra3d_proc, 1);
    source_deck b(env, extra3d_proc, 2);
    a.load("extra3d");
    // Pairs of scenes: the same scene on both, and scenes that draw with other callbacks.
    // Scenes 2 to 4 stamp and read the hit times that all decks share (scene 2 also clears
    // them): two decks of scene 4 stamp the same clock, which draws the same whichever deck
    // stamped; scenes 2 and 3 would clear and stamp one array, as the decks share it, so
    // they are not paired here.
    const std::pair<int, int> pairs[] = {{0, 0}, {1, 5}, {0, 5}, {4, 4}, {2, 6}, {3, 7}};
    for (const auto &[ta, tb] : pairs) {
        env.set_clock(1000);
        a.reset();
        b.reset();
        a.read_line("type," + std::to_string(ta));
        b.read_line("type," + std::to_string(tb));
        for (int32_t t = 1000; t < 5000; t += 700) {
            env.set_clock(t);
            // Scene 1 blends into the frame it finds and displaces from its second frame:
            // every render starts from the same frame and count.
            auto prepare = [&] {
                for (source_deck *d : {&a, &b}) {
                    d->fill(0);
                    d->instance_as<extra3d_state>().frame_count = 1;
                }
            };
            // Twice: the first render of a clock stamps the hit times that later ones read.
            for (int k = 0; k < 2; ++k) {
                prepare();
                a.render();
                b.render();
            }
            const std::vector<uint32_t> alone_a = frame_of(a), alone_b = frame_of(b);
            for (int round = 0; round < 3; ++round) {
                prepare();
                std::thread worker([&] { b.render(); });
                a.render();
                worker.join();
                EXPECT_EQ(frame_of(a), alone_a) << ta << " " << t;
                EXPECT_EQ(frame_of(b), alone_b) << tb << " " << t;
            }
        }
    }
}

} // namespace
