// The chain: a channel's enabled effects in pipeline order over one frame slot.
#include "core/log.h"
#include "core/modules.h"
#include "platform/platform.h"
#include "posteffects/module_internal.h"
#include "posteffects/posteffects.h"

#include <atomic>
#include <climits>

const pfx_effect *pfx_chain_table = pfx_effect_table;

namespace {

// A linked chain may run a channel from another deck's render thread: one chain at a time
// per channel.
sys_lock channel_locks[pfx_channel_count];

// Effects without code in this build, each logged once after the module's start.
std::atomic<uint8_t> absent_logged[pfx_effect_count];

void note_absent(const pfx_effect &row, int index)
{
    if (!absent_logged[index].exchange(1))
        log_format("Posteffects: effect %s is not part of this build", row.display_name);
}

int32_t sort_key(const pfx_state &state, int32_t effect)
{
    if (effect < 0 || effect >= pfx_effect_count)
        return INT32_MAX;
    return state.pipeline[effect].y;
}

} // namespace

void pfx_chain_notes_clear()
{
    for (std::atomic<uint8_t> &logged : absent_logged)
        logged.store(0);
}

void pfx_order_sort(pfx_state *state)
{
    // Insertion sort: stable, in place, and quick on an order that is sorted already.
    int32_t *order = state->effect_order;
    for (int i = 1; i < pfx_effect_count; ++i) {
        const int32_t effect = order[i];
        const int32_t key = sort_key(*state, effect);
        int j = i;
        while (j > 0 && sort_key(*state, order[j - 1]) > key) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = effect;
    }
}

void pfx_chain_run(module_msg *msg)
{
    const int channel = msg->row;
    auto *state = static_cast<pfx_state *>(msg->instance);
    if (channel < 0 || channel >= pfx_channel_count || !state)
        return;
    sys_lock_guard hold(channel_locks[channel]);
    if (state->allfx_on || msg->extra_pfx_row != -1) {
        pfx_order_sort(state);
        for (int i = 0; i < pfx_effect_count; ++i) {
            const int32_t effect = state->effect_order[i];
            if (effect < 0 || effect >= pfx_effect_count)
                continue;
            const pfx_effect &row = pfx_chain_table[effect];
            if (!row.enabled(state))
                continue;
            if (row.apply)
                row.apply(msg);
            else
                note_absent(row, effect);
        }
    }
    if (state->plusfx_on)
        msg->extra_pfx_row = state->plusfx_pos;
}
