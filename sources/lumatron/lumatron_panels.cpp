// The lumatron panels "lumatron" (message 11) and their actions.
#include "sources/lumatron/lumatron.h"

#include "sources/kit/kit.h"
#include "sources/kit/shared_values.h"

namespace {

// The controls edit the working state, mostly through field addresses; prev, next and "col" go
// through the callbacks at the end. A single item table serves both panels, so the two show the
// same controls and values. The build sets the picture maxima before it hands the table over.
constexpr lumatron_state &s = lumatron_working;

custom_item help_box = source_help_box;

int_item speed(const char *label, int32_t *value) { return {label, -32, 32, value, -1, "^HELP^", -1}; }
// The range 0..255 fits the render, which uses only the low byte of each limit. Both limits are
// inclusive, so a start above its end, such as 200 and 100, selects no pixel and the layer stays
// empty.
fader_item band(const char *label, int32_t *value) { return source_fader(label, 2, 4, 0, 255, value); }

int_item speed1_x = speed("-x", &s.speed1_x);
int_item speed1_y = speed("-y", &s.speed1_y);
fader_item range1_start = band("1s", &s.range1_start);
fader_item range1_end = band("1e", &s.range1_end);
int_item speed2_x = speed("-x", &s.speed2_x);
int_item speed2_y = speed("-y", &s.speed2_y);
fader_item range2_start = band("2s", &s.range2_start);
fader_item range2_end = band("2e", &s.range2_end);

toggle_item overlay = {&s.overlay, -1, "overlay" SOURCE_TOGGLE_OFF, "^HELP^", "overlay" SOURCE_TOGGLE_ON, "^HELP^"};
toggle_item keep_bg = {&s.keep_bg, -1, "keep bg" SOURCE_TOGGLE_OFF, "^HELP^", "keep bg" SOURCE_TOGGLE_ON, "^HELP^"};

// The position in this array is the button number the step callbacks receive: 0 is "prev", and
// they treat anything else as "next".
const placed_text_row prev_next[] = {{0, 0, "prev", ""}, {5, 0, "next", ""}};
label_list_item pic1_buttons = {2, lumatron_pic1_step, prev_next};
label_list_item pic2_buttons = {2, lumatron_pic2_step, prev_next};

// The maxima follow the list's count when the panels are built.
int_item pic1 = {"", -4, 0, &s.pic1, -1, "^HELP^", -1};
int_item pic2 = {"", -4, 0, &s.pic2, -1, "^HELP^", -1};

button_item colour = {"col", lumatron_colour_take, ""};

const panel_item_row lumatron_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_int, 1, 2, &speed1_x},
    {item_int, 1, 3, &speed1_y},
    {item_fader, 1, 4, &range1_start},
    {item_fader, 4, 4, &range1_end},
    {item_int, 6, 2, &speed2_x},
    {item_int, 6, 3, &speed2_y},
    {item_fader, 6, 4, &range2_start},
    {item_fader, 10, 4, &range2_end},
    {item_toggle, 1, 11, &overlay},
    {item_toggle, 1, 10, &keep_bg},
    {item_label_list, 20, 10, &pic1_buttons},
    {item_int, 30, 10, &pic1},
    {item_label_list, 20, 11, &pic2_buttons},
    {item_int, 30, 11, &pic2},
    {item_button, 43, 21, &colour},
    {item_table_end, 0, 0, nullptr},
};

panel lumatron_panels[2];

} // namespace

void lumatron_panel_build(module_msg *msg)
{
    // An empty list gives -1, which leaves just the deck choices -4..-1.
    const int32_t last = source_picture_count(lumatron_pictures) - 1;
    pic1.max = last;
    pic2.max = last;
    source_panels_twin(msg, lumatron_panels, "lumatron", lumatron_items);
}

void lumatron_pic1_step(int32_t button)
{
    // The count is read at each press, so stepping follows the list as it stands and not the
    // maximum set at the last build.
    const int32_t count = source_picture_count(lumatron_pictures);
    s.pic1 = button == 0 ? source_choice_prev(s.pic1, count) : source_choice_next(s.pic1, count);
}

void lumatron_pic2_step(int32_t button)
{
    const int32_t count = source_picture_count(lumatron_pictures);
    s.pic2 = button == 0 ? source_choice_prev(s.pic2, count) : source_choice_next(s.pic2, count);
}

void lumatron_colour_take()
{
    // Only col_r's address is passed; col_g and col_b can be reached from it because the three
    // bytes lie side by side in the struct, so keep them adjacent and in this order.
    source_colour_take(&s.col_r);
}
