// The launchpad tool's panel "LAUNCHPAD": three switches, the scene fade's kind, nine fader
// bars for the trigger, the fade and the bands, and the bands' targets. One panel on the
// static descriptors.
#include "sources/launchpad/launchpad.h"

#include "sources/kit/kit.h"

namespace {

// Each control here holds the address of one field of the working state, so the table needs no
// callbacks. The items are defined first; launchpad_items then gives each one a kind, a column, a
// row and a pointer, and the build function hands that table and the single panel object to the
// kit. Items and panel have static storage, so the pointers in the table stay valid after the
// build returns.
constexpr const char *help = "^HELP^";

launchpad_tool_state &w = launchpad_tool_working;

constexpr toggle_item toggle(uint8_t *value, const char *off_text, const char *on_text)
{
    return {value, -1, off_text, help, on_text, help};
}

constexpr fader_item bar(const char *label, int32_t min, int32_t max, int32_t *value)
{
    return source_fader(label, 4, 8, min, max, value);
}

custom_item help_box = source_help_box;

toggle_item randomize = toggle(&w.randomize, "randomize" SOURCE_TOGGLE_OFF, "randomize" SOURCE_TOGGLE_ON);
toggle_item crossfade = toggle(&w.crossfade, "crossfade" SOURCE_TOGGLE_OFF, "crossfade" SOURCE_TOGGLE_ON);
toggle_item fft = toggle(&w.fft, "fft" SOURCE_TOGGLE_OFF, "fft" SOURCE_TOGGLE_ON);

// The row order is the stored number: the trigger copies fade_type unchanged into the scene fade's
// type, so reordering these names would relabel the fades.
const text_row fade_names[] = {{"CROSS", ""}, {"ADDSA", ""}, {"BLOOW", ""}};
choice_item fade_type = {3, &w.fade_type, -1, fade_names};

// launchpad_items refers to these bars by index, so a bar inserted here shifts the ones after it.
// A "trnd" of 1 adds nothing to the interval, since a remainder by 1 is 0. The positions stop at
// 768 because a band sums 256 of 1024 values, and a multiplier of 0 makes the follower leave that
// band's target untouched.
fader_item faders[9] = {
    bar("time", 100, 30000, &w.trigger_time), bar("trnd", 1, 10000, &w.trigger_rand),
    bar("fade", 100, 5000, &w.fade_time),     bar("mul1", 0, 10000, &w.band_mul[0]),
    bar("mul2", 0, 10000, &w.band_mul[1]),    bar("mul3", 0, 10000, &w.band_mul[2]),
    bar("pos1", 0, 768, &w.band_pos[0]),      bar("pos2", 0, 768, &w.band_pos[1]),
    bar("pos3", 0, 768, &w.band_pos[2]),
};

const text_row target_names[3][3] = {
    {{"F1 RND", ""}, {"F1 SIN", ""}, {"F1 FRQ", ""}},
    {{"F2 RND", ""}, {"F2 SIN", ""}, {"F2 FRQ", ""}},
    {{"F3 RND", ""}, {"F3 SIN", ""}, {"F3 FRQ", ""}},
};
// Band k's choice picks which amount of cross-fade k's generator it drives: 0 is rand, 1 sin, 2
// freq, the order of the names above.
choice_item targets[3] = {
    {3, &w.band_target[0], -1, target_names[0]},
    {3, &w.band_target[1], -1, target_names[1]},
    {3, &w.band_target[2], -1, target_names[2]},
};

const panel_item_row launchpad_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_toggle, 1, 1, &randomize},
    {item_toggle, 15, 1, &crossfade},
    {item_toggle, 30, 1, &fft},
    {item_choice, 7, 13, &fade_type},
    {item_fader, 1, 3, &faders[0]},
    {item_fader, 6, 3, &faders[1]},
    {item_fader, 11, 3, &faders[2]},
    {item_fader, 16, 3, &faders[3]},
    {item_fader, 21, 3, &faders[4]},
    {item_fader, 26, 3, &faders[5]},
    {item_fader, 31, 3, &faders[6]},
    {item_fader, 36, 3, &faders[7]},
    {item_fader, 41, 3, &faders[8]},
    {item_choice, 18, 13, &targets[0]},
    {item_choice, 18, 14, &targets[1]},
    {item_choice, 18, 15, &targets[2]},
    {item_table_end, 0, 0, nullptr},
};

panel launchpad_panel;

} // namespace

void launchpad_tool_build_panel(module_msg *msg)
{
    source_panel_single(msg, launchpad_panel, "LAUNCHPAD", launchpad_items);
}
