// The btcriver source's panel "BLACK": the help box and three fader bars over the working
// state's colour levels, on shared descriptors.
#include "sources/btcriver/btcriver.h"

#include "sources/kit/kit.h"

namespace {

custom_item help_box = source_help_box;
fader_item red = source_fader("  r", 5, 8, 0, 255, &btcriver_working.red_level);
fader_item green = source_fader("  g", 5, 8, 0, 255, &btcriver_working.green_level);
fader_item blue = source_fader("  b", 5, 8, 0, 255, &btcriver_working.blue_level);

const panel_item_row btcriver_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &red},
    {item_fader, 7, 0, &green},
    {item_fader, 13, 0, &blue},
    {item_table_end, 0, 0, nullptr},
};

panel btcriver_panel;

} // namespace

void btcriver_build_panel(module_msg *msg)
{
    source_panel_single(msg, btcriver_panel, "BLACK", btcriver_items);
}
