// The alfapic panels "BLACK" (message 11) and the move buttons.
#include "sources/alfapic/alfapic.h"

#include "gfx/picture.h"
#include "gui/panel.h"
#include "sources/kit/kit.h"

namespace {

// Builds the controls of the two alfapic panels and handles their move buttons. Each control is a
// namespace-scope object holding the address of a field of alfapic_working, so the panels edit the
// working state and not a message's instance. alfapic_items places the controls by kind and cell,
// and alfapic_panel_build hands that one table over for both panels. The table keeps plain
// addresses, so the controls must live as long as the panels do.
constexpr alfapic_state &s = alfapic_working;

custom_item help_box = source_help_box;

toggle_item toggle(uint8_t *value, const char *off, const char *on)
{
    return {value, -1, off, "^HELP^", on, "^HELP^"};
}

// The label is joined to the suffix by literal concatenation, so it must be a string literal, not
// a variable.
#define ALFAPIC_TOGGLE(label, field) toggle(&s.field, label SOURCE_TOGGLE_OFF, label SOURCE_TOGGLE_ON)

// A 65 x 65 pad over two offsets 0..1024, centred at 512, 512.
xy_pad_item pad(int32_t *x, int32_t *y)
{
    xy_pad_item d{};
    d.width = d.height = 65;
    d.x_max = d.y_max = 1024;
    // 512 is the neutral value: the rotozoom subtracts it from the pad offset, so a centred pad
    // leaves the picture's centre to the move alone.
    d.x_default = d.y_default = 512;
    d.x_value = x;
    d.y_value = y;
    // -1 lies outside 0..1024, so it cannot equal a position on the pad.
    d.last_x = d.last_y = -1;
    d.help = "^HELP^";
    d.custom_draw = source_pad_cross_draw;
    return d;
}

// The limits given to the bars repeat the ranges in the state-line tables. Change both together,
// or a value set here would be cut when its line is read back.
fader_item bar(const char *label, int32_t lo, int32_t hi, int32_t *v) { return source_fader(label, 1, 8, lo, hi, v); }
fader_item wide_bar(const char *label, int32_t lo, int32_t hi, int32_t *v)
{
    return source_fader(label, 2, 8, lo, hi, v);
}

toggle_item clear_bg = ALFAPIC_TOGGLE("cb", clear_bg);
xy_pad_item pad1 = pad(&s.x1, &s.y1);
xy_pad_item pad2 = pad(&s.x2, &s.y2);
// The render narrows alfa to 8 bits, so the limit of 255 matters: 256 would turn into 0 and draw
// nothing.
fader_item alfa1 = bar("a", 0, 255, &s.alfa1);
fader_item alfa2 = bar("a", 0, 255, &s.alfa2);

// The nine move bars of one picture: rest x, y, entry x, y, times, exit x, y.
struct move_bars {
    // moves fills these members by position, and they all share one type, so reordering them would
    // compile and silently tie bars to the wrong fields.
    fader_item xx, yy, xxs, yys, dur, still, fade, xxe, yye;
};
move_bars moves(int32_t *xx, int32_t *yy, int32_t *xxs, int32_t *yys, int32_t *dur, int32_t *still,
                int32_t *fade, int32_t *xxe, int32_t *yye)
{
    return {bar("x", -4096, 4096, xx),    bar("y", -4096, 4096, yy),   bar("X", -4096, 4096, xxs),
            bar("Y", -4096, 4096, yys),   bar("I", 0, 20000, dur),     bar("S", 0, 20000, still),
            bar("E", 0, 20000, fade),     bar("X", -4096, 4096, xxe),  bar("Y", -4096, 4096, yye)};
}
move_bars move1 = moves(&s.xx1, &s.yy1, &s.xx1s, &s.yy1s, &s.time1_dur, &s.time1_still, &s.time1_fade, &s.xx1e, &s.yy1e);
move_bars move2 = moves(&s.xx2, &s.yy2, &s.xx2s, &s.yy2s, &s.time2_dur, &s.time2_still, &s.time2_fade, &s.xx2e, &s.yy2e);

// The row order must match the cases of alfapic_move_button: rows 0 and 1 belong to picture 1,
// rows 2 and 3 to picture 2.
const placed_text_row move_rows[] = {
    {0, 0, "#09#>r<", "^HELP^"},
    {5, 0, "#09#>t<", "^HELP^"},
    {0, 11, "#09#>r<", "^HELP^"},
    {5, 11, "#09#>t<", "^HELP^"},
};
// The 4 is the number of entries in move_rows and must change with it.
label_list_item move_buttons = {4, alfapic_move_button, move_rows};

toggle_item lin1 = ALFAPIC_TOGGLE("lin", int1_lin);
toggle_item lin2 = ALFAPIC_TOGGLE("lin", int2_lin);

// The four wobble bars of one picture: x period, x amplitude, y period, y amplitude.
struct wobble_bars {
    fader_item xt, x, yt, y;
};
// A period of 0 switches that axis's wobble off whatever its amplitude; otherwise the period is in
// milliseconds.
wobble_bars wobble1 = {bar("x+", 0, 50000, &s.x1addt), bar("", 0, 512, &s.x1add), bar("y+", 0, 50000, &s.y1addt),
                       bar("", 0, 512, &s.y1add)};
wobble_bars wobble2 = {bar("x+", 0, 50000, &s.x2addt), bar("", 0, 512, &s.x2add), bar("y+", 0, 50000, &s.y2addt),
                       bar("", 0, 512, &s.y2add)};

toggle_item on1 = ALFAPIC_TOGGLE("on1", on1);
toggle_item rot1 = ALFAPIC_TOGGLE("rot", roto1);
toggle_item on2 = ALFAPIC_TOGGLE("on2", on2);
toggle_item rot2 = ALFAPIC_TOGGLE("rot", roto2);

// The five rotozoom bars of one picture.
struct roto_bars {
    fader_item angle, angle_add, time, time_angle, scale;
};
// Angles count 1024 to a full turn, so 256 is a quarter. roto1_angle_add is the milliseconds per
// turn of a steady spin (5000 turns once in five seconds, 0 stops it). roto1_time is the period of
// a swing whose reach is roto1_time_angle, and a scale of 1024 means 10.
roto_bars roto1 = {wide_bar("ra", 0, 1024, &s.roto1_angle), wide_bar("a+", 0, 50000, &s.roto1_angle_add),
                   wide_bar("rt", 0, 50000, &s.roto1_time), wide_bar("an", 0, 1024, &s.roto1_time_angle),
                   wide_bar("sc", 0, 1024, &s.roto1_scale)};
roto_bars roto2 = {wide_bar("ra", 0, 1024, &s.roto2_angle), wide_bar("a+", 0, 50000, &s.roto2_angle_add),
                   wide_bar("rt", 0, 50000, &s.roto2_time), wide_bar("an", 0, 1024, &s.roto2_time_angle),
                   wide_bar("sc", 0, 1024, &s.roto2_scale)};

toggle_item blend_mode = ALFAPIC_TOGGLE("blend", blend_mode);
// Built in a lambda because the horizontal flag has to be set on the finished fader. The level
// matters only in blend mode; the blend operation itself has no control here and is stepped by the
// Z and X keys.
fader_item level = [] {
    fader_item d = source_fader("xf", 8, 1, 0, 255, &s.level);
    d.flags = 1; // horizontal
    return d;
}();

#undef ALFAPIC_TOGGLE

// Each row gives the item's kind, its cell and its address. The kind must match the object's real
// type, since the address alone does not carry it. Picture 2's controls sit 11 cells below picture
// 1's in the same columns, as with xx at 27, 0 and 27, 11. The item_table_end row marks the end
// and must stay last.
const panel_item_row alfapic_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_toggle, 40, 21, &clear_bg},
    {item_xy_pad, 1, 0, &pad1},
    {item_fader, 10, 0, &alfa1},
    {item_xy_pad, 1, 11, &pad2},
    {item_fader, 10, 11, &alfa2},
    {item_fader, 27, 0, &move1.xx},
    {item_fader, 28, 0, &move1.yy},
    {item_fader, 30, 0, &move1.xxs},
    {item_fader, 31, 0, &move1.yys},
    {item_fader, 33, 0, &move1.dur},
    {item_fader, 35, 0, &move1.still},
    {item_fader, 37, 0, &move1.fade},
    {item_fader, 38, 0, &move1.xxe},
    {item_fader, 39, 0, &move1.yye},
    {item_label_list, 27, 9, &move_buttons},
    {item_toggle, 37, 9, &lin1},
    {item_toggle, 37, 20, &lin2},
    {item_fader, 41, 0, &wobble1.xt},
    {item_fader, 42, 0, &wobble1.x},
    {item_fader, 44, 0, &wobble1.yt},
    {item_fader, 45, 0, &wobble1.y},
    {item_fader, 27, 11, &move2.xx},
    {item_fader, 28, 11, &move2.yy},
    {item_fader, 30, 11, &move2.xxs},
    {item_fader, 31, 11, &move2.yys},
    {item_fader, 33, 11, &move2.dur},
    {item_fader, 35, 11, &move2.still},
    {item_fader, 37, 11, &move2.fade},
    {item_fader, 38, 11, &move2.xxe},
    {item_fader, 39, 11, &move2.yye},
    {item_fader, 41, 11, &wobble2.xt},
    {item_fader, 42, 11, &wobble2.x},
    {item_fader, 44, 11, &wobble2.yt},
    {item_fader, 45, 11, &wobble2.y},
    {item_toggle, 1, 10, &on1},
    {item_toggle, 8, 10, &rot1},
    {item_fader, 12, 0, &roto1.angle},
    {item_fader, 15, 0, &roto1.angle_add},
    {item_fader, 18, 0, &roto1.time},
    {item_fader, 21, 0, &roto1.time_angle},
    {item_fader, 24, 0, &roto1.scale},
    {item_toggle, 1, 21, &on2},
    {item_toggle, 8, 21, &rot2},
    {item_fader, 12, 11, &roto2.angle},
    {item_fader, 15, 11, &roto2.angle_add},
    {item_fader, 18, 11, &roto2.time},
    {item_fader, 21, 11, &roto2.time_angle},
    {item_fader, 24, 11, &roto2.scale},
    {item_toggle, 16, 21, &blend_mode},
    {item_fader, 27, 21, &level},
    {item_table_end, 0, 0, nullptr},
};

panel alfapic_panels[2];

} // namespace

void alfapic_panel_build(module_msg *msg)
{
    source_panels_twin(msg, alfapic_panels, "BLACK", alfapic_items);
}

void alfapic_move_button(int32_t index)
{
    switch (index) {
    // Clears the rest position and both offsets, so the picture no longer travels; times, wobble
    // and pad offsets are kept.
    case 0: s.xx1 = s.yy1 = s.xx1s = s.yy1s = s.xx1e = s.yy1e = 0; break;
    // Restarts the path, since alfapic_move measures from start1: with an entry of 2000 ms and a
    // still time of 1000, the exit begins 3000 ms after the press.
    case 1: s.start1 = source_now_ms(); break;
    case 2: s.xx2 = s.yy2 = s.xx2s = s.yy2s = s.xx2e = s.yy2e = 0; break;
    case 3: s.start2 = source_now_ms(); break;
    default: break;
    }
}
