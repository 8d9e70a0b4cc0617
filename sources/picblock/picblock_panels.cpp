// The picblock panels "PICBLOCK" (message 11) and their button actions.
#include "sources/picblock/picblock.h"

#include "sources/kit/kit.h"
#include "sources/kit/shared_values.h"

namespace {

// Binds the photo block source's controls to its working state. Faders, toggles and the photo
// number hold addresses of fields in picblock_working, the state that the drawing code's figures
// come from, while the prev/next labels and the colour button go through the two callbacks at the
// end. The build call sets the photo limit from the list before it hands the item table to the
// kit.
constexpr picblock_state &s = picblock_working;

custom_item help_box = source_help_box;

// Every fader is a vertical bar 4 cells wide and 8 high.
fader_item wid = source_fader("wid", 4, 8, 1, 512, &s.v1);
fader_item hei = source_fader("hei", 4, 8, 1, 512, &s.v2);
// cut_block adds a random remainder of this value to wid, so 1 gives a fixed width, since that
// remainder is 0.
fader_item rndw = source_fader("rndw", 4, 8, 1, 512, &s.v3);
fader_item rndh = source_fader("rndh", 4, 8, 1, 512, &s.v4);
// Widens the piece cut from the photo, not the block: wid 100 with 50 here squeezes 150 photo
// pixels into 100, if the photo is wide enough.
fader_item wplus = source_fader("w+", 4, 8, 1, 512, &s.v5);
fader_item hplus = source_fader("h+", 4, 8, 1, 512, &s.v6);
fader_item wsine = source_fader("w+sn", 4, 8, 0, 1000, &s.v7);
fader_item hsine = source_fader("h+sn", 4, 8, 0, 1000, &s.v8);
// The length of a block's period in ms, so higher is slower. The render divides the clock by it,
// hence the minimum of 1: at 500, time 1250 falls in block 2.
fader_item spd = source_fader("spd", 4, 8, 1, 1000, &s.v9);
fader_item alfa = source_fader("alfa", 4, 8, 0, 255, &s.v10);
fader_item atim = source_fader("atim", 4, 8, 1, 2000, &s.v11);
fader_item aamp = source_fader("aamp", 4, 8, 0, 255, &s.v12);

toggle_item keep_bg = {&s.keep_bg, -1, "keep bg" SOURCE_TOGGLE_OFF, "^HELP^", "keep bg" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item fade_pic = {&s.fade_pic, -1, "fade pic" SOURCE_TOGGLE_OFF, "^HELP^", "fade pic" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item shad = {&s.shad, -1, "shad" SOURCE_TOGGLE_OFF, "^HELP^", "shad" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item shad_dir = {&s.shad_dir, -1, "shadir" SOURCE_TOGGLE_OFF, "^HELP^", "shadir" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item clear_bg = {&s.clear_bg, -1, "clear bg" SOURCE_TOGGLE_OFF, "^HELP^", "clear bg" SOURCE_TOGGLE_ON, "^HELP^"};
// Round blocks ignore the wid, hei, rndw and rndh faders and skip the shad ramp.
toggle_item round = {&s.round, -1, "round" SOURCE_TOGGLE_OFF, "^HELP^", "round" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item overlay = {&s.overlay, -1, "overlay" SOURCE_TOGGLE_OFF, "^HELP^", "overlay" SOURCE_TOGGLE_ON, "^HELP^"};

// The order matters: picblock_photo_step takes 0 as prev and any other number as next.
const placed_text_row prev_next[] = {{0, 0, "prev", ""}, {5, 0, "next", ""}};
label_list_item photo_buttons = {2, picblock_photo_step, prev_next};

// The maximum follows the list's count when the panels are built.
int_item photo = {"", -4, 0, &s.photo, -1, "^HELP^", -1};

button_item colour = {"col", picblock_colour_take, ""};

const panel_item_row picblock_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &wid},
    {item_fader, 6, 0, &hei},
    {item_fader, 11, 0, &rndw},
    {item_fader, 16, 0, &rndh},
    {item_fader, 21, 0, &wplus},
    {item_fader, 26, 0, &hplus},
    {item_fader, 31, 0, &wsine},
    {item_fader, 36, 0, &hsine},
    {item_fader, 41, 0, &spd},
    {item_fader, 41, 10, &alfa},
    {item_fader, 36, 10, &atim},
    {item_fader, 31, 10, &aamp},
    {item_toggle, 1, 10, &keep_bg},
    {item_toggle, 1, 12, &fade_pic},
    {item_toggle, 1, 14, &shad},
    {item_toggle, 1, 16, &shad_dir},
    {item_toggle, 1, 18, &clear_bg},
    {item_toggle, 1, 20, &round},
    {item_toggle, 20, 20, &overlay},
    {item_label_list, 20, 10, &photo_buttons},
    {item_int, 20, 11, &photo},
    {item_button, 43, 21, &colour},
    {item_table_end, 0, 0, nullptr},
};

panel picblock_panels[2];

} // namespace

void picblock_panels_build(module_msg *msg)
{
    // Five photos give a maximum of 4, an empty list -1.
    photo.max = source_picture_count(picblock_photos) - 1;
    source_panels_twin(msg, picblock_panels, "PICBLOCK", picblock_items);
}

void picblock_photo_step(int32_t button)
{
    const int32_t count = source_picture_count(picblock_photos);
    s.photo = button == 0 ? source_choice_prev(s.photo, count) : source_choice_next(s.photo, count);
}

void picblock_colour_take()
{
    source_colour_take(&s.col_r);
}
