// The timeline editor window: its two panels, their items and the callbacks that tie the
// items to the records' editor model.
#include "gui/windows/timeline_editor.h"

#include "gfx/picture_load.h"
#include "gui/gui.h"
#include "records/timeline.h"

#include <algorithm>

panel timeline_editor = {};
uint8_t timeline_shown = 0;

namespace {

panel preset_panel = {};                  // "TIMELINE PRESET", nested in the window
nested_panel_item preset_nested = {nullptr}; // the window's item that shows it

// 1568 x 120 pixels of window under the title band; the axis is 194 cells wide.
constexpr int32_t window_width = 1568, window_height = 120;
constexpr int32_t axis_width = timeline_axis_width;
constexpr uint8_t outline_colour[3] = {249, 209, 87};
constexpr uint8_t cursor_colour[3] = {255, 160, 0};
constexpr uint8_t loop_start_colour[3] = {160, 255, 205};
constexpr uint8_t loop_end_colour[3] = {160, 224, 255};
constexpr uint8_t black[3] = {0, 0, 0};
constexpr uint32_t marks_key = 0x000000;     // transparent in the marker heads
constexpr uint32_t selection_key = 0x808080; // transparent in the selection mark
constexpr int32_t placeholder_size = 40;

constexpr const char *help = "^HELP^";
constexpr const char *desc = "^desc^";

picture background = {}, markers = {}, buttons_sheet = {}, selection_mark = {}, placeholder = {};

// ---- Pictures --------------------------------------------------------------------------------

// Loads a picture of the pack once; one that does not load (picture_load logs it) stays
// without pixels and is left out of the drawing.
void load(const char *name, picture &pic)
{
    if (!pic.pixels && picture_load(name, &pic, -1, -1) != 0)
        pic = {};
}

// Stands in for the presets window's placeholder thumbnail when that cannot be loaded: a dark
// grey square with a lighter edge.
void placeholder_make()
{
    if (placeholder.pixels || !img_alloc_rgba(&placeholder, placeholder_size, placeholder_size))
        return;
    uint32_t *px = reinterpret_cast<uint32_t *>(placeholder.pixels);
    for (int32_t y = 0; y < placeholder_size; ++y)
        for (int32_t x = 0; x < placeholder_size; ++x) {
            const bool edge = x == 0 || y == 0 || x == placeholder_size - 1 || y == placeholder_size - 1;
            px[y * placeholder_size + x] = edge ? 0xFF606060u : 0xFF303030u;
        }
}

// ---- Background ------------------------------------------------------------------------------

void background_draw(int32_t x, int32_t y, custom_item *)
{
    gui_fill_rect(x, y, window_width, window_height, black);
    gui_rect_outline(x, y + 8, window_width, window_height, outline_colour);
    if (background.pixels)
        gui_blit(x, y, -1, -1, &background, 0, 0);
    // The texts rendered before the background lie under it now: render them once more.
    grid_redraw_texts(timeline_editor.x, timeline_editor.y, timeline_editor.w, timeline_editor.h);
}

// ---- Time axis -------------------------------------------------------------------------------

void bar_get(int32_t index, timeline_entry_view *view)
{
    const timeline_bar_item bar = timeline_bar_get(index);
    view->id = bar.index;
    view->time = bar.time;
    view->picture = const_cast<picture *>(bar.thumb ? bar.thumb : &placeholder);
}

void bar_mark(const timeline_entry_view *view, int32_t x, int32_t y)
{
    if (timeline_bar_mark(view->id) && selection_mark.pixels)
        gui_blit_keyed(x, y, -1, -1, &selection_mark, 0, 0, selection_key);
}

void sub_panel_show(bool shown)
{
    if (shown)
        panel_item_show(&timeline_editor, &preset_nested);
    else
        panel_item_hide(&timeline_editor, &preset_nested);
}

void bar_select(const timeline_entry_view *view)
{
    timeline_bar_select(view->id);
    if (timeline_selection.selected == view->id)
        sub_panel_show(true);
}

constexpr timeline_strip_item axis_make()
{
    timeline_strip_item d{};
    d.width = 194;
    d.height = 8;
    d.scroll_length = &timeline_view.duration;
    d.zoom = &timeline_view.scale;
    d.scroll = &timeline_view.position;
    d.count = timeline_bar_count;
    d.get_entry = bar_get;
    d.move = timeline_bar_move;
    d.draw_entry = bar_mark;
    d.on_select = bar_select;
    d.help = help;
    return d;
}
timeline_strip_item axis = axis_make();

// Every update pass: the cursor follows the running timeline, and a redraw the model asked
// for reaches the axis.
void every_update(int32_t)
{
    timeline_cursor_follow();
    if (timeline_view.axis_redraw) {
        timeline_view.axis_redraw = 0;
        timeline_bar_redraw();
    }
}

// ---- Markers ---------------------------------------------------------------------------------

int32_t cursor_get(int32_t)
{
    return timeline_cursor_x();
}
int32_t loop_start_get(int32_t)
{
    return timeline_loop_start_x();
}
int32_t loop_end_get(int32_t)
{
    return timeline_loop_end_x();
}
void cursor_set(int32_t x, int32_t)
{
    timeline_cursor_set_x(x);
}
void loop_start_set(int32_t x, int32_t)
{
    timeline_loop_start_set_x(x);
}
void loop_end_set(int32_t x, int32_t)
{
    timeline_loop_end_set_x(x);
}

// The cursor head (columns 0..8 of the marker picture) over a line down the axis.
void cursor_draw(int32_t x, int32_t y)
{
    if (markers.pixels)
        gui_blit_keyed(x - 4, y, 9, -1, &markers, 0, 0, marks_key);
    gui_draw_line(x, y + 4, x, y + 56, cursor_colour);
}

// The loop flags (columns 9..14 and 15..20) at the bottom of their lines.
void loop_start_draw(int32_t x, int32_t y)
{
    if (markers.pixels)
        gui_blit_keyed(x - 5, y + 58, 6, -1, &markers, 9, 0, marks_key);
    gui_draw_line(x, y, x, y + 60, loop_start_colour);
}
void loop_end_draw(int32_t x, int32_t y)
{
    if (markers.pixels)
        gui_blit_keyed(x, y + 58, 6, -1, &markers, 15, 0, marks_key);
    gui_draw_line(x, y, x, y + 60, loop_end_colour);
}

// The hit areas read the mouse of the event, relative to the axis.
int32_t cursor_grab(int32_t position, int32_t)
{
    return timeline_cursor_hit(position, gui_event.x, gui_event.y);
}
int32_t loop_grab(int32_t position, int32_t)
{
    return timeline_loop_hit(position, gui_event.x, gui_event.y);
}
int32_t cursor_jump()
{
    return timeline_cursor_gate(gui_event.x, gui_event.y);
}

// A marker on the axis: its position, setter, drawing, grab test and (the cursor's) jump gate.
constexpr position_handle_item marker(int32_t (*get)(int32_t), void (*set)(int32_t, int32_t),
                                      void (*draw)(int32_t, int32_t), int32_t (*grab_ok)(int32_t, int32_t),
                                      int32_t (*jump_ok)())
{
    position_handle_item d{};
    d.width = axis_width;
    d.get = get;
    d.set = set;
    d.draw = draw;
    d.grab_ok = grab_ok;
    d.jump_ok = jump_ok;
    d.help = help;
    return d;
}
position_handle_item loop_start_marker = marker(loop_start_get, loop_start_set, loop_start_draw, loop_grab, nullptr);
position_handle_item loop_end_marker = marker(loop_end_get, loop_end_set, loop_end_draw, loop_grab, nullptr);
position_handle_item cursor_marker = marker(cursor_get, cursor_set, cursor_draw, cursor_grab, cursor_jump);

// ---- Switches and buttons --------------------------------------------------------------------

int32_t button_lit(int32_t button)
{
    return timeline_button_lit(button);
}

int32_t music_get()
{
    return timeline_music_get();
}
void music_set(int32_t on)
{
    timeline_music_set(static_cast<uint8_t>(on));
}
int32_t xfade_get()
{
    return timeline_sel_xfade_get();
}
void xfade_set(int32_t on)
{
    timeline_sel_xfade_set(static_cast<uint8_t>(on));
}
int32_t active_get()
{
    return timeline_sel_active_get();
}
void active_set(int32_t on)
{
    timeline_sel_active_set(static_cast<uint8_t>(on));
}

void save_press()
{
    timeline_save();
}

// Deleting the selected entry leaves nothing selected or hovered and hides the sub-panel.
void delete_press()
{
    timeline_entry_delete();
    axis.selected_id = -1;
    sub_panel_show(false);
}

custom_item background_item = {0, background_draw, nullptr, nullptr, 0};
mode_callback_item follow_item = {2, every_update};

// Four buttons of 11 x 11 pixels side by side in the sheet, drawn where they lie in it.
constexpr picture_buttons_table<4> transport_make()
{
    picture_buttons_table<4> d{};
    d.head.count = 4;
    d.head.picture = &buttons_sheet;
    d.head.state_step = 11;
    d.head.hover = -1;
    d.head.is_on = button_lit;
    d.head.on_click = timeline_button_press;
    for (int32_t k = 0; k < 4; ++k) {
        d.buttons[k].src_x = 11 * k;
        d.buttons[k].w = d.buttons[k].h = 11;
        d.buttons[k].dst_x = -1;
        d.buttons[k].help = help;
    }
    return d;
}
picture_buttons_table<4> transport = transport_make();

const text_row music_rows[] = {{"~14~~166~#05#~160~~161~", help}, {"~14~~166~#01#~162~~163~", help}};
cycle_item music_switch = {2, -1, music_get, music_set, music_rows};
toggle_item loop_switch = {&timeline_state.loop, -1, "loop~166~#05#~160~~161~", help, "loop~166~#01#~162~~163~",
                           help};

// A time field in the full form (hours to milliseconds) with no maximum.
constexpr time_field_item full_time_field(int32_t *value, const char *label, void (*on_change)())
{
    time_field_item d{};
    d.value = value;
    d.label = label;
    d.max = -1;
    d.on_change = on_change;
    d.help = help;
    d.last_shown = -1;
    return d;
}
time_field_item loop_start_field = full_time_field(&timeline_state.loop_start, "-", timeline_bar_redraw);
time_field_item loop_end_field = full_time_field(&timeline_state.loop_end, "", timeline_bar_redraw);
time_field_item cursor_field = full_time_field(&timeline_view.cursor, " CURSOR", timeline_bar_redraw);
time_field_item duration_field = full_time_field(&timeline_view.duration, " DURATION", timeline_bar_redraw);

// A horizontal fader bar of width x 1 cells.
constexpr fader_item horizontal_fader(const char *label, uint8_t width, int32_t min, int32_t max, int32_t *value)
{
    fader_item d{};
    d.flags = 1;
    d.label = label;
    d.width = width;
    d.height = 1;
    d.min = min;
    d.max = max;
    d.value = value;
    d.last_shown = -1;
    d.help = help;
    return d;
}
fader_item scale_fader = horizontal_fader("scale ", 8, 16, 1000, &timeline_view.scale);
fader_item position_fader = horizontal_fader("position ", 64, 0, 2048, &timeline_view.position);
button_item save_button = {"#09#~175~save~134~", save_press, help};

// ---- The sub-panel ---------------------------------------------------------------------------

const placed_text_row step_rows[] = {{0, 0, "#0a#~17~", help}, {2, 0, "#0a#~16~", help}};
label_list_item step_arrows = {2, timeline_select_step, step_rows};
int_item index_field = {"#02#~169~~170~item", 0, 999, &timeline_selection.selected, -1, help, -1};
time_field_item time_field = full_time_field(&timeline_selection.sel_time, "~169~~170~PRESET", timeline_sel_time_apply);
const text_row xfade_rows[] = {{"#02#xfade~166~#05#~160~~161~", help}, {"#02#xfade~166~#01#~162~~163~", help}};
cycle_item xfade_switch = {2, -1, xfade_get, xfade_set, xfade_rows};
// The short form: seconds and milliseconds, at most 59.999 s.
constexpr time_field_item xfade_time_make()
{
    time_field_item d = full_time_field(&timeline_selection.sel_xfade_time, "#02#~169~~170~time",
                                        timeline_sel_xfade_time_apply);
    d.max = 59999;
    d.short_form = 1;
    return d;
}
time_field_item xfade_time_field = xfade_time_make();
const text_row kind_rows[] = {{"cross ", desc}, {"addsat", desc}, {" blow ", desc}, {"shift ", desc},
                              {"block ", desc}, {"motion", desc}, {"adsblr", desc}};
choice_cb_item kind_choice = {7, timeline_sel_kind_get, timeline_sel_kind_set, -1, kind_rows};
button_item delete_button = {"#09#~175~delete~134~", delete_press, help};
const text_row active_rows[] = {{"active-of", help}, {"active-on", help}};
cycle_item active_switch = {2, -1, active_get, active_set, active_rows};

const panel_item_row preset_table[] = {
    {item_label_list, 0, 0, &step_arrows},
    {item_int, 4, 0, &index_field},
    {item_time_field, 14, 0, &time_field},
    {item_cycle, 35, 0, &xfade_switch},
    {item_time_field, 44, 0, &xfade_time_field},
    {item_choice_cb, 57, 0, &kind_choice},
    {item_button, 68, 0, &delete_button},
    {item_cycle, 78, 0, &active_switch},
    {item_table_end, 0, 0, nullptr},
};

const panel_item_row window_table[] = {
    {item_custom, 0, 0, &background_item},
    {item_mode_callback, 0, 0, &follow_item},
    {item_picture_buttons, 1, 2, &transport},
    {item_cycle, 8, 2, &music_switch},
    {item_toggle, 13, 2, &loop_switch},
    {item_time_field, 21, 2, &loop_start_field},
    {item_time_field, 34, 2, &loop_end_field},
    {item_nested_panel, 64, 2, &preset_nested},
    {item_timeline_strip, 1, 4, &axis},
    {item_position_handle, 1, 4, &loop_start_marker},
    {item_position_handle, 1, 4, &loop_end_marker},
    {item_position_handle, 1, 4, &cursor_marker},
    {item_time_field, 174, 2, &cursor_field},
    {item_time_field, 174, 14, &duration_field},
    {item_fader, 7, 14, &scale_fader},
    {item_fader, 25, 14, &position_fader},
    {item_button, 128, 14, &save_button},
    {item_table_end, 0, 0, nullptr},
};

} // namespace

void timeline_bar_redraw()
{
    axis.redraws_left = gui_state.redraw_count;
}

void timeline_editor_build()
{
    if (timeline_editor.name)
        return;
    timeline_selection.selected = -1;
    load("wendarolith\\gui\\tml.tga", background);
    load("wendarolith\\gui\\tml_cur.tga", markers);
    load("wendarolith\\gui\\tml_buttons.tga", buttons_sheet);
    load("wendarolith\\gui\\pst_sel.tga", selection_mark);
    load("wendarolith\\gui\\pst_noicon.tga", placeholder);
    placeholder_make();

    panel_create(&timeline_editor, "TIMELINE", 0, 96, 196, 16);
    panel_create(&preset_panel, "TIMELINE PRESET", 0, 0, 64, 1);
    panel_add_items(&timeline_editor, window_table);
    panel_add_items(&preset_panel, preset_table);
    panel_register(&timeline_editor);
    panel_alloc_item_images(&timeline_editor);
    panel_alloc_item_images(&preset_panel);
    preset_nested.panel = &preset_panel;
    sub_panel_show(false);
    panel_open(&timeline_editor);
    timeline_editor_init();
}
