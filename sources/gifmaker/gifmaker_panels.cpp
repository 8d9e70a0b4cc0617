// The gifmaker's two panels "GIFMAKER": the corners, the frame count, the buttons and the
// switches and numbers of the automatic grab, the delay and the loop count.
#include "sources/gifmaker/gifmaker.h"

#include "core/frames.h"
#include "sources/kit/kit.h"

namespace {

constexpr const char *help = "^HELP^";
constexpr const char *desc = "^DESC^";

constexpr int_item number(const char *label, int32_t min, int32_t max, int32_t *value)
{
    return {label, min, max, value, -1, desc, -1};
}

constexpr toggle_item toggle(uint8_t *value, const char *off_text, const char *on_text)
{
    return {value, -1, off_text, help, on_text, help};
}

custom_item help_box = source_help_box;

gifmaker_state &w = gifmaker_working;

// The corners' maxima are the render size's, set when the panels are built.
int_item corner_sx = number("--sx", 0, 639, &w.sx);
int_item corner_sy = number("--sy", 0, 479, &w.sy);
int_item corner_ex = number("--ex", 0, 639, &w.ex);
int_item corner_ey = number("--ey", 0, 479, &w.ey);
int_item frames = number("--frames", 0, 999, &w.frames);

const placed_text_row button_rows[] = {
    {0, 0, "create", ""},
    {10, 0, "add frame", ""},
    {0, 2, "save", ""},
    {10, 2, "erase", ""},
};
label_list_item buttons = {4, gifmaker_gui_button, button_rows};

toggle_item auto_snap = toggle(&w.auto_snap, "auto snap" SOURCE_TOGGLE_OFF, "auto snap" SOURCE_TOGGLE_ON);
int_item snap_fps = number("--snap fps", 1, 100, &w.snap_fps);
toggle_item fix_dim = toggle(&w.fix_dim, "fix dim" SOURCE_TOGGLE_OFF, "fix dim" SOURCE_TOGGLE_ON);
int_item frame_delay = number("--frame delay", 0, 999, &w.frame_delay);
toggle_item snap_delay = toggle(&w.snap_delay, "snap delay" SOURCE_TOGGLE_OFF, "snap delay" SOURCE_TOGGLE_ON);
toggle_item repeat = toggle(&w.repeat, "repeat" SOURCE_TOGGLE_OFF, "repeat" SOURCE_TOGGLE_ON);
int_item repeat_count = number("--repeat", 0, 65536, &w.repeat_count);
toggle_item endless = toggle(&w.endless, "endless" SOURCE_TOGGLE_OFF, "endless" SOURCE_TOGGLE_ON);

const panel_item_row gifmaker_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_int, 1, 1, &corner_sx},
    {item_int, 1, 2, &corner_sy},
    {item_int, 1, 3, &corner_ex},
    {item_int, 1, 4, &corner_ey},
    {item_int, 20, 1, &frames},
    {item_label_list, 20, 3, &buttons},
    {item_toggle, 20, 7, &auto_snap},
    {item_int, 20, 8, &snap_fps},
    {item_toggle, 1, 10, &fix_dim},
    {item_int, 1, 7, &frame_delay},
    {item_toggle, 1, 8, &snap_delay},
    {item_toggle, 20, 10, &repeat},
    {item_int, 20, 11, &repeat_count},
    {item_toggle, 20, 12, &endless},
    {item_table_end, 0, 0, nullptr},
};

panel gifmaker_panels[2];

} // namespace

void gifmaker_gui_button(int32_t index)
{
    if (index == 1)
        gifmaker_working.add_frame = 1;
    else if (index == 2)
        gifmaker_working.save = 1;
}

void gifmaker_build_panels(module_msg *msg)
{
    // Before the panels copy their descriptors (the first build): the corners reach to the
    // frame's last column and row.
    corner_sx.max = corner_ex.max = render_size.width - 1;
    corner_sy.max = corner_ey.max = render_size.height - 1;
    source_panels_twin(msg, gifmaker_panels, "GIFMAKER", gifmaker_items);
}
