// The typer source's procedure.
#include "sources/typer/typer.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Routes each message by the low byte of its code to the typer's functions, then answers with the
// working state, even for codes it does not handle. Reset zeroes the position alone; size,
// centring and text stay.
typer_state typer_working = {};

void typer_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<typer_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        typer_load();
        break;
    case module_msg_reset:
        typer_working.pos_x = 0;
        typer_working.pos_y = 0;
        break;
    case module_msg_render:
        if (inst)
            typer_render(*inst, source_frame(msg));
        break;
    case module_msg_shutdown:
        typer_release();
        break;
    case module_msg_build_panels:
        typer_build_panel(msg);
        break;
    default:
        break;
    }
    source_answer(msg, typer_working);
}
