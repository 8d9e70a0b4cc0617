// The posteffects module's message handler.
#include "posteffects/posteffects.h"

#include "core/decks.h"
#include "core/frames.h"
#include "core/modules.h"
#include "posteffects/commands.h"
#include "posteffects/module_internal.h"

#include <algorithm>
#include <cstdio>

// Dispatches module messages to the effect chain, the channel buffers and the commands, and
// answers with the address and size of one shared working state. Messages that act on a single
// chain take its state from msg->instance, while the two queries at the end look it up through the
// deck glue's channel table. Reset, step, copy and swap range-check the channel before using it
// for per-channel data.
void (*pfx_gui_reset_layout)(pfx_state *working_state) = nullptr;

namespace {

pfx_state *instance_of(module_msg *msg) { return static_cast<pfx_state *>(msg->instance); }

bool is_channel(int channel) { return channel >= 0 && channel < pfx_channel_count; }

} // namespace

// Passes on a null table entry as well as rejecting a bad channel, so callers must test the
// result.
pfx_state *pfx_channel_state(int channel)
{
    // The deck glue holds posteffects states only while this module's procedure is installed.
    if (!is_channel(channel) || deck_pfx_channels.state_size != static_cast<int32_t>(sizeof(pfx_state)))
        return nullptr;
    return static_cast<pfx_state *>(deck_pfx_channels.channels[channel]);
}

void pfx_reset(int channel)
{
    // The working state is reset even for a channel outside 0..3; only the per-channel clearing is
    // skipped. Defaults come before the layout hook because they zero the pipeline positions the
    // hook writes.
    pfx_state_set_defaults(&pfx_working_state, render_size.width, render_size.height);
    if (pfx_gui_reset_layout)
        pfx_gui_reset_layout(&pfx_working_state);
    if (!is_channel(channel))
        return;
    pfx_channel_clear(&pfx_channels[channel]);
    pfx_buffers_clear_for_reset(channel);
}

void posteffects_proc(uint32_t code, module_msg *msg)
{
    const int channel = msg->row;
    // Only the low byte selects the message, so 0x104 acts as 4. Unknown codes still receive the
    // reply fields set below the switch.
    switch (code & 0xFF) {
    case module_msg_load:
        pfx_module_init();
        break;
    case module_msg_reset:
        pfx_reset(channel);
        break;
    case module_msg_time:
        if (is_channel(channel) && instance_of(msg))
            pfx_channel_step(channel, instance_of(msg), msg->time);
        break;
    case module_msg_input:
        pfx_input(msg);
        break;
    case module_msg_write_state:
        pfx_write_state(msg);
        break;
    case module_msg_read_line:
        pfx_command(msg);
        break;
    case module_msg_render:
        pfx_chain_run(msg);
        break;
    case module_msg_copied:
        if (is_channel(channel) && is_channel(msg->other_row) && instance_of(msg)) {
            pfx_buffers_copy(channel, msg->other_row, *instance_of(msg));
            // Table keys that still matched would keep tables built for the previous contents in
            // use, so -1 forces a rebuild.
            pfx_state_invalidate_tables(instance_of(msg));
        }
        break;
    case module_msg_shutdown:
        for (vectorize_pool &pool : pfx_vectorize_pools)
            pfx_vectorize_points_free(&pool);
        break;
    case module_msg_swapped:
        if (is_channel(msg->rows[0]) && is_channel(msg->rows[1]))
            pfx_buffers_swap(msg->rows[0], msg->rows[1]);
        break;
    case module_msg_rotated:
        if (instance_of(msg))
            pfx_state_invalidate_tables(instance_of(msg));
        // Rotating on every row's message would move the buffers repeatedly, so row 0 alone
        // triggers it.
        if (channel == 0)
            pfx_buffers_rotate(msg->rotate_four != 0);
        break;
    case module_msg_pasted:
        if (instance_of(msg))
            pfx_state_invalidate_tables(instance_of(msg));
        break;
    default:
        break;
    }
    msg->state = &pfx_working_state;
    msg->state_size = static_cast<int32_t>(sizeof(pfx_state));
    msg->result = pfx_working_state.screenshot_hold;
}

int pfx_active_count(int channel)
{
    pfx_state *state = pfx_channel_state(channel);
    if (!state)
        return 0;
    int count = 0;
    for (int i = 0; i < pfx_effect_count; ++i) {
        // Entries outside 0..59 are skipped before they can index the effect table.
        const int32_t effect = state->effect_order[i];
        if (effect >= 0 && effect < pfx_effect_count && pfx_effect_table[effect].enabled(state))
            ++count;
    }
    return count;
}

void pfx_active_names(int channel, char *out, int out_size)
{
    if (!out || out_size <= 0)
        return;
    out[0] = '\0';
    pfx_state *state = pfx_channel_state(channel);
    if (!state)
        return;
    int listed = 0;
    size_t used = 0;
    for (int i = 0; i < pfx_effect_count; ++i) {
        const int32_t effect = state->effect_order[i];
        if (effect < 0 || effect >= pfx_effect_count || !pfx_effect_table[effect].enabled(state))
            continue;
        // Continues rather than breaks, so the enabled tests of later effects still run after four
        // names.
        if (listed++ >= 4)
            continue;
        const int n = std::snprintf(out + used, static_cast<size_t>(out_size) - used, "%s\n",
                                    pfx_effect_table[effect].display_name);
        // snprintf returns the untruncated length, so the sum is capped at the terminator's place:
        // with out_size 8, used 5 and n 6 give 7, leaving one byte for later calls.
        if (n > 0)
            used = std::min(used + static_cast<size_t>(n), static_cast<size_t>(out_size) - 1);
    }
}
