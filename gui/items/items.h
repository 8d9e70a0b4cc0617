// items.h: the item types' handlers, inside the GUI.
//
// panel_item_handle looks the item's type up in item_handlers and calls the handler with the
// mode and the item's descriptor. Each handler casts the descriptor to its type's record
// (gui/panel.h) and acts on the modes its type uses; the rest do nothing. The handlers live
// in one file per group of types: values.cpp (bars and numbers), knobs.cpp, switches.cpp
// (switches and choices), pictures.cpp (picture areas, pictures, picture buttons),
// colour_picker.cpp, pads.cpp (scope, XY pads), grids.cpp (cell grid, position handle),
// texts.cpp (texts, buttons, callbacks), text_entry.cpp, menu_bar.cpp and times.cpp (time
// items).
#pragma once

#include "gui/panel.h"

#include <array>
#include <cstdint>

using item_handler_fn = void (*)(uint8_t mode, void *descriptor);

// Indexed by item type; a null entry does nothing. Tests may put recorders here.
extern std::array<item_handler_fn, item_type_count> item_handlers;

// Puts every entry back to the type's own handler.
void item_handlers_reset();

// At GUI start: the knobs' angle table and the colour pickers' template.
void gui_items_start();

// values.cpp
void item_fader_handle(uint8_t mode, void *descriptor);
void item_fader_cb_handle(uint8_t mode, void *descriptor);
void item_int_handle(uint8_t mode, void *descriptor);
void item_int_cb_handle(uint8_t mode, void *descriptor);
void item_int_format_handle(uint8_t mode, void *descriptor);
void item_float_handle(uint8_t mode, void *descriptor);

// knobs.cpp
void item_knob_handle(uint8_t mode, void *descriptor);
void item_knob_cb_handle(uint8_t mode, void *descriptor);

// For every pixel (column c, row r) of a knob's 24 x 24 picture, knob_angle_table[r][c] is
// its place along the knob's sweep, 0..223, clockwise from the lower left round to the lower
// right; 255 marks the hub in the middle and the gap at the bottom.
constexpr int32_t knob_size = 24;
extern uint8_t knob_angle_table[knob_size][knob_size];
void knob_angle_table_make();

// switches.cpp
void item_option_rows_handle(uint8_t mode, void *descriptor);
void item_cycle_handle(uint8_t mode, void *descriptor);
void item_toggle_handle(uint8_t mode, void *descriptor);
void item_choice_handle(uint8_t mode, void *descriptor);
void item_choice_cb_handle(uint8_t mode, void *descriptor);
void item_choice_name_cb_handle(uint8_t mode, void *descriptor);
void item_choice_records_handle(uint8_t mode, void *descriptor);
void item_generator_selector_handle(uint8_t mode, void *descriptor);
void item_axis_selector_handle(uint8_t mode, void *descriptor);

// pictures.cpp
void item_picture_areas_handle(uint8_t mode, void *descriptor);
void item_picture_handle(uint8_t mode, void *descriptor);
void item_picture_buttons_handle(uint8_t mode, void *descriptor);

// colour_picker.cpp
void item_colour_picker_handle(uint8_t mode, void *descriptor);

// The 40 x 40 32-bit picture every colour picker starts from: in rows and columns 0..31 the
// blue bytes hold the square's base level (read at the pixel) and colour amount (read at the
// mirrored column); columns 32..39 of those rows the swatch's ground; rows 32..39 the hue
// strip. Made at GUI start (or by the first picker that opens before it).
extern picture colour_picker_template;
void colour_picker_template_make();

// pads.cpp
void item_scope_handle(uint8_t mode, void *descriptor);
void item_xy_pad_handle(uint8_t mode, void *descriptor);
void item_xy_pad_cb_handle(uint8_t mode, void *descriptor);

// grids.cpp
void item_cell_grid_handle(uint8_t mode, void *descriptor);
void item_position_handle_handle(uint8_t mode, void *descriptor);

// texts.cpp, text_entry.cpp, menu_bar.cpp
void item_button_handle(uint8_t mode, void *descriptor);
void item_text_handle(uint8_t mode, void *descriptor);
void item_text_source_handle(uint8_t mode, void *descriptor);
void item_custom_handle(uint8_t mode, void *descriptor);
void item_label_list_handle(uint8_t mode, void *descriptor);
void item_nested_panel_handle(uint8_t mode, void *descriptor);
void item_mode_callback_handle(uint8_t mode, void *descriptor);
void item_key_handle(uint8_t mode, void *descriptor);
void item_text_entry_handle(uint8_t mode, void *descriptor);
void item_menu_bar_handle(uint8_t mode, void *descriptor);

// times.cpp
void item_timeline_strip_handle(uint8_t mode, void *descriptor);
void item_time_field_handle(uint8_t mode, void *descriptor);
