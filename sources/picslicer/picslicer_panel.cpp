// The picslicer panel "BLACK" (message 11) and its button actions.
#include "sources/picslicer/picslicer.h"

#include "sources/kit/kit.h"
#include "sources/kit/shared_values.h"

namespace {

// The panel edits picslicer_working in place: each fader and toggle below holds the address of one
// of its fields, so a moved control needs no copying step. The table picslicer_items gives the
// items their cells, and picslicer_panel_build hands that table to the kit. The two button actions
// at the end write the fields that no fader reaches, the photo index and the mesh colour.
constexpr picslicer_state &s = picslicer_working;

// A horizontal bar width cells wide and one high.
constexpr fader_item across(const char *label, uint8_t width, int32_t min, int32_t max, int32_t *value)
{
    fader_item d = source_fader(label, width, 1, min, max, value);
    // Set after source_fader because the upright 4 by 8 faders keep the flags it gives them.
    d.flags = 1;
    return d;
}

constexpr toggle_item toggle(uint8_t *value, const char *off, const char *on)
{
    return {value, -1, off, "^HELP^", on, "^HELP^"};
}

custom_item help_box = source_help_box;

fader_item size = source_fader("size", 4, 8, 1, 320, &s.v1);
fader_item sizs = source_fader("sizs", 4, 8, 1, 10000, &s.v2);
// At 1 the render's half range is 1 / 2 = 0, so the sine drops out and each strip is exactly v1
// wide or high.
fader_item siza = source_fader("siza", 4, 8, 1, 320, &s.v3);
// May be 0, unlike its neighbours: the sine then no longer depends on the strip's position, and
// all strips of a frame get one size.
fader_item sizm = source_fader("sizm", 4, 8, 0, 4000, &s.v4);
fader_item sin1 = source_fader("sin1", 4, 8, 1, 20000, &s.v5);
fader_item mul1 = source_fader("mul1", 4, 8, 1, 4000, &s.v6);
fader_item sin2 = source_fader("sin2", 4, 8, 1, 20000, &s.v7);
fader_item mul2 = source_fader("mul2", 4, 8, 1, 4000, &s.v8);
fader_item shds = source_fader("shds", 4, 8, 1, 128, &s.v9);

// The order matters: picslicer_photo_step takes button 0 as a step back.
const placed_text_row steps[] = {{0, 0, "<<", ""}, {2, 0, ">>", ""}};
label_list_item photo_buttons = {2, picslicer_photo_step, steps};

toggle_item shade = toggle(&s.shade, "sh" SOURCE_TOGGLE_OFF, "sh" SOURCE_TOGGLE_ON);
toggle_item dir_h = toggle(&s.dir_h, "H" SOURCE_TOGGLE_OFF, "H" SOURCE_TOGGLE_ON);
toggle_item dir_v = toggle(&s.dir_v, "V" SOURCE_TOGGLE_OFF, "V" SOURCE_TOGGLE_ON);
// Both 0 and 1 draw every strip. With skip 3 and skip_add 1, strips 2, 5, 8 and so on are drawn,
// as (2 + 1) % 3 is 0.
fader_item sk = across("sk", 4, 0, 8, &s.skip);
fader_item sa = across("sa", 4, 0, 8, &s.skip_add);
fader_item pal = across("pal", 8, 0, 255, &s.photo_alfa);

fader_item pos_x = source_fader("p x", 4, 8, -128, 128, &s.pos_x);
fader_item pos_y = source_fader("p y", 4, 8, -128, 128, &s.pos_y);
fader_item level_x = source_fader("l x", 4, 8, -1024, 1024, &s.level_x);
fader_item level_y = source_fader("l y", 4, 8, -1024, 1024, &s.level_y);
fader_item pos2_x = source_fader("p2x", 4, 8, -128, 128, &s.pos2_x);
fader_item pos2_y = source_fader("p2y", 4, 8, -128, 128, &s.pos2_y);
fader_item level2_x = source_fader("l2x", 4, 8, -1024, 1024, &s.level2_x);
fader_item level2_y = source_fader("l2y", 4, 8, -1024, 1024, &s.level2_y);
fader_item alfa = source_fader("alfa", 4, 8, 0, 255, &s.overlay_alfa);

toggle_item keep_bg = toggle(&s.keep_bg, "kb" SOURCE_TOGGLE_OFF, "kb" SOURCE_TOGGLE_ON);
toggle_item overlay = toggle(&s.overlay, "3dplane" SOURCE_TOGGLE_OFF, "3dplane" SOURCE_TOGGLE_ON);
fader_item lvl = across("lvl", 8, 0, 255, &s.levels);
button_item colour = {"col", picslicer_colour_take, ""};

// The tag in front must match the type of the item pointed at, and the item_table_end row must
// stay last.
const panel_item_row picslicer_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &size},
    {item_fader, 6, 0, &sizs},
    {item_fader, 11, 0, &siza},
    {item_fader, 16, 0, &sizm},
    {item_fader, 21, 0, &sin1},
    {item_fader, 26, 0, &mul1},
    {item_fader, 31, 0, &sin2},
    {item_fader, 36, 0, &mul2},
    {item_fader, 41, 0, &shds},
    {item_label_list, 1, 10, &photo_buttons},
    {item_toggle, 6, 10, &shade},
    {item_toggle, 12, 10, &dir_h},
    {item_toggle, 16, 10, &dir_v},
    {item_fader, 34, 10, &sk},
    {item_fader, 41, 10, &sa},
    {item_fader, 23, 10, &pal},
    {item_fader, 1, 12, &pos_x},
    {item_fader, 6, 12, &pos_y},
    {item_fader, 11, 12, &level_x},
    {item_fader, 16, 12, &level_y},
    {item_fader, 21, 12, &pos2_x},
    {item_fader, 26, 12, &pos2_y},
    {item_fader, 31, 12, &level2_x},
    {item_fader, 36, 12, &level2_y},
    {item_fader, 41, 12, &alfa},
    {item_toggle, 1, 21, &keep_bg},
    {item_toggle, 7, 21, &overlay},
    {item_fader, 23, 21, &lvl},
    {item_button, 43, 21, &colour},
    {item_table_end, 0, 0, nullptr},
};

panel picslicer_panel;

} // namespace

void picslicer_panel_build(module_msg *msg)
{
    source_panel_single(msg, picslicer_panel, "BLACK", picslicer_items);
}

void picslicer_photo_step(int32_t button)
{
    const int32_t count = source_picture_count(picslicer_photos);
    // The count is read at each press, so the step works on the current list.
    s.photo = button == 0 ? source_choice_prev(s.photo, count) : source_choice_next(s.photo, count);
}

void picslicer_colour_take()
{
    source_colour_take(&s.col_r);
}
