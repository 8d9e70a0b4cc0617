// A grid-controller message taken by the frame step: page, bank or pad press.
#include "midi/midi_internal.h"

#include "core/decks.h"
#include "core/frames.h"
#include "core/modules.h"
#include "posteffects/combos.h"
#include "posteffects/state.h"

namespace {

// What a pad press asks of the layers around, done after the grid's lock is let go.
struct press_outcome {
    int32_t pfx_reset_channel = -1; // page 1, entry 0
    const char *timeline_name = nullptr; // pages 4..6 in bank 0
};

// The slot index of the n-th used combo slot (1 = the first), or -1.
int32_t used_combo_slot(int32_t n)
{
    // Counts n down at each used slot: with slots 0, 2 and 5 used, n = 2 returns slot 2. n must be
    // at least 1, because 0 would drop below zero and never match.
    for (int32_t slot = 0; slot < pfx_combo_slot_count; ++slot)
        if (combo_slots[slot].used && --n == 0)
            return slot;
    return -1;
}

// Needs launchpad_lock held by the caller. An empty pad leaves the state and the lights unchanged.
press_outcome pad_press(int32_t col, int32_t row)
{
    launchpad_state_block &s = launchpad_state;
    press_outcome out;
    const int b = s.bank[s.page];
    switch (s.page) {
    case 0: {
        const int t = (b & 1) * 64 + row * 8 + col;
        if (!s.target_data[t])
            break;
        launchpad_cursor_move_locked(col, row);
        // Bank 5 means deck 2 with source rows 8-15, because 5 >> 1 is 2 and 5 & 1 is 1.
        s.next_source_deck = b >> 1;
        // Borrowed from the target, which still owns the buffer.
        s.next_source = s.target_data[t];
        break;
    }
    case 1: {
        const int32_t n = (b & 1) * 64 + row * 8 + col;
        if (n > combo_count)
            break;
        launchpad_cursor_move_locked(col, row);
        // Entry 0 is no combo but asks for a reset of the channel's posteffects.
        if (n == 0) {
            out.pfx_reset_channel = b >> 1;
        } else if (const int32_t slot = used_combo_slot(n); slot >= 0) {
            s.next_combo_channel = b >> 1;
            s.next_combo_slot = slot;
        }
        break;
    }
    case 3: {
        const int i = row * 8 + col;
        if (i >= s.toggle_count || !s.target_data[3 * 64 + i])
            break;
        launchpad_cursor_move_locked(col, row);
        uint8_t &toggle = *s.target_data[3 * 64 + i];
        toggle = toggle == 0 ? 1 : 0;
        break;
    }
    case 4:
    case 5:
    case 6: {
        const int t = s.page * 64 + row * 8 + col;
        if (!s.target_data[t])
            break;
        // Flipped before the cursor call, which reads the flag to choose the pad's colour.
        if (b != 0)
            s.target_enabled[t] ^= 1;
        launchpad_cursor_move_locked(col, row);
        frame_clear(work_frame);
        if (b == 0) {
            s.next_record = s.target_data[t];
            out.timeline_name = s.target_name[t];
        }
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace

void launchpad_press(int32_t status, int32_t data1, int32_t data2)
{
    press_outcome out;
    {
        std::lock_guard<std::mutex> hold(launchpad_lock());
        launchpad_state_block &s = launchpad_state;
        if (status == 0xB0 && data1 >= 104 && data1 <= 111) {
            s.page = static_cast<uint8_t>(data1 - 104);
            // Nothing is sent from here; launchpad_leds_update sends the new page's lights and
            // clears the flag.
            s.leds_pending.store(1, std::memory_order_release);
            return;
        }
        // Only a note-on at full velocity counts as a press, so a release with velocity 0 ends
        // here.
        if (status != 0x90 || data2 != 127)
            return;
        // The low four bits are the column, the rest the row: note 35 is row 2, column 3.
        const int32_t col = data1 & 15;
        const int32_t row = data1 >> 4;
        if (col == 8 && row <= 7) {
            s.bank[s.page] = static_cast<uint8_t>(row);
            s.leds_pending.store(1, std::memory_order_release);
            return;
        }
        if (col > 7 || row > 7)
            return;
        out = pad_press(col, row);
    }
    // Runs after the lock's block has ended, so the layers called here may use functions that take
    // the lock.
    if (out.pfx_reset_channel >= 0) {
        module_msg msg{};
        deck_pfx_send(static_cast<uint32_t>(out.pfx_reset_channel), module_msg_reset, &msg);
    }
    // A record without a name leaves timeline_name null and adds no preset.
    if (out.timeline_name && midi_links.timeline_add_preset)
        midi_links.timeline_add_preset(out.timeline_name);
}
