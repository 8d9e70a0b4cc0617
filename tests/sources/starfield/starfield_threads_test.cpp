// Starfield decks rendering at the same time on two threads, as on the render workers: each
// deck flies the stars of its own state, and each row keeps its own last render time.
#include "sources/module_procs.h"
#include "sources/starfield/starfield.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

constexpr int32_t W = 160, H = 120;

std::vector<uint32_t> frame_of(source_deck &d)
{
    return {d.frame(), d.frame() + W * H};
}

TEST(StarfieldThreads, TwoDecksAtOnceKeepTheirOwnFields)
{
    source_env env(W, H);
    source_deck stars(env, starfield_proc, 1);
    source_deck spiral(env, starfield_proc, 2);
    env.set_clock(1000000);
    stars.reset();
    spiral.reset();
    stars.key_down('1');
    const std::vector<uint8_t> before = spiral.instance();
    std::vector<uint32_t> spiral_alone;
    for (int32_t t = 1000000; t < 1002000; t += 40) {
        env.set_clock(t);
        if (spiral_alone.empty()) {
            spiral.render();
            spiral_alone = frame_of(spiral);
        }
        std::thread worker([&] { spiral.render(); });
        stars.render();
        worker.join();
        for (uint32_t p : frame_of(stars)) {
            const uint32_t grey = p & 0xFF;
            ASSERT_EQ(p & 0xFFFFFF, grey * 0x010101u) << t;
        }
        if (t == 1000000) {
            EXPECT_EQ(frame_of(spiral), spiral_alone);
        }
    }
    EXPECT_EQ(spiral.instance(), before); // the spiral moves no star
    EXPECT_EQ(stars.instance_as<starfield_state>().type, 0);
}

} // namespace
