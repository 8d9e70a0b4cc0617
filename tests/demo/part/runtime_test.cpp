// The demo part's runtime: timer, reset, init and the frame step, with a recording part.
#include "core/shell_gl.h"
#include "demo/part/demo_part.h"
#include "demo/part/runtime.h"
#include "platform/platform.h"
#include "tests/demo/part/fake_part.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// The shell's OpenGL services are not registered (gl_swap does nothing), and gl_window() gives
// a window number that exists nowhere, put back afterwards.
class Runtime : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window number is saved before it is replaced, so TearDown can put it back. The reset
        // comes last and stamps the time from which a test's first frame is measured.
        shell_gl_register({});
        saved_window = gl_window();
        gl_window_set(777);
        demo_runtime_reset(rt.get());
    }
    void TearDown() override { gl_window_set(saved_window); }

    std::unique_ptr<demo_runtime> rt = std::make_unique<demo_runtime>();
    recording_part part;
    sys_window saved_window = 0;
};

} // namespace

// Only a lower bound is checked, because a sleep may last longer than asked. The bound is 1 ms
// under the 20 ms slept, to allow for clock rounding.
TEST_F(Runtime, TimerAddsTheCounterAdvance)
{
    const double a = demo_timer_seconds();
    sys_sleep_ms(20);
    const double b = demo_timer_seconds();
    EXPECT_GE(b - a, 0.019);
}

// The values set first are markers at different places of the tables, the last element of
// key_table_b among them. The reset must also stamp last_time with the present, hence the
// comparison with a time read just before it.
TEST_F(Runtime, ResetClearsTheTablesAndTheFrameCounter)
{
    rt->key_table_a[3] = 5;
    rt->key_table_b[255] = 6;
    rt->reserved_d[2] = 7;
    rt->frame_counter = 40;
    rt->reserved_a = 1.5;
    rt->viewport_width = 99;
    const double before = demo_timer_seconds();
    demo_runtime_reset(rt.get());
    EXPECT_EQ(rt->key_table_a[3], 0);
    EXPECT_EQ(rt->key_table_b[255], 0);
    EXPECT_EQ(rt->reserved_d[2], 0);
    EXPECT_EQ(rt->frame_counter, 0);
    EXPECT_EQ(rt->reserved_a, 0.0);
    EXPECT_EQ(rt->viewport_width, 99); // not the reset's
    EXPECT_GE(rt->last_time, before);

    demo_runtime_set_size(rt.get(), 1280, 720);
    EXPECT_EQ(rt->viewport_width, 1280);
    EXPECT_EQ(rt->viewport_height, 720);
}

// The frame hands its arguments to the part without clamping or checking: scene 9, scene -1,
// negative times and a NaN slider all arrive as sent. A part therefore has to cope with such
// values itself.
TEST_F(Runtime, FramesPassTheirValuesUnchangedAndCount)
{
    rt->part = &part;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const recording_part::render_call sent[] = {
        {0, 1.5f, 2.25f, 0.0f, 0.5f, 1.0f},
        {9, -3.0f, 1e6f, -1.0f, 2.0f, nan}, // scene numbers outside 0..5 too
        {-1, 0.0f, 0.0f, 0.25f, 0.75f, 0.5f},
    };
    for (const auto &s : sent)
        demo_runtime_frame(rt.get(), s.scene, s.part_time, s.engine_time, s.slider0, s.slider1, s.slider2);
    EXPECT_EQ(rt->frame_counter, 3);
    ASSERT_EQ(part.renders.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto &got = part.renders[i];
        EXPECT_EQ(got.scene, sent[i].scene);
        EXPECT_EQ(got.part_time, sent[i].part_time);
        EXPECT_EQ(got.engine_time, sent[i].engine_time);
        EXPECT_EQ(got.slider0, sent[i].slider0);
        EXPECT_EQ(got.slider1, sent[i].slider1);
        // NaN is unequal even to itself, so EXPECT_EQ would fail on a value passed on correctly.
        if (std::isnan(sent[i].slider2))
            EXPECT_TRUE(std::isnan(got.slider2));
        else
            EXPECT_EQ(got.slider2, sent[i].slider2);
    }
}

// The window number is kept once a frame has stored it, so changing gl_window() later has no
// effect on this runtime.
TEST_F(Runtime, TheWindowIsTakenOnTheFirstFrameOnly)
{
    demo_runtime_frame(rt.get(), 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(rt->window, 777u);
    gl_window_set(888);
    demo_runtime_frame(rt.get(), 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(rt->window, 777u);
}

// The rows fit x * 7 / 400 and (y - 300) * 7 / 300: x = 200 gives 3.5, and y = 150 gives -150 * 7
// / 300 = -3.5. Nothing is clamped, so a cursor left of the window, x = -40, gives -0.7.
TEST_F(Runtime, MouseValuesComeFromTheCursor)
{
    // The window of the test does not exist, so the cursor stays where it is set here.
    struct {
        float x, y;
        double mouse_x, mouse_y;
    } cases[] = {
        {0, 0, 0.0, -7.0},
        {400, 600, 7.0, 7.0},
        {200, 300, 3.5, 0.0},
        {-40, 150, -0.7, -3.5},
    };
    for (const auto &c : cases) {
        rt->cursor_x = c.x;
        rt->cursor_y = c.y;
        demo_runtime_frame(rt.get(), 0, 0, 0, 0, 0, 0);
        EXPECT_NEAR(rt->mouse_x, c.mouse_x, 1e-6) << c.x;
        EXPECT_NEAR(rt->mouse_y, c.mouse_y, 1e-6) << c.y;
    }
}

// The first frame already has a time step, measured from the reset in SetUp, so the 30 ms sleep
// shows up in seconds. The second adds only the time since the first.
TEST_F(Runtime, TheFirstTimeStepRunsFromTheReset)
{
    rt->part = &part;
    sys_sleep_ms(30);
    demo_runtime_frame(rt.get(), 0, 0, 0, 0, 0, 0);
    EXPECT_GE(rt->seconds, 0.029f);
    const float after_first = rt->seconds;
    sys_sleep_ms(10);
    demo_runtime_frame(rt.get(), 0, 0, 0, 0, 0, 0);
    EXPECT_GE(rt->seconds - after_first, 0.009f);
    // The upper bound is loose on purpose of timing: a busy machine may take far longer than the
    // 10 ms slept.
    EXPECT_LT(rt->seconds - after_first, after_first + 5.0f);
}

// No part is set here, so the frame has nothing to render to. It must still count and not fail on
// the null part.
TEST_F(Runtime, AFrameWithoutAPartOnlyCounts)
{
    demo_runtime_frame(rt.get(), 2, 1, 1, 1, 1, 1);
    EXPECT_EQ(rt->frame_counter, 1);
}

// The part gets the runtime's own pointer, once, and seconds starts again from 0 whatever had been
// added up before.
TEST_F(Runtime, InitRestartsTheSecondsAndInitialisesThePart)
{
    rt->part = &part;
    rt->seconds = 12.0f;
    demo_runtime_init(rt.get());
    EXPECT_EQ(rt->seconds, 0.0f);
    ASSERT_EQ(part.inits.size(), 1u);
    EXPECT_EQ(part.inits[0], rt.get());
}

TEST_F(Runtime, InitWithoutAPartSaysSoAndEndsWithStatus12)
{
    // The child runs the test anew (other tests may have left threads running), so it finds
    // the parent's file through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::unique_ptr<temp_folder> folder;
    // Only the parent finds the variable unset and makes the folder. The child inherits the
    // variable and must not make another, or its output would land in a file that the parent does
    // not read.
    if (!std::getenv("DEMO_PART_TEST_STDOUT")) {
        folder = std::make_unique<temp_folder>();
        setenv("DEMO_PART_TEST_STDOUT", (folder->path() / "stdout.txt").c_str(), 1);
    }
    // EXPECT_EXIT matches stderr only, so the message on stdout goes to a file and is compared
    // afterwards. With /dev/null as stdin, a read from the input ends at once instead of waiting
    // for a key.
    EXPECT_EXIT(
        {
            std::freopen("/dev/null", "r", stdin);
            std::freopen(std::getenv("DEMO_PART_TEST_STDOUT"), "w", stdout);
            demo_runtime_init(rt.get());
        },
        ::testing::ExitedWithCode(12), "");
    // Without this, a repeat of the test in the same process would take itself for the child and
    // use the path of a folder already gone.
    unsetenv("DEMO_PART_TEST_STDOUT");
    const auto bytes = temp_folder::read("stdout.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "PROTOTYPE NOT SET!!\n");
}

// The pointer is null both without a registered part and for a part whose buffer is still empty,
// so callers must check it.
TEST_F(Runtime, PixelsComeFromTheRegisteredPart)
{
    {
        registered_part none(nullptr);
        EXPECT_EQ(demo_part_pixels(), nullptr);
    }
    {
        registered_part unmade(&part); // no read-back buffer yet
        EXPECT_EQ(demo_part_pixels(), nullptr);
    }
    part.readback[0].assign(16, 1);
    registered_part made(&part);
    uint8_t *first = demo_part_pixels();
    EXPECT_EQ(first, part.readback[0].data());
    // demo_part_frame() goes to the registered part too. The pointer is the part's own first
    // buffer and not a copy, and it stays the same over this frame.
    demo_part_frame(5, 0, 0, 0, 0, 0);
    EXPECT_EQ(demo_part_pixels(), first);
}
