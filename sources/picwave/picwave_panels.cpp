// The picwave panels "PICWAVE" (message 11) and their button actions.
#include "sources/picwave/picwave.h"

#include "sources/kit/kit.h"
#include "sources/kit/shared_values.h"

namespace {

// Lays out the controls that edit the working state. Each fader, toggle and number item holds a
// pointer to its field, so the control and the state share one value with no copying step.
// Building the panels first sets the upper limits of the picture choices, then hands over the item
// table and the storage for two panels. The buttons call the step and colour actions, which write
// to the same state.
constexpr picwave_state &s = picwave_working;

custom_item help_box = source_help_box;

fader_item v1 = source_fader(" v1", 4, 8, 1, 5000, &s.v1);
fader_item v2 = source_fader(" v2", 4, 8, 1, 50, &s.v2);
fader_item v3 = source_fader(" v3", 4, 8, 0, 255, &s.v3);
fader_item v4 = source_fader(" v4", 4, 8, 1, 20000, &s.v4);
// The floor of 64 is tighter than the state line's 0, so smaller steps come only from state lines.
fader_item v5 = source_fader(" v5", 4, 8, 64, 2048, &s.v5);
fader_item v6 = source_fader(" v6", 4, 8, 1, 20000, &s.v6);
fader_item v7 = source_fader(" v7", 4, 8, 1, 20000, &s.v7);
fader_item v8 = source_fader(" v8", 4, 8, 1, 20000, &s.v8);
fader_item v9 = source_fader(" v9", 4, 8, 0, 400, &s.v9);
fader_item cros = source_fader("cros", 4, 8, 0, 255, &s.cros);
// From here the labels part from the field names: shft sets v10, hop v11, alfa v12 and xmul v13.
fader_item shft = source_fader("shft", 4, 8, -2000, 2000, &s.v10);
fader_item hop = source_fader("hop", 4, 8, 0, 64, &s.v11);
fader_item alfa = source_fader("alfa", 4, 8, 0, 255, &s.v12);
fader_item xmul = source_fader("xmul", 4, 8, 0, 255, &s.v13);

toggle_item overlay = {&s.overlay, -1, "overlay" SOURCE_TOGGLE_OFF, "^HELP^", "overlay" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item keep_bg = {&s.keep_bg, -1, "keep bg" SOURCE_TOGGLE_OFF, "^HELP^", "keep bg" SOURCE_TOGGLE_ON, "^HELP^"};

// The order counts: the step actions take button 0 as prev and any other number as next.
const placed_text_row prev_next[] = {{0, 0, "prev", ""}, {5, 0, "next", ""}};
label_list_item pic1_buttons = {2, picwave_pic1_step, prev_next};
label_list_item pic2_buttons = {2, picwave_pic2_step, prev_next};

// The maxima follow the list's count when the panels are built.
int_item pic1 = {"", -4, 0, &s.pic1, -1, "^HELP^", -1};
// The minimum of -4 leaves room below the list entries for the four deck choices, -1 to -4.
int_item pic2 = {"", -4, 0, &s.pic2, -1, "^HELP^", -1};

button_item colour = {"col", picwave_colour_take, ""};

// New rows belong before the item_table_end row, which closes the table.
const panel_item_row picwave_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &v1},
    {item_fader, 6, 0, &v2},
    {item_fader, 11, 0, &v3},
    {item_fader, 16, 0, &v4},
    {item_fader, 21, 0, &v5},
    {item_fader, 26, 0, &v6},
    {item_fader, 31, 0, &v7},
    {item_fader, 36, 0, &v8},
    {item_fader, 41, 0, &v9},
    {item_fader, 6, 12, &cros},
    {item_fader, 26, 12, &shft},
    {item_fader, 31, 12, &hop},
    {item_fader, 36, 12, &alfa},
    {item_fader, 41, 12, &xmul},
    {item_toggle, 1, 11, &overlay},
    {item_toggle, 1, 10, &keep_bg},
    {item_label_list, 20, 10, &pic1_buttons},
    {item_int, 30, 10, &pic1},
    {item_label_list, 20, 11, &pic2_buttons},
    {item_int, 30, 11, &pic2},
    {item_button, 43, 21, &colour},
    {item_table_end, 0, 0, nullptr},
};

panel picwave_panels[2];

} // namespace

void picwave_panels_build(module_msg *msg)
{
    // The highest list index: 12 pictures give 11, and an empty list gives -1, which leaves only
    // the deck choices.
    const int32_t last = source_picture_count(picwave_pictures) - 1;
    pic1.max = last;
    pic2.max = last;
    source_panels_twin(msg, picwave_panels, "PICWAVE", picwave_items);
}

void picwave_pic1_step(int32_t button)
{
    const int32_t count = source_picture_count(picwave_pictures);
    // The count is read at each press, so stepping follows the list as it is now, not the maximum
    // set when the panels were built.
    s.pic1 = button == 0 ? source_choice_prev(s.pic1, count) : source_choice_next(s.pic1, count);
}

void picwave_pic2_step(int32_t button)
{
    const int32_t count = source_picture_count(picwave_pictures);
    s.pic2 = button == 0 ? source_choice_prev(s.pic2, count) : source_choice_next(s.pic2, count);
}

void picwave_colour_take()
{
    // The address of col_r stands for three bytes in a row, so col_r, col_g and col_b must stay
    // adjacent and in this order in the state.
    source_colour_take(&s.col_r);
}
