// moxalogo decks rendering at the same time on two threads, as on the render workers: each
// deck row moves, detaches and draws its own discs, so each deck gets the frame it gets
// alone.
#include "tests/sources/moxalogo/moxalogo_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace moxalogo_test;

constexpr int32_t thread_w = 160, thread_h = 120;

std::vector<uint32_t> frame_of(source_deck &d)
{
    return {d.frame(), d.frame() + thread_w * thread_h};
}

TEST(MoxalogoThreads, TwoDecksAtOnceDrawWhatEachDrawsAlone)
{
    engine_tables();
    source_env env(thread_w, thread_h);
    source_data_tree tree;
    put_pictures(tree, thread_w, thread_h);
    source_deck a(env, moxalogo_proc, 0);
    source_deck b(env, moxalogo_proc, 1);
    ASSERT_TRUE(a.load("moxalogo"));
    ASSERT_GT(moxalogo_circle_count, 10);
    const auto restart = [&] {
        env.set_clock(1000);
        a.reset();
        env.set_clock(2500); // deck b starts its flight 1.5 s later
        b.reset();
    };
    for (int32_t t = 2600; t < 7000; t += 900) {
        restart();
        env.set_clock(t);
        a.render();
        b.render();
        const std::vector<uint32_t> alone_a = frame_of(a), alone_b = frame_of(b);
        EXPECT_NE(alone_a, alone_b) << t;
        for (int round = 0; round < 3; ++round) {
            restart();
            env.set_clock(t);
            std::thread worker([&] { b.render(); });
            a.render();
            worker.join();
            EXPECT_EQ(frame_of(a), alone_a) << t;
            EXPECT_EQ(frame_of(b), alone_b) << t;
        }
    }
}

} // namespace
