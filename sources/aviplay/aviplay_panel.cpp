// aviplay's two "AVIPLAY" panels (message 11): the deck preview, the range bar with its
// three markers, the transport buttons, the speed and fade faders, the scratch pad, the time
// display, the loop switches, the clip name, the key grid of the current bank and the bank
// selectors. The callbacks work on the working state the GUI loads for each pass.
#include "sources/aviplay/aviplay.h"

#include "core/decks.h"
#include "core/frames.h"
#include "gfx/picture_load.h"
#include "gfx/scale.h"
#include "gfx/text.h"
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/text_grid.h"
#include "sources/kit/deck_preview.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

// Shows and controls the clip slots through two twin GUI panels built from one item table. In a
// pass the update callback sets side_now and refreshes the preview and the key grid; the other
// callbacks take no side, so they rely on side_now and on the working state loaded for that pass.
// Descriptors in the table are shared, and a change meant for one side goes to that panel's copy,
// found by copy_of. aviplay_panels_build has to run first, since it allocates the pictures, fills
// the key labels and creates those copies.
aviplay_panel_side aviplay_panel_sides[2];
aviplay_panel_pictures aviplay_panel_art;

// Letter, column and row of each key. A cell number is row * 10 + column, so X is cell 21; cells
// 19, 27, 28 and 29 have no key.
const aviplay_key_cell aviplay_key_cells[26] = {
    {'Q', 0, 0}, {'W', 1, 0}, {'E', 2, 0}, {'R', 3, 0}, {'T', 4, 0}, {'Y', 5, 0}, {'U', 6, 0},
    {'I', 7, 0}, {'O', 8, 0}, {'P', 9, 0}, {'A', 0, 1}, {'S', 1, 1}, {'D', 2, 1}, {'F', 3, 1},
    {'G', 4, 1}, {'H', 5, 1}, {'J', 6, 1}, {'K', 7, 1}, {'L', 8, 1}, {'Z', 0, 2}, {'X', 1, 2},
    {'C', 2, 2}, {'V', 3, 2}, {'B', 4, 2}, {'N', 5, 2}, {'M', 6, 2},
};

namespace {

// A reference and not a copy, so the faders and toggles below can bind fixed addresses such as
// &s.fps_scale and still act on whichever state is loaded.
constexpr aviplay_state &s = aviplay_working;
// Pixels by which each key row is moved right, giving the stagger of a keyboard. Drawing and hit
// tests must both add it.
constexpr int32_t row_shift[3] = {0, 7, 28};
constexpr uint8_t white[3] = {255, 255, 255};
constexpr uint8_t black[3] = {0, 0, 0};
constexpr uint8_t grey[3] = {128, 128, 128};

// The side (panel slot) whose pass runs now, set by its update callback.
int32_t side_now = 0;

// The frame a deck renders into for the preview refresh: the panel's own, so no engine
// frame is overwritten.
std::vector<uint32_t> preview_frame;

// The letter of each grid cell, or '?' where the key rows have no key.
char cell_labels[30];

// Depends on side_now, so the result is right only after the running pass has set it.
int32_t deck_row()
{
    return side_now == 1 ? gui_source_panel_rows[1] : gui_source_panel_rows[0];
}

void row_colours(int32_t row, const uint8_t *&bar, uint32_t &letter)
{
    // The tables are static because bar is handed back as a pointer into them. A row outside 0..3
    // gets the last entry.
    static constexpr uint8_t bars[4][3] = {{155, 25, 25}, {25, 120, 25}, {25, 25, 170}, {170, 170, 170}};
    static constexpr uint32_t letters[4] = {0xFFAA80, 0xBEF080, 0x80BEFF, 0xFFFFFF};
    const int32_t r = row >= 0 && row < 4 ? row : 3;
    bar = bars[r];
    letter = letters[r];
}

// At least 1, so a counter set from this is not left at zero when the GUI's own count is zero.
int32_t redraws()
{
    return std::max(gui_state.redraw_count, 1);
}

// The panel's own copy of a descriptor of the table (the table's when the panel has none).
template <typename T>
T *copy_of(int32_t side, T *descriptor)
{
    // Items are matched by the address of the table's descriptor, so pass the shared object
    // itself. Before the panels are built there is no panel to search and the shared object comes
    // back.
    const panel *p = aviplay_panel(side);
    if (p)
        for (panel_item *item = p->first_item; item; item = item->next)
            if (item->descriptor == descriptor && item->descriptor_copy)
                return static_cast<T *>(item->descriptor_copy);
    return descriptor;
}

void hover_draw(int32_t x, int32_t y)
{
    // A white ring with a black one just inside it, so the outline shows on light and dark
    // thumbnails alike.
    gui_rect_outline(x, y, 36, 27, white);
    gui_rect_outline(x + 1, y + 1, 34, 25, black);
}

// A cell's label letter, its marks from the info picture.
void cell_marks(const aviplay_clip &clip, int32_t cell, int32_t x, int32_t y, bool letter)
{
    const uint8_t *bar = nullptr;
    uint32_t colour = 0;
    row_colours(deck_row(), bar, colour);
    if (letter && !clip.unplayable)
        gui_blit_grey_recolour(x + 13, y + 9, -1, -1, &grid_glyph_pictures[uint8_t(cell_labels[cell])], 0, 0, 0,
                               255, colour);
    // Without the info picture the letter above is still drawn and just the marks are missing.
    const picture *info = &aviplay_panel_art.info;
    if (!info->pixels)
        return;
    // Each mark has its own corner, so a clip can show all four: sound top right, previous bottom
    // left, next bottom right, group top left.
    if (clip.has_sound)
        gui_blit_keyed(x + 25, y + 2, 9, 9, info, 0, 0, 0xFFFFFF);
    if (clip.prev[0])
        gui_blit_keyed(x + 2, y + 17, 5, 9, info, 9, 0, 0xFFFFFF);
    if (clip.next[0])
        gui_blit_keyed(x + 29, y + 17, 5, 9, info, 13, 0, 0xFFFFFF);
    if (clip.group[0])
        gui_blit_keyed(x + 2, y + 2, 6, 7, info, 18, 1, 0xFFFFFF);
}

// ---- Items -----------------------------------------------------------------------------------

void update_side0(int32_t) { aviplay_panel_update(0); }
// The callback's argument is not used; the side is fixed by which function is installed.
// second_side_mark puts this one into the second panel's copy.
void update_side1(int32_t) { aviplay_panel_update(1); }

void preview_input(picture_item *)
{
    const gui_event_block &e = gui_event;
    if (!s.wheel_scrub || e.wheel == 0)
        return;
    // Coordinates count from the preview's top left. The first area is the 80 x 60 preview; the
    // second is the range bar, which starts 88 pixels further right, the same 88 that
    // range_bar_draw steps back to reach the preview.
    const bool over = (e.x >= 0 && e.x <= 79 && e.y >= 0 && e.y <= 59) ||
                      (e.x >= 88 && e.x <= 247 && e.y >= 0 && e.y <= 22);
    if (over)
        s.wheel_steps = e.wheel;
}

// Static because clip_name returns it to the GUI; the next call, for either side, overwrites it.
char name_text[64];

const char *clip_name(int32_t, uint8_t *)
{
    const aviplay_clip *clip = aviplay_slot_clip(s);
    // The name is padded and cut to exactly 20 characters, so a short name covers all of a longer
    // one drawn before it.
    std::snprintf(name_text, sizeof name_text, "~181~%-20.20s", clip ? clip->name : "no video");
    return name_text;
}

void range_bar_draw(int32_t x, int32_t y, custom_item *d)
{
    // These black strips wipe the old markers above and below the bar. They reach 5 pixels past
    // the 160-pixel track on both sides because the in marker hangs 5 to the left of its point and
    // the out marker 5 to the right.
    gui_fill_rect(x - 5, y, 170, 8, black);
    gui_fill_rect(x - 5, y + 16, 170, 8, black);
    if (!aviplay_slot_clip(s)) {
        // With no clip, a pattern fills both the bar and the preview area 88 pixels to its left.
        gui_fill_pattern(x, y + 8, 160, 8, 10);
        gui_fill_pattern(x - 88, y, 80, 60, 10);
        return;
    }
    // Renewed at each draw with a clip, so the bar keeps following its markers; the return above
    // leaves the counter alone.
    d->pixel_redraws = redraws() + 1;
    int32_t a = 0, b = 0;
    aviplay_range_bar_parts(s, a, b);
    const uint8_t *colour = nullptr;
    uint32_t letter = 0;
    row_colours(deck_row(), colour, letter);
    // a and b are the first and last coloured columns. With a = 40 and b = 99, columns 0..39 are
    // grey, 40..99 coloured and 100..159 grey.
    if (a > 1)
        gui_fill_rect(x, y + 8, a, 8, grey);
    if (b - a > 0)
        gui_fill_rect(x + a, y + 8, b - a + 1, 8, colour);
    if (b < 159)
        gui_fill_rect(x + b + 1, y + 8, 159 - b, 8, grey);
}

int32_t in_get(int32_t) { return aviplay_marker_get(s, aviplay_marker::in_point); }
int32_t out_get(int32_t) { return aviplay_marker_get(s, aviplay_marker::out_point); }
int32_t position_get(int32_t) { return aviplay_marker_get(s, aviplay_marker::position); }
void in_set(int32_t x, int32_t) { aviplay_marker_set(s, aviplay_marker::in_point, x); }
void out_set(int32_t x, int32_t) { aviplay_marker_set(s, aviplay_marker::out_point, x); }
void position_set(int32_t x, int32_t) { aviplay_marker_set(s, aviplay_marker::position, x); }
void in_draw(int32_t x, int32_t y) { gui_blit_keyed(x - 5, y + 5, 6, 19, &aviplay_panel_art.icons, 10, 0, 0); }
void out_draw(int32_t x, int32_t y) { gui_blit_keyed(x, y + 5, 6, 19, &aviplay_panel_art.icons, 0, 0, 0); }
void position_draw(int32_t x, int32_t y) { gui_blit_keyed(x - 4, y + 3, 9, 16, &aviplay_panel_art.icons, 20, 0, 0); }
// The zones are kept apart so that markers at the same column can still be picked: in and out are
// taken low down, at 19..23, to the left and right of their point, and the position marker higher
// up, at 3..15.
int32_t in_grab(int32_t p, int32_t) { return gui_mouse_in(p - 5, 19, p, 23); }
int32_t out_grab(int32_t p, int32_t) { return gui_mouse_in(p, 19, p + 5, 23); }
int32_t position_grab(int32_t p, int32_t) { return gui_mouse_in(p - 4, 3, p + 4, 15); }

int32_t transport_on(int32_t button) { return aviplay_transport_on(s, side_now, button) ? 1 : 0; }
void transport_click(int32_t button) { aviplay_transport_click(s, side_now, button); }
int32_t digit_on(int32_t digit) { return aviplay_bank_digit_on(s, digit) ? 1 : 0; }
void digit_click(int32_t digit) { aviplay_bank_digit_click(s, digit); }
int32_t decade_get() { return aviplay_bank_decade_get(s); }
void decade_set(int32_t entry) { aviplay_bank_decade_set(s, entry); }
// The current entry is reported as the middle one of three whatever was clicked, so the list acts
// as a pair of step buttons and holds no value.
int32_t step_get() { return 1; }
void step_set(int32_t entry) { aviplay_bank_step(s, entry); }

void pad_load(xy_pad_cb_item *d) { aviplay_pad_get(s, d->x, d->y); }
void pad_store(xy_pad_cb_item *d) { aviplay_pad_set(s, d->x, d->y); }

void pad_cross(xy_pad_cb_item *d)
{
    picture &p = d->picture;
    // The lines below write column 26 and rows 18 and 34, so a picture smaller than 27 x 35 would
    // be written out of bounds.
    if (!p.pixels || p.width < 27 || p.height < 35)
        return;
    for (int32_t y = 0; y < p.height; ++y)
        p.pixels[y * p.width + 26] = 128;
    std::memset(p.pixels + 18 * p.width, 128, size_t(p.width));
    std::memset(p.pixels + 34 * p.width, 128, size_t(p.width));
}

void time_draw(picture_item *d)
{
    picture *p = d->picture;
    if (!p || !p->pixels)
        return;
    // Cleared in full first, as the text is printed over the pixels and old digits would show
    // through. The picture has one byte per pixel, so width times height covers it.
    std::memset(p->pixels, 0, size_t(p->width) * size_t(p->height));
    d->redraws_left = redraws();
    char text[32];
    const bool known = aviplay_time_text(s, text, sizeof text);
    text_printf_image(p, 255, 3, known ? 1 : 2, 0, "%s", text);
}

// The result is a row number of play_rows: 0 for NORM, 1 for PONG. Like the loop switch, it reads
// and writes the shared clip, not the slot; with no clip it reads 0 and a set does nothing.
int32_t pingpong_get()
{
    const aviplay_clip *clip = aviplay_slot_clip(s);
    return clip ? clip->pingpong : 0;
}
void pingpong_set(int32_t v)
{
    if (aviplay_clip *clip = aviplay_slot_clip(s))
        clip->pingpong = v ? 1 : 0;
}
int32_t loop_get()
{
    const aviplay_clip *clip = aviplay_slot_clip(s);
    return clip ? clip->loop : 0;
}
void loop_set(int32_t v)
{
    if (aviplay_clip *clip = aviplay_slot_clip(s))
        clip->loop = v ? 1 : 0;
}

void selected_draw(int32_t x, int32_t y, custom_item *d)
{
    d->pixel_redraws = redraws() + 1;
    const aviplay_panel_side &side = aviplay_panel_sides[side_now];
    const int32_t cell = side.selected;
    // The upper bound matters too: a grid entry can outlive its clip when the table has become
    // shorter since the grid was filled.
    if (cell < 0 || cell >= 30 || side.grid[cell] < 0 || side.grid[cell] >= aviplay_clip_count)
        return;
    // Cell 12 is row 1, column 2, so dx = 36 * 2 + 7 = 79 and dy = 27.
    const int32_t dx = 36 * (cell % 10) + row_shift[cell / 10], dy = 27 * (cell / 10);
    gui_blit(x + dx, y + dy, -1, -1, &side.live, 0, 0);
    if (gui_mouse_in(dx, dy, dx + 35, dy + 26))
        hover_draw(x + dx, y + dy);
    // The letter blinks, on for the first half of each second since selection. The second modulo
    // keeps the phase in 0..999 when the clock reads less than the stamp: -300 gives 700, which is
    // off.
    const int64_t since = int64_t(source_now_ms()) - side.selected_since;
    cell_marks(aviplay_clips[side.grid[cell]], cell, x + dx, y + dy, (since % 1000 + 1000) % 1000 < 500);
}

int32_t cell_exists(int32_t cell)
{
    return cell >= 0 && cell < 30 && aviplay_panel_sides[side_now].grid[cell] >= 0;
}

int32_t cell_hit(int32_t cell, int32_t x, int32_t y)
{
    if (cell < 0 || cell >= 30)
        return 0;
    // The same shift as in cell_draw. If the two differed, clicks would land beside the cell that
    // is seen.
    const int32_t x1 = x + row_shift[cell / 10];
    return gui_mouse_in(x1, y, x1 + 35, y + 26);
}

void cell_draw(int32_t cell, int32_t, int32_t x, int32_t y, int32_t hovered)
{
    const aviplay_panel_side &side = aviplay_panel_sides[side_now];
    // The selected cell is left to selected_draw, which paints the live picture there; a thumbnail
    // drawn here would cover it.
    if (cell < 0 || cell >= 30 || cell == side.selected)
        return;
    const int32_t x1 = x + row_shift[cell / 10];
    const int32_t n = side.grid[cell];
    if (n < 0 || n >= aviplay_clip_count) {
        // A key without a clip is blacked out, which also wipes a thumbnail of the previous bank.
        // Cells labelled '?' are no keys and stay unpainted.
        if (cell_labels[cell] != '?')
            gui_fill_rect(x1, y, 36, 27, black);
        return;
    }
    const aviplay_clip &clip = aviplay_clips[n];
    // After a click s.clip is already the new clip while selected waits for the next grid refresh;
    // in that gap the thumbnail is not drawn.
    if (n != s.clip && clip.thumb.pixels)
        gui_blit(x1, y, -1, -1, &clip.thumb, 0, 0);
    if (hovered)
        hover_draw(x1, y);
    cell_marks(clip, cell, x1, y, true);
}

void cell_click(int32_t cell, int32_t, int32_t)
{
    // The selection is not touched here; aviplay_grid_refresh finds it from s.clip. An unplayable
    // clip is refused by the open, which then leaves the slot as it was.
    if (cell_exists(cell))
        aviplay_clip_open(s, aviplay_panel_sides[side_now].grid[cell]);
}

// A row of ten 11 x 11 buttons at pixel row y of their item, lying at src_x in the sheet's
// first row and drawn where they lie.
constexpr picture_buttons_table<10> button_row_make(int32_t y, picture *sheet, const std::array<int32_t, 10> &src_x,
                                                    int32_t (*is_on)(int32_t), void (*on_click)(int32_t))
{
    picture_buttons_table<10> d{};
    d.head = {10, 0, y, sheet, 11, -1, nullptr, is_on, on_click};
    for (size_t k = 0; k < src_x.size(); ++k)
        d.buttons[k] = {src_x[k], 0, 11, 11, -1, 0, "^HELP^", -1, 0};
    return d;
}

custom_item help_box = source_help_box;
mode_callback_item update_item = {2, update_side0};
picture_item preview_item = {nullptr, "^HELP^", preview_input, nullptr, 0};
text_source_item name_item = {{}, clip_name, 0, nullptr, "^HELP^", 0};
text_item fps_label = {"FPS"};
// The limits are the same -128..128 to which aviplay_line_read clamps a fps_scale line; change
// both together.
fader_item fps_fader = {0, "", 3, 6, -128, 128, &s.fps_scale, -1, "^HELP^", 0, nullptr, {}, 0, 0, 0, 0, 0};
picture_buttons_table<10> transport = button_row_make(6, &aviplay_panel_art.buttons,
    {0, 14, 28, 39, 50, 64, 78, 92, 106, 117}, transport_on, transport_click);
custom_item range_bar = {0, range_bar_draw, nullptr, nullptr, 0};
position_handle_item in_marker = {0, 160, in_get, in_set, in_draw, in_grab, nullptr, "^HELP^", -1, 0, 0};
position_handle_item out_marker = {0, 160, out_get, out_set, out_draw, out_grab, nullptr, "^HELP^", -1, 0, 0};
position_handle_item position_marker = {0,       160, position_get, position_set, position_draw, position_grab,
                                        nullptr, "^HELP^", -1, 0, 0};
toggle_item rand_toggle = {&s.rand_frame, -1, "#03#rnd~166~#05#~160~~161~", "^HELP^", "#03#rnd~166~#01#~162~~163~",
                           "^HELP^"};
text_item fade_label = {"X"};
fader_item fade_fader = {0, "", 1, 6, 0, 5000, &s.fade_ms, -1, "^HELP^", 0, nullptr, {}, 0, 0, 0, 0, 0};
toggle_item fade_toggle = {&s.fade_on_switch, -1, "#03#xfd~166~#05#~160~~161~", "^HELP^",
                           "#03#xfd~166~#01#~162~~163~", "^HELP^"};
text_item scratch_label = {"scratch"};
xy_pad_cb_item scratch_pad = {53, 53, 0, 127, 0, 127, 64, 64, pad_load, pad_store, "^HELP^", pad_cross, 0, {},
                              64, 64, -1, -1};
picture_item time_item = {nullptr, "^HELP^", nullptr, time_draw, 0};
const text_row play_rows[] = {{"#00#NORM#03#~166~loop", "^HELP^"}, {"#00#PONG#03#~166~loop", "^HELP^"}};
cycle_item play_list = {2, -1, pingpong_get, pingpong_set, play_rows};
const text_row loop_rows[] = {{"#03#~166~#05#~160~~161~", "^HELP^"}, {"#03#~166~#01#~162~~163~", "^HELP^"}};
cycle_item loop_list = {2, -1, loop_get, loop_set, loop_rows};
custom_item selected_cell = {0, selected_draw, nullptr, nullptr, 0};
cell_grid_item grid = {10, 3, 0, 0, cell_exists, 36, 27, cell_draw, cell_click, cell_hit, "^HELP^", -1, -1, 0};
picture_buttons_table<10> bank_digits = button_row_make(-2, &aviplay_panel_art.banks,
    {0, 11, 22, 33, 44, 55, 66, 77, 88, 99}, digit_on, digit_click);
const text_row decade_rows[] = {{"#01#00+", "^HELP^"}, {"#01#10+", "^HELP^"}, {"#01#20+", "^HELP^"},
                                {"#01#30+", "^HELP^"}, {"#01#40+", "^HELP^"}, {"#01#50+", "^HELP^"},
                                {"#01#60+", "^HELP^"}, {"#01#70+", "^HELP^"}, {"#01#80+", "^HELP^"},
                                {"#01#90+", "^HELP^"}};
choice_cb_item decade_choice = {10, decade_get, decade_set, -1, decade_rows};
// All three rows have the same text, so the label does not depend on which entry is current.
const text_row step_rows[] = {{"#01#-#00#/#01#+", "^HELP^"}, {"#01#-#00#/#01#+", "^HELP^"}, {"#01#-#00#/#01#+", "^HELP^"}};
choice_cb_item step_choice = {3, step_get, step_set, -1, step_rows};

// The order counts. The update entry comes first because later callbacks read side_now, and the
// range bar stands before its three markers, which its black strips would otherwise wipe.
const panel_item_row aviplay_items[] = {
    {item_mode_callback, 0, 0, &update_item},
    {item_custom, 0, 0, &help_box},
    {item_picture, 1, 0, &preview_item},
    {item_text_source, 11, 6, &name_item},
    {item_text, 33, 0, &fps_label},
    {item_fader, 33, 1, &fps_fader},
    {item_picture_buttons, 14, 3, &transport},
    {item_custom, 12, 0, &range_bar},
    {item_position_handle, 12, 0, &in_marker},
    {item_position_handle, 12, 0, &out_marker},
    {item_position_handle, 12, 0, &position_marker},
    {item_toggle, 25, 8, &rand_toggle},
    {item_text, 37, 0, &fade_label},
    {item_fader, 37, 1, &fade_fader},
    {item_toggle, 32, 8, &fade_toggle},
    {item_text, 39, 0, &scratch_label},
    {item_xy_pad_cb, 39, 1, &scratch_pad},
    {item_picture, 1, 8, &time_item},
    {item_cycle, 12, 8, &play_list},
    {item_cycle, 21, 8, &loop_list},
    {item_custom, 1, 12, &selected_cell},
    {item_cell_grid, 1, 12, &grid},
    {item_picture_buttons, 9, 10, &bank_digits},
    {item_choice_cb, 1, 10, &decade_choice},
    {item_choice_cb, 24, 10, &step_choice},
    {item_table_end, 0, 0, nullptr},
};

panel aviplay_panels[2];

// The second panel's copies: its update callback runs for side 1, its time display draws
// into side 1's own picture.
void second_side_mark()
{
    // Runs after the panels exist. Earlier, copy_of would return the shared descriptors and the
    // first panel would be changed as well.
    copy_of(1, &update_item)->callback = update_side1;
    copy_of(1, &time_item)->picture = &aviplay_panel_sides[1].time_picture;
}

void labels_fill()
{
    // All 30 cells start as '?', and the 26 keys then overwrite theirs.
    std::memset(cell_labels, '?', sizeof cell_labels);
    for (const aviplay_key_cell &k : aviplay_key_cells)
        cell_labels[k.row * 10 + k.column] = k.key;
}

void art_load()
{
    const struct {
        const char *name;
        picture *pic;
    } files[] = {{"wendarolith\\gui\\aviplay\\buttons.tga", &aviplay_panel_art.buttons},
                 {"wendarolith\\gui\\aviplay\\icons.tga", &aviplay_panel_art.icons},
                 {"wendarolith\\gui\\aviplay\\banks.tga", &aviplay_panel_art.banks},
                 {"wendarolith\\gui\\aviplay\\info.tga", &aviplay_panel_art.info},
                 {"wendarolith\\gui\\aviplay\\corrupt.tga", &aviplay_panel_art.corrupt}};
    // A picture that has pixels is kept. A failed load is reset to empty, so the drawing code's
    // pixel tests hold and the next build tries it again.
    for (const auto &f : files)
        if (!f.pic->pixels && picture_load(f.name, f.pic, -1, -1) != 0)
            *f.pic = {};
}

} // namespace

void aviplay_broken_clip_thumbs()
{
    const picture &corrupt = aviplay_panel_art.corrupt;
    // The copy below counts four bytes per pixel, so a picture of another type must not reach it.
    if (!corrupt.pixels || corrupt.type != 2)
        return;
    for (int32_t i = 0; i < aviplay_clip_count; ++i) {
        aviplay_clip &clip = aviplay_clips[i];
        // Clips that have a thumbnail are skipped, so repeated calls neither replace nor leak
        // pixels.
        if (clip.thumb.pixels || !clip.unplayable)
            continue;
        // Each clip its own pixels: the panel's picture may be loaded anew or freed.
        if (img_alloc_rgba(&clip.thumb, corrupt.width, corrupt.height))
            std::memcpy(clip.thumb.pixels, corrupt.pixels, size_t(corrupt.width) * size_t(corrupt.height) * 4);
        else
            clip.thumb = {};
    }
}

void aviplay_panels_build(module_msg *msg)
{
    labels_fill();
    // Read before source_panels_twin runs, since an unnamed panel is the sign that nothing has
    // been built yet. The allocations and the side marking depend on it and happen once.
    const bool first = aviplay_panels[0].name == nullptr;
    art_load(); // what did not load (or was let go) is tried again
    if (first) {
        for (aviplay_panel_side &side : aviplay_panel_sides) {
            // -1 matches no bank, so the first refresh fills the grid.
            side.grid_bank = -1;
            std::fill(std::begin(side.grid), std::end(side.grid), -1);
            side.selected = -1;
            img_alloc_rgba(&side.live, 36, 27);
            img_alloc_grey(&side.time_picture, 80, 8);
        }
        for (picture &p : aviplay_previews)
            if (!p.pixels)
                img_alloc_rgba(&p, 80, 60);
        // This goes into the shared descriptor, so both panels start with side 0's picture;
        // second_side_mark then gives side 1 its own.
        time_item.picture = &aviplay_panel_sides[0].time_picture;
    }
    aviplay_broken_clip_thumbs();
    source_panels_twin(msg, aviplay_panels, "AVIPLAY", aviplay_items);
    if (first)
        second_side_mark();
}

panel *aviplay_panel(int32_t side)
{
    // Null for a side other than 0 and 1 and before the panels are built, so callers must test the
    // result.
    return (side == 0 || side == 1) && aviplay_panels[side].name ? &aviplay_panels[side] : nullptr;
}

void aviplay_grid_refresh(int32_t side)
{
    if (side != 0 && side != 1)
        return;
    aviplay_panel_side &sd = aviplay_panel_sides[side];
    const int32_t was = sd.selected;
    bool all = false;
    // The grid is filled again only when the bank has changed or grid_bank is -1; setting it to -1
    // forces a refill.
    if (sd.grid_bank == -1 || sd.grid_bank != s.bank) {
        std::fill(std::begin(sd.grid), std::end(sd.grid), -1);
        for (int32_t i = 0; i < aviplay_clip_count; ++i) {
            const aviplay_clip &clip = aviplay_clips[i];
            if (clip.bank != s.bank)
                continue;
            for (const aviplay_key_cell &k : aviplay_key_cells)
                if (k.key == clip.key) {
                    const int32_t cell = k.row * 10 + k.column;
                    // When two clips of a bank share a key, the later one takes the cell. This can
                    // happen with into_bank, where automatic lines fall back to M once the letters
                    // are used up.
                    sd.grid[cell] = i;
                    if (i == s.clip) {
                        sd.selected = cell;
                        sd.selected_since = source_now_ms();
                    }
                }
        }
        sd.grid_bank = s.bank;
        all = true;
    }
    if (s.clip < 0 || s.clip >= aviplay_clip_count) {
        sd.selected = -1;
    } else if (!(was >= 0 && was < 30 && sd.grid[was] == s.clip)) {
        // Reached when the cell selected before no longer holds the slot's clip. If the clip lies
        // in another bank, the search finds nothing and no cell is selected.
        sd.selected = -1;
        for (int32_t cell = 0; cell < 30; ++cell)
            if (sd.grid[cell] == s.clip) {
                sd.selected = cell;
                sd.selected_since = source_now_ms();
                break;
            }
    }
    // A moved selection needs the whole grid drawn, because the cell just left must get its
    // thumbnail back and selected_draw paints only the new one.
    if (all || sd.selected != was) {
        cell_grid_item *g = copy_of(side, &grid);
        g->hover = g->previous_hover = -11; // every cell drawn again
        g->redraws_left = gui_state.redraw_count;
    }
}

void aviplay_panel_update(int32_t side)
{
    if (side != 0 && side != 1)
        return;
    // Set before anything else, as deck_row and the callbacks that follow in this pass read it.
    side_now = side;
    aviplay_panel_side &sd = aviplay_panel_sides[side];
    picture_item *preview = copy_of(side, &preview_item);
    const int32_t row = deck_row();
    if (!aviplay_slot_clip(s) || row < 0 || row >= 4 || !aviplay_previews[row].pixels) {
        // With nothing to show the preview is not drawn, so it does not cover the pattern that
        // range_bar_draw puts there.
        preview->redraws_left = 0;
    } else {
        preview->picture = &aviplay_previews[row];
        preview->redraws_left = gui_state.redraw_count;
        // The live cell picture is passed only when a cell is selected. That selection dates from
        // the previous refresh, since the grid is refreshed at the end of this function.
        source_preview_take(aviplay_previews[row], aviplay_preview_updated[row], uint32_t(row), preview_frame,
                            sd.selected != -1 ? &sd.live : nullptr);
    }
    custom_item *bar = copy_of(side, &range_bar);
    // Starts the bar again once its counter has run out; a count still running is left alone.
    if (bar->pixel_redraws == 0)
        bar->pixel_redraws = gui_state.redraw_count;
    aviplay_grid_refresh(side);
}
