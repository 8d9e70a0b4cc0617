// The copper source's panel "YQ-COPPER": the help box, 36 fader bars and seven toggles
// bound to the working state, on the shared descriptors.
#include "sources/copper/copper.h"

#include "core/frames.h"
#include "sources/kit/kit.h"

namespace {

// A constexpr reference can bind only to an object with static storage, so the addresses taken
// through s below are constants and hold in whatever order the program's globals are initialised.
constexpr copper_state &s = copper_working;

custom_item help_box = source_help_box;

// Every fader is a vertical bar 8 cells high.
fader_item cnt = source_fader("cnt", 4, 8, 1, 32, &s.bar_cnt);
fader_item size = source_fader("size", 4, 8, 1, 128, &s.bar_size);
fader_item stim = source_fader("stim", 4, 8, 1, 20000, &s.time2);
fader_item samp = source_fader("samp", 4, 8, 1, 64, &s.amp2);
fader_item tpos = source_fader("tpos", 4, 8, 1, 20000, &s.time1);
fader_item tadd = source_fader("tadd", 4, 8, 1, 2048, &s.mul1);
fader_item alfa = source_fader("alfa", 4, 8, 0, 128, &s.alfa);
fader_item at = source_fader("at", 2, 8, 1, 20000, &s.alfa_time);
fader_item aa = source_fader("aa", 2, 8, 0, 128, &s.alfa_amp);
// Copper_render dims the canvas by this level only below 255 and while clear_bg is off: 128
// multiplies it by 0x808080, 255 skips the step.
fader_item lvl = source_fader("lvl", 3, 8, 0, 255, &s.levels);
// The limits of x and y are fixed, so x can pass the edge of a smaller frame and copper_rect_at
// clamps it: with x 1280, ax 0 and a width of 640, left becomes 639 and the rectangle at most 1
// pixel wide.
fader_item x = source_fader("x", 1, 8, 0, 1280, &s.x);
fader_item y = source_fader("y", 1, 8, 0, 720, &s.y);
fader_item w = source_fader("w", 1, 8, 0, 0, &s.w); // maximum: the render width
fader_item h = source_fader("h", 1, 8, 0, 0, &s.h); // and height
// From here to ah the labels repeat in pairs: the first fader of a pair is the time handed to
// source_sine, the second scales the result that copper_rect_at adds to the base value. The times
// start at 1, so these faders cannot set a time of 0.
fader_item sx = source_fader("x", 1, 8, 1, 20000, &s.sx);
fader_item ax = source_fader("x", 1, 8, 0, 640, &s.ax);
fader_item sy = source_fader("y", 1, 8, 1, 20000, &s.sy);
fader_item ay = source_fader("y", 1, 8, 0, 480, &s.ay);
fader_item sw = source_fader("w", 1, 8, 1, 20000, &s.sw);
fader_item aw = source_fader("w", 1, 8, 0, 640, &s.aw);
fader_item sh = source_fader("h", 1, 8, 1, 20000, &s.sh);
fader_item ah = source_fader("h", 1, 8, 0, 480, &s.ah);
fader_item col_r = source_fader("R", 1, 8, 0, 255, &s.col_r);
fader_item col_rs = source_fader("t", 1, 8, 1, 20000, &s.col_rs);
fader_item col_ra = source_fader("a", 1, 8, 0, 255, &s.col_ra);
fader_item col_rm = source_fader("m", 1, 8, 0, 3000, &s.col_rm);
fader_item col_g = source_fader("G", 1, 8, 0, 255, &s.col_g);
fader_item col_gs = source_fader("t", 1, 8, 1, 20000, &s.col_gs);
fader_item col_ga = source_fader("a", 1, 8, 0, 255, &s.col_ga);
fader_item col_gm = source_fader("m", 1, 8, 0, 3000, &s.col_gm);
fader_item col_b = source_fader("B", 1, 8, 0, 255, &s.col_b);
fader_item col_bs = source_fader("t", 1, 8, 1, 20000, &s.col_bs);
fader_item col_ba = source_fader("a", 1, 8, 0, 255, &s.col_ba);
fader_item col_bm = source_fader("m", 1, 8, 0, 3000, &s.col_bm);
fader_item ss = source_fader("ss", 2, 8, 32, 256, &s.shade_size);

toggle_item keep_bg = {&s.keep_bg, -1, "keep bg" SOURCE_TOGGLE_OFF, "^HELP^", "keep bg" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item clear_bg = {&s.clear_bg, -1, "clear bg" SOURCE_TOGGLE_OFF, "^HELP^", "clear bg" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item erase = {&s.erase, -1, "erase" SOURCE_TOGGLE_OFF, "^HELP^", "erase" SOURCE_TOGGLE_ON, "^HELP^"};
// The distortion runs after the bars. With keep_bg also on, the distorted frame is what gets kept,
// so the next render distorts it again.
toggle_item time_ds = {&s.time_ds, -1, "time ds" SOURCE_TOGGLE_OFF, "^HELP^", "time ds" SOURCE_TOGGLE_ON, "^HELP^"};
// The two directions are independent: with both on, the vertical pass is drawn over the horizontal
// one; with both off no bars are drawn, and erase and shade change nothing.
toggle_item hor = {&s.dir_h, -1, "hor" SOURCE_TOGGLE_OFF, "^HELP^", "hor" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item ver = {&s.dir_v, -1, "ver" SOURCE_TOGGLE_OFF, "^HELP^", "ver" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item shade = {&s.shade, -1, "shade" SOURCE_TOGGLE_OFF, "^HELP^", "shade" SOURCE_TOGGLE_ON, "^HELP^"};

// Columns leave a gap after a wide fader: cnt starts at 1 and is 4 cells wide, so size starts at
// 6. The rows hold addresses, so a limit changed in an item shows through the table. No row count
// is passed on, so the end row must stay last.
const panel_item_row copper_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &cnt},
    {item_fader, 6, 0, &size},
    {item_fader, 11, 0, &stim},
    {item_fader, 16, 0, &samp},
    {item_fader, 21, 0, &tpos},
    {item_fader, 26, 0, &tadd},
    {item_fader, 31, 0, &alfa},
    {item_fader, 36, 0, &at},
    {item_fader, 39, 0, &aa},
    {item_fader, 43, 0, &lvl},
    {item_fader, 1, 10, &x},
    {item_fader, 2, 10, &y},
    {item_fader, 3, 10, &w},
    {item_fader, 4, 10, &h},
    {item_fader, 6, 10, &sx},
    {item_fader, 7, 10, &ax},
    {item_fader, 8, 10, &sy},
    {item_fader, 9, 10, &ay},
    {item_fader, 10, 10, &sw},
    {item_fader, 11, 10, &aw},
    {item_fader, 12, 10, &sh},
    {item_fader, 13, 10, &ah},
    {item_fader, 15, 10, &col_r},
    {item_fader, 16, 10, &col_rs},
    {item_fader, 17, 10, &col_ra},
    {item_fader, 18, 10, &col_rm},
    {item_fader, 20, 10, &col_g},
    {item_fader, 21, 10, &col_gs},
    {item_fader, 22, 10, &col_ga},
    {item_fader, 23, 10, &col_gm},
    {item_fader, 25, 10, &col_b},
    {item_fader, 26, 10, &col_bs},
    {item_fader, 27, 10, &col_ba},
    {item_fader, 28, 10, &col_bm},
    {item_fader, 30, 10, &ss},
    {item_toggle, 35, 10, &keep_bg},
    {item_toggle, 35, 12, &clear_bg},
    {item_toggle, 35, 14, &erase},
    {item_toggle, 35, 16, &time_ds},
    {item_toggle, 35, 18, &hor},
    {item_toggle, 35, 19, &ver},
    {item_toggle, 35, 21, &shade},
    {item_table_end, 0, 0, nullptr},
};

panel copper_panel;

} // namespace

// The limits are set before the table is handed over, and again at each build; after a change of
// render size w and h keep their old maximum until the next one.
void copper_build_panel(module_msg *msg)
{
    // The rectangle's size reaches the render size, whatever it is now.
    w.max = render_size.width;
    h.max = render_size.height;
    source_panel_single(msg, copper_panel, "YQ-COPPER", copper_items);
}
