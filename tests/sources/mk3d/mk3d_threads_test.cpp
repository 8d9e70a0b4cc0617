// mk-3d decks rendering at the same time on two threads, as on the render workers: each
// deck's model copies, pass settings, dot queue and render channel are its row's own.
#include "gfx/tables.h"
#include "tests/sources/mk3d/mk3d_fixture.h"
#include "tests/support/deck_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t thread_w = 96, thread_h = 64;

// Renders frames of two decks showing the same models, on two threads at once or one after
// the other; returns each deck's last frame.
std::vector<std::vector<uint32_t>> run(bool threaded)
{
    mk3d_world world;
    world.env.resize(thread_w, thread_h);
    world.pictures.resize();
    world.pictures.add("grid.tga", "browser", 8, 8, 0xFF4080C0u);
    // A keyframe family (its start is shared by both decks) and a third model.
    world.list("a.3d,is,400\nb.3d,if,400\nc.3d\n", {"a.3d", "b.3d", "c.3d"});
    source_deck a(world.env, mk3d_proc, 0);
    source_deck b(world.env, mk3d_proc, 1);
    a.load("mk-3d");
    a.send(module_msg_all_loaded);
    for (source_deck *d : {&a, &b})
        d->reset();
    a.read_lines({"pos_z,900", "model_tmap,1", "model_flat,1", "model_dots,1", "model_dots_alfa,200", "model2,2",
                  "pos_z2,900", "merge_on,1", "merge_dots,1", "model2_on,1", "keep_bg,1", "levels,220",
                  "rot_yadd,3000", "obj_morph,1", "dot1_size,10"});
    b.read_lines({"pos_z,1200", "model_tmap,1", "model_on,1", "model_line,2", "fft_distort,1", "distort_type,1",
                  "rot_xadd,-2000", "model2,0", "pos_z2,1500", "model2_dots,1", "model2_tmap,1", "render2_effect,4",
                  "render2_effect_level,30", "obj2_morph,1", "obj2_morph_type,1"});
    for (int32_t t = 0; t < 1600; t += 40) {
        world.env.set_clock(t);
        render_pair(a, b, threaded);
    }
    return frames_of(a, b, thread_w * thread_h);
}

TEST(Mk3dThreads, TwoDecksRenderAtOnceEachWithItsOwnCopies)
{
    gfxlib_init(false);
    coltab_fill_default();
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
    // Both decks drew something.
    for (const auto &frame : serial)
        EXPECT_GT(std::count_if(frame.begin(), frame.end(), [](uint32_t p) { return (p & 0xFFFFFFu) != 0; }), 50);
}

} // namespace
