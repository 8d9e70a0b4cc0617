// The rotozoom panels "BLACK" (message 11).
#include "sources/rotozoom/rotozoom.h"

#include "gui/panel.h"
#include "sources/kit/kit.h"

namespace {

// Binds pads, toggles and bars to the fields of the working state and lays them out in one table
// that serves both panels. The items hold pointers into rotozoom_working, so both panels edit the
// same values. set1 and set2 give the two pictures the same controls, ten units apart in the
// table's second coordinate, and three thin bars set the mix. blend, p1 and p2 have no item here;
// keys and state lines change them.
constexpr rotozoom_state &s = rotozoom_working;

custom_item help_box = source_help_box;

// A 65 x 65 pad over two offsets -1024..1024, centred at 0, 0, with a grey cross.
xy_pad_item pad(int32_t *x, int32_t *y)
{
    xy_pad_item d{};
    // The odd size leaves a true middle: 64 steps over 2048 offsets are 32 each, and -1024 + 32 *
    // 32 = 0.
    d.width = d.height = 65;
    d.x_min = d.y_min = -1024;
    d.x_max = d.y_max = 1024;
    d.x_value = x;
    d.y_value = y;
    d.last_x = d.last_y = -1;
    d.help = "^HELP^";
    d.custom_draw = source_pad_cross_draw;
    return d;
}

toggle_item toggle(uint8_t *value, const char *off, const char *on)
{
    return {value, -1, off, "^HELP^", on, "^HELP^"};
}

// The 3 here against 2 in thin_bar goes with the table's spacing, 4 columns for a bar and 3 for a
// thin one.
fader_item bar(const char *label, int32_t lo, int32_t hi, int32_t *v) { return source_fader(label, 3, 8, lo, hi, v); }
fader_item thin_bar(const char *label, int32_t lo, int32_t hi, int32_t *v)
{
    return source_fader(label, 2, 8, lo, hi, v);
}

// One picture's pad, direction toggle and seven bars.
struct turn_items {
    xy_pad_item pad;
    toggle_item dir;
    // set1 and set2 fill these by position and all seven share a type, so a swapped entry would
    // compile and edit the wrong field.
    fader_item anp, ans, ant, ana, zms, zmt, zma;
};

// Labels differ from field names: "rot" edits ans1 and "ans" edits ana1.
turn_items set1 = {pad(&s.x1, &s.y1),
                   toggle(&s.adir1, "dir1" SOURCE_TOGGLE_OFF, "dir1" SOURCE_TOGGLE_ON),
                   bar("anp", 0, 100000, &s.anp1),
                   bar("rot", 0, 256, &s.ans1),
                   bar("ant", 0, 50000, &s.ant1),
                   bar("ans", 0, 256, &s.ana1),
                   bar("zms", 1, 256, &s.zms1),
                   bar("zmt", 0, 50000, &s.zmt1),
                   bar("zms", 0, 256, &s.zma1)};
// Same order and ranges as set1; the ranges equal those in the state-line tables, so change both
// together.
turn_items set2 = {pad(&s.x2, &s.y2),
                   toggle(&s.adir2, "dir2" SOURCE_TOGGLE_OFF, "dir2" SOURCE_TOGGLE_ON),
                   bar("anp", 0, 100000, &s.anp2),
                   bar("rot", 0, 256, &s.ans2),
                   bar("ant", 0, 50000, &s.ant2),
                   bar("ans", 0, 256, &s.ana2),
                   bar("zms", 1, 256, &s.zms2),
                   bar("zmt", 0, 50000, &s.zmt2),
                   bar("zms", 0, 256, &s.zma2)};

// alfa and its swing may add up past the range: 200 with an amplitude of 100 can reach 300, which
// rotozoom_level holds to 255.
fader_item alfa = thin_bar("al", 0, 255, &s.alfa);
fader_item alfa_t = thin_bar("aT", 0, 50000, &s.alfa_t);
fader_item alfa_a = thin_bar("aA", 0, 255, &s.alfa_a);

// The item_table_end row closes the list, so new items go before it.
const panel_item_row rotozoom_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_xy_pad, 1, 0, &set1.pad},
    {item_fader, 10, 0, &set1.anp},
    {item_toggle, 10, 9, &set1.dir},
    {item_fader, 14, 0, &set1.ans},
    {item_fader, 18, 0, &set1.ant},
    {item_fader, 22, 0, &set1.ana},
    {item_fader, 26, 0, &set1.zms},
    {item_fader, 30, 0, &set1.zmt},
    {item_fader, 34, 0, &set1.zma},
    {item_fader, 38, 0, &alfa},
    {item_fader, 41, 0, &alfa_t},
    {item_fader, 44, 0, &alfa_a},
    {item_xy_pad, 1, 10, &set2.pad},
    {item_fader, 10, 10, &set2.anp},
    {item_toggle, 10, 19, &set2.dir},
    {item_fader, 14, 10, &set2.ans},
    {item_fader, 18, 10, &set2.ant},
    {item_fader, 22, 10, &set2.ana},
    {item_fader, 26, 10, &set2.zms},
    {item_fader, 30, 10, &set2.zmt},
    {item_fader, 34, 10, &set2.zma},
    {item_table_end, 0, 0, nullptr},
};

panel rotozoom_panels[2];

} // namespace

void rotozoom_panel_build(module_msg *msg)
{
    source_panels_twin(msg, rotozoom_panels, "BLACK", rotozoom_items);
}
