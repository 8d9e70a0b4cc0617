// picmaze's walkers: their moves along a segment, the edges, and the new segments.
#include "tests/sources/picmaze/picmaze_fixture.h"

#include "platform/platform.h"

#include <memory>

namespace {

constexpr int32_t W = PicmazeTest::W, H = PicmazeTest::H;

// A state whose walkers all sit inside a long segment at (30, 30), where a step moves them
// nowhere and draws nothing; v3 7, v4 66, v5 20 as after a reset.
std::unique_ptr<picmaze_state> quiet_state()
{
    auto st = std::make_unique<picmaze_state>();
    st->v3 = 7;
    st->v4 = 66;
    st->v5 = 20;
    for (picmaze_walker &w : st->walkers)
        w = {30, 30, 30, 30, 0, 0, 1000, 1000, 0};
    return st;
}

class PicmazeWalkers : public ::testing::Test {
protected:
    source_env env{W, H};
    void SetUp() override { sys_srand(1); } // draws 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358
};

TEST_F(PicmazeWalkers, MoveAlongTheirSegmentWithTheClock)
{
    struct {
        const char *what;
        picmaze_walker w;
        int32_t now;
        int32_t x, y, dir, start_time;
    } cases[] = {
        // start x, y, x, y, dir, start time, steps, ms a step, width
        {"right", {10, 10, 0, 0, 0, 0, 5, 20, 0}, 45, 12, 10, 0, 0},
        {"left", {10, 10, 0, 0, 1, 0, 5, 20, 0}, 45, 8, 10, 1, 0},
        {"down", {10, 10, 0, 0, 2, 0, 5, 20, 0}, 45, 10, 12, 2, 0},
        {"up", {10, 10, 0, 0, 3, 0, 5, 20, 0}, 45, 10, 8, 3, 0},
        {"last pixel of the segment", {10, 10, 0, 0, 0, 100, 5, 20, 0}, 199, 14, 10, 0, 100},
        {"not started: starts now", {10, 10, 0, 0, 0, -1, 5, 20, 0}, 500, 10, 10, 0, 500},
        {"along the right edge", {W - 1, 10, 0, 0, 2, 0, 5, 20, 0}, 45, W - 1, 12, 2, 0},
        {"along the bottom edge", {10, H - 1, 0, 0, 1, 0, 5, 20, 0}, 45, 8, H - 1, 1, 0},
        {"slow: less than one pixel", {10, 10, 0, 0, 0, 0, 5, 20, 0}, 19, 10, 10, 0, 0},
    };
    for (const auto &c : cases) {
        auto st = quiet_state();
        st->walkers[0] = c.w;
        picmaze_walkers_step(*st, c.now);
        const picmaze_walker &w = st->walkers[0];
        EXPECT_EQ(w.x, c.x) << c.what;
        EXPECT_EQ(w.y, c.y) << c.what;
        EXPECT_EQ(w.dir, c.dir) << c.what;
        EXPECT_EQ(w.start_time, c.start_time) << c.what;
        EXPECT_EQ(w.steps, c.w.steps) << c.what;
        // No segment began: nothing was drawn from the generator.
        EXPECT_EQ(sys_rand(), 41) << c.what;
        sys_srand(1);
    }
}

TEST_F(PicmazeWalkers, StartANewSegmentAtAnEdgeOrAtTheSegmentsEnd)
{
    // One draw turns (41 mod 3 = 2 quarters on: right becomes down, left becomes up), one
    // gives the length: 18467 mod 66 + 7 = 60.
    struct {
        const char *what;
        picmaze_walker w;
        int32_t now;
        int32_t x, y, dir;
    } cases[] = {
        {"past the right edge", {62, 10, 0, 0, 0, 0, 10, 20, 0}, 40, W - 1, 10, 2},
        {"at the left edge: 0 counts", {2, 10, 0, 0, 1, 0, 10, 20, 0}, 40, 0, 10, 3},
        {"past the bottom edge", {10, 46, 0, 0, 2, 0, 10, 20, 0}, 60, 10, H - 1, 0},
        {"at the top edge", {10, 1, 0, 0, 3, 0, 10, 20, 0}, 20, 10, 0, 1},
        {"standing at x 0 heading right", {0, 10, 0, 0, 0, 0, 10, 20, 0}, 10, 0, 10, 2},
        // The segment ended: the new one starts from the position of the last step.
        {"segment over", {10, 10, 12, 10, 0, 0, 3, 20, 0}, 100, 12, 10, 2},
    };
    for (const auto &c : cases) {
        sys_srand(1);
        auto st = quiet_state();
        st->walkers[0] = c.w;
        picmaze_walkers_step(*st, c.now);
        const picmaze_walker &w = st->walkers[0];
        EXPECT_EQ(w.x, c.x) << c.what;
        EXPECT_EQ(w.y, c.y) << c.what;
        EXPECT_EQ(w.start_x, c.x) << c.what;
        EXPECT_EQ(w.start_y, c.y) << c.what;
        EXPECT_EQ(w.dir, c.dir) << c.what;
        EXPECT_EQ(w.steps, 60) << c.what;
        EXPECT_EQ(w.step_ms, 20) << c.what;
        EXPECT_EQ(w.start_time, c.now) << c.what;
    }
}

TEST_F(PicmazeWalkers, NeverTurnIntoTheEdgeTheyStandOn)
{
    // Four walkers start new segments in walker order, drawing turns 41, 6334, 19169, 11478
    // (2, 1, 2 and 0 quarters) and lengths 18467, 26500, 15724, 29358 (60, 41, 23, 61).
    struct {
        const char *what;
        int32_t x, y, dir;
        int32_t dirs[4];
    } cases[] = {
        {"right edge heading right", W - 1, 20, 0, {2, 1, 2, 1}},  // the last keeps right: left
        {"bottom edge heading left", 20, H - 1, 1, {3, 3, 3, 1}},  // 2 would head down: up
        {"top edge heading left", 20, 0, 1, {2, 2, 2, 1}},         // 3 would head up: down
        {"left edge heading left", 0, 20, 1, {3, 2, 3, 0}},        // 1 would head left: right
    };
    for (const auto &c : cases) {
        sys_srand(1);
        auto st = quiet_state();
        for (int i = 0; i < 4; ++i)
            st->walkers[i] = {c.x, c.y, c.x, c.y, c.dir, 0, 1, 1, 0};
        picmaze_walkers_step(*st, 10);
        const int32_t steps[4] = {60, 41, 23, 61};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(st->walkers[i].dir, c.dirs[i]) << c.what << " walker " << i;
            EXPECT_EQ(st->walkers[i].steps, steps[i]) << c.what << " walker " << i;
        }
    }
}

TEST_F(PicmazeWalkers, ChangedLengthAndSpeedReachAWalkerAtItsNextSegment)
{
    auto st = quiet_state();
    st->walkers[0] = {10, 10, 0, 0, 0, 0, 10, 20, 0};
    st->v3 = 2;
    st->v4 = 5;
    st->v5 = 7;
    picmaze_walkers_step(*st, 100);
    EXPECT_EQ(st->walkers[0].x, 15); // still 20 ms a pixel
    picmaze_walkers_step(*st, 100);
    EXPECT_EQ(st->walkers[0].x, 15); // the same clock moves nothing
    picmaze_walkers_step(*st, 200);  // segment over at x 15: 18467 mod 5 + 2
    EXPECT_EQ(st->walkers[0].steps, 4);
    EXPECT_EQ(st->walkers[0].step_ms, 7);
}

TEST_F(PicmazeWalkers, ZeroLengthsAndSpeedsFromStateLinesDoNotFault)
{
    auto st = quiet_state();
    st->v3 = 0;
    st->v4 = 0;
    st->v5 = 0;
    st->walkers[0] = {10, 10, 10, 10, 0, 0, 1, 1, 0};
    for (int32_t now = 0; now < 200; now += 20)
        picmaze_walkers_step(*st, now);
    // Every step ends the walker's empty segment where it stands.
    EXPECT_EQ(st->walkers[0].x, 10);
    EXPECT_EQ(st->walkers[0].y, 10);
    EXPECT_EQ(st->walkers[0].steps, 0);
    EXPECT_EQ(st->walkers[0].step_ms, 0);
    // A clock that went back while a segment of 0 ms a pixel runs leaves it in place.
    st->walkers[1] = {10, 10, 10, 10, 0, 100, 5, 0, 0};
    picmaze_walkers_step(*st, 50);
    EXPECT_EQ(st->walkers[1].x, 10);
}

TEST_F(PicmazeWalkers, TheDeckStepsWithTheEngineClockNotTheElapsedTime)
{
    source_deck deck(env, picmaze_proc, 0);
    deck.load("picmaze");
    deck.reset();
    picmaze_state &st = deck.instance_as<picmaze_state>();
    st.walkers[0] = {10, 10, 0, 0, 0, -1, 50, 20, 0};
    env.set_clock(1000);
    deck.time_step(200);
    env.set_clock(1100);
    deck.time_step(1);
    EXPECT_EQ(st.walkers[0].x, 15);
    EXPECT_EQ(st.walkers[0].start_time, 1000);
}

} // namespace
