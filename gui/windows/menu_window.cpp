// The MENU window: the runtime settings page.
#include "gui/windows/overlay_windows.h"

#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/mixer_state.h"
#include "gui/gui.h"
#include "gui/windows/overlay_ground.h"
#include "midi/midi.h"
#include "mixer/mixer.h"

// Builds a settings panel whose items hold pointers straight into the engine and mixer settings,
// so an edit takes effect in those variables with no apply step in between. Two items can be
// linked to variables supplied from outside; the links have to be filled before the build, which
// reads them once. The build also sets the limits that depend on the render size, so that size
// must be known by then. The reset buttons share one callback that acts on their index.
menu_links_block menu_links = {};

namespace {

constexpr const char *help = "^HELP^";

uint8_t own_auto_snap = 0;
int32_t own_snap_period = 4;

void menu_header_draw(int32_t col, int32_t row, custom_item *)
{
    overlay_ground(col, row, 5, 15, 70, 32);
    // The strings from overlay_rule are temporaries; they live until the end of this call, which
    // is why c_str can be passed directly but must not be kept.
    gui_printf(5, 17, "#20#%s #21#RUNTIME SETUP #20#%s", overlay_rule(28).c_str(), overlay_rule(27).c_str());
}

// The callback sits in the slot after the pixel one, the slot that works in text columns and rows.
custom_item header = {0, nullptr, menu_header_draw, nullptr, 0};
toggle_item fps_nolimit = {&engine_settings.fps_nolimit, 0, "#23#fps no limit~166~#15#~160~~161~", help,
                           "#23#fps no limit~166~#11#~162~~163~", help};
int_format_item fps_max = {"#20#%04d#22#~169~~170~fps max", 1, 99, 4, &engine_settings.fps_max, -1, help, -1};
toggle_item auto_snap = {&own_auto_snap, 0, "#23#auto snap~166~#15#~160~~161~", help,
                         "#23#auto snap~166~#11#~162~~163~", help};
int_format_item snap_period = {"#20#%03d#22#~169~~170~snap period", 1, 999, 3, &own_snap_period, -1, help, -1};
int_format_item video_fps = {"#20#%04d#22#~169~~170~video fps", 1, 1000, 4, &engine_settings.video_fps, -1, help, -1};
toggle_item stripes = {&mixer_state.scanline_blank, 0, "#23#stripes~166~#15#~160~~161~", help,
                       "#20#stripes~166~#11#~162~~163~", help};
// The maximum of 0 here, and in the five items after it, is only a placeholder; menu_window_build
// replaces it once the render size is known.
int_format_item top_height = {"#20#%04d#22#~169~~170~top height", 0, 0, 4, &mixer_state.scanline_blank_top, -1,
                              help, -1};
int_format_item bottom_height = {"#20#%04d#22#~169~~170~bottom height", 0, 0, 4,
                                 &mixer_state.scanline_blank_bottom, -1, help, -1};
int_format_item shift_x = {"#20#%04d#22#~169~~170~shift x", 0, 0, 4, &engine_settings.output_shift_x, -1, help, -1};
int_format_item shift_y = {"#20#%04d#22#~169~~170~shift y", 0, 0, 4, &engine_settings.output_shift_y, -1, help, -1};
int_format_item scanline_start = {"#20#%04d#22#~169~~170~scanline start", 0, 0, 4, &engine_settings.scanline_start,
                                  -1, help, -1};
int_format_item scanline_end = {"#20#%04d#22#~169~~170~scanline end", 0, 0, 4, &engine_settings.scanline_end, -1,
                                help, -1};
// The three directory entries edit the settings' own text, with no separate copy to write back.
text_entry_item avi_dir = {"#2b#  avi dir", engine_settings.avi_dir, 55, 255, 1, nullptr, help, nullptr, 0, 0};
text_entry_item snap_dir = {"#2b# snap dir", engine_settings.snap_dir, 55, 255, 1, nullptr, help, nullptr, 0, 0};
text_entry_item state_dir = {"#2b#state dir", engine_settings.state_dir, 55, 255, 1, nullptr, help, nullptr, 0, 0};
// A row's position is the index menu_reset_click receives, so MIDI INIT arrives as 2. Reordering
// rows means changing that function, and the count of 3 in resets must match.
const placed_text_row reset_rows[] = {
    {0, 0, "#29#~175~MIXER RESET~134~", help},
    {23, 0, "#29#~175~RESET ALL~134~", help},
    {45, 0, "#29#~175~MIDI INIT~134~", help},
};
label_list_item resets = {3, menu_reset_click, reset_rows};

// Positions are in text cells, and the closing row ends the list. The table and its items are
// static because the panel is given pointers to them.
const panel_item_row menu_table[] = {
    {item_custom, 0, 0, &header},
    {item_toggle, 30, 20, &fps_nolimit},
    {item_int_format, 7, 20, &fps_max},
    {item_toggle, 7, 23, &auto_snap},
    {item_int_format, 30, 23, &snap_period},
    {item_int_format, 7, 28, &video_fps},
    {item_toggle, 7, 36, &stripes},
    {item_int_format, 30, 36, &top_height},
    {item_int_format, 52, 36, &bottom_height},
    {item_int_format, 7, 39, &shift_x},
    {item_int_format, 30, 39, &shift_y},
    {item_int_format, 7, 41, &scanline_start},
    {item_int_format, 30, 41, &scanline_end},
    {item_text_entry, 7, 30, &avi_dir},
    {item_text_entry, 7, 25, &snap_dir},
    {item_text_entry, 7, 33, &state_dir},
    {item_label_list, 7, 44, &resets},
    {item_table_end, 0, 0, nullptr},
};

} // namespace

// A panel that already has a name counts as built, so repeated calls return early. This creates
// and registers the window but does not open it.
void menu_window_build()
{
    if (menu_panel.name)
        return;
    // The choice between link and fallback is made once here; a link set after the build is not
    // picked up.
    auto_snap.value = menu_links.auto_snap ? menu_links.auto_snap : &own_auto_snap;
    snap_period.value = menu_links.auto_snap_period ? menu_links.auto_snap_period : &own_snap_period;
    panel_create(&menu_panel, "MENU", 20 * gui_state.main_view_column, 0, 80, 60);
    panel_register(&menu_panel);
    panel_add_items(&menu_panel, menu_table);
    // Half the height each, so the top and bottom bands together cannot exceed the picture: at 720
    // rows both stop at 360.
    top_height.max = render_size.height / 2;
    bottom_height.max = render_size.height / 2;
    // Shifts and scanline positions stop at the last valid pixel index, for example 1279 at a
    // width of 1280. The limits are not recomputed if the render size changes later.
    shift_x.max = render_size.width - 1;
    shift_y.max = render_size.height - 1;
    scanline_start.max = render_size.height - 1;
    scanline_end.max = render_size.height - 1;
}

void menu_reset_click(int32_t i)
{
    if (i == 0)
        mixer_reset();
    else if (i == 2)
        midi_in_close_all();
}
