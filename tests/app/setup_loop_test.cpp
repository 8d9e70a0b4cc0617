// Setup mode's window and loop under SDL's dummy video driver: what the window shows of the
// GUI surface, the keys and the mouse reaching the screen, the ends of the launcher and the
// MIDI-in ring.
#include "tests/app/setup_fixture.h"

#include "app/shell_links.h"
#include "core/engine_settings.h"
#include "core/input.h"
#include "core/frames.h"
#include "tests/support/gui_screen.h"
#include "tests/support/render_size_scope.h"

#include <cstdlib>

namespace {

class SetupLoop : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(sys_video_init()) << sys_video_error();
        shell_queues_clear();
        shell_links_reset();
        engine_settings = {};
        gui_state = {};
        input_state = {};
        control_off_flag = 0;
        char_input_callback = nullptr;
        shell_state.setup_mode = 1; // started without a display word
        ASSERT_TRUE(setup_window_open());
    }

    void TearDown() override
    {
        setup_window_close();
        sys_video_quit();
        engine_settings = {};
        shell_queues_clear();
        SetupTest::TearDown();
    }

    // What the window shows, 640 x 176.
    std::vector<uint32_t> shown() const
    {
        std::vector<uint32_t> pixels(640 * 176);
        EXPECT_TRUE(sys_test_screen_read(gui_window_surface.screen, reinterpret_cast<uint8_t *>(pixels.data()),
                                         640 * 4, 640, 176));
        return pixels;
    }

    static uint32_t surface(int32_t x, int32_t y)
    {
        return gui_window_surface.pixels[static_cast<size_t>(y) * gui_window_surface.width + x];
    }

    // Passes with the window holding the keyboard.
    void focused_pass()
    {
        sys_test_push_window_event(shell_state.main_window, sys_event_kind::focus_gained);
        setup_loop_pass();
    }

    render_size_scope size{1280, 720};
};

TEST_F(SetupLoop, TheWindowShowsTheTopLeftOfTheSurface)
{
    EXPECT_EQ(gui_window_surface.width, 1280);
    EXPECT_EQ(gui_window_surface.height, 720);
    EXPECT_EQ(gui_state.width, 1280);
    EXPECT_EQ(shell_state.engine_running, 1);
    EXPECT_EQ(engine_settings.gui_shown, 1);
    EXPECT_EQ(setup_main_panel.shown, 1);
    EXPECT_STREQ(config_table.file_name, "wendarolith.ini");

    // Something of the screen in the surface's corner, then the first pass shows all of it.
    for (int32_t y = 0; y < 720; ++y)
        for (int32_t x = 0; x < 1280; ++x)
            gui_window_surface.pixels[static_cast<size_t>(y) * 1280 + x] = 0xFF000000u | (x * 7 + y * 13);
    setup_loop_pass();
    std::vector<uint32_t> window = shown();
    for (int32_t y = 0; y < 176; y += 5)
        for (int32_t x = 0; x < 640; x += 3)
            ASSERT_EQ(window[y * 640 + x] & 0xFFFFFF, surface(x, y) & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(gui_window_surface.full_redraw, 0);

    // Afterwards only the reported rectangles reach the window.
    static const uint8_t red[3] = {255, 0, 0};
    gui_fill_rect(100, 100, 10, 10, red);
    gui_window_surface.pixels[20 * 1280 + 50] = 0xFF00FF00u; // changed, not reported
    gui_fill_rect(700, 100, 10, 10, red);                     // outside the window
    setup_loop_pass();
    window = shown();
    EXPECT_EQ(window[100 * 640 + 100] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(window[109 * 640 + 109] & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(window[20 * 640 + 50] & 0xFFFFFF, 0x00FF00u);

    // A window that must be drawn again gets the whole picture.
    sys_test_push_window_event(shell_state.main_window, sys_event_kind::exposed);
    setup_loop_pass();
    window = shown();
    EXPECT_EQ(window[20 * 640 + 50] & 0xFFFFFF, 0x00FF00u);
}

TEST_F(SetupLoop, EnterAndWatchRestartTheProgram)
{
    focused_pass();
    EXPECT_EQ(shell_state.in_background, 0);
    sys_test_push_key(0x28, true, false, false, shell_state.main_window); // Enter
    setup_loop_pass();
    ASSERT_EQ(setup_recorded.spawns.size(), 1u);
    EXPECT_EQ(setup_recorded.spawns[0], (std::vector<std::string>{"fs", "hdr", "fgpu"}));
    EXPECT_EQ(shell_state.run_state, 2);

    shell_state.run_state = 0;
    sys_test_push_key(0x28, false, false, false, shell_state.main_window);
    focused_pass();
    sys_test_push_mouse_button(shell_state.main_window, 1, true, 1, 36 * 8 + 3, 20 * 8 + 3);
    setup_loop_pass();
    EXPECT_EQ(setup_recorded.spawns.size(), 2u);
    EXPECT_EQ(shell_state.run_state, 2);
}

TEST_F(SetupLoop, EscOrClosingTheWindowEndsTheLauncher)
{
    sys_test_push_key(0x29, true, false, false, shell_state.main_window); // Esc
    setup_loop_pass();
    EXPECT_EQ(shell_state.run_state, 2);
    shell_state.run_state = 0;
    sys_test_push_window_event(shell_state.main_window, sys_event_kind::close);
    setup_loop_pass();
    EXPECT_EQ(shell_state.run_state, 2);
    EXPECT_TRUE(setup_recorded.spawns.empty());
}

// The loop dropped MIDI input by writing the read index into the write index: the input's
// thread, the ring's only writer of that index, could then lose or repeat entries. It now
// takes the entries as the consumer does.
TEST_F(SetupLoop, MidiInputIsDroppedAsItsConsumerTakesIt)
{
    config_add_line("interactive");
    midi_in_enabled = 1;
    midi_in_ring_clear();
    for (uint8_t c = 1; c <= 5; ++c)
        midi_in_callback(0xB0u | static_cast<uint32_t>(c) << 8 | 64u << 16, 0);
    const int32_t written = midi_in_ring.write_index;
    ASSERT_EQ(written, 5);
    setup_loop_pass();
    EXPECT_EQ(midi_in_ring.write_index, written);
    EXPECT_EQ(midi_in_ring.read_index, written);
    uint8_t c = 0, v = 0;
    EXPECT_FALSE(midi_in_ring_take(&c, &v));
    // The producer goes on from where it was.
    midi_in_callback(0xB0u | 9u << 8 | 1u << 16, 0);
    EXPECT_EQ(midi_in_ring.write_index, written + 1);
    ASSERT_TRUE(midi_in_ring_take(&c, &v));
    EXPECT_EQ(c, 9);
    midi_in_ring_clear();
}

} // namespace
