// The strings source's procedure, its state lines and its panel.
#include "sources/strings/strings.h"

#include "core/fields.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <cstring>

strings_state strings_working = {};

void strings_line_read(const char *line, strings_state &st, int32_t now_ms)
{
    // The kit cuts the key and the value to its buffers, so a long line cannot overrun them.
    const source_line parts = source_line_split(line);
    if (std::strcmp(parts.key, "type") == 0) {
        st.type = str_to_int(parts.value);
        st.start_time = now_ms;
    } else if (std::strcmp(parts.key, "fade") == 0) {
        st.fade = str_to_int(parts.value);
    }
}

namespace {

custom_item help_box = source_help_box;

const panel_item_row strings_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_table_end, 0, 0, nullptr},
};

panel strings_panel;

} // namespace

void strings_build_panel(module_msg *msg)
{
    source_panel_single(msg, strings_panel, "BLACK", strings_items);
}

void strings_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<strings_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_reset:
        strings_working = {};
        strings_working.start_time = source_now_ms();
        break;
    case module_msg_render:
        if (inst)
            strings_render(*inst, source_frame(msg), static_cast<int>(msg->row), source_spectrum());
        break;
    case module_msg_shutdown:
        strings_release();
        break;
    case module_msg_read_line:
        if (inst)
            strings_line_read(msg->line, *inst, source_now_ms());
        break;
    case module_msg_build_panels:
        strings_build_panel(msg);
        break;
    default:
        // The source takes no time steps and writes no state lines.
        break;
    }
    source_answer(msg, strings_working);
}
