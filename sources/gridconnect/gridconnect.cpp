// The gridconnect source's procedure, its defaults and its model.
#include "sources/gridconnect/gridconnect.h"

#include "r3d/model3d_read.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

gridconnect_state gridconnect_working = {};
model3d gridconnect_models[gridconnect_rows] = {};

void gridconnect_load()
{
    // A second load (tests load several models) must not keep the first one's records.
    for (model3d &m : gridconnect_models)
        model3d_release(&m);
    // The file is read once more for every row, unless the first read failed (logged once).
    if (!model3d_load("gridconnect\\grid.3d", &gridconnect_models[0]))
        return;
    for (int row = 1; row < gridconnect_rows; ++row)
        model3d_load("gridconnect\\grid.3d", &gridconnect_models[row]);
}

void gridconnect_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<gridconnect_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        gridconnect_load();
        break;
    case module_msg_reset:
        gridconnect_working = {0, {0, 0, 0}, {192, 192, 192}, -150};
        break;
    case module_msg_render:
        if (inst)
            gridconnect_render(*inst, source_frame(msg), msg->row, source_now_ms());
        break;
    case module_msg_write_state:
        if (inst)
            gridconnect_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            gridconnect_line_read(msg->line, *inst);
        break;
    case module_msg_build_panels:
        gridconnect_build_panel(msg);
        break;
    default:
        break;
    }
    source_answer(msg, gridconnect_working);
}
