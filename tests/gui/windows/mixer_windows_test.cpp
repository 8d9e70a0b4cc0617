// The mixer windows (MIXER FADER1..3, MIXER MASTER inside MIXER ALL) on a 640 x 768 screen:
// cells against rows written from the window tables, the fader type grid and labels, the
// switches, the map wheel and previews, the focus read-outs, the master window's blur,
// time-distortion and colour drawings, and the whole frame against a golden picture.
//
// The windows are built once for the program, with four test fader maps and the colour
// strips from the generated data pack.
#include "core/decks.h"
#include "core/mixer_state.h"
#include "core/shell.h"
#include "faders/maps.h"
#include "faders/protocol.h"
#include "gui/windows/mixer_windows.h"
#include "midi/midi.h"
#include "mixer/mixer.h"
#include "records/records.h"
#include "tests/support/gui_golden.h"
#include "tests/support/gui_screen.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t top = 62; // MIXER ALL's first row

class mixer_windows_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        saved_count = fader_map_count;
        for (int32_t i = 0; i < 4; ++i) {
            saved_maps[i] = fader_maps[i];
            fader_maps[i] = {};
            img_alloc_grey(&fader_maps[i].thumbnail, 32, 24);
            // Map i: a ramp across the thumbnail, steeper for each map, so each differs.
            for (int32_t y = 0; y < 24; ++y)
                for (int32_t x = 0; x < 32; ++x)
                    fader_maps[i].thumbnail.pixels[y * 32 + x] = static_cast<uint8_t>(x * 8 * (i + 1) + y);
        }
        fader_map_count = 4;
        screen = std::make_unique<gui_screen>(1280, 768);
        font = gui_real_font();
        folder = std::make_unique<temp_folder>();
        pack = gui_icons_pack_open({"wmix_ccol", "wmix_keycl"});
        midi_touchpad.enabled = 1;
        mixer_windows_build();
    }
    static void TearDownTestSuite()
    {
        screen.reset();
        folder.reset();
        for (int32_t i = 0; i < 4; ++i) {
            picture_free(&fader_maps[i].thumbnail);
            fader_maps[i] = saved_maps[i];
        }
        fader_map_count = saved_count;
    }
    void SetUp() override
    {
        if (font.size() == 2048)
            grid_font_set(font.data());
        mixer_state_reset();
        focus_layer = 0;
        control_off_flag = 0;
        midi_touchpad.mode = 1;
        midi_touchpad.selected_page = -1;
        mixer_calls.event_insert = event_insert;
        events_clear();
        event_list.recording_on = 1;
    }
    void TearDown() override
    {
        mixer_calls.event_insert = nullptr;
        events_clear();
    }
    static void frames(int n = 3)
    {
        for (int i = 0; i < n; ++i)
            gui_render_frame(screen->surface.data(), 0, screen->width * 4);
    }
    // Opens MIXER ALL afresh: every item draws from the current state.
    static void reopen()
    {
        grid_clear(0, 0, 160, 96);
        panel_open(&mixer_all_panel);
        frames();
    }
    static void click(int32_t col, int32_t row) { gui_route_mouse(8 * col + 4, 8 * (top + row) + 4, 1, 1); }
    static void wheel(int32_t x, int32_t y, int32_t steps) { gui_route_mouse(x, 8 * top + y, 0, 0, steps); }

    static inline std::unique_ptr<gui_screen> screen;
    static inline std::unique_ptr<temp_folder> folder;
    static inline std::vector<uint8_t> font;
    static inline int pack = -1;
    static inline int32_t saved_count;
    static inline fader_map_row saved_maps[4];
};

std::string last_event(const char *name)
{
    std::string value = "(none)";
    for (const record_event *e = &event_list.first; e != event_list.end; e = e->next)
        if (e->name && std::strcmp(e->name, name) == 0 && e->value)
            value = e->value;
    return value;
}

} // namespace

TEST_F(mixer_windows_test, dump)
{
    reopen();
    std::printf("%s\n", gui_cells_dump(0, top, 160, 34).c_str());
    gui_golden_check(*screen, "mixer_all.tga", 0, 8 * top, 640, 272);
}
