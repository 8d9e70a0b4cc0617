// The picmaze panels "PICMAZE" (message 11) and their button actions.
#include "sources/picmaze/picmaze.h"

#include "sources/kit/kit.h"
#include "sources/kit/shared_values.h"

namespace {

// Builds the control panels and carries out their buttons. The faders, switches and number fields
// hold pointers straight into the working state, so a change there needs no code here, while the
// buttons call the step functions below. Building sets the limits of the picture fields first and
// then hands one item table over for both panels. Nothing here touches a deck's instance directly.
constexpr picmaze_state &s = picmaze_working;

custom_item help_box = source_help_box;

// Row 0: faders 3 cells wide; row 13: 4 cells wide; all 8 high.
fader_item slides = source_fader("sl##", 3, 8, 1, 255, &s.slides);
// wid and hei count in 256ths, so 256 lets the pan use the whole excess of the picture and 0 keeps
// it centred.
fader_item wid = source_fader("wid", 3, 8, 0, 256, &s.v1);
fader_item hei = source_fader("hei", 3, 8, 0, 256, &s.v2);
// siz and the rnd after it shape the length of a walker's segment, not its thickness; the second
// rnd, on strip_jitter, varies the strip width.
fader_item siz = source_fader("siz", 3, 8, 1, 128, &s.v3);
fader_item rnd = source_fader("rnd", 3, 8, 1, 256, &s.v4);
fader_item spd = source_fader("spd", 3, 8, 1, 100, &s.v5);
fader_item lin = source_fader("LIN", 3, 8, 1, 800, &s.v6);
fader_item jitter = source_fader("rnd", 3, 8, 0, 800, &s.strip_jitter);
fader_item frq = source_fader("frq", 3, 8, 1, 30000, &s.v7);
fader_item frq_lag = source_fader("fr*", 3, 8, 0, 1000, &s.v8);
fader_item lw = source_fader("lw+", 3, 8, 1, 128, &s.v9);
// asin, salf and alfa together give the weight between the two pictures: period, swing and base.
fader_item asin = source_fader("asin", 4, 8, 1, 10000, &s.v10);
fader_item salf = source_fader("salf", 4, 8, 0, 256, &s.v11);
fader_item alfa = source_fader("alfa", 4, 8, 0, 255, &s.v12);
fader_item odis = source_fader("odis", 4, 8, 1, 512, &s.v13);
fader_item wtim = source_fader("wtim", 4, 8, 1, 50000, &s.v14);
fader_item htim = source_fader("htim", 4, 8, 1, 50000, &s.v15);
fader_item oalf = source_fader("oalf", 4, 8, 0, 255, &s.v16);
fader_item lvl = source_fader("lvl", 4, 8, 0, 255, &s.levels);

toggle_item keep_bg = {&s.keep_bg, -1, "keep bg" SOURCE_TOGGLE_OFF, "^HELP^", "keep bg" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item overlay = {&s.overlay, -1, "overlay" SOURCE_TOGGLE_OFF, "^HELP^", "overlay" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item mid = {&s.mid, -1, "mid" SOURCE_TOGGLE_OFF, "^HELP^", "mid" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item skew = {&s.skew, -1, "skew" SOURCE_TOGGLE_OFF, "^HELP^", "skew" SOURCE_TOGGLE_ON, "^HELP^"};

// A row's place in these lists is the button number its action receives, so the order must agree
// with the tests for 0 in the step functions.
const placed_text_row prev_next[] = {{0, 0, "prev", ""}, {5, 0, "next", ""}};
const placed_text_row fx_steps[] = {{0, 0, "fx++", ""}, {5, 0, "fx--", ""}};
label_list_item pic1_buttons = {2, picmaze_pic1_step, prev_next};
label_list_item pic2_buttons = {2, picmaze_pic2_step, prev_next};
label_list_item type_buttons = {2, picmaze_type_step, fx_steps};

// The maxima follow the list's count when the panels are built.
int_item pic1 = {"", -4, 0, &s.pic1, -1, "^HELP^", -1};
// The lower limit of -4 admits the four deck-frame choices.
int_item pic2 = {"", -4, 0, &s.pic2, -1, "^HELP^", -1};

button_item colour = {"col", picmaze_colour_take, ""};

// Items of different types share one pointer column, so the kind in each row must match the item
// it points to. The end row has to stay last.
const panel_item_row picmaze_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &slides},
    {item_fader, 5, 0, &wid},
    {item_fader, 9, 0, &hei},
    {item_fader, 13, 0, &siz},
    {item_fader, 17, 0, &rnd},
    {item_fader, 21, 0, &spd},
    {item_fader, 25, 0, &lin},
    {item_fader, 29, 0, &jitter},
    {item_fader, 33, 0, &frq},
    {item_fader, 37, 0, &frq_lag},
    {item_fader, 41, 0, &lw},
    {item_fader, 1, 13, &asin},
    {item_fader, 6, 13, &salf},
    {item_fader, 11, 13, &alfa},
    {item_fader, 16, 13, &odis},
    {item_fader, 21, 13, &wtim},
    {item_fader, 26, 13, &htim},
    {item_fader, 31, 13, &oalf},
    {item_fader, 36, 13, &lvl},
    {item_toggle, 1, 10, &keep_bg},
    {item_toggle, 1, 11, &overlay},
    {item_toggle, 12, 10, &mid},
    {item_toggle, 12, 11, &skew},
    {item_label_list, 20, 10, &pic1_buttons},
    {item_int, 30, 10, &pic1},
    {item_label_list, 20, 11, &pic2_buttons},
    {item_int, 30, 11, &pic2},
    {item_label_list, 20, 12, &type_buttons},
    {item_button, 43, 21, &colour},
    {item_table_end, 0, 0, nullptr},
};

panel picmaze_panels[2];

} // namespace

void picmaze_panels_build(module_msg *msg)
{
    // An empty list gives -1, which leaves only the deck frames to choose; 10 pictures give 9.
    const int32_t last = source_picture_count(picmaze_pictures) - 1;
    pic1.max = last;
    pic2.max = last;
    source_panels_twin(msg, picmaze_panels, "PICMAZE", picmaze_items);
}

void picmaze_pic1_step(int32_t button)
{
    // The count is taken at each press, so stepping follows the list as it is now rather than the
    // limit set when the panels were built.
    const int32_t count = source_picture_count(picmaze_pictures);
    s.pic1 = button == 0 ? source_choice_prev(s.pic1, count) : source_choice_next(s.pic1, count);
}

void picmaze_pic2_step(int32_t button)
{
    const int32_t count = source_picture_count(picmaze_pictures);
    s.pic2 = button == 0 ? source_choice_prev(s.pic2, count) : source_choice_next(s.pic2, count);
}

void picmaze_type_step(int32_t button)
{
    // Button 0 counts down and wraps from 0 to 1, the other counts up modulo 2. Between types 0
    // and 1 both simply swap; a type of 5 would go to 4 by button 0 and to 0 by the other.
    if (button == 0)
        s.type = s.type - 1 < 0 ? 1 : s.type - 1;
    else
        s.type = (s.type + 1) % 2;
}

void picmaze_colour_take()
{
    // Only the address of the first byte is passed; col_g and col_b are reached as the two bytes
    // after it, so the field order matters.
    source_colour_take(&s.col_r);
}
