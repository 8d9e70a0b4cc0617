// The extra3d source's panel "EXTRA3D": only the help box; the scenes are chosen by state
// lines.
#include "sources/extra3d/extra3d.h"

#include "sources/kit/kit.h"

namespace {

custom_item help_box = source_help_box;

const panel_item_row extra3d_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_table_end, 0, 0, nullptr},
};

panel extra3d_panel;

} // namespace

void extra3d_build_panel(module_msg *msg)
{
    source_panel_single(msg, extra3d_panel, "EXTRA3D", extra3d_items);
}
