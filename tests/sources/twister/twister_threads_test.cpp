// Twister decks rendering at the same time on two threads while the core thread steps the
// shared phase, as the engine's frame step and render workers do.
#include "tests/sources/twister/twister_support.h"
#include "tests/support/deck_pair.h"

#include <thread>
#include <vector>

namespace {

class TwisterThreads : public TwisterDeck {
protected:
    std::vector<std::vector<uint32_t>> run(bool threaded)
    {
        twister_phase.store(0.0f);
        source_deck b(env, twister_proc, 1);
        b.reset();
        b.instance_as<twister_state>().pic = 1;
        for (int frame = 0; frame < 4; ++frame) {
            deck.time_step(20);
            b.time_step(20);
            render_pair(deck, b, threaded);
        }
        if (threaded) { // a step of the phase while a deck renders: the render sees one phase
            std::thread worker([&] { b.render(); });
            twister_time_step(20);
            worker.join();
            twister_phase.store(32.0f);
            b.render(); // the frame of phase 32 again, for the comparison
        }
        return frames_of(deck, b, 1280 * 720);
    }
};

TEST_F(TwisterThreads, TwoDecksRenderAtOnceWhileThePhaseSteps)
{
    world.add("a", "other", 1024, 1024, twister_texel);
    world.add("b", "other", 1024, 1024, [](int32_t x, int32_t y) { return twister_texel(y, x); });
    start();
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(twister_phase.load(), 32.0f); // eight steps of 4
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
}

} // namespace
