// The item dispatcher: the handler of each type, and the size of each type's descriptor.
#include "gui/items/items.h"

namespace {

// In type order; item_none (32) has no behaviour.
constexpr std::array<item_handler_fn, item_type_count> own_handlers = {
    item_fader_handle,              // 0
    item_int_handle,                // 1
    item_option_rows_handle,        // 2
    item_button_handle,             // 3
    item_cycle_handle,              // 4
    item_text_handle,               // 5
    item_text_source_handle,        // 6
    item_custom_handle,             // 7
    item_picture_areas_handle,      // 8
    item_label_list_handle,         // 9
    item_nested_panel_handle,       // 10
    item_picture_handle,            // 11
    item_mode_callback_handle,      // 12
    item_colour_picker_handle,      // 13
    item_scope_handle,              // 14
    item_knob_handle,               // 15
    item_toggle_handle,             // 16
    item_xy_pad_handle,             // 17
    item_axis_selector_handle,      // 18
    item_choice_handle,             // 19
    item_key_handle,                // 20
    item_text_entry_handle,         // 21
    item_cell_grid_handle,          // 22
    item_int_cb_handle,             // 23
    item_choice_cb_handle,          // 24
    item_picture_buttons_handle,    // 25
    item_position_handle_handle,    // 26
    item_xy_pad_cb_handle,          // 27
    item_choice_name_cb_handle,     // 28
    item_knob_cb_handle,            // 29
    item_generator_selector_handle, // 30
    item_fader_cb_handle,           // 31
    nullptr,                        // 32
    item_int_format_handle,         // 33
    item_choice_records_handle,     // 34
    item_float_handle,              // 35
    item_menu_bar_handle,           // 36
    item_timeline_strip_handle,     // 37
    item_time_field_handle,         // 38
};

// The header record of each type (the rows of types 8 and 25 come on top).
constexpr int32_t header_sizes[item_type_count] = {
    sizeof(fader_item),              sizeof(int_item),
    sizeof(option_rows_item),        sizeof(button_item),
    sizeof(cycle_item),              sizeof(text_item),
    sizeof(text_source_item),        sizeof(custom_item),
    sizeof(picture_areas_item),      sizeof(label_list_item),
    sizeof(nested_panel_item),       sizeof(picture_item),
    sizeof(mode_callback_item),      sizeof(colour_picker_item),
    sizeof(scope_item),              sizeof(knob_item),
    sizeof(toggle_item),             sizeof(xy_pad_item),
    sizeof(axis_selector_item),      sizeof(choice_item),
    sizeof(key_item),                sizeof(text_entry_item),
    sizeof(cell_grid_item),          sizeof(int_cb_item),
    sizeof(choice_cb_item),          sizeof(picture_buttons_item),
    sizeof(position_handle_item),    sizeof(xy_pad_cb_item),
    sizeof(choice_name_cb_item),     sizeof(knob_cb_item),
    sizeof(generator_selector_item), sizeof(fader_cb_item),
    0,                               sizeof(int_format_item),
    sizeof(choice_records_item),     sizeof(float_item),
    sizeof(menu_bar_item),           sizeof(timeline_strip_item),
    sizeof(time_field_item),
};

// Both tables hold item_type_count entries, so a type has to pass this test before it indexes
// either of them; -1 and item_type_count itself are rejected.
bool known_type(int32_t type)
{
    return type >= 0 && type < item_type_count;
}

} // namespace

// The live table is a writable copy of own_handlers. Replacing an entry here changes what
// panel_item_handle calls, while the constant table keeps the set that item_handlers_reset
// restores.
std::array<item_handler_fn, item_type_count> item_handlers = own_handlers;

// Assigns the whole array, so every replaced entry goes back at once and type 32 becomes null
// again.
void item_handlers_reset()
{
    item_handlers = own_handlers;
}

// Passes one mode to the handler of the item's type. The item must not be null, since its type is
// read first; the descriptor goes on unchecked, and each handler casts it to its own record, so
// type and descriptor have to belong together.
void panel_item_handle(uint8_t mode, panel_item *item)
{
    if (!known_type(item->type))
        return;
    // A null entry, such as that of type 32, makes the call do nothing.
    if (item_handler_fn handle = item_handlers[item->type])
        handle(mode, item->descriptor);
}

// The bytes a descriptor takes up, its trailing rows included. The result is 0 for an unknown
// type, a null descriptor or type 32, so a caller has to expect 0 as well as a real size.
int32_t panel_item_descriptor_size(const panel_item *item)
{
    if (!known_type(item->type) || !item->descriptor)
        return 0;
    int32_t size = header_sizes[item->type];
    // These two types vary in length: a fixed header followed by as many rows as its first field
    // says. That count must already be set when the size is asked for.
    if (item->type == item_picture_areas || item->type == item_picture_buttons) {
        // The row count is the descriptor's first field.
        const int32_t rows = *static_cast<const int32_t *>(item->descriptor);
        const int32_t row_size = item->type == item_picture_areas ? sizeof(picture_area) : sizeof(picture_button);
        // With 3 rows the size is the header plus 3 * row_size; a count of zero or below leaves
        // the header alone.
        if (rows > 0)
            size += rows * row_size;
    }
    return size;
}
