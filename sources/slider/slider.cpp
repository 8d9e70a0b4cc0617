// The slider's procedure and its defaults.
#include "sources/slider/slider.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

slider_state slider_working = {};

void slider_defaults(slider_state &st)
{
    st = {};
    st.bank = -1;
    st.current_index = -1;
    st.next_index = -1;
    st.scroll = 1;
}

void slider_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<slider_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        slider_load();
        break;
    case module_msg_reset:
        // The engine copies the fresh state over the instance: what the instance loaded
        // goes first.
        if (inst)
            slider_reset_instance(*inst);
        slider_defaults(slider_working);
        break;
    case module_msg_time:
        if (inst)
            slider_time_step(*inst, msg->row, msg->time);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            slider_input(*in, *inst, msg->row);
        break;
    case module_msg_render:
        if (inst)
            slider_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            slider_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            slider_line_read(msg->line, *inst);
        break;
    case module_msg_close:
    case module_msg_rotated:
        if (inst)
            slider_records_empty(*inst, true);
        break;
    case module_msg_copied:
    case module_msg_pasted:
        // The copy shares the pixels of the deck it came from: drop them, never release them.
        if (inst)
            slider_records_empty(*inst, false);
        break;
    case module_msg_swapped:
        slider_rows_swap(msg->rows[0], msg->rows[1]);
        break;
    case module_msg_build_panels:
        slider_panels_build(msg);
        break;
    default:
        break;
    }
    source_answer(msg, slider_working);
}
