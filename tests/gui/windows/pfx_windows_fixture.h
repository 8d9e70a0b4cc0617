// pfx_windows_fixture.h: the posteffects windows built once for a test program, over a
// started posteffects module (640 x 480, four channel states in the deck glue), the GUI on a
// 1280 x 768 memory surface and the windows' pictures from gen_pfx_pictures in a data pack.
#pragma once

#include "core/decks.h"
#include "core/input.h"
#include "gui/gui.h"
#include "gui/windows/pfx_windows.h"
#include "posteffects/combos.h"
#include "posteffects/posteffects.h"
#include "tests/posteffects/pfx_fixture.h"
#include "tests/support/gui_golden.h"
#include "tests/support/gui_screen.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/run_tool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Where the windows lie with gui_wide 0: column 81, row 5; a page's origin is one row lower.
constexpr int32_t pfx_window_x = 81 * 8, pfx_window_y = 5 * 8;
constexpr int32_t pfx_page_x = pfx_window_x, pfx_page_y = pfx_window_y + 8;

inline int pfx_pictures_pack_open()
{
    std::vector<datapack_source> files;
    for (const char *name : {"wpesel_sub", "wpe_pipe_in", "wpe_pipe_out", "wpe_pipe_order", "wpe_combo_sel",
                             "wpe_combo_seln"}) {
        if (run_tool("gen_pfx_pictures", std::string(name) + ".tga " + name) != 0)
            return -1;
        files.push_back({std::string("wendarolith\\gui\\") + name + ".tga", temp_folder::read(std::string(name) + ".tga")});
    }
    return open_separate_pack(files);
}

class pfx_windows_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        world = std::make_unique<pfx_world>(640, 480);
        screen = std::make_unique<gui_screen>(1280, 768);
        pack = pfx_pictures_pack_open();
        pfx_module_proc = posteffects_proc;
        pfx_gui_channel = 0;
        if (!pfx_channel_panels[0].name) {
            posteffects_windows_build();
            return;
        }
        // Built by an earlier suite of the program, whose screen has gone with its panel
        // list: register the windows again on this screen.
        for (panel &p : pfx_channel_panels)
            panel_register(&p);
        pfx_gui_links_install();
        pfx_channel_select(0);
    }
    static void TearDownTestSuite()
    {
        pfx_gui_combo_label_make = nullptr;
        pfx_gui_limits_update = nullptr;
        pfx_gui_reset_layout = nullptr;
        pfx_gui_fader_snap_redraw = nullptr;
        pfx_module_proc = nullptr;
        close_pack();
        combo_slots_clear();
        screen.reset();
        world.reset();
    }
    void SetUp() override
    {
        pfx_slot_link = {0, nullptr};
        if (pfx_gui_channel != 0)
            pfx_channel_select(0);
        for (int32_t w = 0; w < pfx_channel_count; ++w)
            pfx_page_select(w, pfx_page_set1);
        gui_event = {};
        input_state.input_lctrl = input_state.input_lalt = 0;
    }

    // A key event (kind 1) with Alt held or not, routed.
    static void key(int32_t scan, bool alt)
    {
        gui_event = {};
        gui_event.kind = 1;
        gui_event.scan = scan;
        gui_event.alt = alt;
        gui_input();
        gui_event = {};
    }
    // A press and release of button 2 at (x, y).
    static void right_click(int32_t x, int32_t y)
    {
        gui_event = {};
        gui_event.x = x;
        gui_event.y = y;
        gui_event.button2_held = gui_event.button2_pressed = 1;
        gui_input();
        gui_event = {};
        gui_event.x = x;
        gui_event.y = y;
        gui_input();
    }
    // A press and release of button 1 at (x, y), then one frame.
    static void click(int32_t x, int32_t y)
    {
        gui_route_mouse(x, y, 1, 1);
        gui_route_mouse(x, y, 0, 0);
        gui_render_frame(screen->surface.data(), 0, screen->width * 4);
    }
    static void frames(int n = 2)
    {
        for (int i = 0; i < n; ++i)
            gui_render_frame(screen->surface.data(), 0, screen->width * 4);
    }

    static inline std::unique_ptr<pfx_world> world;
    static inline std::unique_ptr<gui_screen> screen;
    static inline int pack = -1;
};
