// The crypto source's two panels "BLACK": the help box, the "ang" and "pos" faders and the
// "snap" label, bound to the working state.
#include "sources/crypto/crypto.h"

#include "sources/kit/kit.h"

namespace {

custom_item help_box = source_help_box;
fader_item ang = source_fader("ang", 5, 8, 0, 320, &crypto_working.ang);
fader_item pos = source_fader("pos", 5, 8, 0, 27, &crypto_working.pos);

const placed_text_row snap_label[] = {{0, 0, "~175~snap~134~", "^HELP^"}};
label_list_item snap = {1, crypto_gui_snap, snap_label};

const panel_item_row crypto_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &ang},
    {item_fader, 7, 0, &pos},
    {item_label_list, 0, 10, &snap},
    {item_table_end, 0, 0, nullptr},
};

panel crypto_panels[2];

} // namespace

void crypto_build_panels(module_msg *msg)
{
    source_panels_twin(msg, crypto_panels, "BLACK", crypto_items);
}

void crypto_gui_snap(int32_t index)
{
    if (index == 0)
        crypto_working.svg_request = 1;
}
