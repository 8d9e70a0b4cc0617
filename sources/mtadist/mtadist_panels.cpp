// The mtadist panels (message 11): two identical "BLACK" panels on the working state.
#include "sources/mtadist/mtadist.h"

#include "sources/kit/kit.h"

namespace {

// Binds faders and a picture number to fields of the shared working state and lays them out in one
// table that both panels use. The items hold pointers to those fields, so moving a control writes
// straight into the state. The fader ranges match the limits in the state-line key table, so
// change the two together.
constexpr mtadist_state &s = mtadist_working;

custom_item help_box = source_help_box;

// Every fader is a vertical bar 3 cells wide and 8 high.
fader_item d1a = source_fader("d1a", 3, 8, 0, 64, &s.div1_add);
fader_item d1m = source_fader("d1m", 3, 8, 0, 4096, &s.div1_mul);
fader_item d2a = source_fader("d2a", 3, 8, 0, 64, &s.div2_add);
fader_item d2m = source_fader("d2m", 3, 8, 0, 4096, &s.div2_mul);
fader_item t_1 = source_fader("t_1", 3, 8, 1, 60000, &s.time1);
fader_item t1m = source_fader("t1m", 3, 8, 0, 64, &s.time1_mul);
fader_item t1a = source_fader("t1a", 3, 8, 0, 2048, &s.time1_amp);
fader_item t_2 = source_fader("t_2", 3, 8, 1, 60000, &s.time2);
fader_item t2a = source_fader("t2a", 3, 8, 0, 2048, &s.time2_amp);
fader_item t2m = source_fader("t2m", 3, 8, 1, 30000, &s.time2_fft_mul);
// Starts at 1 because mtadist_slice_at divides the time by this value.
fader_item h_s = source_fader("h_s", 3, 8, 1, 128, &s.hor_shift_speed);
fader_item hfm = source_fader("hfm", 3, 8, 0, 60000, &s.hor_fft_mul);

// The maximum follows the list's count when the panels are built.
int_item pic = {"", -4, 0, &s.pic, -1, "^HELP^", -1};

const panel_item_row mtadist_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &d1a},
    {item_fader, 5, 0, &d1m},
    {item_fader, 9, 0, &d2a},
    {item_fader, 13, 0, &d2m},
    {item_fader, 17, 0, &t_1},
    {item_fader, 21, 0, &t1m},
    {item_fader, 25, 0, &t1a},
    {item_fader, 29, 0, &t_2},
    {item_fader, 33, 0, &t2a},
    {item_fader, 37, 0, &t2m},
    {item_fader, 1, 10, &h_s},
    {item_fader, 5, 10, &hfm},
    {item_int, 20, 10, &pic},
    {item_table_end, 0, 0, nullptr},
};

panel mtadist_panels[2];

} // namespace

void mtadist_panels_build(module_msg *msg)
{
    // Must come before the panels are built. Five pictures allow -4 to 4; an empty list gives -1,
    // which leaves just the negative choices.
    pic.max = source_picture_count(mtadist_pictures) - 1;
    source_panels_twin(msg, mtadist_panels, "BLACK", mtadist_items);
}
