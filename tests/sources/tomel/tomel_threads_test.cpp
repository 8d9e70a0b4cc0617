// Two decks rendering the shared world at the same time, as on the render workers: each
// writes only its own frame and its own instance's scratch palette entry.
#include "tests/sources/tomel/tomel_fixture.h"

#include <thread>
#include <vector>

namespace {

constexpr int32_t W = 640, H = 480;

std::vector<uint32_t> frame_of(source_deck &d)
{
    return {d.frame(), d.frame() + W * H};
}

TEST(TomelThreads, DecksRenderTheSharedWorldAtOnce)
{
    source_env env(W, H);
    source_deck a(env, tomel_proc, 1);
    source_deck b(env, tomel_proc, 2);
    ASSERT_TRUE(a.load("tomel"));
    ASSERT_NE(tomel_world, nullptr);
    a.reset();
    b.reset();
    // A row of shaded boxes, and deck b looking from elsewhere.
    for (int32_t x = 0; x < 40; ++x) {
        tomel_cell c{};
        c.size_x = c.size_y = c.size_z = 2.0f;
        c.object = 3;
        c.shade = 1 + x % 12;
        tomel_cell_store(tomel_index(x, 120, 2), c);
    }
    b.instance_as<tomel_state>().view_x = -200;
    b.instance_as<tomel_state>().view_y = 300;

    a.render();
    b.render();
    const std::vector<uint32_t> alone_a = frame_of(a), alone_b = frame_of(b);
    EXPECT_NE(alone_a, alone_b);
    a.fill(0);
    b.fill(0);

    std::thread worker([&] { b.render(); });
    a.render();
    worker.join();
    EXPECT_EQ(frame_of(a), alone_a);
    EXPECT_EQ(frame_of(b), alone_b);
}

} // namespace
