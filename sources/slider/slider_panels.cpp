// The slider's two "SLIDER" panels (message 11): the deck's live preview, the bank's name,
// times, order and transition, the deck's scroll and pause switches, and the keyboard grid
// of the banks with their thumbnails.
#include "sources/slider/slider.h"

#include "core/decks.h"
#include "core/frames.h"
#include "gfx/scale.h"
#include "gui/gui.h"
#include "sources/kit/deck_preview.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

// Both panels show and edit slider_working and the bank it plays, through get and set callbacks
// that look the bank up anew at each call. One item table serves the two sides, so a panel's
// update callback must run before its grid is drawn: it sets side_now, from which the grid takes
// its selection and label colour. The same pass finds the selected cell, takes the deck's preview
// and renews the redraw counts. slider_panels_build must come first, as it fills the map from
// cells to banks and allocates the pictures.
int32_t slider_key_cells[40];
picture slider_previews[slider_order_rows];
std::atomic<uint8_t> slider_preview_ready[slider_order_rows];
// With selected at -1 the first update that finds a bank counts as a change and starts the label's
// blinking.
slider_panel_side slider_sides[2] = {{-1, {}, 0}, {-1, {}, 0}};

namespace {

// A reference, not a copy: what the toggles and the grid write through it reaches slider_working
// itself.
constexpr slider_state &s = slider_working;

// Pixels by which each key row is shifted right, like a keyboard: A starts at 7 and Z at 28.
constexpr int32_t row_indent[4] = {0, 0, 7, 28};
constexpr uint8_t white[3] = {255, 255, 255};
constexpr uint8_t black[3] = {0, 0, 0};

// The labels' colour by the deck row the side shows (0x00RRGGBB); white for other rows.
uint32_t label_colour(int32_t deck_row)
{
    constexpr uint32_t colours[4] = {0xFFAA80, 0x80BEFF, 0xBEF080, 0xFFFFFF};
    return deck_row >= 0 && deck_row < 4 ? colours[deck_row] : 0xFFFFFF;
}

// The side whose panel the GUI updates now, set by that panel's update callback.
int32_t side_now = 0;

// The frame the panel renders a deck into for its preview: the panel's own, so that no
// engine frame (and no posteffects channel's content) is touched.
std::vector<uint32_t> preview_frame;

// Null for a bank out of range, such as the -1 of an empty deck; the getters then return 0 and the
// setters do nothing.
slider_bank *bank_of_state()
{
    return s.bank >= 0 && s.bank < slider_bank_count ? &slider_banks[s.bank] : nullptr;
}

// Never below 1, so the draw callbacks, which add 1, set a count of at least 2.
int32_t redraws()
{
    return std::max(gui_state.redraw_count, 1);
}

void label_draw(int32_t cell, int32_t x, int32_t y)
{
    const auto c = static_cast<uint8_t>(slider_key_labels[cell]);
    gui_blit_grey_recolour(x + 13, y + 9, -1, -1, &grid_glyph_pictures[c], 0, 0, 0, 255,
                           label_colour(gui_source_panel_rows[side_now]));
}

// White with black just inside it stays visible over both dark and bright thumbnails.
void hover_draw(int32_t x, int32_t y)
{
    gui_rect_outline(x, y, 36, 27, white);
    gui_rect_outline(x + 1, y + 1, 34, 25, black);
}

void update_side0(int32_t) { slider_panel_update(0); }
void update_side1(int32_t) { slider_panel_update(1); }

void preview_area_draw(int32_t x, int32_t y, custom_item *d)
{
    if (!bank_of_state())
        gui_fill_pattern(x, y, 80, 60, 10);
    else
        d->pixel_redraws = redraws() + 1; // the picture item shows the preview over it
}

// Draws the one cell that cell_draw leaves out, with the side's own thumbnail in place of the
// bank's stored one and a blinking label.
void selected_cell_draw(int32_t x, int32_t y, custom_item *d)
{
    // Renewed before the return below, so also while no cell is selected.
    d->pixel_redraws = redraws() + 1;
    const slider_panel_side &side = slider_sides[side_now];
    const int32_t cell = side.selected;
    if (cell < 0 || cell >= 40)
        return;
    // Cell 23 is column 3 of row 2: dx = 36 * 3 + 7 = 115 and dy = 54.
    const int32_t dx = 36 * (cell % 10) + row_indent[cell / 10], dy = 27 * (cell / 10);
    gui_blit(x + dx, y + dy, -1, -1, &side.thumbnail, 0, 0);
    if (gui_mouse_in(dx, dy, dx + 35, dy + 26))
        hover_draw(x + dx, y + dy);
    const int64_t since = static_cast<int64_t>(source_now_ms()) - side.selection_time;
    // The label shows for the first half of each second: 1300 ms leaves 300 and draws it, 1700
    // leaves 700 and does not. Adding 1000 brings a negative remainder into range, should the
    // clock lie before the selection time.
    if ((since % 1000 + 1000) % 1000 < 500)
        label_draw(cell, x + dx, y + dy);
}

// A listed bank without pictures still counts as a cell here; slider_cell_click is what refuses to
// start it.
int32_t cell_exists(int32_t cell)
{
    return cell >= 0 && cell < 40 && slider_key_cells[cell] >= 0;
}

int32_t cell_hit(int32_t cell, int32_t x, int32_t y)
{
    if (cell < 0 || cell >= 40)
        return 0;
    // The row's indent must match the one in cell_draw, or the hit area would lie beside the drawn
    // cell in the two lower rows.
    const int32_t x1 = x + row_indent[cell / 10];
    return gui_mouse_in(x1, y, x1 + 35, y + 26);
}

void cell_draw(int32_t cell, int32_t, int32_t x, int32_t y, int32_t hovered)
{
    if (cell < 0 || cell >= 40 || cell == slider_sides[side_now].selected)
        return;
    const int32_t x1 = x + row_indent[cell / 10];
    const int32_t bank = slider_key_cells[cell];
    if (bank < 0) {
        // A key without a bank is painted black; a '?' cell is no key and is left as it is.
        if (slider_key_labels[cell] != '?')
            gui_fill_rect(x1, y, 36, 27, black);
        return;
    }
    // A bank just started may not be the selected cell until the next update pass; its stored
    // thumbnail is not drawn in the meantime.
    if (bank != s.bank && slider_banks[bank].thumbnail.pixels)
        gui_blit(x1, y, -1, -1, &slider_banks[bank].thumbnail, 0, 0);
    if (hovered)
        hover_draw(x1, y);
    label_draw(cell, x1, y);
}

char bank_name_text[34];

custom_item help_box = source_help_box;
mode_callback_item update_item = {2, update_side0};
custom_item preview_area = {0, preview_area_draw, nullptr, nullptr, 0};
picture_item preview_item = {nullptr, "^HELP^", nullptr, nullptr, 0};
text_item bank_label = {"bank:"};
text_source_item bank_name = {{}, slider_bank_name, 0, nullptr, "", 0};
// The knobs count in steps of 40 ms, so 500 means 20 seconds. Cross may go down to 0, where a slot
// is all still time and no blend is drawn, but still begins at 1.
knob_cb_item cross_knob = {"", 0, 500, slider_cross_get, slider_cross_set, -1, "^HELP^", 0, {}};
int_cb_item cross_number = {"~169~~170~CROSS", 0, 500, slider_cross_get, slider_cross_set, -1, "^HELP^"};
knob_cb_item still_knob = {"", 1, 500, slider_still_get, slider_still_set, -1, "^HELP^", 0, {}};
int_cb_item still_number = {"~169~~170~STILL", 1, 500, slider_still_get, slider_still_set, -1, "^HELP^"};
const text_row rand_rows[] = {{"rand" SOURCE_TOGGLE_OFF, "^HELP^"}, {"rand" SOURCE_TOGGLE_ON, "^HELP^"}};
cycle_item rand_list = {2, -1, slider_rand_get, slider_rand_set, rand_rows};
const text_row transition_rows[] = {{"crs", ""}, {"ads", ""}, {"lum", ""}};
choice_cb_item transition_choice = {3, slider_transition_get, slider_transition_set, -1, transition_rows};
toggle_item scroll_toggle = {&s.scroll, -1, "scroll" SOURCE_TOGGLE_OFF, "^HELP^", "scroll" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item pause_toggle = {&s.paused, -1, "pause" SOURCE_TOGGLE_OFF, "^HELP^", "pause" SOURCE_TOGGLE_ON, "^HELP^"};
custom_item selected_cell = {0, selected_cell_draw, nullptr, nullptr, 0};
cell_grid_item grid = {10, 4, 0, 0, cell_exists, 36, 27, cell_draw, slider_cell_click, cell_hit, "^HELP^", -1, -1, 0};

// selected_cell and grid lie at the same place and share its cells between them. The end entry
// closes the table.
const panel_item_row slider_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_mode_callback, 0, 0, &update_item},
    {item_custom, 1, 0, &preview_area},
    {item_picture, 1, 0, &preview_item},
    {item_text, 12, 0, &bank_label},
    {item_text_source, 12, 1, &bank_name},
    {item_knob_cb, 23, 3, &cross_knob},
    {item_int_cb, 23, 6, &cross_number},
    {item_knob_cb, 12, 3, &still_knob},
    {item_int_cb, 12, 6, &still_number},
    {item_cycle, 39, 3, &rand_list},
    {item_choice_cb, 39, 4, &transition_choice},
    {item_toggle, 37, 5, &scroll_toggle},
    {item_toggle, 38, 6, &pause_toggle},
    {item_custom, 1, 8, &selected_cell},
    {item_cell_grid, 1, 8, &grid},
    {item_table_end, 0, 0, nullptr},
};

panel slider_panels[2];

// The second panel's own copy of the update item calls back for side 1.
void second_side_mark()
{
    // A copied item still points at the shared descriptor, which is how it is found; only the
    // copy's callback changes, so the first panel keeps calling for side 0.
    for (panel_item *item = slider_panels[1].first_item; item; item = item->next)
        if (item->descriptor == &update_item && item->descriptor_copy)
            static_cast<mode_callback_item *>(item->descriptor_copy)->callback = update_side1;
}

// Turns the bank list round into a map from cell to bank, with -1 where no bank has the key. Bank
// 0 has key '0' at column 9 of row 0, so cell 9 holds 0.
void key_cells_fill()
{
    std::fill(std::begin(slider_key_cells), std::end(slider_key_cells), -1);
    for (int32_t bank = 0; bank < slider_bank_count; ++bank)
        for (const slider_key_place &k : slider_key_places)
            if (slider_banks[bank].key != 0 && slider_banks[bank].key == k.key)
                slider_key_cells[k.row * 10 + k.column] = bank;
}

} // namespace

void slider_panels_build(module_msg *msg)
{
    // Done on every build, not just the first, so that the grid follows a bank list loaded again.
    key_cells_fill();
    // Must be read before source_panels_twin, since a name is the mark of a panel already built. A
    // later build thus keeps the pictures allocated here.
    const bool first = slider_panels[0].name == nullptr;
    if (first) {
        for (int32_t row = 0; row < slider_order_rows; ++row) {
            img_alloc_rgba(&slider_previews[row], 80, 60);
            slider_preview_ready[row].store(0);
        }
        for (slider_panel_side &side : slider_sides) {
            side.selected = -1;
            img_alloc_rgba(&side.thumbnail, 36, 27);
        }
    }
    source_panels_twin(msg, slider_panels, "SLIDER", slider_items);
    if (first)
        second_side_mark();
}

// Null for a side other than 0 or 1, and for a panel not yet built.
panel *slider_panel(int32_t side)
{
    return (side == 0 || side == 1) && slider_panels[side].name ? &slider_panels[side] : nullptr;
}

// ---- Values --------------------------------------------------------------------------------

int32_t slider_still_get()
{
    const slider_bank *b = bank_of_state();
    // Rounds down to whole steps: a time of 4025 ms, which the MIDI control can set, reads as 100.
    return b ? b->still_ms / 40 : 0;
}

void slider_still_set(int32_t v)
{
    if (slider_bank *b = bank_of_state())
        b->still_ms = b->cross_ms != 0 ? v * 40 : 40; // the two times never both 0
}

int32_t slider_cross_get()
{
    const slider_bank *b = bank_of_state();
    return b ? b->cross_ms / 40 : 0;
}

void slider_cross_set(int32_t v)
{
    if (slider_bank *b = bank_of_state())
        b->cross_ms = b->still_ms != 0 ? v * 40 : 40;
}

int32_t slider_rand_get()
{
    const slider_bank *b = bank_of_state();
    return b ? b->rand : 0;
}

void slider_rand_set(int32_t v)
{
    if (slider_bank *b = bank_of_state())
        b->rand = v ? 1 : 0;
}

int32_t slider_transition_get()
{
    const slider_bank *b = bank_of_state();
    return b ? b->transition : 0;
}

void slider_transition_set(int32_t v)
{
    // 0 is the crossfade, 1 the added fade and 2 the luma key, the same numbers that the keys C, S
    // and L set.
    if (slider_bank *b = bank_of_state())
        b->transition = static_cast<uint8_t>(std::clamp(v, 0, 2));
}

const char *slider_bank_name(int32_t, uint8_t *)
{
    // The text is padded to 33 characters, so that a short name also covers a longer one drawn
    // before it. The buffer is shared: the next call overwrites what this one returned.
    std::memset(bank_name_text, ' ', 33);
    bank_name_text[33] = 0;
    const slider_bank *b = bank_of_state();
    if (!b) {
        // Exactly the 14 characters, without the terminator, which would cut off the padding.
        std::memcpy(bank_name_text, "~174~none~175~", 14);
        return bank_name_text;
    }
    const size_t n = std::min<size_t>(std::strlen(b->folder), 33);
    std::memcpy(bank_name_text, b->folder, n);
    // The cast to unsigned char matters for folder names beyond ASCII, as toupper is undefined for
    // negative values other than EOF.
    for (int i = 0; i < 33; ++i)
        bank_name_text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(bank_name_text[i])));
    return bank_name_text;
}

// ---- The update pass and the grid ---------------------------------------------------------

void slider_panel_update(int32_t side)
{
    if (side != 0 && side != 1)
        return;
    // Set before the return below, so that the drawing uses the right side even when no bank is
    // chosen.
    side_now = side;
    slider_panel_side &sd = slider_sides[side];
    if (!bank_of_state()) {
        preview_item.redraws_left = 0;
        // Forgetting the cell makes the next bank count as a new selection, even if it is the same
        // one.
        sd.selected = -1;
        return;
    }
    const int32_t *found = std::find(std::begin(slider_key_cells), std::end(slider_key_cells), s.bank);
    if (found != std::end(slider_key_cells)) {
        const auto cell = static_cast<int32_t>(found - std::begin(slider_key_cells));
        if (cell != sd.selected) {
            sd.selected = cell;
            // Restarting the time makes the label of the new cell visible at once.
            sd.selection_time = source_now_ms();
            grid.hover = grid.previous_hover = -11; // the whole grid drawn again
            grid.redraws_left = gui_state.redraw_count;
        }
    }
    const int32_t row = gui_source_panel_rows[side];
    if (row >= 0 && row < slider_order_rows && slider_previews[row].pixels) {
        preview_item.picture = &slider_previews[row];
        preview_item.redraws_left = gui_state.redraw_count;
        // The side's thumbnail is handed along only while a cell is selected, the one case in
        // which it is drawn.
        source_preview_take(slider_previews[row], slider_preview_ready[row], static_cast<uint32_t>(row), preview_frame,
                            sd.selected != -1 ? &sd.thumbnail : nullptr);
    } else {
        preview_item.redraws_left = 0; // no deck row of 0..3 on this side: no preview to show
    }
    // A count still running is left alone; only one that has reached 0 is renewed.
    if (preview_area.pixel_redraws == 0)
        preview_area.pixel_redraws = gui_state.redraw_count;
}

void slider_cell_click(int32_t cell, int32_t, int32_t)
{
    // Comes before the lookup, as a cell without a bank holds -1, which would index in front of
    // slider_banks.
    if (!cell_exists(cell))
        return;
    const int32_t bank = slider_key_cells[cell];
    if (slider_banks[bank].loaded)
        slider_bank_start(s, bank); // also the bank playing: its show starts again
}
