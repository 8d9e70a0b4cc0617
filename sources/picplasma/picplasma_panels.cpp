// The picplasma panels "PICPLASMA" (message 11) and their picture labels.
#include "sources/picplasma/picplasma.h"

#include "sources/kit/kit.h"

namespace {

// The items below hold addresses of this object's fields, so edits on the panels go straight into
// the working state.
constexpr picplasma_state &s = picplasma_working;

custom_item help_box = source_help_box;

// The periods v1, v4 and v5 start at 1 on their faders, while state lines can also bring 0.
fader_item shtt = source_fader("shtt", 4, 8, 1, 10000, &s.v1);
fader_item shta = source_fader("shta", 4, 8, 1, 2048, &s.v2);
fader_item add = source_fader("add", 4, 8, 0, 64, &s.v3);
fader_item sint = source_fader("sint", 4, 8, 1, 10000, &s.v4);
fader_item snt2 = source_fader("snt2", 4, 8, 1, 10000, &s.v5);
fader_item tmam = source_fader("tmam", 4, 8, 0, 64, &s.v6);
fader_item tam2 = source_fader("tam2", 4, 8, 0, 64, &s.v7);
fader_item smul = source_fader("smul", 4, 8, 0, 1024, &s.v8);

// The order fixes the button number that picplasma_pic_step receives: 0 for prev, 1 for next.
const placed_text_row prev_next[] = {{0, 0, "prev", ""}, {5, 0, "next", ""}};
label_list_item pic_buttons = {2, picplasma_pic_step, prev_next};

// The maximum follows the list's count when the panels are built.
int_item pic = {"", -4, 0, &s.pic, -1, "^HELP^", -1};

const panel_item_row picplasma_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &shtt},
    {item_fader, 6, 0, &shta},
    {item_fader, 11, 0, &add},
    {item_fader, 16, 0, &sint},
    {item_fader, 21, 0, &snt2},
    {item_fader, 26, 0, &tmam},
    {item_fader, 31, 0, &tam2},
    {item_fader, 36, 0, &smul},
    {item_label_list, 20, 10, &pic_buttons},
    {item_int, 20, 11, &pic},
    {item_table_end, 0, 0, nullptr},
};

panel picplasma_panels[2];

} // namespace

void picplasma_panels_build(module_msg *msg)
{
    // Set before the panels are built: three pictures give -4 to 2, an empty list gives -4 to -1,
    // which leaves just the deck frames.
    pic.max = source_picture_count(picplasma_pictures) - 1;
    source_panels_twin(msg, picplasma_panels, "PICPLASMA", picplasma_items);
}

void picplasma_pic_step(int32_t button)
{
    // Counted again at each press, so the step follows the present list even if pic.max dates from
    // an earlier build.
    const int32_t count = source_picture_count(picplasma_pictures);
    s.pic = button != 0 ? source_choice_up(s.pic, count) : source_choice_down(s.pic, count);
}
