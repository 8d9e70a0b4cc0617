// Noise decks rendering at the same time on two threads, as on the render workers: each
// keeps its previous output in its own row's work frame.
#include "tests/sources/noise/noise_support.h"
#include "tests/support/deck_pair.h"

#include <vector>

namespace {

std::vector<std::vector<uint32_t>> run(bool threaded)
{
    source_env env(48, 20);
    picture_world world;
    world.add("where", "x", 48, 30, noise_where);
    world.add("grey", "y", 64, 25, 0xFF808080u);
    source_deck a(env, noise_proc, 0);
    source_deck b(env, noise_proc, 1);
    a.load("noise");
    module_msg m{};
    m.name = "noise";
    a.send(module_msg_all_loaded, m);
    for (source_deck *d : {&a, &b})
        d->reset();
    a.read_lines({"attr_hadd,300", "attr_blur,40", "attr_hadd_amp,700", "attr_hadd_freq,900"});
    b.read_lines({"pic,1", "attr_blur,90", "attr_blur_type,1", "attr_hadd_line,20"});
    for (int32_t t = 0; t < 1000; t += 40) {
        env.set_clock(t);
        a.time_step(40);
        b.time_step(40);
        render_pair(a, b, threaded);
    }
    auto frames = frames_of(a, b, 48 * 20);
    noise_forget_pictures();
    return frames;
}

TEST(NoiseThreads, TwoDecksRenderAtOnceEachOverItsOwnPreviousOutput)
{
    coltab_fill_default();
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
}

} // namespace
