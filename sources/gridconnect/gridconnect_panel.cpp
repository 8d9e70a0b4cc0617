// The gridconnect source's panel "BLACK": the help box, the background and pen colours, the
// camera distance and the line type, bound to the working state on shared descriptors.
#include "sources/gridconnect/gridconnect.h"

#include "sources/kit/kit.h"

namespace {

constexpr gridconnect_state &s = gridconnect_working;

custom_item help_box = source_help_box;
colour_picker_item background = source_colour_picker(s.col_bg);
colour_picker_item pen = source_colour_picker(s.col_pen);
fader_item distance = source_fader("dist", 4, 8, -1000, 1000, &s.distance);
int_item type = {"#0e#~169~~170~TYPE", 0, 1, &s.type, -1, "^HELP^", -1};

const panel_item_row gridconnect_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_colour_picker, 1, 0, &background},
    {item_colour_picker, 7, 0, &pen},
    {item_fader, 1, 12, &distance},
    {item_int, 1, 10, &type},
    {item_table_end, 0, 0, nullptr},
};

panel gridconnect_panel;

} // namespace

void gridconnect_build_panel(module_msg *msg)
{
    source_panel_single(msg, gridconnect_panel, "BLACK", gridconnect_items);
}
