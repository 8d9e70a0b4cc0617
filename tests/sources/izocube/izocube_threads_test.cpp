// Izocube decks rendering at the same time on two threads, as on the render workers: each
// render reseeds its own thread's generator, so the same time gives the same frame.
#include "platform/platform.h"
#include "sources/izocube/izocube.h"
#include "sources/module_procs.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

constexpr int32_t W = 96, H = 64;

std::vector<uint32_t> frame_of(source_deck &d)
{
    return {d.frame(), d.frame() + W * H};
}

TEST(IzocubeThreads, TheSameTimeGivesTheSameFrameOnAnyThread)
{
    source_env env(W, H);
    source_deck a(env, izocube_proc, 1);
    source_deck b(env, izocube_proc, 2);
    const std::vector<std::string> look = {"col1,200,0,0", "col2,0,200,0", "col3,0,0,200", "col4,1,2,3",
                                           "num,400",      "size,6",       "sizeX,900,7,3,20"};
    for (source_deck *d : {&a, &b}) {
        d->load();
        d->reset();
        d->read_lines(look);
    }
    std::vector<uint32_t> previous;
    for (int32_t t = 0; t < 3000; t += 250) {
        env.set_clock(t);
        // One thread after the other on this thread, whose sequence stands wherever.
        for (int k = 0; k < t % 7; ++k)
            sys_rand();
        a.render();
        const std::vector<uint32_t> serial = frame_of(a);
        a.fill(0);

        // Both at once, the worker's generator moved elsewhere first.
        std::thread worker([&] {
            for (int k = 0; k < 37; ++k)
                sys_rand();
            b.render();
        });
        a.render();
        worker.join();
        EXPECT_EQ(frame_of(a), serial) << t;
        EXPECT_EQ(frame_of(b), serial) << t;
        EXPECT_NE(serial, previous) << t; // the field moves with time
        previous = serial;
    }
}

} // namespace
