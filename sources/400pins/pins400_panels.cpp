// The 400pins source's one panel "BLACK": the help box only; it binds no field.
#include "sources/400pins/pins400.h"

#include "sources/kit/kit.h"

namespace {

custom_item help_box = source_help_box;

const panel_item_row pins400_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_table_end, 0, 0, nullptr},
};

panel pins400_panel;

} // namespace

void pins400_build_panels(module_msg *msg)
{
    source_panel_single(msg, pins400_panel, "BLACK", pins400_items);
}
