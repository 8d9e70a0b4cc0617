// The typer's panel "TYPER": two text lines, the position pad, the size and the centring.
#include "sources/typer/typer.h"

#include "core/frames.h"
#include "sources/kit/kit.h"

namespace {

constexpr const char *help = "^HELP^";
// Binding the working state to a reference lets the items below hold pointers straight into it, so
// an edit of the position or the centring needs no redraw: typer_render reads those fields for
// every frame.
constexpr typer_state &s = typer_working;

custom_item help_box = source_help_box;

text_entry_item line1 = {"", typer_lines[0], typer_line_chars, typer_line_chars, 0, typer_render_text, help,
                         nullptr, 0, 0};
text_entry_item line2 = {"", typer_lines[1], typer_line_chars, typer_line_chars, 0, typer_render_text, help,
                         nullptr, 0, 0};

// The ranges and reset values follow the render size (typer_build_panel).
xy_pad_item position = {64, 48, 0, 0, 0, 0, 0, 0, &s.pos_x, &s.pos_y, -1, -1, help, nullptr, 0, {}};

// The size goes through a setter rather than a pointer because a new size needs the text picture
// drawn again. The range 8..128 also survives the cast to uint8_t in typer_render_text.
int_cb_item size = {"~169~size", 8, 128, typer_gui_get_size, typer_gui_set_size, -1, help};

toggle_item center = {&s.center, -1, "center~166~~160~~161~", help, "center~166~~162~~163~", help};

const panel_item_row typer_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_text_entry, 1, 1, &line1},
    {item_text_entry, 1, 2, &line2},
    {item_xy_pad, 1, 4, &position},
    {item_int_cb, 10, 4, &size},
    {item_toggle, 10, 5, &center},
    {item_table_end, 0, 0, nullptr},
};

panel typer_panel;

} // namespace

void typer_build_panel(module_msg *msg)
{
    source_panel_single(msg, typer_panel, "TYPER", typer_items);
    // The last pixel is the largest position: a 640 x 480 render gives 0..639 and 0..479, with
    // 320, 240 as the reset point.
    position.x_max = render_size.width - 1;
    position.y_max = render_size.height - 1;
    position.x_default = render_size.width >> 1;
    position.y_default = render_size.height >> 1;
}
