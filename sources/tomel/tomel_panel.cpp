// The tomel editor's panel "BLACK": cursor and brush faders, the brush's colour, shade and
// id, the commands, the palette entry and its three pickers, object and item selection, the
// object commands with their direction and distance, the moves and the view's scale.
#include "sources/tomel/tomel.h"

#include "sources/kit/kit.h"

namespace {

// Alias for the shared working state. It has static storage, so the captureless getters below can
// use it and still convert to plain function pointers, and the items can hold the addresses of its
// fields.
tomel_state &s = tomel_working;

custom_item help_box = source_help_box;

// The maximum is fixed at 255, the limit the cursor and size setters clamp to as well. Only the
// minimum differs: 0 for a coordinate, 1 for a size.
fader_cb_item position_fader(const char *label, int32_t min, int32_t (*get)(), void (*set)(int32_t))
{
    fader_cb_item d{};
    d.label = label;
    d.width = 1;
    d.height = 8;
    d.min = min;
    d.max = 255;
    d.get = get;
    d.set = set;
    // -1 lies below both minimums in use, so it stands for no value in range.
    d.last_shown = -1;
    d.help = "";
    return d;
}

int_cb_item number(const char *label, int32_t min, int32_t max, int32_t (*get)(), void (*set)(int32_t))
{
    return {label, min, max, get, set, -1, "^HELP^"};
}

// Moving a cursor fader also edits the world: the setter puts the saved cell back at the old
// position, saves the cell at the new one and writes the brush there.
fader_cb_item cursor_x = position_fader("x", 0, [] { return s.cursor_x; }, tomel_cursor_set_x);
fader_cb_item cursor_y = position_fader("y", 0, [] { return s.cursor_y; }, tomel_cursor_set_y);
fader_cb_item cursor_z = position_fader("z", 0, [] { return s.cursor_z; }, tomel_cursor_set_z);
fader_cb_item brush_x = position_fader("x", 1, [] { return s.brush_size_x; }, tomel_brush_set_size_x);
fader_cb_item brush_y = position_fader("y", 1, [] { return s.brush_size_y; }, tomel_brush_set_size_y);
fader_cb_item brush_z = position_fader("z", 1, [] { return s.brush_size_z; }, tomel_brush_set_size_z);

int_cb_item brush_colour = number("#02#~169~col", 0, 31, [] { return s.brush_colour; }, tomel_brush_set_colour);
// Modes 1 to 12 vary the colour with the cell's position; 0 and 13 to 31 draw it plain.
int_cb_item brush_shade = number("#02#~169~shade", 0, 31, [] { return s.brush_shade; }, tomel_brush_set_shade);
int_cb_item brush_tag = number("#02#~169~id", 0, 255, [] { return s.brush_tag; }, tomel_brush_set_tag);
// The getter has a side effect: it stores the three pickers in the edited palette entry. The
// pickers change only s.picker, so their edits reach the palette through this read.
int_cb_item palette_entry = number("#02#~169~color", 0, 31, tomel_palette_entry_get, tomel_palette_entry_set);
int_cb_item object = number("#02#~169~obj", 1, 33, [] { return s.brush_object; }, tomel_object_select);
// A number past the object's last cell falls back to item 0, which the getter then reports.
int_cb_item item = number("#02#~169~item", 0, 9999, [] { return s.item; }, tomel_item_select);

const placed_text_row command_rows[] = {
    {0, 0, "~175~add~134~", "^HELP^"},     {6, 0, "~175~del~134~", "^HELP^"},
    {12, 0, "~175~edit~134~", "^HELP^"},   {19, 0, "~175~save~134~", "^HELP^"},
    {27, 0, "~175~l~134~", "^HELP^"},      {8, 4, "~175~set col~134~", "^HELP^"},
    {10, 5, "~175~all~134~", "^HELP^"},
};
label_list_item commands = {7, tomel_editor_command, command_rows};

// Object 0 marks an empty cell, so the range starts at 1. The moves act on this object too, not on
// the brush's.
int_item copy_source = {"#02#~169~os", 1, 33, &s.copy_source, -1, "^HELP^", -1};
int_item copy_target = {"#02#~169~oe", 1, 33, &s.copy_target, -1, "^HELP^", -1};

const placed_text_row object_rows[] = {
    {0, 0, "~175~copy~134~", "^HELP^"},
    {7, 0, "~175~merge~134~", "^HELP^"},
    {0, 2, "~175~obj-del~134~", "^HELP^"},
};
label_list_item object_commands = {3, tomel_object_replace, object_rows};

// The order must match the offsets in copy_offset: y+ is row 3, +256 per cell, so a distance of 3
// adds 768 to the index.
const text_row direction_rows[] = {{"x-", ""}, {"x+", ""}, {"y-", ""}, {"y+", ""}, {"z-", ""}, {"z+", ""}};
choice_item direction = {6, &s.copy_direction, -1, direction_rows};

// Used by copy alone. At 0 the copy lands on its own cells and just renumbers them to the target
// object, as merge does.
int_item distance = {"-size", 0, 128, &s.copy_distance, -1, "^DESC^", -1};

const placed_text_row move_rows[] = {
    {0, 0, "~175~x-~134~", "^HELP^"}, {6, 0, "~175~x+~134~", "^HELP^"}, {0, 2, "~175~y-~134~", "^HELP^"},
    {6, 2, "~175~y+~134~", "^HELP^"}, {0, 4, "~175~z-~134~", "^HELP^"}, {6, 4, "~175~z+~134~", "^HELP^"},
};
// Row order encodes the move: index / 2 is the axis and an odd index is the positive direction, so
// row 3 is y+.
label_list_item moves = {6, tomel_object_move, move_rows};

toggle_item step8 = {&s.step8, -1, "8x", "", "~8~X", ""};

// The positive minimum keeps the render's column step above zero, which its early end of a row
// relies on.
float_item scale = {"scale", 0.1f, 320.0f, 0.1f, &s.scale, -1.0f, "^DEC^", 0, 0};

colour_picker_item picker(int shade)
{
    colour_picker_item d{};
    d.red = &s.picker[shade][0];
    d.green = &s.picker[shade][1];
    d.blue = &s.picker[shade][2];
    d.last_colour = -1;
    d.help = "^HELP^";
    return d;
}
colour_picker_item picker0 = picker(0);
colour_picker_item picker1 = picker(1);
colour_picker_item picker2 = picker(2);

// Each kind must match the type of the item it points to, as the pointer itself carries no type.
// The last row ends the table.
const panel_item_row tomel_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader_cb, 1, 0, &cursor_x},
    {item_fader_cb, 3, 0, &cursor_y},
    {item_fader_cb, 5, 0, &cursor_z},
    {item_fader_cb, 7, 0, &brush_x},
    {item_fader_cb, 9, 0, &brush_y},
    {item_fader_cb, 11, 0, &brush_z},
    {item_int_cb, 13, 5, &brush_colour},
    {item_int_cb, 13, 6, &brush_shade},
    {item_int_cb, 13, 8, &brush_tag},
    {item_label_list, 13, 1, &commands},
    {item_int_cb, 1, 10, &palette_entry},
    {item_int_cb, 13, 3, &object},
    {item_int_cb, 21, 3, &item},
    {item_int, 30, 7, &copy_source},
    {item_int, 38, 7, &copy_target},
    {item_label_list, 30, 9, &object_commands},
    {item_choice, 38, 3, &direction},
    {item_int, 35, 5, &distance},
    {item_label_list, 34, 14, &moves},
    {item_toggle, 42, 12, &step8},
    {item_float, 37, 20, &scale},
    {item_colour_picker, 1, 12, &picker0},
    {item_colour_picker, 7, 12, &picker1},
    {item_colour_picker, 13, 12, &picker2},
    {item_table_end, 0, 0, nullptr},
};

panel tomel_panel;

} // namespace

void tomel_build_panel(module_msg *msg)
{
    source_panel_single(msg, tomel_panel, "BLACK", tomel_items);
}
