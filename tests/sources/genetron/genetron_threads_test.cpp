// genetron decks rendering at the same time on two threads, as on the render workers: each
// moves its own points and keeps its own background, and both read one shared picture and
// a third deck's previous frame.
#include "gfx/tables.h"
#include "platform/platform.h"
#include "sources/genetron/genetron.h"
#include "sources/module_procs.h"
#include "tests/support/deck_pair.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::vector<uint32_t>> run(bool threaded)
{
    source_env env(96, 40);
    picture_world world;
    world.add("a.tga", "browser", 96, 40, [](int32_t x, int32_t y) { return 0x80000000u | uint32_t(x * 2) << 16 | uint32_t(y * 6) << 8 | uint32_t(x + y); });
    genetron_pictures.count = 0;
    source_deck a(env, genetron_proc, 1);
    source_deck b(env, genetron_proc, 2);
    sys_srand(1);
    for (source_deck *d : {&a, &b}) {
        d->load("genetron");
        d->reset();
    }
    a.send(module_msg_all_loaded);
    a.read_lines({"type,2", "pic2,-1", "rot_ang1,40", "rot_ang3,-90", "alfa,200"});
    b.read_lines({"type,0", "pic1,-1", "cross_x,300", "rot_ang2,100", "clear_bg,0"});
    for (int32_t t = 0; t < 1600; t += 80) {
        env.set_clock(t);
        a.time_step(40);
        b.time_step(40);
        render_pair(a, b, threaded);
    }
    genetron_pictures.count = 0;
    return frames_of(a, b, 96 * 40);
}

TEST(GenetronThreads, TwoDecksRenderAtOnceReadingSharedPictures)
{
    coltab_fill_default();
    const auto serial = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(parallel[0], serial[0]);
    EXPECT_EQ(parallel[1], serial[1]);
    EXPECT_NE(serial[0], serial[1]);
}

} // namespace
