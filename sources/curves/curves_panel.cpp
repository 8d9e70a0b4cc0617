// The curves source's panel "BLACK": the help box alone.
#include "sources/curves/curves.h"

#include "sources/kit/kit.h"

namespace {

custom_item help_box = source_help_box;

const panel_item_row curves_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_table_end, 0, 0, nullptr},
};

panel curves_panel;

} // namespace

void curves_build_panel(module_msg *msg)
{
    source_panel_single(msg, curves_panel, "BLACK", curves_items);
}
