// The shifter panels "SHIFTER" (message 11), each with its own preview picture.
#include "sources/shifter/shifter.h"

#include "sources/kit/kit.h"

#include <cstring>

namespace {

// Describes one panel layout and builds it twice. The items point straight at fields of the shared
// working state, and several fields have two items, such as a bar and a number, that edit the same
// value. The first build request creates both panels and gives each its own preview; later
// requests hand out the same two.
constexpr shifter_state &s = shifter_working;
constexpr const char *help = "^HELP^";

custom_item help_box = source_help_box;

// The pad's picture (grey) with a mid-grey cross through its middle.
void centre_cross(xy_pad_item *d)
{
    picture &p = d->picture;
    // The writes below take one byte per pixel, so any other picture type is left alone.
    if (!p.pixels || p.type != 1 || p.width <= 0 || p.height <= 0)
        return;
    // A 65 x 65 picture is crossed at row 32 and column 32.
    const int32_t cx = p.width / 2, cy = p.height / 2;
    std::memset(p.pixels + static_cast<size_t>(cy) * p.width, 128, static_cast<size_t>(p.width));
    for (int32_t y = 0; y < p.height; ++y)
        p.pixels[static_cast<size_t>(y) * p.width + cx] = 128;
}

xy_pad_item offset_pad = [] {
    xy_pad_item d{};
    d.width = 65;
    d.height = 65;
    d.x_min = -64;
    d.x_max = 64;
    d.y_min = -64;
    d.y_max = 64;
    d.x_value = &s.shift_x;
    d.y_value = &s.shift_y;
    d.last_x = d.last_y = -1;
    d.help = help;
    d.custom_draw = centre_cross;
    return d;
}();

const placed_text_row resets[] = {
    {0, 0, "~165~~135~rst~134~", ""}, {0, 1, "~165~~135~r~134~", ""}, {0, 2, "~165~~135~r~134~", ""}};
label_list_item reset_labels = {3, shifter_offset_reset, resets};

// The render scales both offsets by (64 - smooth) / 64: at 48 a shift x of 40 moves the picture 10
// pixels, at 64 the offsets have no effect.
fader_item smooth_bar = source_fader("", 3, 4, 0, 64, &s.smooth);
fader_item fade_bar = source_fader("", 3, 4, 0, 127, &s.fade_speed);

// Bound to each panel's own preview when the panels are built.
picture_item preview = {nullptr, help, nullptr, nullptr, 0};

constexpr int_item number(const char *label, int32_t min, int32_t max, int32_t *value)
{
    return {label, min, max, value, -1, help, -1};
}
int_item shift_x = number("~169~~167~~167~~170~shift x", -64, 64, &s.shift_x);
int_item shift_y = number("~169~~167~~167~~170~shift y", -64, 64, &s.shift_y);
// The render adds satur to this value and skips the fade when the sum is exactly 127. The two
// items reach at most 238 + 32 = 270, inside the rows 0..383 it accepts.
int_item fade = number("~169~~167~~167~~170~fade", 0, 238, &s.fade_speed);
int_item smooth = number("~169~~167~~167~~170~smooth", 0, 64, &s.smooth);
// The number of renders from one periodic clear to the next, 0 for none. Lowering it takes effect
// at once, since the render holds the running countdown to it: with 20 left, a new count of 5
// leaves 4 after that render.
int_item clear = number("~169~~167~~167~~170~clear", 0, 32, &s.clear_count);
int_item satur = number("~169~~167~~167~~170~satur", 0, 32, &s.fade_satur);

toggle_item fire = {&s.fire, -1, "fire" SOURCE_TOGGLE_OFF, help, "fire" SOURCE_TOGGLE_ON, help};
toggle_item twirl = {&s.twirl, -1, "twirl" SOURCE_TOGGLE_OFF, help, "twirl" SOURCE_TOGGLE_ON, help};
toggle_item shift = {&s.shift, -1, "shift" SOURCE_TOGGLE_OFF, help, "shift" SOURCE_TOGGLE_ON, help};

const panel_item_row shifter_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_xy_pad, 5, 0, &offset_pad},
    {item_label_list, 13, 5, &reset_labels},
    {item_fader, 14, 0, &smooth_bar},
    {item_fader, 1, 0, &fade_bar},
    {item_picture, 1, 9, &preview},
    {item_int, 20, 0, &shift_x},
    {item_int, 20, 1, &shift_y},
    {item_int, 20, 3, &fade},
    {item_int, 20, 4, &smooth},
    {item_int, 20, 6, &clear},
    {item_int, 20, 7, &satur},
    {item_toggle, 21, 9, &fire},
    {item_toggle, 20, 10, &twirl},
    {item_toggle, 20, 11, &shift},
    {item_table_end, 0, 0, nullptr},
};

// Static storage starts zeroed, so a null name marks a panel not yet built.
panel shifter_panels[2];
picture shifter_previews[2];

} // namespace

void shifter_panels_build(module_msg *msg)
{
    for (int k = 0; k < 2; ++k) {
        panel &p = shifter_panels[k];
        if (!p.name) {
            panel_create(&p, "SHIFTER", 0, 0, 0, 0);
            img_alloc_rgba(&shifter_previews[k], 80, 60);
            panel_add_items(&p, shifter_items);
            // The descriptors must be cloned before the loop below: the table's single preview
            // item serves both panels, and only the copies can point to different pictures.
            panel_clone_descriptors(&p);
            // Each panel's picture item shows that panel's own preview.
            for (panel_item *item = p.first_item; item; item = item->next)
                if (item->type == item_picture && item->descriptor_copy)
                    static_cast<picture_item *>(item->descriptor_copy)->picture = &shifter_previews[k];
            panel_alloc_item_images(&p);
        }
        msg->panels[k] = &p;
    }
}

// Label 0 clears both offsets, 1 only shift x, 2 only shift y. The scroll position and steps stay,
// unlike with the O and P keys.
void shifter_offset_reset(int32_t label)
{
    if (label != 2)
        s.shift_x = 0;
    if (label != 1)
        s.shift_y = 0;
}
