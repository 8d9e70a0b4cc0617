// The btcriver source's procedure, reset, keys and knobs, and state lines.
#include "sources/btcriver/btcriver.h"

#include "sources/kit/kit.h"
#include "sources/kit/levels.h"
#include "sources/module_procs.h"

// Routes each engine message by the low byte of its code. Reset and input change the shared
// working state, while render and the state lines use the instance carried by the message, and
// source_answer follows every message. The asserts hold the three levels at their source_levels
// offsets, because the shared source_level_keys are applied to this state.
static_assert(offsetof(btcriver_state, red_level) == offsetof(source_levels, red_level));
static_assert(offsetof(btcriver_state, green_level) == offsetof(source_levels, green_level));
static_assert(offsetof(btcriver_state, blue_level) == offsetof(source_levels, blue_level));

btcriver_state btcriver_working = {};

void btcriver_reset()
{
    btcriver_state &s = btcriver_working;
    const int32_t now = source_now_ms();
    s.next_record = 0;
    s.start_ms = now;
    // Record 0 becomes the zero point of the pass, so its second is due at once; an empty table
    // falls back to 0.
    s.base_time = (btcriver_records && btcriver_record_count > 0) ? btcriver_records[0].time : 0;
    for (int32_t &slot : s.slots)
        slot = -1;
    // Added as unsigned so that a clock near the top of its range wraps instead of overflowing.
    s.next_logo_ms = static_cast<int32_t>(static_cast<uint32_t>(now) + 1000u);
    // -1 marks a silent voice, which btcriver_midi_note may take.
    for (int32_t &on : s.drum_on_ms)
        on = -1;
    s.melody_on_ms = -1;
}

void btcriver_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<btcriver_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        btcriver_load(msg);
        break;
    case module_msg_reset:
        btcriver_reset();
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg))
            source_levels_input(*in, msg->row, btcriver_working.red_level, btcriver_working.green_level,
                                btcriver_working.blue_level);
        break;
    case module_msg_render:
        if (inst)
            btcriver_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            source_lines_write(msg, inst, source_level_keys);
        break;
    case module_msg_read_line:
        if (inst && msg->line)
            source_line_read(msg->line, inst, source_level_keys);
        break;
    case module_msg_build_panels:
        btcriver_build_panel(msg);
        break;
    default:
        break;
    }
    source_answer(msg, btcriver_working);
}
