// The screen transition: the picture's size and place at each step (640 x 480 and odd sizes),
// the black bands, the row and column the bands leave to the previous step, one dirty
// rectangle per step, frames of a wider pitch and the GUI surface behind an offset origin,
// and the buffers' life.
#include "gui/runmode/transition.h"

#include "core/memory.h"
#include "faders/luma_key.h"
#include "gfx/resample.h"
#include "gui/runmode/compositor.h"
#include "tests/support/gui_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t colour = 0x00C08040;
constexpr uint32_t guard = 0x00ABCDEF;

class transition_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bilinear_weights_init();
        luma_key_tables_build(0, 0);
    }
    void TearDown() override
    {
        // A transition left running is ended, so that the next test starts without buffers.
        if (gui_transition_active()) {
            std::vector<uint32_t> scratch(static_cast<size_t>(gui_state.width) * gui_state.height);
            gui_transition_step(scratch.data(), gui_state.width * 4, 63);
        }
    }
};

// Where the picture of step s lies on a w x h frame.
struct placement {
    int32_t x0, y0, w, h;
};
placement place(int32_t w, int32_t h, int32_t s)
{
    const int32_t sw = (64 - s) * w / 64, sh = (64 - s) * h / 64;
    return {(w - sw) / 2, (h - sh) / 2, sw, sh};
}

TEST_F(transition_test, steps_zoom_out_into_the_centre_with_one_dirty_rectangle_each)
{
    gui_screen screen(640, 480);
    std::vector<uint32_t> frame(640 * 480, colour);
    struct step_case {
        int32_t step;
        placement expected;
    } cases[] = {
        {0, {0, 0, 640, 480}},
        {32, {160, 120, 320, 240}},
        {63, {315, 236, 10, 7}},
    };
    const step_case *next = cases;
    for (int32_t s = 0; s < 64; ++s) {
        gui_dirty_list.dirty_count = 0;
        gui_transition_step(frame.data(), 640 * 4, static_cast<uint8_t>(s));
        ASSERT_EQ(gui_dirty_list.dirty_count, 1) << "step " << s;
        const gui_dirty_rect &r = gui_dirty_list.dirty_rects[0];
        const placement p = place(640, 480, s);
        EXPECT_EQ(r.x, p.x0);
        EXPECT_EQ(r.y, p.y0);
        EXPECT_EQ(r.w, p.w);
        EXPECT_EQ(r.h, p.h);
        if (next == std::end(cases) || next->step != s)
            continue;
        SCOPED_TRACE(s);
        const placement &e = next->expected;
        EXPECT_EQ(r.x, e.x0);
        EXPECT_EQ(r.y, e.y0);
        EXPECT_EQ(r.w, e.w);
        EXPECT_EQ(r.h, e.h);
        const int32_t mid_x = e.x0 + e.w / 2, mid_y = e.y0 + e.h / 2;
        EXPECT_NE(frame[mid_y * 640 + e.x0], 0u);
        EXPECT_NE(frame[mid_y * 640 + e.x0 + e.w - 1], 0u);
        EXPECT_NE(frame[e.y0 * 640 + mid_x], 0u);
        if (e.x0 > 0) {
            EXPECT_EQ(frame[mid_y * 640 + e.x0 - 1], 0u);
            EXPECT_EQ(frame[mid_y * 640 + 639], 0u);
            EXPECT_EQ(frame[(e.y0 - 1) * 640 + mid_x], 0u);
            EXPECT_EQ(frame[479 * 640 + mid_x], 0u);
        }
        ++next;
    }
    EXPECT_EQ(next, std::end(cases));
    EXPECT_FALSE(gui_transition_active());
}

// At step 63 on 640 x 480 the picture's 7 rows start at row 236, and the bottom band starts
// at row 244: row 243 keeps what the step before showed there.
TEST_F(transition_test, the_row_between_an_odd_picture_and_its_band_keeps_the_last_step)
{
    gui_screen screen(640, 480);
    std::vector<uint32_t> frame(640 * 480);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = 0x00404040 + static_cast<uint32_t>(i % 97);
    for (int32_t s = 0; s < 63; ++s)
        gui_transition_step(frame.data(), 640 * 4, static_cast<uint8_t>(s));
    const std::vector<uint32_t> before(frame.begin() + 243 * 640 + 315, frame.begin() + 243 * 640 + 325);
    EXPECT_TRUE(std::none_of(before.begin(), before.end(), [](uint32_t p) { return p == 0; }));
    gui_transition_step(frame.data(), 640 * 4, 63);
    const std::vector<uint32_t> after(frame.begin() + 243 * 640 + 315, frame.begin() + 243 * 640 + 325);
    EXPECT_EQ(after, before);
    EXPECT_EQ(frame[244 * 640 + 320], 0u);
    EXPECT_EQ(frame[235 * 640 + 320], 0u);
}

TEST_F(transition_test, odd_sizes_stay_inside_a_wider_frame)
{
    for (auto [w, h] : {std::pair{101, 77}, std::pair{63, 5}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        gui_screen screen(w, h);
        const int32_t pitch_px = w + 3;
        std::vector<uint32_t> frame(static_cast<size_t>(pitch_px) * h + 16, guard);
        for (int32_t y = 0; y < h; ++y)
            std::fill_n(frame.begin() + y * pitch_px, w, colour);
        for (int32_t s = 0; s < 64; ++s)
            gui_transition_step(frame.data(), pitch_px * 4, static_cast<uint8_t>(s));
        for (size_t i = 0; i < frame.size(); ++i) {
            const bool inside = static_cast<int32_t>(i / pitch_px) < h && static_cast<int32_t>(i % pitch_px) < w;
            if (!inside) {
                ASSERT_EQ(frame[i], guard) << "pixel " << i << " outside the frame changed";
            }
        }
        EXPECT_FALSE(gui_transition_active());
    }
}

// The GUI's origin lies 3 rows and 5 pixels into a larger surface: the transition on the
// surface works on the GUI's rectangle from its origin and touches nothing else.
TEST_F(transition_test, the_surface_step_works_on_the_gui_rectangle_from_its_origin)
{
    gui_screen screen(64, 48);
    const int32_t pitch_px = 80, offset = 3 * pitch_px + 5;
    std::vector<uint32_t> surface(static_cast<size_t>(pitch_px) * 51, guard);
    for (int32_t y = 0; y < 48; ++y)
        std::fill_n(surface.begin() + offset + y * pitch_px, 64, colour);
    // As the compositor leaves them: the GUI target at the origin, the offset recorded.
    gui_state.surface_pixels = surface.data() + offset;
    gui_state.surface_pitch = pitch_px * 4;
    gui_runmode.surface_offset = offset;
    for (int32_t s = 0; s <= 32; ++s)
        gui_transition_step_on_surface(static_cast<uint8_t>(s), nullptr);
    for (int32_t y = 0; y < 51; ++y)
        for (int32_t x = 0; x < pitch_px; ++x) {
            const bool gui = y >= 3 && x >= 5 && x < 5 + 64;
            if (!gui) {
                ASSERT_EQ(surface[y * pitch_px + x], guard) << x << "," << y;
            }
        }
    // Step 32: a 32 x 24 picture at (16, 12) of the GUI, black around it.
    EXPECT_EQ(surface[offset + 12 * pitch_px + 15], 0u);
    EXPECT_NE(surface[offset + 12 * pitch_px + 16], 0u);
    EXPECT_NE(surface[offset + 35 * pitch_px + 47], 0u);
    EXPECT_EQ(surface[offset + 36 * pitch_px + 47], 0u);
}

TEST_F(transition_test, a_frame_given_to_the_surface_step_has_rows_of_the_gui_width)
{
    gui_screen screen(64, 48);
    gui_state.surface_pitch = 4; // not read when a frame is given
    std::vector<uint32_t> frame(64 * 48, colour);
    for (uint8_t s = 0; s <= 2; ++s)
        gui_transition_step_on_surface(s, frame.data());
    // Step 2: 62 x 46 at (1, 1), one black pixel around it.
    for (int32_t i : {20 * 64, 20 * 64 + 63, 20, 47 * 64 + 20})
        EXPECT_EQ(frame[i], 0u) << i;
    EXPECT_NE(frame[64 + 1], 0u);
    EXPECT_NE(frame[46 * 64 + 62], 0u);
}

TEST_F(transition_test, buffers_live_from_step_0_to_step_63)
{
    gui_screen screen(64, 48);
    std::vector<uint32_t> frame(64 * 48, colour);
    const int64_t before = mem_usage.load();
    gui_transition_step(frame.data(), 64 * 4, 5); // no step 0 yet: nothing
    EXPECT_EQ(frame[0], colour);
    gui_transition_step(frame.data(), 64 * 4, 0);
    EXPECT_TRUE(gui_transition_active());
    EXPECT_EQ(mem_usage.load() - before, 3 * 64 * 48 * 4);
    gui_transition_step(frame.data(), 64 * 4, 0); // starts over with new buffers
    EXPECT_EQ(mem_usage.load() - before, 3 * 64 * 48 * 4);
    std::fill(frame.begin(), frame.end(), colour);
    gui_transition_step(frame.data(), 64 * 4, 64); // no such step
    EXPECT_EQ(frame[0], colour);
    for (int32_t s = 1; s < 64; ++s)
        gui_transition_step(frame.data(), 64 * 4, static_cast<uint8_t>(s));
    EXPECT_FALSE(gui_transition_active());
    EXPECT_EQ(mem_usage.load(), before);
}

} // namespace
