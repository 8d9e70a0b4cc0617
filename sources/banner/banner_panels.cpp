// The banner source's two panels "BANNER", bound to the working state.
#include "sources/banner/banner.h"

#include "sources/kit/kit.h"

namespace {

// Describes each control once and gives the same item table to both panels. The controls point
// straight into the working state, so only the two selection limits need refreshing before the
// panels are built.
constexpr const char *help = "^HELP^";
constexpr banner_state &s = banner_working;

custom_item help_box = source_help_box;

// Their maximum is the last banner loaded (banner_build_panels).
int_item first = {"-banner", -1, -1, &s.banner, -1, help, -1};
int_item second = {"-banner2", -1, -1, &s.banner2, -1, help, -1};

// The range takes in -1, which the render treats as a request to centre the text and sit it just
// above the bottom edge, ignoring y too.
fader_item first_x = source_fader("x ", 2, 8, -100, 1920, &s.pos_x);
fader_item first_y = source_fader("y ", 2, 8, -100, 1080, &s.pos_y);
fader_item second_x = source_fader("x2", 2, 8, -100, 1920, &s.pos2_x);
fader_item second_y = source_fader("y2", 2, 8, -100, 1080, &s.pos2_y);
fader_item first_show = source_fader("t1", 2, 8, 0, 10000, &s.time_show);
fader_item second_show = source_fader("t2", 2, 8, 0, 10000, &s.time2_show);
fader_item first_cycle = source_fader("c1", 2, 8, 1000, 60000, &s.time_cycle);
fader_item second_cycle = source_fader("c2", 2, 8, 1000, 60000, &s.time2_cycle);

const panel_item_row banner_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_int, 1, 0, &first},
    {item_int, 1, 1, &second},
    {item_fader, 13, 0, &first_x},
    {item_fader, 16, 0, &first_y},
    {item_fader, 13, 11, &second_x},
    {item_fader, 16, 11, &second_y},
    {item_fader, 20, 1, &first_show},
    {item_fader, 20, 11, &second_show},
    {item_fader, 24, 1, &first_cycle},
    {item_fader, 24, 11, &second_cycle},
    {item_table_end, 0, 0, nullptr},
};

panel banner_panels[2];

} // namespace

void banner_build_panels(module_msg *msg)
{
    // Indices start at 0, so 3 loaded banners give a limit of 2; with none loaded it is -1, which
    // the render draws as no banner.
    first.max = banner_count - 1;
    second.max = banner_count - 1;
    source_panels_twin(msg, banner_panels, "BANNER", banner_items);
}
