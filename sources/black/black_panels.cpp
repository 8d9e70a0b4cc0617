// The black source's two panels "BLACK": the help box and three fader bars bound to the
// working levels.
#include "sources/black/black.h"

#include "sources/kit/kit.h"

namespace {

custom_item help_box = source_help_box;
fader_item red_fader = source_fader("  r", 5, 8, 0, 255, &black_working.red_level);
fader_item green_fader = source_fader("  g", 5, 8, 0, 255, &black_working.green_level);
fader_item blue_fader = source_fader("  b", 5, 8, 0, 255, &black_working.blue_level);

const panel_item_row black_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &red_fader},
    {item_fader, 7, 0, &green_fader},
    {item_fader, 13, 0, &blue_fader},
    {item_table_end, 0, 0, nullptr},
};

panel black_panels[2];

} // namespace

void black_build_panels(module_msg *msg)
{
    source_panels_twin(msg, black_panels, "BLACK", black_items);
}
