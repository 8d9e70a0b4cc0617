// The noise source's two identical "NOISE" panels, bound to the working state.
#include "sources/noise/noise.h"

#include "core/frames.h"
#include "sources/kit/kit.h"

namespace {

constexpr noise_state &s = noise_working;

custom_item help_box = source_help_box;

fader_item add = source_fader("add ", 4, 8, 1, 0, &s.attr_add);      // 1 .. 4 x H, set at building
fader_item addw = source_fader("addw", 4, 8, 0, 0, &s.attr_addw);    // -4 x H .. 4 x H
fader_item hadd = source_fader("hadd", 4, 8, -1024, 1024, &s.attr_hadd);
fader_item hfrq = source_fader("hfrq", 4, 8, 1, 10000, &s.attr_hadd_freq);
fader_item hamp = source_fader("hamp", 4, 8, 0, 1024, &s.attr_hadd_amp);
fader_item hrnd = source_fader("hrnd", 4, 8, 0, 16384, &s.attr_hadd_rand);
fader_item lrnd = source_fader("lrnd", 4, 8, 0, 16384, &s.attr_hadd_rand_line);
fader_item ladd = source_fader("ladd", 4, 8, 0, 255, &s.attr_hadd_line);
fader_item blur = source_fader("blur", 4, 8, 0, 127, &s.attr_blur);
fader_item brnd = source_fader("brnd", 4, 8, 0, 127, &s.attr_blur_rand);

toggle_item still = {&s.attr_static, -1, "static" SOURCE_TOGGLE_OFF, "^HELP^", "static" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item solid = {&s.attr_solid, -1, "solid" SOURCE_TOGGLE_OFF, "^HELP^", "solid" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item burn = {&s.attr_blur_type, -1, "burn" SOURCE_TOGGLE_OFF, "^HELP^", "burn" SOURCE_TOGGLE_ON, "^HELP^"};

int_item pic = {"-PIC", -4, 0, &s.pic, -1, "^HELP^", -1}; // maximum count - 1, set at building

// The two ">r<" labels under the "addw" and "hadd" bars put their value back to 0.
const placed_text_row reset_rows[] = {{0, 0, ">r<", "^HELP^"}, {5, 0, ">r<", "^HELP^"}};
void reset_clicked(int32_t row)
{
    if (row == 0)
        s.attr_addw = 0;
    else if (row == 1)
        s.attr_hadd = 0;
}
label_list_item resets = {2, reset_clicked, reset_rows};

const panel_item_row noise_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &add},
    {item_fader, 6, 0, &addw},
    {item_fader, 11, 0, &hadd},
    {item_fader, 16, 0, &hfrq},
    {item_fader, 21, 0, &hamp},
    {item_fader, 26, 0, &hrnd},
    {item_fader, 31, 0, &lrnd},
    {item_fader, 36, 0, &ladd},
    {item_fader, 31, 10, &blur},
    {item_fader, 36, 10, &brnd},
    {item_toggle, 1, 10, &still},
    {item_toggle, 2, 11, &solid},
    {item_toggle, 20, 17, &burn},
    {item_int, 20, 10, &pic},
    {item_label_list, 6, 9, &resets},
    {item_table_end, 0, 0, nullptr},
};

panel noise_panels[2];

} // namespace

void noise_build_panels(module_msg *msg)
{
    // The ranges that follow the list and the render size, before the panels copy them.
    const int32_t H = render_size.height;
    pic.max = source_picture_count(noise_pictures) - 1;
    add.max = 4 * H;
    addw.min = -4 * H;
    addw.max = 4 * H;
    source_panels_twin(msg, noise_panels, "NOISE", noise_items);
}
