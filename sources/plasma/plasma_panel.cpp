// The plasma source's panel "BLACK": the help box, the two gradient colours, the four swing
// periods, the sixteen sine parameters and the two rebuild buttons, bound to the working
// state on shared descriptors.
#include "sources/plasma/plasma.h"

#include "sources/kit/kit.h"

namespace {

constexpr plasma_state &s = plasma_working;

custom_item help_box = source_help_box;

colour_picker_item colour1 = source_colour_picker(s.colour1);
colour_picker_item colour2 = source_colour_picker(s.colour2);

fader_item tx1 = source_fader("tx", 2, 8, 200, 20000, &s.plasma1_tx);
fader_item ty1 = source_fader("ty", 2, 8, 200, 20000, &s.plasma1_ty);
fader_item tx2 = source_fader("tx", 2, 8, 200, 20000, &s.plasma2_tx);
fader_item ty2 = source_fader("ty", 2, 8, 200, 20000, &s.plasma2_ty);

// Start phases range over a turn in steps of 0.01, steps over 0.001 .. 1.
constexpr float_item phase(const char *label, float *value)
{
    return {label, 0.1f, 6.2831855f, 0.01f, value, -1.0f, "", 0, 0};
}
constexpr float_item step(const char *label, float *value)
{
    return {label, 0.001f, 1.0f, 0.001f, value, -1.0f, "", 0, 0};
}

#define PLASMA_FLOATS(n)                                                                                         \
    float_item n##_floats[8] = {                                                                                 \
        phase("#02#~169~s1x", &s.n##_s1x), phase("#02#~169~s2x", &s.n##_s2x), phase("#02#~169~s1y", &s.n##_s1y), \
        phase("#02#~169~s2y", &s.n##_s2y), step("#02#~169~p1x", &s.n##_p1x),  step("#02#~169~p2x", &s.n##_p2x),  \
        step("#02#~169~p1y", &s.n##_p1y),  step("#02#~169~p2y", &s.n##_p2y),                                      \
    }
PLASMA_FLOATS(plasma1);
PLASMA_FLOATS(plasma2);
#undef PLASMA_FLOATS

// The buttons ask the decks to rebuild a table: the flag reaches a deck's instance when the
// GUI stores the working state into it after the panel pass.
void gen_clicked(int32_t row)
{
    if (row == 0)
        s.rebuild1 = 1;
    else if (row == 1)
        s.rebuild2 = 1;
}

const placed_text_row gen_rows[] = {
    {0, 0, "#09#~133~gen1~134~", ""},
    {6, 0, "#09#~133~gen2~134~", ""},
};
label_list_item gen_buttons = {2, gen_clicked, gen_rows};

const panel_item_row plasma_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_colour_picker, 1, 1, &colour1},
    {item_colour_picker, 10, 1, &colour2},
    {item_fader, 1, 10, &tx1},
    {item_fader, 4, 10, &ty1},
    {item_fader, 10, 10, &tx2},
    {item_fader, 14, 10, &ty2},
    {item_float, 18, 1, &plasma1_floats[0]},
    {item_float, 18, 2, &plasma1_floats[1]},
    {item_float, 18, 3, &plasma1_floats[2]},
    {item_float, 18, 4, &plasma1_floats[3]},
    {item_float, 18, 5, &plasma1_floats[4]},
    {item_float, 18, 6, &plasma1_floats[5]},
    {item_float, 18, 7, &plasma1_floats[6]},
    {item_float, 18, 8, &plasma1_floats[7]},
    {item_float, 28, 1, &plasma2_floats[0]},
    {item_float, 28, 2, &plasma2_floats[1]},
    {item_float, 28, 3, &plasma2_floats[2]},
    {item_float, 28, 4, &plasma2_floats[3]},
    {item_float, 28, 5, &plasma2_floats[4]},
    {item_float, 28, 6, &plasma2_floats[5]},
    {item_float, 28, 7, &plasma2_floats[6]},
    {item_float, 28, 8, &plasma2_floats[7]},
    {item_label_list, 18, 10, &gen_buttons},
    {item_table_end, 0, 0, nullptr},
};

panel plasma_panel;

} // namespace

void plasma_build_panel(module_msg *msg)
{
    source_panel_single(msg, plasma_panel, "BLACK", plasma_items);
}
