// Spectrum decks rendering at the same time on two threads, as on the render workers: each
// deck row has its own band store and its own deformed models.
#include "sources/module_procs.h"
#include "sources/spectrum/spectrum.h"
#include "tests/support/model3d_bytes.h"
#include "tests/support/deck_pair.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

constexpr int32_t W = 160, H = 120;

std::array<float, 1024> ramp{};
float *ramp_spectrum()
{
    return ramp.data();
}

// Renders frames of two decks, both showing the deformed object (one with its history and
// a moving band offset, the other also drawing bars on another row), on two threads at once
// or one after the other; returns each deck's last frame.
std::vector<std::vector<uint32_t>> run(bool threaded)
{
    source_env env(W, H);
    source_data_tree tree;
    const auto octahedron = model3d_bytes({{6, 0, 0}, {0, 6, 0}, {0, 0, 6}, {-6, 0, 0}, {0, -6, 0}, {0, 0, -6}},
                                          {{0, 1, 2}, {2, 1, 3}, {3, 1, 5}, {5, 1, 0}, {2, 4, 0}, {3, 4, 2}, {5, 4, 3},
                                           {0, 4, 5}});
    for (const char *name : {"sphere", "geosph", "pyramid", "line_128", "plane"})
        tree.put(std::string("spectrum\\") + name + ".3d", octahedron);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i % 97) / 500.0f;
    source_links.spectrum = ramp_spectrum;
    source_deck a(env, spectrum_proc, 0);
    source_deck b(env, spectrum_proc, 1);
    a.load("spectrum");
    for (source_deck *d : {&a, &b}) {
        d->reset();
        d->key_down('5');
        d->key_down('C'); // clear on
    }
    a.key_down('6');
    a.key_down('P'); // history
    a.key_down('5');
    a.key_down('T');
    a.instance_as<spectrum_state>().offset_speed = 7;
    b.key_down('M');
    b.key_down('R');
    b.mouse(120, 30);
    for (int i = 0; i < 40; ++i) {
        a.time_step(20);
        b.time_step(20);
        render_pair(a, b, threaded);
    }
    return frames_of(a, b, W * H);
}

TEST(SpectrumThreads, TwoDecksRenderAtOnceEachWithItsOwnBandsAndModels)
{
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
    for (const auto &frame : serial)
        EXPECT_GT(std::count_if(frame.begin(), frame.end(), [](uint32_t p) { return p != 0; }), 50);
}

} // namespace
