// The tomel source's procedure and its reset.
#include "sources/tomel/tomel.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"
#include "sources/tomel/tomel_editor.h"

tomel_state tomel_working = {};

void tomel_reset()
{
    tomel_state &w = tomel_working;
    // The brush of an earlier reset stands in the world over the cell it saved: put that back
    // first, or this reset would save the brush and lose the cell for good.
    if (tomel_brush_in_world)
        tomel_saved_cell_restore();

    w = {};
    w.scale = 8.0f;
    w.cursor_x = w.cursor_y = w.cursor_z = 128;
    w.cursor_index = tomel_index(128, 128, 128);
    if (tomel_world)
        w.saved_cell = tomel_world[w.cursor_index];
    w.brush_size_x = w.brush_size_y = w.brush_size_z = 1;
    // brush_object is still 0 here, so the cell under the cursor is written empty.
    tomel_brush_write();
    for (int32_t e = 0; e < 32; ++e)
        for (int k = 0; k < 3; ++k) {
            static constexpr uint8_t shades[3][3] = {{255, 255, 255}, {128, 128, 0}, {255, 0, 0}};
            w.palette[k][e][0] = shades[k][0];
            w.palette[k][e][1] = shades[k][1];
            w.palette[k][e][2] = shades[k][2];
        }
    tomel_pickers_load(w, 0);
    w.copy_source = w.copy_target = w.brush_object = 1;
}

void tomel_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<tomel_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        tomel_world_create();
        tomel_brush_in_world = false;
        break;
    case module_msg_reset:
        tomel_reset();
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg))
            tomel_input(*in, msg->row, inst);
        break;
    case module_msg_render:
        if (inst)
            tomel_render_row(msg->row, *inst, source_frame(msg));
        break;
    case module_msg_write_state:
        if (inst)
            tomel_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            tomel_line_read(msg->line, *inst);
        break;
    case module_msg_build_panels:
        tomel_build_panel(msg);
        break;
    default:
        break;
    }
    source_answer(msg, tomel_working);
}
