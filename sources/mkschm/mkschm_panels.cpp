// The mk-schm panels "BLACK" (message 11) and their button actions.
#include "sources/mkschm/mkschm.h"

#include "sources/kit/kit.h"

namespace {

// The items below hold addresses of this state's fields, so a control edits the working state
// directly.
constexpr mkscheme_state &s = mkscheme_working;

custom_item help_box = source_help_box;

// Every fader is a vertical bar 4 cells wide and 8 high.
fader_item spd = source_fader("spd", 4, 8, 1, 512, &s.v1);
// v2 changes meaning with the type: divisor of the scroll speed in type 0, sine period in types 3
// and 5, column count in type 6.
fader_item divs = source_fader("divs", 4, 8, 1, 4096, &s.v2);
fader_item subs = source_fader("subs", 4, 8, 0, 128, &s.v3);
fader_item amp1 = source_fader("amp1", 4, 8, 1, 1024, &s.v4);
fader_item amp2 = source_fader("amp2", 4, 8, 1, 1024, &s.v5);
fader_item tim1 = source_fader("tim1", 4, 8, 1, 10000, &s.v6);
fader_item tim2 = source_fader("tim2", 4, 8, 1, 10000, &s.v7);
fader_item tim3 = source_fader("tim3", 4, 8, 1, 10000, &s.v8);
fader_item tim4 = source_fader("tim4", 4, 8, 1, 10000, &s.v9);

toggle_item keep_bg = {&s.keep_bg, -1, "keep bg" SOURCE_TOGGLE_OFF, "^HELP^", "keep bg" SOURCE_TOGGLE_ON, "^HELP^"};

// Row order matters: both step handlers take button 0 as backward and any other as forward.
const placed_text_row prev_next[] = {{0, 0, "prev", ""}, {5, 0, "next", ""}};
const placed_text_row fx_steps[] = {{0, 0, "fx--", ""}, {5, 0, "fx++", ""}};
label_list_item picture_buttons = {2, mkscheme_picture_step, prev_next};
label_list_item type_buttons = {2, mkscheme_type_step, fx_steps};

// The maximum follows the list's count when the panels are built.
int_item scheme = {"", -4, 0, &s.scheme, -1, "^HELP^", -1};

const panel_item_row mkscheme_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &spd},
    {item_fader, 6, 0, &divs},
    {item_fader, 11, 0, &subs},
    {item_fader, 16, 0, &amp1},
    {item_fader, 21, 0, &amp2},
    {item_fader, 26, 0, &tim1},
    {item_fader, 31, 0, &tim2},
    {item_fader, 36, 0, &tim3},
    {item_fader, 41, 0, &tim4},
    {item_toggle, 1, 10, &keep_bg},
    {item_label_list, 20, 10, &picture_buttons},
    {item_int, 30, 10, &scheme},
    {item_label_list, 20, 12, &type_buttons},
    {item_table_end, 0, 0, nullptr},
};

panel mkscheme_panels[2];

} // namespace

void mkscheme_panels_build(module_msg *msg)
{
    // The highest index is one below the count: five pictures give 4, an empty list gives -1.
    scheme.max = source_picture_count(mkscheme_pictures) - 1;
    source_panels_twin(msg, mkscheme_panels, "BLACK", mkscheme_items);
}

void mkscheme_picture_step(int32_t button)
{
    const int32_t count = source_picture_count(mkscheme_pictures);
    s.scheme = button == 0 ? source_choice_prev(s.scheme, count) : source_choice_next(s.scheme, count);
}

// Types cycle through 0 to 6: back from 0 gives 6, forward from 6 gives 0.
void mkscheme_type_step(int32_t button)
{
    if (button == 0)
        s.type = s.type - 1 < 0 ? 6 : s.type - 1;
    else
        s.type = (s.type + 1) % 7;
    // Entering type 6 overwrites v1 to v3, and leaving it does not restore them. The grid starts
    // with 4 columns, 3 rows and a peak scale of 256 / 256 = 1.
    if (s.type == 6) {
        s.v1 = 256;
        s.v2 = 4;
        s.v3 = 3;
    }
    // One clock reading serves both the step and the new time_base. The step comes first because
    // type 0 measures elapsed time from the old base; with the base already moved, its v1 / v2
    // increment would be 0.
    const int32_t now = source_now_ms();
    mkscheme_motion_step(s, now);
    s.time_base = now;
}
