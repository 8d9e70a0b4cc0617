// Switches and choices: the option list (type 2), text cycle (4), toggle (16), the choices
// with arrows (19, 24, 28, 34), the generator selector (30) and the axis selector (18).
#include "gui/gui.h"
#include "gui/items/items.h"

#include "midi/midi.h"
#include "posteffects/module_data.h"

#include <cstdio>

namespace {

// The corners are pixels from the item origin and both ends count, so callers subtract 1 from a
// width: eight cells span 0..63.
bool clicked(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return gui_event.button1_pressed && gui_mouse_in(x0, y0, x1, y1);
}

// (a mod n) in 0..n-1, also for negative a.
int32_t wrap(int32_t a, int32_t n)
{
    // The remainder takes the sign of a, so a negative one is lifted by n: wrap(-2, 5) gets -2 and
    // returns 3. n must be above 0, because a zero n would divide by zero.
    const int32_t r = a % n;
    return r < 0 ? r + n : r;
}

// ---- Option list ------------------------------------------------------------------------------

// The selected row's text goes through a copy of this size (digits become the font's digit
// glyphs); longer rows are cut to fit it.
constexpr int option_copy_size = 132;

// The row must be in range; callers test it with option_in_range first, since the row table is
// indexed here without a check.
void option_print_selected(const option_rows_item *d, int32_t r)
{
    const placed_text_row &row = d->rows[r];
    char text[option_copy_size];
    // The copy is needed because the digit conversion rewrites its argument in place. snprintf
    // keeps at most 131 characters and the terminator.
    std::snprintf(text, sizeof text, "%s", row.text);
    markup_digits_to_codes(text);
    // Style 0 adds a mark, glyph 251, one cell past the text, which option_rows_update has to
    // blank out when the selection moves on.
    if (d->style == 0)
        gui_printf(row.x, row.y, "#%02x#%s#00#%c", d->attr_selected, text, 251);
    else
        gui_printf(row.x, row.y, "#%02x#%s", d->attr_selected, text);
}

bool option_in_range(const option_rows_item *d, int32_t r)
{
    return r >= 0 && r < d->count;
}

void option_rows_open(option_rows_item *d)
{
    // An index from the callback that lies outside the table is kept as it is: the loop then
    // prints the whole list in the normal look and no row is marked.
    d->selected = d->get();
    for (int32_t r = 0; r < d->count; ++r)
        if (r != d->selected)
            gui_printf(d->rows[r].x, d->rows[r].y, "#%02x#%s", d->attr_normal, d->rows[r].text);
    if (option_in_range(d, d->selected))
        option_print_selected(d, d->selected);
}

void option_rows_update(option_rows_item *d)
{
    const int32_t now = d->get();
    // Two prints are enough for a change, the old row back to normal and the new one selected.
    // Either index may be out of range, so each is tested by itself.
    if (now == d->selected)
        return;
    if (option_in_range(d, d->selected)) {
        // The trailing blank covers the mark of the style that has one.
        const placed_text_row &row = d->rows[d->selected];
        gui_printf(row.x, row.y, d->style == 0 ? "#%02x#%s " : "#%02x#%s", d->attr_normal, row.text);
    }
    d->selected = now;
    if (option_in_range(d, now))
        option_print_selected(d, now);
}

void option_rows_input(option_rows_item *d)
{
    for (int32_t r = 0; r < d->count; ++r) {
        const placed_text_row &row = d->rows[r];
        // Cells are 8 pixels, so a row at x = 2, y = 3 with 5 visible characters takes clicks in
        // 16..55 by 24..31. The selection is not touched here; the next update sees the new value
        // from get and repaints.
        if (clicked(8 * row.x, 8 * row.y, 8 * row.x + 8 * markup_length(row.text) - 1, 8 * row.y + 7) && d->set)
            d->set(r);
    }
}

// ---- Choices ----------------------------------------------------------------------------------
// The four choice types differ only in where the index lives and where the names come from.

struct choice_access {
    int32_t count;
    // The functions take the descriptor untyped and cast it back, so an access must be used with
    // the very descriptor type it was built for.
    int32_t (*get)(const void *d);
    void (*set)(void *d, int32_t index);
    const char *(*name)(const void *d, int32_t index); // only called with 0 <= index < count
    bool byte_index; // the index is a byte: a step right wraps at 256 before the modulo
};

// Out-of-range indexes and null names both become an empty string, so measuring and printing can
// use the result without a test.
const char *choice_name(const choice_access &c, const void *d, int32_t index)
{
    const char *name = index >= 0 && index < c.count ? c.name(d, index) : nullptr;
    return name ? name : "";
}

void choice_update(const choice_access &c, const void *d, int32_t *last_shown)
{
    const int32_t index = c.get(d);
    // The caller's last_shown is the whole redraw state: a change made elsewhere to the index is
    // picked up here just like a click.
    if (index == *last_shown)
        return;
    gui_printf(0, 0, "#0a#~17~~181~#00#%s#0a#~181~~16~", choice_name(c, d, index));
    *last_shown = index;
}

// Left arrow cells 0-1, the name from cell 2, the right arrow after it; the wheel over the
// name steps through the rows, both ways round.
void choice_input(const choice_access &c, void *d)
{
    // With no rows there is nothing to step to, and the modulo below would divide by zero.
    if (c.count < 1)
        return;
    int32_t len = markup_length(choice_name(c, d, c.get(d)));
    // The arrow moves with the length of the name: after a 3-cell name it covers pixels 40..53.
    if (clicked(8 * len + 16, 0, 8 * len + 29, 7)) {
        const int32_t next = c.get(d) + 1;
        // The modulo takes the last row back to the first: with 5 rows, 4 + 1 gives 0. For a byte
        // index of 255 the mask gives 0 before the modulo, where 256 % 5 would give 1.
        c.set(d, (c.byte_index ? next & 0xFF : next) % c.count);
    }
    if (clicked(0, 0, 13, 7)) {
        const int32_t i = c.get(d);
        // The step down from row 0 is handled apart, as it would otherwise give -1 instead of the
        // last row.
        c.set(d, i == 0 ? c.count - 1 : i - 1);
    }
    // A click above may have changed the name, so its length is measured again before the wheel
    // area is tested.
    len = markup_length(choice_name(c, d, c.get(d)));
    if (gui_event.wheel != 0 && gui_mouse_in(16, 0, 8 * len + 16, 7))
        c.set(d, wrap(c.get(d) + gui_event.wheel, c.count));
}

template <typename T>
int32_t byte_get(const void *d)
{
    // index is a pointer, so the byte lives outside the descriptor and its owner may change it
    // between events.
    return *static_cast<const T *>(d)->index;
}

template <typename T>
void byte_set(void *d, int32_t index)
{
    *static_cast<T *>(d)->index = static_cast<uint8_t>(index);
}

const char *row_name(const text_row *rows, int32_t index)
{
    return rows[index].text;
}

template <typename T>
void choice_handle(uint8_t mode, T *d, const choice_access &c)
{
    // Opening draws nothing itself. It sets last_shown to -1, which no byte index can equal, so
    // the next update prints the choice.
    if (mode == item_mode_open)
        d->last_shown = -1;
    else if (mode == item_mode_update)
        choice_update(c, d, &d->last_shown);
    else if (mode == item_mode_input)
        choice_input(c, d);
}

// ---- Generator selector and axis selector ---------------------------------------------------

constexpr const char *switch_off_text = "#05#~160~~161~";
constexpr const char *switch_on_text = "#01#~162~~163~";

// The line is the name, one glyph and a two-glyph switch. The click areas of both selectors rely
// on this: after a 3-cell name the switch fills cells 4 and 5, pixels 32..47.
void switch_line(const char *name, int32_t on)
{
    gui_printf(0, 0, "#03#%s~166~%s", name, on ? switch_on_text : switch_off_text);
}

struct generator_row {
    const char *name;
    int32_t code;
};
// The order matters: generator_row_ok judges rows by position (0..5, 6..7, 8..10 and 11), and a
// click steps through them in this order. The codes are what generator_write stores in the target.
constexpr generator_row generator_rows[] = {
    {"gn1", 1}, {"gn2", 2}, {"gn3", 3}, {"gn4", 4}, {"gn5", 5},    {"gn6", 6},
    {"tpx", 76}, {"tpy", 77}, {"g12", 12}, {"g34", 34}, {"g56", 56}, {"txy", 75},
};
// This must equal the number of rows above, since it bounds the searches and the index checks.
constexpr int32_t generator_row_count = 12;

// Tells whether a click may stop at a row, given the item's two codes. Both codes below 10 count
// as singles; pairs such as 12 or 34 open the later rows instead.
bool generator_row_ok(const generator_selector_item *d, int32_t row)
{
    const int32_t first = d->first_code, second = d->second_code;
    const bool singles = first < 10 && second < 10;
    const bool touchpad = midi_touchpad.enabled != 0;
    // Without pfx_gens_all a row passes here when its code is one of the item's two: codes 1 and 3
    // admit rows 0 and 2.
    if (row < 6)
        return (pfx_gens_all && singles) || generator_rows[row].code == first || generator_rows[row].code == second;
    if (row < 8)
        return touchpad && singles;
    // The first code alone decides, and any of the three pairs admits all three pair rows.
    if (row < 11)
        return first == 12 || first == 34 || first == 56;
    // The last row needs a 12 or a 34 in either code; 56 does not open it.
    return touchpad && (first == 12 || first == 34 || second == 12 || second == 34);
}

const char *generator_name(int32_t index)
{
    return index >= 0 && index < generator_row_count ? generator_rows[index].name : "";
}

void generator_write(generator_selector_item *d)
{
    // The target byte holds switch and row in one: 0 means off, otherwise it is the row's code.
    // The row itself stays in index, so switching on again brings it back.
    const bool known = d->index >= 0 && d->index < generator_row_count;
    *d->target = static_cast<uint8_t>(d->on && known ? generator_rows[d->index].code : 0);
}

void generator_selector_open(generator_selector_item *d)
{
    d->on = *d->target != 0 ? 1 : 0;
    // A target of 0 names no row, so the low byte of first_code picks the one to show. If no row
    // has the code, index keeps its earlier value.
    const int32_t code = d->on ? *d->target : (d->first_code & 0xFF);
    for (int32_t row = 0; row < generator_row_count; ++row) {
        if (generator_rows[row].code == code) {
            d->index = row;
            break;
        }
    }
    // Values of -1 make the comparison in selector_update fail, so the next update draws the line.
    d->last_target = d->last_index = -1;
}

void generator_selector_input(generator_selector_item *d)
{
    if (clicked(0, 0, 23, 7)) {
        // The next acceptable row; a code pair that admits none leaves the row as it is.
        int32_t row = d->index;
        bool found = false;
        // The search starts after the current row and tries that row last. With rows 0 and 2
        // admitted, a click on row 0 passes over 1 and stops at 2; the next one runs through 3..11
        // and returns to 0.
        for (int32_t step = 0; step < generator_row_count && !found; ++step) {
            row = wrap(row + 1, generator_row_count);
            found = generator_row_ok(d, row);
        }
        if (found) {
            d->index = row;
            generator_write(d);
        }
    }
    if (clicked(32, 0, 47, 7)) {
        d->on = !d->on;
        generator_write(d);
    }
}

const char *axis_name(const axis_selector_item *d, int32_t index)
{
    switch (index) {
    case 0:
        return d->name0;
    case 1:
        return d->name1;
    case 2:
        return "#03#tpx";
    case 3:
        return "#03#tpy";
    default:
        return "";
    }
}

int32_t axis_code(const axis_selector_item *d, int32_t index)
{
    // Codes 76 and 77 are the same as those of the tpx and tpy rows in the generator table.
    const int32_t codes[4] = {d->code0, d->code1, 76, 77};
    return index >= 0 && index < 4 ? codes[index] : 0;
}

void axis_write(axis_selector_item *d)
{
    *d->target = static_cast<uint8_t>(d->on ? axis_code(d, d->index) : 0);
}

void axis_selector_open(axis_selector_item *d)
{
    const uint8_t target = *d->target;
    if (target == 0) {
        d->index = 0;
        d->on = 0;
    } else {
        d->on = 1;
        for (int32_t i = 0; i < 4; ++i) {
            // axis_write stores the low byte of a code, so the low bytes are compared. When two
            // codes are equal the lower index wins; with no match index stays as it was.
            if (static_cast<uint8_t>(axis_code(d, i)) == target) {
                d->index = i;
                break;
            }
        }
    }
    d->last_target = d->last_index = -1;
}

void axis_selector_input(axis_selector_item *d)
{
    const int32_t len = markup_length(d->index % 2 == 0 ? d->name0 : d->name1);
    if (clicked(0, 0, 8 * len - 1, 7)) {
        // With the touchpad disabled the cycle has two rows, and an index left at 3 returns to 0,
        // as 4 % 2 is 0.
        d->index = wrap(d->index + 1, midi_touchpad.enabled ? 4 : 2);
        axis_write(d);
    }
    if (clicked(8 * len + 8, 0, 8 * len + 23, 7)) {
        d->on = !d->on;
        axis_write(d);
    }
}

// Redraws the name and switch when the target byte or the row changed.
template <typename T>
void selector_update(T *d, const char *name)
{
    // Both tests are needed: stepping the row while switched off leaves the target at 0 and
    // changes just the index, while the switch changes the target and not the index.
    if (*d->target == d->last_target && d->index == d->last_index)
        return;
    switch_line(name, d->on);
    d->last_target = *d->target;
    d->last_index = d->index;
}

} // namespace

void item_option_rows_handle(uint8_t mode, void *descriptor)
{
    option_rows_item *d = static_cast<option_rows_item *>(descriptor);
    if (!d->get)
        return;
    if (mode == item_mode_open)
        option_rows_open(d);
    else if (mode == item_mode_update)
        option_rows_update(d);
    else if (mode == item_mode_input)
        option_rows_input(d);
}

void item_cycle_handle(uint8_t mode, void *descriptor)
{
    cycle_item *d = static_cast<cycle_item *>(descriptor);
    if (!d->get)
        return;
    // Guards the row table against an index from get that lies outside it; such an index is
    // remembered in shown, but prints nothing and takes no clicks.
    const auto in_range = [d](int32_t r) { return r >= 0 && r < d->count; };
    if (mode == item_mode_open || mode == item_mode_update) {
        const int32_t now = d->get();
        if (mode == item_mode_update && now == d->shown)
            return;
        // The new text covers the old one; cells beyond it keep what they held.
        d->shown = now;
        if (in_range(now))
            gui_printf(0, 0, "%s", d->rows[now].text);
    } else if (mode == item_mode_input && in_range(d->shown) && d->set) {
        // The click is judged by the text on screen, not by a fresh value. The step wraps, 2 to 0
        // for 3 rows, and count cannot be 0 here because shown is in range.
        if (clicked(0, 0, 8 * markup_length(d->rows[d->shown].text) - 1, 7))
            d->set((d->shown + 1) % d->count);
    }
}

void item_toggle_handle(uint8_t mode, void *descriptor)
{
    toggle_item *d = static_cast<toggle_item *>(descriptor);
    const uint8_t value = *d->value;
    const char *text = value ? d->on_text : d->off_text;
    // A click just flips the value; the text follows at the next update, when the value differs
    // from last_shown.
    if (mode == item_mode_open || (mode == item_mode_update && value != d->last_shown)) {
        gui_printf(0, 0, "%s", text);
        d->last_shown = value;
    } else if (mode == item_mode_input && clicked(0, 0, 8 * markup_length(text) - 1, 7)) {
        *d->value = value ^ 1;
    }
}

void item_choice_handle(uint8_t mode, void *descriptor)
{
    choice_item *d = static_cast<choice_item *>(descriptor);
    const choice_access c = {d->count, byte_get<choice_item>, byte_set<choice_item>,
                             [](const void *p, int32_t i) {
                                 return row_name(static_cast<const choice_item *>(p)->rows, i);
                             },
                             true};
    choice_handle(mode, d, c);
}

void item_choice_cb_handle(uint8_t mode, void *descriptor)
{
    choice_cb_item *d = static_cast<choice_cb_item *>(descriptor);
    // Stepping reads and writes through both callbacks without testing them, so the item does
    // nothing unless both are set.
    if (!d->get || !d->set)
        return;
    const choice_access c = {d->count,
                             [](const void *p) { return static_cast<const choice_cb_item *>(p)->get(); },
                             [](void *p, int32_t i) { static_cast<choice_cb_item *>(p)->set(i); },
                             [](const void *p, int32_t i) {
                                 return row_name(static_cast<const choice_cb_item *>(p)->rows, i);
                             },
                             false};
    choice_handle(mode, d, c);
}

void item_choice_name_cb_handle(uint8_t mode, void *descriptor)
{
    choice_name_cb_item *d = static_cast<choice_name_cb_item *>(descriptor);
    if (!d->name_of)
        return;
    const choice_access c = {d->count, byte_get<choice_name_cb_item>, byte_set<choice_name_cb_item>,
                             [](const void *p, int32_t i) {
                                 return static_cast<const choice_name_cb_item *>(p)->name_of(i);
                             },
                             true};
    choice_handle(mode, d, c);
}

void item_choice_records_handle(uint8_t mode, void *descriptor)
{
    choice_records_item *d = static_cast<choice_records_item *>(descriptor);
    // At most the first 32 records can be reached, however large count is.
    const choice_access c = {d->count < 32 ? d->count : 32, byte_get<choice_records_item>,
                             byte_set<choice_records_item>,
                             [](const void *p, int32_t i) -> const char * {
                                 const void *record = static_cast<const choice_records_item *>(p)->records[i];
                                 // A record is read as starting with a pointer to its name. A null
                                 // record yields null, which choice_name turns into an empty
                                 // string.
                                 return record ? *static_cast<const char *const *>(record) : nullptr;
                             },
                             true};
    choice_handle(mode, d, c);
}

void item_generator_selector_handle(uint8_t mode, void *descriptor)
{
    generator_selector_item *d = static_cast<generator_selector_item *>(descriptor);
    if (mode == item_mode_open)
        generator_selector_open(d);
    else if (mode == item_mode_update)
        selector_update(d, generator_name(d->index));
    else if (mode == item_mode_input)
        generator_selector_input(d);
}

void item_axis_selector_handle(uint8_t mode, void *descriptor)
{
    axis_selector_item *d = static_cast<axis_selector_item *>(descriptor);
    if (mode == item_mode_open)
        axis_selector_open(d);
    else if (mode == item_mode_update)
        selector_update(d, axis_name(d, d->index));
    else if (mode == item_mode_input)
        axis_selector_input(d);
}
