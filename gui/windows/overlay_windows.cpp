// The overlay windows' panels and shown flags, and the ABOUT window.
#include "gui/windows/overlay_windows.h"

#include "core/config.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/memory.h"
#include "gui/gui.h"
#include "gui/toolbar/toolbar.h"
#include "gui/windows/overlay_ground.h"

#include <cstdio>

// Defines the panels and shown flags of the three overlay windows and supplies the content of
// ABOUT. Its builder registers a panel whose first item paints the ground and the fixed text; two
// text items after it fetch memory and frame rate through callbacks. The flags are only defined
// here, and no function below changes them.
panel menu_panel = {};
panel structure_panel = {};
panel about_panel = {};
uint8_t menu_shown = 0;
uint8_t structure_shown = 0;
uint8_t about_shown = 0;

namespace {

// Must stay above about_lines, which stores this string's c_str(): objects in one file are
// initialised from top to bottom.
const std::string separator = "#20#" + overlay_rule(36);

// Rows 19 to 41 of the window, from column 22 inside the 40-column box (37 characters at
// most); rows 28 to 32 stay free for the engine information.
const char *const about_lines[] = {
    "#21#WENDAROLITH #20#engine 0.79 beta",
    "",
    "#22#decks, faders, mixer, posteffects",
    "#22#rendered live for QUILLEVANTE",
    "",
    separator.c_str(),
    "",
    "#23#            ENGINE INFO",
    "", "", "", "", "", "", "",
    separator.c_str(),
    "",
    "#22#a timeline switches sources into",
    "#22#seven decks while the music plays",
    "",
    "#22#PrintScreen: a screenshot",
    "#22#Esc: asks to quit",
    "",
    nullptr,
};
// 23 rows and the closing null: the last text has index 22 and lands on row 19 + 22 = 41.
static_assert(sizeof about_lines / sizeof about_lines[0] == 24);

void about_draw(int32_t col, int32_t row, custom_item *)
{
    overlay_ground(col, row, 20, 14, 40, 32);
    // The title fills the box's 40 columns: 10 rule glyphs, a space, 18 characters of title with
    // its trailing space, and 11 rule glyphs.
    gui_printf(20, 17, "#20#%s #21#ABOUT WENDAROLITH #20#%s", overlay_rule(10).c_str(), overlay_rule(11).c_str());
    for (int32_t i = 0; about_lines[i]; ++i)
        gui_printf(22, 19 + i, "%s", about_lines[i]);
    gui_printf(23, 28, "#20#%dx%d~169~~170~#22#RESOLUTION", render_size.width, render_size.height);
    // A core setting of 0 is printed as 1.
    gui_printf(49, 28, "#20#%d~169~~170~#22#CORES", engine_settings.render_cores ? engine_settings.render_cores : 1);
    gui_printf(23, 32, "#22#CONFIG: #20#%s", config_get("%config"));
}

custom_item about_header = {0, nullptr, about_draw, nullptr, 0};
text_source_item about_memory = {{}, about_memory_text, 0, nullptr, "^HELP^", 0};
text_source_item about_fps = {{}, about_fps_text, 0, nullptr, "^HELP^", 0};

const panel_item_row about_table[] = {
    {item_custom, 0, 0, &about_header},
    {item_text_source, 23, 30, &about_memory},
    {item_text_source, 39, 30, &about_fps},
    {item_table_end, 0, 0, nullptr},
};

} // namespace

void overlay_ground(int32_t col, int32_t row, int32_t dx, int32_t dy, int32_t w, int32_t h)
{
    grid_clear(col, row, 80, 60);
    grid_fill(col + dx, row + dy, w, h, 32, 0x20);
}

std::string overlay_rule(int32_t n)
{
    std::string rule;
    for (int32_t i = 0; i < n; ++i)
        rule += "~196~";
    return rule;
}

void about_window_build()
{
    // A panel that already has a name is left alone, so a repeated call adds no items twice.
    if (about_panel.name)
        return;
    panel_create(&about_panel, "ABOUT", 20 * gui_state.main_view_column, 0, 80, 60);
    panel_register(&about_panel);
    panel_add_items(&about_panel, about_table);
}

const char *about_memory_text(int32_t, uint8_t *)
{
    // The text lives in a static buffer that the next call overwrites. Bytes are divided by
    // 1048576, so 157286400 prints as 150.0.
    static char text[64];
    std::snprintf(text, sizeof text, "#20#%.1f mb~169~~170~#22#MEM", static_cast<double>(mem_usage.load()) / 1048576.0);
    return text;
}

const char *about_fps_text(int32_t, uint8_t *)
{
    static char text[96];
    gui_print_fps(text, sizeof text, "#20#%s#2d#%s#20#~169~~170~#22#AVERAGE FPS",
                  gui_links.fps_average ? gui_links.fps_average() : 0.0f);
    return text;
}
