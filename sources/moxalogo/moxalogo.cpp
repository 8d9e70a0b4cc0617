// The moxalogo source's procedure, reset and panel.
#include "sources/moxalogo/moxalogo.h"

#include "gfx/soft_discs.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Turns each module message into a call of the load, reset, render, panel or release code. Two
// stores are shared: the working state, rewritten by a reset and handed to source_answer after
// each message, and the deck rows, which the load fills and the render updates. The render takes
// its start time from the message's instance, not from the working state.
moxalogo_state moxalogo_working = {};
moxalogo_row moxalogo_rows_data[moxalogo_rows];

void moxalogo_reset(uint8_t row)
{
    moxalogo_working = {};
    moxalogo_working.start_ms = source_now_ms();
    // Only the resetting deck's discs rejoin the flight; other decks keep their own.
    if (row < moxalogo_rows)
        for (moxalogo_disc &d : moxalogo_rows_data[row].discs)
            d.detach_ms = 0;
}

void moxalogo_release()
{
    for (moxalogo_row &row : moxalogo_rows_data) {
        // Swapping with an empty vector gives the storage back; clear() would keep its capacity.
        std::vector<soft_disc>().swap(row.drawn);
    }
    soft_discs_release();
}

namespace {

custom_item help_box = source_help_box;

const panel_item_row moxalogo_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_table_end, 0, 0, nullptr},
};

panel moxalogo_panel;

} // namespace

void moxalogo_build_panel(module_msg *msg)
{
    source_panel_single(msg, moxalogo_panel, "EXTRA3D", moxalogo_items);
}

void moxalogo_proc(uint32_t code, module_msg *msg)
{
    // Only the low byte selects, so 0x104 is handled as 4.
    switch (code & 0xFF) {
    case module_msg_load:
        moxalogo_load();
        break;
    case module_msg_reset:
        moxalogo_reset(msg->row);
        break;
    case module_msg_render:
        if (msg->instance)
            moxalogo_render(*static_cast<const moxalogo_state *>(msg->instance), source_frame(msg), msg->row);
        break;
    case module_msg_build_panels:
        moxalogo_build_panel(msg);
        break;
    case module_msg_shutdown:
        moxalogo_release();
        break;
    default: // no state lines, input or time steps
        break;
    }
    source_answer(msg, moxalogo_working);
}
