// Plasma decks rendering at the same time on two threads while one of them rebuilds a table
// that both read, as on the render workers.
#include "tests/sources/plasma/plasma_support.h"

#include <thread>
#include <vector>

namespace {

constexpr int32_t W = 48, H = 32;

std::vector<uint32_t> frame_of(source_deck &d)
{
    return {d.frame(), d.frame() + W * H};
}

// Table 1's parameters in the working state: the defaults, or others.
void choose_params(bool other)
{
    plasma_defaults(plasma_working);
    if (other) {
        plasma_working.plasma1_s1x = 0.3f;
        plasma_working.plasma1_p1y = 0.02f;
    }
}

TEST(PlasmaThreads, ARebuildNeverRacesARender)
{
    source_env env(W, H);
    source_deck a(env, plasma_proc, 1);
    source_deck b(env, plasma_proc, 2);
    for (source_deck *d : {&a, &b}) {
        ASSERT_TRUE(d->load("plasma"));
        d->reset();
    }
    env.set_clock(1700);

    // What the other deck shows with table 1 built from either set of parameters.
    std::vector<uint32_t> shown[2];
    for (int other = 0; other < 2; ++other) {
        choose_params(other != 0);
        a.instance_as<plasma_state>().rebuild1 = 1;
        a.render();
        b.render();
        shown[other] = frame_of(b);
    }
    ASSERT_NE(shown[0], shown[1]);

    // Deck a rebuilds on a worker while deck b renders here: b sees the table whole, before
    // or after the rebuild, never half rewritten.
    for (int round = 0; round < 6; ++round) {
        const int other = round % 2;
        choose_params(other != 0);
        a.instance_as<plasma_state>().rebuild1 = 1;
        std::thread worker([&] { a.render(); });
        b.render();
        const std::vector<uint32_t> seen = frame_of(b);
        worker.join();
        EXPECT_TRUE(seen == shown[0] || seen == shown[1]) << round;
        EXPECT_EQ(frame_of(a), shown[other]) << round;
        EXPECT_EQ(a.instance_as<plasma_state>().rebuild1, 0);
    }
}

} // namespace
