// The 400pins frame through the procedure, over the layouts that message 0 built for this
// program, and decks rendering it on several threads at once.
#include "sources/400pins/pins400.h"
#include "sources/module_procs.h"
#include "tests/support/draw_recorder.h"
#include "tests/sources/400pins/shared_layouts.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int thread_w = 320, thread_h = 240;

std::vector<uint32_t> frame_of(source_deck &d)
{
    return std::vector<uint32_t>(d.frame(), d.frame() + static_cast<size_t>(render_size.width) * render_size.height);
}

size_t lit(const std::vector<uint32_t> &f)
{
    return static_cast<size_t>(std::count_if(f.begin(), f.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }));
}

// A deck in a scene, stepped for a while from its reset at 0.
void start(source_env &env, source_deck &d, const char *scene, int steps)
{
    env.set_clock(0);
    d.reset();
    d.read_line(scene);
    for (int k = 0; k < steps; ++k) {
        env.set_clock(20 * (k + 1));
        d.time_step(20);
    }
}

TEST(Pins400Frames, MessageFourDrawsTheDecksScene)
{
    source_env env(thread_w, thread_h);
    source_deck deck(env, pins400_proc, 1);
    // The screen layout (scene 2) keeps its pins near the rectangle's borders, outside the
    // view at first: its lines are drawn, but off the frame.
    const struct {
        const char *scene;
        int steps;
        bool seen;
    } scenes[] = {{"scene,0", 250, true}, {"scene,1", 100, true}, {"scene,2", 10, false}, {"scene,3", 10, true},
                  {"scene,4", 150, true}};
    for (const auto &c : scenes) {
        start(env, deck, c.scene, c.steps);
        deck.fill(0x00ABCDEF);
        draw_recorder rec;
        deck.render();
        EXPECT_FALSE(rec.of(draw_call::line_aa).empty()) << c.scene;
        const std::vector<uint32_t> f = frame_of(deck);
        if (c.seen) {
            EXPECT_GT(lit(f), 100u) << c.scene;
        }
        EXPECT_LT(lit(f), f.size()) << c.scene; // cleared first: not all of it is drawn over
        EXPECT_GT(deck.instance_as<pins400_state>().depth_max, 0.0f) << c.scene;
    }
}

TEST(Pins400Threads, DecksAtOnceDrawWhatEachDrawsAlone)
{
    source_env env(thread_w, thread_h);
    source_deck a(env, pins400_proc, 1);
    source_deck b(env, pins400_proc, 2);
    source_deck c(env, pins400_proc, 3);
    start(env, a, "scene,0", 250);
    a.read_line("crash,1");
    start(env, b, "scene,1", 100);
    start(env, c, "scene,4", 150);
    env.set_clock(5100);
    for (source_deck *d : {&a, &b, &c})
        d->render(); // the first frame bursts the particles near the surface
    std::vector<uint32_t> alone[3];
    source_deck *decks[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        decks[k]->render();
        alone[k] = frame_of(*decks[k]);
        EXPECT_GT(lit(alone[k]), 100u) << k;
    }
    for (int round = 0; round < 3; ++round) {
        std::thread ta([&] { a.render(); });
        std::thread tb([&] { b.render(); });
        std::thread tc([&] { c.render(); });
        ta.join();
        tb.join();
        tc.join();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(frame_of(*decks[k]), alone[k]) << k;
    }
}

} // namespace
