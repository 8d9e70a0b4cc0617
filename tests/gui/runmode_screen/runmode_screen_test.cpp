// The whole run-mode screen over a headless engine: the engine (fake modules, the plasma and
// starfield sources and the posteffects module real) plays a few frames at 1280 x 720, every
// run-mode window is built from its own builder, and the compositor composes a 1408 x 768
// full-screen surface whose preview the test paints from the output frame, as a caller of
// the compositor must. The frame is written to "runmode_screen.tga" in the test's folder.
#include "core/decks.h"
#include "core/mixer_state.h"
#include "mixer/mixer.h"
#include "faders/maps.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/modules.h"
#include "gfx/resample.h"
#include "gfx/tga.h"
#include "gui/runmode/compositor.h"
#include "gui/runmode/output_preview.h"
#include "gui/toolbar/toolbar.h"
#include "gui/windows/infoview.h"
#include "gui/windows/mixer_windows.h"
#include "gui/windows/overlay_windows.h"
#include "gui/windows/pfx_windows.h"
#include "gui/windows/presets_window.h"
#include "gui/windows/slot_windows.h"
#include "gui/windows/timeline_editor.h"
#include "posteffects/module_data.h"
#include "posteffects/posteffects.h"
#include "records/records.h"
#include "sources/module_procs.h"
#include "tests/support/gui_golden.h"
#include "tests/support/headless_engine.h"
#include "tests/support/module_fakes.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t screen_w = 1408, screen_h = 768;

std::vector<gui_generated_picture> run_mode_pictures()
{
    std::vector<gui_generated_picture> p;
    for (const char *icon : {"winfoview_sel", "ico_fps25_on", "ico_fps25_off", "ico_rec_on", "ico_rec_off",
                             "ico_snap", "ico_preset", "ico_off", "ico_monoscope", "ico_setup", "ico_structure",
                             "ico_kormel", "ico_lock", "wmix_ccol", "wmix_keycl", "pst", "pst_sel", "pst_noicon"})
        p.push_back({"gen_gui_icons", icon, icon});
    for (const char *name :
         {"wpesel_sub", "wpe_pipe_in", "wpe_pipe_out", "wpe_pipe_order", "wpe_combo_sel", "wpe_combo_seln"})
        p.push_back({"gen_pfx_pictures", name, name});
    p.push_back({"gen_combos", "wpe_combo_noicon", "noicon"});
    p.push_back({"gen_slot_tabs", "wslot_tabs", "tabs"});
    p.push_back({"gen_timeline_pictures", "tml", "background"});
    p.push_back({"gen_timeline_pictures", "tml_cur", "markers"});
    p.push_back({"gen_timeline_pictures", "tml_buttons", "buttons"});
    p.push_back({"gen_preview_pictures", "wpreview_modes", "modes"});
    p.push_back({"gen_preview_pictures", "wpreview_strip", "strip"});
    p.push_back({"gen_preview_pictures", "wpreview_markers", "markers"});
    return p;
}

// An arrow of 11 x 17 pixels: white inside a black outline, the rest transparent.
std::vector<uint32_t> arrow_cursor()
{
    std::vector<uint32_t> c(11 * 17, 0xFF000000u);
    for (int32_t y = 0; y < 17; ++y) {
        const int32_t width = y < 11 ? y + 1 : 11 - (y - 10) * 2;
        for (int32_t x = 0; x < width && x < 11; ++x)
            c[y * 11 + x] = x == 0 || x == width - 1 || y == 16 ? 0x00000000u : 0x00FFFFFFu;
    }
    return c;
}

int32_t registry_row(const char *name)
{
    for (int32_t r = 0; r < module_count && module_registry[r].name; ++r)
        if (std::strcmp(module_registry[r].name, name) == 0)
            return r;
    return -1;
}

// Runs one script command now ("source" "down,plasma").
void command(const char *name, const char *value)
{
    std::string n = name, v = value;
    record_event event = {};
    event.name = n.data();
    event.value = v.data();
    event_execute(&event);
}

// One frame as the core thread runs it without render workers: the clock, the four decks
// rendered into their images (last frame's become the previous ones), the engine frame.
void engine_frame_with_decks()
{
    headless_engine::fake_now += 40;
    engine_clock_tick();
    for (uint32_t row = 0; row < 4; ++row) {
        std::swap(deck_image_buffers[row], deck_image_buffers[4 + row]);
        deck_render(row, &deck_image_buffers[row]);
        mixer_state.deck_rendered[row] = 1;
    }
    engine_frame();
}

class runmode_screen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<temp_folder>();
        size = std::make_unique<render_size_scope>(1280, 720);
        std::vector<generated_data> data = gui_pictures_data(run_mode_pictures());
        // What the engine's graphics tables, faders and mixer load at start.
        data.push_back({"gen_coltab", "coltab.dat", "", "wendarolith\\coltab.dat"});
        data.push_back({"gen_dotcol", "dotcol.tga", "", "wendarolith\\dotcol.tga"});
        data.push_back({"gen_fadermaps", "list.txt", "list", "wendarolith\\fadermaps\\list.txt"});
        for (const char *map : {"horizontal", "vertical", "radial", "diamond", "clock", "blinds", "noise"})
            data.push_back({"gen_fadermaps", std::string(map) + ".tga", map,
                            std::string("wendarolith\\fadermaps\\") + map + ".tga"});
        data.push_back({"gen_fadermaps", "mask.tga", "mask", "wendarolith\\motionblur\\mask.tga"});
        pack = generated_pack_open(data);
        modules = std::make_unique<fake_modules>();
        for (const char *line : {"source_plasma", "source_starfield"})
            fake_modules::config(line);
        module_registry[registry_row("plasma")].proc = plasma_proc;
        module_registry[registry_row("starfield")].proc = starfield_proc;
        pfx_module_proc = posteffects_proc;
        headless_engine::start();
        command("source", "down,plasma");
        command("source", "up,starfield");
        command("mixer", "cross_fade,96");
        for (int i = 0; i < 6; ++i)
            engine_frame_with_decks();

        screen = std::make_unique<gui_screen>(screen_w, screen_h);
        font = gui_real_font();
        if (font.size() == 2048)
            grid_font_set(font.data());
        gui_runmode_windows_build();
        gui_runmode_start();
        cursor = arrow_cursor();
        gui_runmode_cursor_set(cursor.data(), 11, 17);
        gui_state.dirty_mode = 0;
    }
    static void TearDownTestSuite()
    {
        gui_runmode_cursor_set(nullptr, 0, 0);
        screen.reset();
        headless_engine::stop();
        modules.reset();
        close_pack();
        size.reset();
        folder.reset();
    }

    // The output frame scaled into the preview (640 x 360 at row 60 for 1280 x 720), black
    // above and below it: what the compositor's caller paints before every frame.
    static void preview_paint()
    {
        std::vector<uint32_t> scaled(640 * 360);
        resample_bilinear32(scaled.data(), 640, 360, output_frame, render_size.width, render_size.height, 0);
        for (int32_t y = 0; y < 480; ++y) {
            uint32_t *row = screen->surface.data() + static_cast<size_t>(y) * screen_w;
            if (y < 60 || y >= 420)
                std::fill_n(row, 640, 0u);
            else
                std::copy_n(scaled.begin() + (y - 60) * 640, 640, row);
        }
    }
    static void compose()
    {
        preview_paint();
        gui_compose_frame(screen->surface.data(), 0, screen_w * 4);
    }
    // Past the first frame, which only clears the surface: a case run alone (as ctest runs
    // each) starts where the cases before it in one run would have left the screen.
    static void past_first_frame()
    {
        while (gui_runmode.first_clear_count != 0)
            compose();
    }
    static bool preview_unchanged_by_gui()
    {
        std::vector<uint32_t> scaled(640 * 360);
        resample_bilinear32(scaled.data(), 640, 360, output_frame, render_size.width, render_size.height, 0);
        for (int32_t y = 60; y < 420; ++y)
            if (!std::equal(scaled.begin() + (y - 60) * 640, scaled.begin() + (y - 59) * 640,
                            screen->surface.begin() + static_cast<size_t>(y) * screen_w))
                return false;
        return true;
    }

    static inline std::unique_ptr<temp_folder> folder;
    static inline std::unique_ptr<render_size_scope> size;
    static inline std::unique_ptr<fake_modules> modules;
    static inline std::unique_ptr<gui_screen> screen;
    static inline std::vector<uint8_t> font;
    static inline std::vector<uint32_t> cursor;
    static inline int pack = -1;
};

TEST_F(runmode_screen, composes_the_whole_screen_over_the_engine_output)
{
    ASSERT_EQ(pack, 0);
    ASSERT_NE(output_frame, nullptr);
    // The engine's output is not black: the two sources and the cross-fade made a picture.
    EXPECT_TRUE(std::any_of(output_frame, output_frame + 1280 * 720, [](uint32_t p) { return (p & 0xFFFFFF) != 0; }));

    // From the compositor's first frame, whichever cases ran before in this process.
    gui_runmode_start();
    std::fill(screen->surface.begin(), screen->surface.end(), 0x00777777u);
    gui_mouse_set(1000, 300);
    gui_state.full_redraw_countdown = gui_state.redraw_count;
    gui_compose_frame(screen->surface.data(), 0, screen_w * 4); // the first frame only clears
    EXPECT_TRUE(std::all_of(screen->surface.begin(), screen->surface.end(), [](uint32_t p) { return p == 0; }));
    EXPECT_EQ(gui_state.full_redraw_countdown, 2);
    for (int i = 0; i < 4; ++i)
        compose();
    EXPECT_EQ(gui_state.full_redraw_countdown, 0);

    for (panel *p : {&output_preview_panel, &mixer_all_panel, &toolbar_panel, &infoview_panel, &pfx_channel_panels[0],
                     slot_panel_sequence(0), slot_panel_sequence(4), &slot_views[0].tabs, &slot_views[1].tabs})
        EXPECT_EQ(p->shown, 1) << p->name;
    for (panel *p : {&presets_panel, &timeline_editor, &menu_panel, &structure_panel, &about_panel})
        EXPECT_EQ(p->shown, 0) << p->name;

    EXPECT_TRUE(preview_unchanged_by_gui());
    EXPECT_EQ(screen->pixel(641, 100) & 0xFFFFFF, 0xFFFFFFu); // border of mode 0
    EXPECT_EQ(screen->pixel(1000 + 1, 300 + 5), 0x00FFFFFFu);  // the cursor's inside
    EXPECT_EQ(screen->pixel(1000, 300 + 5), 0x00000000u);      // its outline
    // Every window drew: the mixer below the preview, the posteffects and slot windows right.
    for (auto [x, y] : {std::pair{100, 520}, std::pair{700, 100}, std::pair{700, 560}, std::pair{1100, 560}}) {
        bool drawn = false;
        for (int32_t j = 0; j < 64 && !drawn; ++j)
            for (int32_t i = 0; i < 64 && !drawn; ++i)
                drawn = (screen->pixel(x + i, y + j) & 0xFFFFFF) != 0;
        EXPECT_TRUE(drawn) << x << "," << y;
    }

    std::vector<uint8_t> bgra(static_cast<size_t>(screen_w) * screen_h * 4);
    std::memcpy(bgra.data(), screen->surface.data(), bgra.size());
    for (size_t i = 3; i < bgra.size(); i += 4)
        bgra[i] = 255;
    const std::string name = "runmode_screen.tga";
    ASSERT_EQ(tga_save(name.c_str(), bgra.data(), screen_w, screen_h, 2, 0), 0);
    // Kept beside the test program for looking at.
    std::filesystem::copy_file(name, std::filesystem::path(sys_executable_path()).parent_path() / name,
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(runmode_screen, rebuild_opens_the_posteffects_window_of_the_chosen_channel)
{
    past_first_frame();
    const int32_t saved = pfx_gui_channel;
    for (panel &p : pfx_channel_panels)
        p.shown = 0;
    pfx_gui_channel = 2;
    gui_state.full_redraw_countdown = 1;
    compose();
    EXPECT_EQ(pfx_channel_panels[2].shown, 1);
    EXPECT_EQ(pfx_channel_panels[0].shown, 0);
    pfx_gui_channel = saved;
    gui_state.full_redraw_countdown = 1;
    compose();
    EXPECT_EQ(pfx_channel_panels[saved].shown, 1);
}

// The engine reset every posteffects channel before the screen was built: the PIPELINE
// page still shows the labels in their five default columns, not stacked at (0, 0).
TEST_F(runmode_screen, pipeline_page_shows_the_labels_reset_before_the_screen_in_five_columns)
{
    past_first_frame();
    // Effects 0..4 fill the five columns (column (i + 2) mod 5): effect 3 at the left edge,
    // 4, 0 and 1 centred on 104, 178 and 252, 2 right-aligned at 360; rows 0, 5, 11, 17, 23.
    struct place {
        int32_t effect, x, y;
    };
    std::vector<place> places;
    const int32_t rows[5] = {0, 5, 11, 17, 23};
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t w = pfx_label_width(i);
        const int32_t column_x[5] = {0, 104 - w / 2, 178 - w / 2, 252 - w / 2, 360 - w};
        places.push_back({i, column_x[(i + 2) % 5], rows[i]});
    }
    std::vector<pfx_state *> states = {&pfx_working_state};
    for (void *channel : deck_pfx_channels.channels)
        states.push_back(static_cast<pfx_state *>(channel));
    for (size_t n = 0; n < states.size(); ++n)
        for (const place &p : places) {
            ASSERT_NE(states[n], nullptr);
            EXPECT_EQ(states[n]->pipeline[p.effect].x, p.x) << "state " << n << ", effect " << p.effect;
            EXPECT_EQ(states[n]->pipeline[p.effect].y, p.y) << "state " << n << ", effect " << p.effect;
        }

    // On screen: each label's framed picture (grey 200 along its top row, the effects being
    // off) at the canvas origin (8, 31) of the page plus its place.
    // The cells of the page shown before are drawn out first: cells still to be drawn would
    // cover the canvas with their blanks.
    for (int i = 0; i < 4; ++i)
        compose();
    const int32_t shown = pfx_gui_channel;
    pfx_page_select(shown, pfx_page_pipeline);
    for (int i = 0; i < 3; ++i)
        compose();
    const panel &window = pfx_channel_panels[shown];
    const int32_t page_x = window.x * 8, page_y = (window.y + 1) * 8;
    for (const place &p : places)
        for (int32_t dx : {0, pfx_label_width(p.effect) - 1})
            EXPECT_EQ(screen->pixel(page_x + 8 + p.x + dx, page_y + 31 + p.y) & 0xFFFFFF, 0xC8C8C8u)
                << "effect " << p.effect << " at " << dx;
    pfx_page_select(shown, pfx_page_set1);
    gui_state.full_redraw_countdown = 1;
    compose();
}

TEST_F(runmode_screen, structure_diagram_is_drawn_over_the_cells_every_frame)
{
    past_first_frame();
    structure_shown = 1;
    gui_state.full_redraw_countdown = 1;
    compose();
    compose();
    const structure_node &node =
        structure_tables[(engine_settings.master_last ? 2 : 0) + (engine_settings.master_with_fx ? 1 : 0)][0];
    std::vector<uint32_t> drawn;
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t i = 0; i < 8; ++i) {
            drawn.push_back(screen->pixel(node.x + i, node.y + j));
            screen->set_pixel(node.x + i, node.y + j, 0x00123456u);
        }
    compose();
    std::vector<uint32_t> again;
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t i = 0; i < 8; ++i)
            again.push_back(screen->pixel(node.x + i, node.y + j));
    EXPECT_EQ(again, drawn);
    // The overlay's cells get the translucent background.
    bool translucent = false;
    for (int32_t r = structure_panel.y; r < structure_panel.y + 60 && !translucent; ++r)
        for (int32_t c = structure_panel.x; c < structure_panel.x + 80 && !translucent; ++c)
            translucent = (text_grid.cell_flags[r * text_grid.cols + c] & 0xC0) == 0xC0;
    EXPECT_TRUE(translucent);
    // Closed as its toolbar button closes it (a full redraw opens what is shown, closes nothing).
    toolbar_window_click(1);
    EXPECT_EQ(structure_shown, 0);
    gui_state.full_redraw_countdown = 1;
    compose();
}

} // namespace
