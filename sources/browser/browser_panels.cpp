// The browser tool's two panels "BROWSER": the list's update step, the help box, the list
// and the button row.
#include "sources/browser/browser.h"

#include "sources/kit/kit.h"

namespace {

mode_callback_item list_update = {2, browser_list_dir};
custom_item help_box = source_help_box;

const placed_text_row button_rows[] = {
    {0, 0, "#0a#~17~", ""},      {4, 0, "#0a#~16~", ""}, {8, 0, "#0a#~17~~17~", ""},
    {12, 0, "#0a#~16~~16~", ""}, {16, 0, "#0a#R", ""},   {20, 0, "#0a#add", ""},
};
label_list_item buttons = {6, browser_gui_button, button_rows};

const panel_item_row browser_items[] = {
    {item_mode_callback, 0, 0, &list_update},
    {item_custom, 0, 0, &help_box},
    {item_custom, 0, 0, &browser_list_draw_item},
    {item_label_list, 1, 0, &buttons},
    {item_table_end, 0, 0, nullptr},
};

panel browser_panels[2];

} // namespace

void browser_build_panels(module_msg *msg)
{
    source_panels_twin(msg, browser_panels, "BROWSER", browser_items);
}
