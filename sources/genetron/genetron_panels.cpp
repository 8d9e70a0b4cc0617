// The genetron panels "genetron" (message 11), their button actions and the pads' cross.
#include "sources/genetron/genetron.h"

#include "gfx/picture.h"
#include "sources/kit/kit.h"

namespace {

// The items below keep addresses of this object's fields, so a change on a panel lands directly in
// the working state.
constexpr genetron_state &s = genetron_working;

custom_item help_box = source_help_box;

// These bounds repeat those of the same keys in layout_keys; change both together, or a value set
// here may not survive being written and parsed.
int_item type = {"-type", 0, 2, &s.type, -1, "^HELP^", -1};
int_item len_x = {"-len x", 1, 64, &s.len_x, -1, "^HELP^", -1};
int_item len_y = {"-len y", 1, 32, &s.len_y, -1, "^HELP^", -1};

// An XY pad of size x size pixels over two fields, reset to (x_default, y_default) by the
// second mouse button; cross draws the centre lines.
xy_pad_item pad(int32_t size, int32_t *x, int32_t x_min, int32_t x_max, int32_t x_default, int32_t *y,
                int32_t y_min, int32_t y_max, int32_t y_default, bool cross)
{
    // Starts from an empty item, so that members not set below hold their zero or default values.
    xy_pad_item d{};
    d.width = size;
    d.height = size;
    d.x_min = x_min;
    d.x_max = x_max;
    d.y_min = y_min;
    d.y_max = y_max;
    d.x_default = x_default;
    d.y_default = y_default;
    d.x_value = x;
    d.y_value = y;
    d.last_x = d.last_y = -1;
    d.help = "^HELP^";
    // Null leaves a pad without centre lines.
    d.custom_draw = cross ? genetron_pad_cross_draw : nullptr;
    return d;
}

// Narrower than the state lines, which accept speeds of -512 .. 512: a parsed state can hold a
// speed this pad cannot reach.
xy_pad_item speed = pad(33, &s.pos_xspeed, -32, 32, 0, &s.pos_yspeed, -32, 32, 0, false);
xy_pad_item cross = pad(65, &s.cross_x, -512, 512, 0, &s.cross_y, -512, 512, 0, true);
xy_pad_item cross2 = pad(65, &s.cross2_x, -512, 512, 0, &s.cross2_y, -512, 512, 0, true);
// Resets to 512 downwards, not to the centre: the chain walk scales a step as (cross3 * s) >> 9,
// so 512 is one full stamp size (16 * 512 >> 9 = 16) and 0 is no step.
xy_pad_item cross3 = pad(65, &s.cross3_x, -512, 512, 0, &s.cross3_y, -512, 512, 512, true);
xy_pad_item angles = pad(33, &s.rot_ang1, -256, 256, 0, &s.rot_ang2, -256, 256, 0, false);
// Two unrelated fields share this pad: the third angle across, rot_zrnd down. The latter's range
// starts at 1, as in rotation_keys.
xy_pad_item angle_depth = pad(33, &s.rot_ang3, -256, 256, 0, &s.rot_zrnd, 1, 512, 256, false);
xy_pad_item times = pad(33, &s.rot_time1, 250, 40000, 10000, &s.rot_time2, 250, 40000, 10000, false);
xy_pad_item time_depth = pad(33, &s.rot_time3, 250, 40000, 10000, &s.rot_zpos, 0, 256, 128, false);

// Vertical fader bars 2 cells wide and 8 high.
fader_item size_x = source_fader("sx", 2, 8, 1, 512, &s.size_x);
fader_item size_y = source_fader("sy", 2, 8, 1, 512, &s.size_y);
fader_item row_len = source_fader("rl", 2, 8, 1, 256, &s.row_len);
fader_item row_wid = source_fader("rw", 2, 8, 1, 64, &s.row_wid);
// 255 is also the most that the cast to uint8_t in the drawing code can hold; 256 would turn into
// 0.
fader_item alfa = source_fader("al", 2, 8, 0, 255, &s.alfa);
fader_item scale = source_fader("sc", 2, 8, 0, 1024, &s.scale);

toggle_item clear_bg = {&s.clear_bg, -1, "clear" SOURCE_TOGGLE_OFF, "^HELP^", "clear" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item keep_bg = {&s.keep_bg, -1, "keep bg" SOURCE_TOGGLE_OFF, "^HELP^", "keep bg" SOURCE_TOGGLE_ON, "^HELP^"};

// The order matters: the step functions take button 0 as prev and any other as next. Both lists
// share these rows, and their count of 2 must match.
const placed_text_row prev_next[] = {{0, 0, "prev", ""}, {5, 0, "next", ""}};
label_list_item pic1_buttons = {2, genetron_pic1_step, prev_next};
label_list_item pic2_buttons = {2, genetron_pic2_step, prev_next};

// The maxima follow the list's count when the panels are built.
int_item pic1 = {"", -4, 0, &s.pic1, -1, "^HELP^", -1};
// The maximum of 0 is a placeholder until genetron_panel_build sets it.
int_item pic2 = {"", -4, 0, &s.pic2, -1, "^HELP^", -1};

colour_picker_item colour = [] {
    colour_picker_item d{};
    d.red = &s.col_r;
    d.green = &s.col_g;
    d.blue = &s.col_b;
    d.last_colour = -1;
    d.help = "^HELP^";
    return d;
}();

// Each row's kind must match the type of the item it points to, and the item_table_end row must
// stay last. Faders are 2 cells wide, so those at columns 11 and 14 leave one cell between them.
const panel_item_row genetron_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_int, 1, 0, &type},
    {item_int, 1, 2, &len_x},
    {item_int, 1, 3, &len_y},
    {item_xy_pad, 1, 5, &speed},
    {item_fader, 11, 1, &size_x},
    {item_fader, 14, 1, &size_y},
    {item_fader, 18, 1, &row_len},
    {item_fader, 21, 1, &row_wid},
    {item_xy_pad, 25, 1, &cross},
    {item_xy_pad, 35, 1, &cross2},
    {item_xy_pad, 35, 10, &cross3},
    {item_xy_pad, 10, 12, &angles},
    {item_xy_pad, 15, 12, &angle_depth},
    {item_xy_pad, 10, 17, &times},
    {item_xy_pad, 15, 17, &time_depth},
    {item_fader, 1, 13, &alfa},
    {item_fader, 4, 13, &scale},
    {item_toggle, 1, 11, &clear_bg},
    {item_toggle, 1, 10, &keep_bg},
    {item_label_list, 20, 12, &pic1_buttons},
    {item_int, 30, 12, &pic1},
    {item_label_list, 20, 13, &pic2_buttons},
    {item_int, 30, 13, &pic2},
    {item_colour_picker, 30, 15, &colour},
    {item_table_end, 0, 0, nullptr},
};

// Both are built from the same item table, so they show and edit the same fields.
panel genetron_panels[2];

} // namespace

void genetron_panel_build(module_msg *msg)
{
    // The highest index, not the count: 12 pictures give 11, an empty list -1. It is set before
    // the panels are built from the items.
    const int32_t last = source_picture_count(genetron_pictures) - 1;
    pic1.max = last;
    pic2.max = last;
    source_panels_twin(msg, genetron_panels, "genetron", genetron_items);
}

// The count is read at each press, so the step follows the list as it stands then.
void genetron_pic1_step(int32_t button)
{
    const int32_t count = source_picture_count(genetron_pictures);
    s.pic1 = button == 0 ? source_choice_prev(s.pic1, count) : source_choice_next(s.pic1, count);
}

void genetron_pic2_step(int32_t button)
{
    const int32_t count = source_picture_count(genetron_pictures);
    s.pic2 = button == 0 ? source_choice_prev(s.pic2, count) : source_choice_next(s.pic2, count);
}

// The custom_draw of the pads made with cross set; it writes into the pad's own picture.
void genetron_pad_cross_draw(xy_pad_item *pad)
{
    if (!pad)
        return;
    picture &p = pad->picture;
    // The loops index pixels as y * width + x, one element a pixel, so any type but 1 is left
    // alone, as is a picture with no pixels or no size.
    if (!p.pixels || p.type != 1 || p.width <= 0 || p.height <= 0)
        return;
    // A 65-pixel side gives 32, with 32 pixels on either side; an even side has no middle pixel
    // and takes the one after its centre.
    const int32_t cx = p.width / 2, cy = p.height / 2;
    for (int32_t y = 0; y < p.height; ++y)
        p.pixels[y * p.width + cx] = 128;
    for (int32_t x = 0; x < p.width; ++x)
        p.pixels[cy * p.width + x] = 128;
}
