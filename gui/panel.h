// panel.h: the GUI's panels, their items and the descriptor records of the 39 item types.
//
// A panel is a named rectangle of 8 x 8 text cells holding a list of items. An item is
// {type, column, row, descriptor}: the type (0..38, item_type below) selects its behaviour,
// the column and row place it relative to the panel's top-left cell, and the descriptor
// binds it to a value, a text or a callback. Descriptors are plain records owned by the
// code that builds the panel, as a rule static data beside a window table; the item never
// owns what they point to. Each descriptor holds its configuration first and its working
// fields (last value shown, redraw countdown, pictures, drag state) after it.
//
// How a module builds a panel (module message 11):
//
//     static fader_item level = {0, "level", 1, 8, 0, 255, &state.level, -1, ""};
//     static const panel_item_row table[] = {
//         {item_custom, 0, 0, &help_box},
//         {item_fader, 2, 1, &level},
//         {item_table_end, 0, 0, nullptr},
//     };
//     panel_create(&my_panel, "MYSOURCE", 0, 0, 46, 22);
//     panel_add_items(&my_panel, table);
//     panel_clone_descriptors(&my_panel); // when one table serves several panels
//     panel_alloc_item_images(&my_panel);
//
// A panel that one table serves several times (one per deck) is cloned: every pass over it
// then loads the panel's private copies of the descriptors into the live records first and
// saves them back after, so the live descriptors always hold the values of the panel being
// processed. A copy covers the whole header record of a type (for picture areas and picture
// buttons, their rows too); rows that other descriptors point to are shared.
//
// Limits: nothing checks arguments; panels, items and copies are allocated with alloc_mem and
// live until the program ends. All of it runs on the thread that runs the GUI; no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "gfx/picture.h"

// ---- Panels -------------------------------------------------------------------------------

struct panel_item {
    int32_t type;            // item_type; types outside 0..38 do nothing
    int32_t column, row;     // cells from the panel's top-left (a nested panel's: its item's)
    uint8_t visible;         // 1 when added; hidden items get no mode
    void *descriptor;        // the bound descriptor (shared by every panel of one table)
    void *descriptor_copy;   // the panel's private copy, after panel_clone_descriptors
    int32_t copy_size;       // bytes of the copy (panel_item_descriptor_size)
    panel_item *next;        // items stay in the order they were added
};

struct panel {
    char *name;              // counted heap copy made by panel_create
    int32_t x, y, w, h;      // top-left cell and size in cells, also the hit rectangle
    int32_t shown;           // 1 while open
    int32_t has_copies;      // 1 after panel_clone_descriptors
    void (*pre_pass)();      // before every update, input, hide or show pass (may be null)
    void (*post_pass)();     // after such a pass (may be null)
    panel_item *first_item;
};

// One row of a static window table; a table ends with a row of type item_table_end.
struct panel_item_row {
    int32_t type;
    int32_t column, row;
    void *descriptor;
};

// A node of the active panel list (registration order; nodes are never removed).
struct panel_node {
    panel *p;
    panel_node *next;
};

// The item types. The number is what window tables hold.
enum item_type : int32_t {
    item_table_end = -1,
    item_fader = 0,               // fader_item
    item_int = 1,                 // int_item
    item_option_rows = 2,         // option_rows_item
    item_button = 3,              // button_item
    item_cycle = 4,               // cycle_item
    item_text = 5,                // text_item
    item_text_source = 6,         // text_source_item
    item_custom = 7,              // custom_item
    item_picture_areas = 8,       // picture_areas_item (+ rows)
    item_label_list = 9,          // label_list_item
    item_nested_panel = 10,       // nested_panel_item
    item_picture = 11,            // picture_item
    item_mode_callback = 12,      // mode_callback_item
    item_colour_picker = 13,      // colour_picker_item
    item_scope = 14,              // scope_item
    item_knob = 15,               // knob_item
    item_toggle = 16,             // toggle_item
    item_xy_pad = 17,             // xy_pad_item
    item_axis_selector = 18,      // axis_selector_item
    item_choice = 19,             // choice_item
    item_key = 20,                // key_item
    item_text_entry = 21,         // text_entry_item
    item_cell_grid = 22,          // cell_grid_item
    item_int_cb = 23,             // int_cb_item
    item_choice_cb = 24,          // choice_cb_item
    item_picture_buttons = 25,    // picture_buttons_item (+ rows)
    item_position_handle = 26,    // position_handle_item
    item_xy_pad_cb = 27,          // xy_pad_cb_item
    item_choice_name_cb = 28,     // choice_name_cb_item
    item_knob_cb = 29,            // knob_cb_item
    item_generator_selector = 30, // generator_selector_item
    item_fader_cb = 31,           // fader_cb_item
    item_none = 32,               // no descriptor; does nothing
    item_int_format = 33,         // int_format_item
    item_choice_records = 34,     // choice_records_item
    item_float = 35,              // float_item
    item_menu_bar = 36,           // menu_bar_item
    item_timeline_strip = 37,     // timeline_strip_item
    item_time_field = 38,         // time_field_item
};
constexpr int32_t item_type_count = 39;

// The modes a pass sends to an item.
enum item_mode : uint8_t {
    item_mode_open = 0,   // draw the item completely, reset its working fields
    item_mode_update = 1, // redraw what changed since the last call
    item_mode_input = 2,  // handle the current gui_event
    item_mode_close = 3,
    item_mode_alloc = 4,  // allocate the item's pictures
    item_mode_free = 5,   // free the item's pictures
};

// Sets name (a counted heap copy), position and size; shown = 0 and an empty item list (a
// former list is dropped, not freed). has_copies and the callbacks keep their values.
void panel_create(panel *p, const char *name, int32_t x, int32_t y, int32_t w, int32_t h);

// Appends a visible item {type, column, row, descriptor} and returns it (null when the
// allocation failed).
panel_item *panel_add_item(panel *p, int32_t column, int32_t row, void *descriptor, int32_t type);

// Appends one item for every row of a window table up to its item_table_end row.
void panel_add_items(panel *p, const panel_item_row *table);

// Appends a node for the panel to the active list: only registered panels are updated, get
// input and can hide or show items. Registering twice lists the panel twice.
void panel_register(panel *p);

void panel_set_callbacks(panel *p, void (*pre_pass)(), void (*post_pass)());

// has_copies = 1; every item gets a private copy of panel_item_descriptor_size bytes of its
// live descriptor.
void panel_clone_descriptors(panel *p);

// Every item's copy <- its live descriptor, or the other way round.
void panel_descriptors_save(panel *p);
void panel_descriptors_load(panel *p);

// shown = 1, then mode open to every visible item. No callbacks, no copies.
void panel_open(panel *p);

// shown = 0; a panel at row 0 and column 20 or less also empties its cells. Items get no mode.
void panel_close(panel *p);

// Mode update to every visible item, shown or not. No callbacks, no copies.
void panel_redraw(panel *p);

// Closes (mode close, visible = 0) or opens (mode open, visible = 1) the first item bound to
// the descriptor, inside the pass bracket, when the panel is registered.
void panel_item_hide(panel *p, const void *descriptor);
void panel_item_show(panel *p, const void *descriptor);

// Mode alloc (free) to every item, visible or not.
void panel_alloc_item_images(panel *p);
void panel_free_item_images(panel *p);

// The update pass over every shown registered panel (once per GUI frame).
void gui_panels_update();

// Mode input to the visible items of a nested panel, with drag capture.
void panel_input(panel *p);

// Sends one mode to one item: the type's handler acts on the descriptor. The caller has set
// the item's origin and the panel size in gui_state (and, for input, the event position
// relative to the item).
void panel_item_handle(uint8_t mode, panel_item *item);

// Bytes that a private copy of the item's descriptor holds: the type's header record, plus
// the rows for picture areas and picture buttons; 0 for item_none and types above 38.
int32_t panel_item_descriptor_size(const panel_item *item);

// ---- Shared rows ----------------------------------------------------------------------------

// A text with its (never read) help text: the rows of text cycles and choices.
struct text_row {
    const char *text;
    const char *help;
};

// A text at its own cell offset from the item: option lists and label lists.
struct placed_text_row {
    int32_t x, y; // cells
    const char *text;
    const char *help;
};

// ---- Bars, numbers and knobs --------------------------------------------------------------
// Wheel steps grow with the left Ctrl key and fall to single steps with the left Alt key.


// Type 0: a bar of 8*width x 8*height pixels bound to an integer; drag and wheel.
struct fader_item {
    uint8_t flags;         // bits 0-1: 0 vertical, 1 horizontal, 2 custom drawn; bit 7 read-only
    const char *label;     // empty: none
    uint8_t width, height; // cells
    int32_t min, max;
    int32_t *value;
    int32_t last_shown;    // -1 before the first draw
    const char *help;
    int32_t redraws_left;
    void (*custom_draw)(fader_item *d); // draws the custom style into picture
    struct picture picture;             // grey (32-bit for the custom style), modes alloc/free
    // A glide moves the value to glide_target over glide_duration units of 2 ms; its owner
    // sets the target, start time (engine ms), start value and duration, then glide_active.
    int32_t glide_target, glide_active, glide_start_ms, glide_start_value, glide_duration;
};

// Type 31: as type 0 through a getter and a setter; no glide.
struct fader_cb_item {
    uint8_t flags;
    const char *label;
    uint8_t width, height;
    int32_t min, max;
    int32_t (*get)();
    void (*set)(int32_t value);
    int32_t last_shown;
    const char *help;
    int32_t redraws_left;
    void (*custom_draw)(fader_cb_item *d);
    struct picture picture;
};

// Type 1: "%03d" and the label; vertical drag and wheel.
struct int_item {
    const char *label;
    int32_t min, max;
    int32_t *value;
    int32_t last_shown;
    const char *help;
    int32_t drag_origin; // mouse y of the last drag step, -1 idle
};

// Type 23: as type 1 through a getter and a setter; wheel only.
struct int_cb_item {
    const char *label;
    int32_t min, max;
    int32_t (*get)();
    void (*set)(int32_t value);
    int32_t last_shown;
    const char *help;
};

// Type 33: the value printed through format, which gets it twice ("%04d fps").
struct int_format_item {
    const char *format;
    int32_t min, max;
    int32_t width; // cells of the hit rectangle
    int32_t *value;
    int32_t last_shown;
    const char *help;
    int32_t drag_origin;
};

// Type 35: signed integer part, fraction with as many decimals as step asks, label.
struct float_item {
    const char *label;
    float min, max, step;
    float *value;
    float last_shown; // -1.0 in tables
    const char *help;
    int32_t int_digits, decimals; // worked out at open
};

// Type 15: a 24 x 24 knob bound to an integer.
struct knob_item {
    const char *label; // never drawn
    int32_t min, max;
    int32_t *value;
    int32_t last_shown;
    const char *help;
    int32_t redraws_left;
    struct picture picture; // 24 x 24 grey
};

// Type 29: as type 15 through a getter and a setter.
struct knob_cb_item {
    const char *label;
    int32_t min, max;
    int32_t (*get)();
    void (*set)(int32_t value);
    int32_t last_shown;
    const char *help;
    int32_t redraws_left;
    struct picture picture;
};

// ---- Switches and choices -----------------------------------------------------------------

// Type 2: rows of texts at their own cells, the selected one in attr_selected.
struct option_rows_item {
    uint8_t style;    // 0: the selected row is marked with glyph 251; else no mark
    int32_t count;
    int32_t selected; // the row last drawn as selected
    int32_t (*get)();
    void (*set)(int32_t row);
    uint8_t attr_selected, attr_normal;
    const placed_text_row *rows; // count rows (texts of at most 131 characters)
};

// Type 4: the text of the current row; a click sets the next one.
struct cycle_item {
    int32_t count;
    int32_t shown; // the row last shown
    int32_t (*get)();
    void (*set)(int32_t row); // may be null
    const text_row *rows;     // count rows
};

// Type 16: off_text or on_text; a click flips bit 0 of the byte.
struct toggle_item {
    uint8_t *value;
    int32_t last_shown;
    const char *off_text;
    const char *off_help;
    const char *on_text; // shown while the byte is not 0
    const char *on_help;
};

// Type 19: the name of the current row between two arrows; arrows and wheel, wrapping.
struct choice_item {
    int32_t count;
    uint8_t *index;
    int32_t last_shown;
    const text_row *rows; // count rows of {name, help}
};

// Type 24: as type 19 through a getter and a setter.
struct choice_cb_item {
    int32_t count;
    int32_t (*get)();
    void (*set)(int32_t index);
    int32_t last_shown;
    const text_row *rows;
};

// Type 28: as type 19, the names from a callback; owners may change count at run time.
struct choice_name_cb_item {
    int32_t count;
    uint8_t *index;
    int32_t last_shown;
    const char *(*name_of)(int32_t index);
};

// Type 34: as type 19, the names being the first field (a text) of each record.
struct choice_records_item {
    int32_t count; // at most 32
    uint8_t *index;
    int32_t last_shown;
    const void *records[32]; // each points to a record whose first field is a const char *
};

// Type 30: a generator name and an on/off switch; writes the generator code into target.
struct generator_selector_item {
    int32_t first_code, second_code; // codes offered by default: 1, 2 or 12, 34
    uint8_t *target;                 // the selected generator code, 0 none
    const char *help;
    int32_t index;                   // row of the generator table
    int32_t on;
    int32_t last_target, last_index;
};

// Type 18: one of two codes (or the touchpad axes) and an on/off switch.
struct axis_selector_item {
    const char *name0, *name1;
    int32_t code0, code1;
    uint8_t *target;
    const char *help;
    int32_t index; // 0..3
    int32_t on;
    int32_t last_target, last_index;
};

// ---- Pictures, pads and grids ---------------------------------------------------------------

// Type 8: areas of one picture, the selected one in its own look; a click selects.
// The areas follow the header in memory and belong to the descriptor's private copy:
// declare the descriptor as picture_areas_table<n> and pass its address.
struct picture_area {
    int32_t x0, y0, x1, y1; // pixels, inclusive corners, the same in the picture and on screen
    const char *help;
};
struct picture_areas_item {
    int32_t count;
    int32_t x, y;               // pixel offset of the areas from the item origin
    struct picture *picture;
    int32_t unselected_dy;      // rows down in the picture to the look of unselected areas
    int32_t selected;
    void (*on_select)(int32_t area);
    int32_t redraws_left;
};
template <int N>
struct picture_areas_table {
    picture_areas_item head;
    picture_area areas[N];
};
inline picture_area *picture_areas_rows(picture_areas_item *d)
{
    return reinterpret_cast<picture_area *>(reinterpret_cast<char *>(d) + sizeof(picture_areas_item));
}

// Type 11: a picture shown at the item origin while redraws_left counts down.
struct picture_item {
    struct picture *picture;
    const char *help;
    void (*input)(picture_item *d);
    void (*draw)(picture_item *d); // every update, before the picture is shown
    int32_t redraws_left;
};

// Type 13: a 40 x 40 colour square, hue strip and swatch bound to three values 0..255.
struct colour_picker_item {
    int32_t *red, *green, *blue;
    int32_t last_colour; // 0x00RRGGBB; -1 forces a full draw
    const char *help;
    int32_t redraws_left;
    struct picture picture; // 40 x 40, 32-bit
    int32_t hue;            // row of the mixer's hue wheel
    uint8_t drag_mode;      // 0 none, 1 in the square, 2 in the hue strip
};

// Type 14: a scrolling trace of *input; a spring-loaded drag writes *output.
struct scope_item {
    int32_t width, height; // cells
    int32_t *input;
    int32_t *output;
    int32_t scale;
    const char *help;
    struct picture picture; // grey
};

// Type 17: a grey field with a cross marker bound to two values; button 2 resets them.
struct xy_pad_item {
    int32_t width, height; // pixels
    int32_t x_min, x_max, y_min, y_max;
    int32_t x_default, y_default;
    int32_t *x_value, *y_value;
    int32_t last_x, last_y;
    const char *help;
    void (*custom_draw)(xy_pad_item *d);
    int32_t redraws_left;
    struct picture picture; // grey
};

// Type 27: as type 17 with the values in x and y, filled by load and taken by store.
struct xy_pad_cb_item {
    int32_t width, height;
    int32_t x_min, x_max, y_min, y_max;
    int32_t x_default, y_default;
    void (*load)(xy_pad_cb_item *d);
    void (*store)(xy_pad_cb_item *d);
    const char *help;
    void (*custom_draw)(xy_pad_cb_item *d);
    int32_t redraws_left;
    struct picture picture;
    int32_t x, y;
    int32_t last_x, last_y;
};

// Type 22: cells drawn by a callback on a pitch; hover and clicks of both buttons.
// Cell i = row * columns + column lies at (x0 + column * pitch_x, y0 + row * pitch_y).
struct cell_grid_item {
    int32_t columns, rows;
    int32_t x0, y0; // pixels from the item origin
    int32_t (*exists)(int32_t cell);
    int32_t pitch_x, pitch_y;
    void (*draw)(int32_t cell, int32_t in_use, int32_t x, int32_t y, int32_t hovered); // absolute pixels
    void (*click)(int32_t cell, int32_t hit, int32_t button); // button 0 or 1
    int32_t (*hit)(int32_t cell, int32_t x, int32_t y);
    const char *help;
    int32_t hover, previous_hover; // cells, -1 none
    int32_t redraws_left;
};

// Type 25: sprite buttons with four looks stacked state_step pixels apart (normal, on,
// hovered, on and hovered). The buttons follow the header in memory and belong to the
// descriptor's private copy: declare the descriptor as picture_buttons_table<n>.
struct picture_button {
    int32_t src_x, src_y, w, h;
    int32_t dst_x, dst_y; // dst_x -1: drawn at src_x, src_y
    const char *help;
    int32_t last_state;
    int32_t redraws_left;
};
struct picture_buttons_item {
    int32_t count;
    int32_t x, y; // pixel offset
    struct picture *picture;
    int32_t state_step;
    int32_t hover;    // -1 none
    int32_t *selected; // the selected index, or null: is_on and on_click instead
    int32_t (*is_on)(int32_t button);
    void (*on_click)(int32_t button);
};
template <int N>
struct picture_buttons_table {
    picture_buttons_item head;
    picture_button buttons[N];
};
inline picture_button *picture_buttons_rows(picture_buttons_item *d)
{
    return reinterpret_cast<picture_button *>(reinterpret_cast<char *>(d) + sizeof(picture_buttons_item));
}

// Type 26: a handle drawn by a callback on a line of width pixels; drag, click to jump.
struct position_handle_item {
    int32_t reserved;
    int32_t width;
    int32_t (*get)(int32_t width);           // handle position in pixels, -1 none
    void (*set)(int32_t position, int32_t width);
    void (*draw)(int32_t x, int32_t y);      // absolute pixels
    int32_t (*grab_ok)(int32_t position, int32_t unused);
    int32_t (*jump_ok)();                    // may be null
    const char *help;
    int32_t last_position;
    int32_t dragging;
    int32_t grab_x;
};

// ---- Texts, buttons, menus and callbacks ----------------------------------------------------

// Type 3: a text; a click on it calls on_click.
struct button_item {
    const char *text;
    void (*on_click)();
    const char *help;
};

// Type 5: a text printed at open (it may live in a writable buffer).
struct text_item {
    const char *text;
};

// Type 6: the text a callback returns, printed again when it changes or the callback sets
// its force byte. get_text returns at most 511 characters.
struct text_source_item {
    char shown[512]; // the text last printed
    const char *(*get_text)(int32_t arg, uint8_t *force);
    int32_t arg;
    void (*on_input)(int32_t arg); // every input event over the text; may be null
    const char *help;
    int32_t length; // markup_length of shown
};

// Type 7: callbacks that draw pixels and cells and take input; owners set the countdowns to
// have them called again.
struct custom_item {
    int32_t pixel_redraws;
    void (*draw_pixels)(int32_t x, int32_t y, custom_item *d);  // pixels
    void (*draw_cells)(int32_t col, int32_t row, custom_item *d); // cells
    void (*input)(int32_t x, int32_t y, custom_item *d);        // pixels
    int32_t cell_redraws;
};

// Type 9: several texts at their own cells; a click on one calls on_click with its row.
struct label_list_item {
    int32_t count;
    void (*on_click)(int32_t row);
    const placed_text_row *rows; // count rows
};

// Type 10: another panel drawn and given input at the item's place.
struct nested_panel_item {
    struct panel *panel; // null: inert
};

// Type 12: a callback per mode, by mask: open 1, update 2, input 4, close 8.
struct mode_callback_item {
    uint8_t mask;
    void (*callback)(int32_t mode_bit);
};

// Type 20: key and application-command events; grab: the keyboard goes to the GUI while the
// item is open.
struct key_item {
    void (*on_input)();
    uint8_t grab;
};

// Type 21: a prompt and an edit field; a click starts editing, Enter ends it, Esc restores.
struct text_entry_item {
    const char *label;   // the prompt
    char *text;          // the edited buffer, max_length + 1 bytes
    int32_t field_width; // visible characters
    int32_t max_length;  // capacity without the terminator
    int32_t colour;      // bit 0: frame and text attributes 2c/20 instead of 0c/00
    void (*on_done)();
    const char *help;
    char *undo;          // copy made when editing starts, allocated at the first open
    uint8_t dirty;
    uint8_t label_length;
};
// Set when an edit ends (Enter or Esc); the next text entry updated takes it: it releases
// the keyboard and calls its own on_done. One flag for every text entry.
extern uint8_t text_entry_done;

// Type 36: menu titles with drop-down and cascade menus.
struct menu_item {
    const char *text; // a text beginning with '-' is a separator line
    const char *key;  // names the cascade entry whose parent_key equals it; may be null
};
struct menu_entry {
    const char *title;
    void *reserved1;
    const char *parent_key;  // null for a top entry; a cascade's: the key of its menu item
    int32_t reserved2;
    int32_t highlighted;     // -1 none; the owner reads it to act on a choice
    const menu_item *items;  // ended by an item whose text is null
};
struct menu_bar_item {
    menu_entry *open_entry;  // null: closed
    menu_entry *shown_entry;
    uint8_t changed;
    uint8_t vertical;        // 0: titles in one row, 1: in one column
    menu_entry *const *entries; // top entries, then cascades; ended by a null pointer
};

// ---- Time items -----------------------------------------------------------------------------

// Type 38: a time in ms as hours, minutes, seconds and milliseconds (or seconds and
// milliseconds); the wheel changes each part.
struct time_field_item {
    int32_t *value;
    const char *label;
    int32_t max;        // -1 none
    uint8_t short_form; // 1: seconds within the minute and milliseconds
    void (*on_change)(); // may be null
    const char *help;
    int32_t last_shown;
    int32_t hours, minutes, seconds, millis;
};

// What a timeline strip's owner tells it of one entry.
struct timeline_entry_view {
    int32_t id;
    int32_t time; // ms
    struct picture *picture; // null: not shown
};

// Type 37: a time ruler with the owner's entries as pictures that can be selected and dragged.
struct timeline_strip_item {
    int32_t width, height; // cells
    int32_t reserved;
    int32_t *scroll_length; // ms that the scroll range covers
    int32_t *zoom;
    int32_t *scroll;        // in 1/2048 of scroll_length
    int32_t (*count)();
    void (*get_entry)(int32_t index, timeline_entry_view *view);
    void (*move)(int32_t id, int32_t time_ms);
    void (*draw_entry)(const timeline_entry_view *view, int32_t x, int32_t y); // may be null
    void (*on_select)(const timeline_entry_view *view);                      // may be null
    const char *help;
    int32_t redraws_left;
    int32_t last_zoom, last_scroll;
    int32_t selected_id; // -1 none
    int32_t selected_x;  // pixels from the strip's left
    int32_t selected_time;
    int32_t grab_x;
    struct picture label_picture; // 55 x 8 grey
};

// A strip's view: pixels per minute q = max(1, zoom x 16384 / 1000); the strip shows the
// span width x 480000 / q ms (its width in pixels x 60000 / q) from the start time
// scroll x scroll_length / 2048 on; a time t of the view lies at (t - start) x W / span
// pixels from its left edge, and d pixels stand for d x 60000 / q ms.
int32_t gui_item_calc_ratio(const timeline_strip_item *d);   // the span in ms
int32_t gui_item_calc_product(const timeline_strip_item *d); // the start time in ms

// ---- Layout checks --------------------------------------------------------------------------
// Cloning copies descriptors byte by byte: every record must be trivially copyable, and the
// rows of the two row-carrying types must start right after their header.

static_assert(std::is_trivially_copyable_v<fader_item> && std::is_trivially_copyable_v<fader_cb_item> &&
              std::is_trivially_copyable_v<colour_picker_item> && std::is_trivially_copyable_v<scope_item> &&
              std::is_trivially_copyable_v<xy_pad_item> && std::is_trivially_copyable_v<xy_pad_cb_item> &&
              std::is_trivially_copyable_v<knob_item> && std::is_trivially_copyable_v<knob_cb_item> &&
              std::is_trivially_copyable_v<text_source_item> && std::is_trivially_copyable_v<timeline_strip_item>);
static_assert(offsetof(picture_areas_table<1>, areas) == sizeof(picture_areas_item));
static_assert(offsetof(picture_buttons_table<1>, buttons) == sizeof(picture_buttons_item));
static_assert(sizeof(text_source_item::shown) == 512);
static_assert(sizeof(choice_records_item::records) / sizeof(void *) == 32);
