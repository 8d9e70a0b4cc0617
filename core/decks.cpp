// The deck rows and the messages sent about them.
#include "core/decks.h"

#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/memory.h"
#include "platform/platform.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Rows 0 to 5 start empty (module -1) at speed 100, while the scratch row starts with module 0,
// which is a registry row number and not the mark for empty. All state pointers are null here, so
// after decks_reset the rows have no instance until decks_alloc_instances runs again.
const deck deck_rows_at_start[deck_count] = {
    {"down", "s1", -1, "", nullptr, 0, 0, 100, 0},
    {"up", "s2", -1, "", nullptr, 0, 0, 100, 0},
    {"right", "s3", -1, "", nullptr, 0, 0, 100, 0},
    {"master", "mst", -1, "", nullptr, 0, 0, 100, 0},
    {"tool", "tl", -1, "", nullptr, 0, 0, 100, 0},
    {"tool2", "tl", -1, "", nullptr, 0, 0, 100, 0},
    {"", "", 0, "", nullptr, 0, 0, 0, 0},
};

// Remainders of the time steps: unscaled, then decks 0 to 3.
int32_t step_rest_unscaled = 0;
int32_t step_rest[4] = {};

// The instance buffers as allocated (rows move between decks on rotation).
void *instance_blocks[deck_count] = {};

// fx_active of a deck may be written by the render of another deck whose channel links it.
void set_fx_active(uint32_t row, uint8_t value)
{
    // Relaxed order is enough because the byte announces no other data; it only has to be stored
    // whole when two renders write it at once.
    std::atomic_ref<uint8_t>(decks[row].fx_active).store(value, std::memory_order_relaxed);
}

// Null stands for an empty deck and also for a module number outside the registry, so callers test
// one thing. The row itself is not checked here and must be below deck_count.
module_entry *deck_module(uint32_t row)
{
    int32_t m = decks[row].module;
    if (m < 0 || m >= module_count)
        return nullptr;
    return &module_registry[m];
}

void select_mouse_layer(uint32_t row)
{
    mouse_layer_select(deck_mouse_layer(row));
}

// Only the module and the typed name go. The instance bytes, speed and flags stay as they were.
void empty_deck(uint32_t row)
{
    decks[row].module = -1;
    decks[row].state_name[0] = 0;
}

// Steps 4 and 5 of a deck message: a close request closes rows 0 to 5, a changed answer
// marks the deck.
void apply_answer(uint32_t row, module_msg *msg)
{
    // The request is cleared before the close goes out, and the close uses a message of its own,
    // so the answer in msg is still intact when changed is read below. A module that asks for both
    // leaves an emptied deck marked as changed.
    if (msg->close_request) {
        msg->close_request = 0;
        if (row <= 5) {
            module_msg close_msg{};
            deck_send(row, module_msg_close, &close_msg);
            empty_deck(row);
        }
    }
    if (msg->changed)
        decks[row].changed = 1;
}

void copy_bytes(void *dst, const void *src, int32_t size)
{
    // Null pointers, a size of zero or less and a copy onto itself are all dropped quietly, so
    // callers need not test for missing buffers. Buffers that overlap in part are not handled, as
    // memcpy forbids them.
    if (dst && src && size > 0 && dst != src)
        std::memcpy(dst, src, static_cast<size_t>(size));
}

// Copies the module's working state into the deck's instance, or back, bounded by the
// instance size.
int32_t instance_copy_size(const module_entry &m)
{
    return m.state_size < module_state_max ? m.state_size : module_state_max;
}

// Message 4 into the held frame, steps 2 to 4 of a render.
void render_module(uint32_t row, uint32_t **holder, uint8_t panel_a, uint8_t panel_b)
{
    select_mouse_layer(row);
    int32_t layer = deck_layer(row);
    module_msg msg{};
    // This points at a local variable, so the module may use it only until its procedure returns.
    msg.input = &layer;
    msg.focus = deck_has_focus(row);
    msg.speed = decks[row].speed;
    msg.frame = holder;
    msg.panel_flag_a = panel_a;
    msg.panel_flag_b = panel_b;
    msg.row = static_cast<uint8_t>(row);

    module_entry *m = deck_module(row);
    if (!m) {
        // An empty deck must still wipe the held frame, or the picture that was in it before would
        // stay visible.
        frame_clear(*holder);
        return;
    }
    msg.close_request = 0;
    msg.changed = 0;
    msg.instance = decks[row].state;
    m->proc(module_msg_render, &msg);
    // A close request made while rendering is served after the module has drawn, so this frame
    // keeps its picture and the next one is cleared.
    apply_answer(row, &msg);
}

// Posteffects message 4 for one channel on the held frame.
void render_channel(uint32_t channel, uint32_t **holder, module_msg *msg)
{
    select_mouse_layer(channel);
    msg->row = static_cast<uint8_t>(channel);
    msg->instance = deck_pfx_channels.channels[channel];
    msg->frame = holder;
    // Without a posteffects module the result stays as the message had it, which is 0 for the
    // zeroed message of deck_render.
    if (pfx_module_proc)
        pfx_module_proc(module_msg_render, msg);
    set_fx_active(channel, msg->result);
}

} // namespace

// These values repeat deck_rows_at_start, so that decks_reset restores exactly the state the
// program starts in. Change both tables together.
deck decks[deck_count] = {
    {"down", "s1", -1, "", nullptr, 0, 0, 100, 0},
    {"up", "s2", -1, "", nullptr, 0, 0, 100, 0},
    {"right", "s3", -1, "", nullptr, 0, 0, 100, 0},
    {"master", "mst", -1, "", nullptr, 0, 0, 100, 0},
    {"tool", "tl", -1, "", nullptr, 0, 0, 100, 0},
    {"tool2", "tl", -1, "", nullptr, 0, 0, 100, 0},
    {"", "", 0, "", nullptr, 0, 0, 0, 0},
};
int32_t focus_layer = 0;
deck_pfx_glue deck_pfx_channels = {};
module_proc pfx_module_proc = nullptr;
int32_t gui_source_panel_rows[2] = {-1, -1};

int32_t deck_layer(uint32_t row)
{
    if (row <= 3)
        return static_cast<int32_t>(row);
    return row == 4 ? 8 : -1;
}

int32_t deck_mouse_layer(uint32_t row)
{
    return row <= 4 ? static_cast<int32_t>(row) + 3 : 7;
}

uint8_t deck_has_focus(uint32_t row)
{
    int32_t layer = deck_layer(row);
    // The test for layer >= 0 keeps rows 5 and 6, whose layer is -1, from matching a focus_layer
    // of -1.
    if (layer >= 0 && focus_layer == layer)
        return 1;
    // Layer 4 is shared: with focus_layer 4, rows 0 and 1 both answer 1, while row 4 answers 0
    // because its own layer is 8.
    return (row <= 1 && focus_layer == 4) ? 1 : 0;
}

void deck_send(uint32_t row, uint32_t code, module_msg *msg)
{
    // Both answers are cleared before any early return, so a caller that reads them after a
    // message to an empty deck or a bad row finds 0 and not old values.
    msg->close_request = 0;
    msg->changed = 0;
    if (row >= deck_count)
        return;
    module_entry *m = deck_module(row);
    if (!m)
        return;
    select_mouse_layer(row);
    msg->row = static_cast<uint8_t>(row);
    msg->instance = decks[row].state;
    m->proc(code, msg);
    // After this the caller can still read changed, but close_request comes back as 0 because it
    // has been dealt with.
    apply_answer(row, msg);
}

void deck_close(uint32_t row)
{
    if (row > 5)
        return;
    module_msg msg{};
    deck_send(row, module_msg_close, &msg);
    // deck_send does nothing for an empty deck, so this call is what clears a typed name there.
    empty_deck(row);
}

// Calls the module directly instead of through deck_send, so a close request or a changed answer
// to the reset is not acted on; only wants_steps is taken from the reply.
void deck_reset(uint32_t row)
{
    if (row > 5)
        return;
    module_entry *m = deck_module(row);
    if (!m)
        return;
    select_mouse_layer(row);
    module_msg msg{};
    msg.row = static_cast<uint8_t>(row);
    msg.wants_steps = 0;
    msg.instance = decks[row].state;
    m->proc(module_msg_reset, &msg);
    decks[row].wants_steps = msg.wants_steps;
    // The module resets its own working state, so the copy has to come after the message; before
    // it, the deck would receive the old values.
    copy_bytes(decks[row].state, m->state, instance_copy_size(*m));
}

// The working state belongs to the registry entry, so decks holding the same module share it. A
// load overwrites what another such deck left there; store that first if it is still needed.
void deck_state_load(uint32_t row)
{
    if (row > 5)
        return;
    if (module_entry *m = deck_module(row))
        copy_bytes(m->state, decks[row].state, instance_copy_size(*m));
}

void deck_state_store(uint32_t row)
{
    if (row > 5)
        return;
    if (module_entry *m = deck_module(row))
        copy_bytes(decks[row].state, m->state, instance_copy_size(*m));
}

void deck_copy(uint32_t src, uint32_t dst, uint8_t with_pfx)
{
    if (src >= deck_count || dst >= deck_count)
        return;
    // Copying a deck onto itself would close it first and then find an empty source: the
    // deck keeps its module and state instead.
    const bool self = src == dst;
    if (!self) {
        // The old module of the target hears of its end while its instance is still intact. The
        // scratch row gets no close message and is simply overwritten.
        if (dst <= 5) {
            module_msg close_msg{};
            deck_send(dst, module_msg_close, &close_msg);
            empty_deck(dst);
        }
        // An empty source makes the target empty too, and then no message 8 follows. Speed and
        // flags are not copied.
        decks[dst].module = decks[src].module;
        if (module_entry *m = deck_module(dst))
            copy_bytes(decks[dst].state, decks[src].state, instance_copy_size(*m));
    }
    // Sent after the instance copy, so the module already finds the new state in its instance.
    if (deck_module(dst)) {
        module_msg msg{};
        deck_send(dst, module_msg_copied, &msg);
    }
    if (with_pfx && src <= 3 && dst <= 3) {
        if (!self)
            copy_bytes(deck_pfx_channels.channels[dst], deck_pfx_channels.channels[src],
                       deck_pfx_channels.state_size);
        module_msg msg{};
        // The channel learns which row its bytes came from; for a deck copied onto itself that is
        // its own number.
        msg.other_row = static_cast<uint8_t>(src);
        deck_pfx_send(dst, module_msg_copied, &msg);
    }
}

void deck_swap(uint32_t a, uint32_t b, uint8_t with_pfx)
{
    if (a >= deck_count || b >= deck_count)
        return;
    // Every message 10 names both rows, so that a module can exchange its tables of rows.
    const uint8_t rows[2] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
    // Two different modules each get a message. When both decks hold the same module, one message
    // is enough, since its procedure finds both rows in it; a second would make it exchange its
    // tables back again.
    if (decks[a].module != decks[b].module) {
        module_msg msg{};
        std::memcpy(msg.rows, rows, sizeof rows);
        deck_send(a, module_msg_swapped, &msg);
        module_msg msg_b{};
        std::memcpy(msg_b.rows, rows, sizeof rows);
        deck_send(b, module_msg_swapped, &msg_b);
    } else {
        module_msg msg{};
        std::memcpy(msg.rows, rows, sizeof rows);
        deck_send(a, module_msg_swapped, &msg);
    }

    if (a != b) {
        deck &da = decks[a];
        deck &db = decks[b];
        void *scratch = decks[6].state;
        if (scratch != da.state && scratch != db.state) {
            // The buffers stay with their rows and the contents move, through the scratch row's
            // buffer. The full module_state_max bytes are exchanged because the two modules can
            // have states of different sizes, so the instance buffers must be at least that long.
            copy_bytes(scratch, da.state, module_state_max);
            copy_bytes(da.state, db.state, module_state_max);
            copy_bytes(db.state, scratch, module_state_max);
        }
        // The remaining fields are exchanged one by one so that name and short_name stay with
        // their row.
        std::swap(da.module, db.module);
        char name[sizeof da.state_name];
        std::memcpy(name, da.state_name, sizeof name);
        std::memcpy(da.state_name, db.state_name, sizeof name);
        std::memcpy(db.state_name, name, sizeof name);
        std::swap(da.fx_active, db.fx_active);
        std::swap(da.changed, db.changed);
        std::swap(da.speed, db.speed);
        std::swap(da.wants_steps, db.wants_steps);
    }

    if (with_pfx && a <= 3 && b <= 3) {
        module_msg msg{};
        msg.rows[0] = static_cast<uint8_t>(a);
        msg.rows[1] = static_cast<uint8_t>(b);
        // The message goes out before the pointers change places, so the module still finds each
        // channel under its old number.
        deck_pfx_send(a, module_msg_swapped, &msg);
        sys_swap_pointers(deck_pfx_channels.channels[a], deck_pfx_channels.channels[b]);
    }
}

void decks_rotate(uint8_t four, uint8_t with_pfx)
{
    const uint32_t n = four ? 4 : 3;
    // Every module hears of the rotation while its deck is still in the old row; the rows move
    // only after this loop.
    for (uint32_t row = 0; row < n; ++row) {
        module_msg msg{};
        msg.rotate_four = four ? 1 : 0;
        deck_send(row, module_msg_rotated, &msg);
    }
    deck last = decks[n - 1];
    // Runs from the top down so that each row is read before it is overwritten. With n = 3, row 2
    // takes row 1, row 1 takes row 0, and row 0 gets the saved row 2; deck 3 stays put. The state
    // pointers travel with the rows, so no instance bytes are copied.
    for (uint32_t row = n - 1; row > 0; --row)
        decks[row] = decks[row - 1];
    decks[0] = last;

    if (with_pfx) {
        for (uint32_t channel = 0; channel < n; ++channel) {
            module_msg msg{};
            msg.rotate_four = four ? 1 : 0;
            deck_pfx_send(channel, module_msg_rotated, &msg);
        }
        void *last_channel = deck_pfx_channels.channels[n - 1];
        for (uint32_t channel = n - 1; channel > 0; --channel)
            deck_pfx_channels.channels[channel] = deck_pfx_channels.channels[channel - 1];
        deck_pfx_channels.channels[0] = last_channel;
    }
}

void deck_render(uint32_t row, uint32_t **holder)
{
    // Has to live until the function returns, because the mouse layer selections for the module
    // and for the channels go into this copy.
    input_render_copy own_input;
    if (!holder)
        holder = &work_frame;
    if (row > 4) {
        frame_clear(*holder);
        return;
    }
    render_module(row, holder, 0, 0);

    // The tool deck never gets a channel, and the master only when the setting asks for it.
    const bool with_pfx = row <= 2 || (row == 3 && engine_settings.master_with_fx);
    if (!with_pfx)
        return;
    module_msg msg{};
    // Must be set before the call: the zeroed message would otherwise name channel 0 as a link.
    msg.extra_pfx_row = -1;
    render_channel(row, holder, &msg);
    // Read before the second call, so a link is followed one step only. If deck 1 links channel 2,
    // channel 1 runs and then channel 2 over the same frame, and this render writes deck 2's
    // fx_active.
    const int32_t extra = msg.extra_pfx_row;
    if (extra >= 0 && extra <= 3)
        render_channel(static_cast<uint32_t>(extra), holder, &msg);
}

void deck_render_source(uint32_t row, uint32_t **holder)
{
    input_render_copy own_input;
    if (!holder)
        holder = &work_frame;
    if (row > 3) {
        frame_clear(*holder);
        return;
    }
    // The flags tell the module that a GUI source panel edits a deck holding the same
    // module: the panel works on the module's working state.
    uint8_t flags[2] = {0, 0};
    // An empty deck is left out here, since its -1 would match a panel that edits another empty
    // deck.
    if (engine_settings.gui_shown && decks[row].module >= 0) {
        for (int p = 0; p < 2; ++p) {
            int32_t edited = gui_source_panel_rows[p];
            // Modules are compared, not rows: a panel that edits deck 2 also sets the flag for
            // deck 0 when both hold the same module.
            if (edited >= 0 && edited < deck_count && decks[edited].module == decks[row].module)
                flags[p] = 1;
        }
    }
    render_module(row, holder, flags[0], flags[1]);
}

uint8_t deck_pfx_send(uint32_t channel, uint32_t code, module_msg *msg)
{
    if (channel > 3)
        return 0;
    msg->row = static_cast<uint8_t>(channel);
    select_mouse_layer(channel);
    msg->instance = deck_pfx_channels.channels[channel];
    if (pfx_module_proc)
        pfx_module_proc(code, msg);
    // The result is kept for every kind of message, not just for renders, so fx_active follows the
    // latest answer of the channel.
    set_fx_active(channel, msg->result);
    return msg->result;
}

void deck_pfx_state_load(uint32_t channel)
{
    if (channel > 3)
        return;
    select_mouse_layer(channel);
    // Until state_size and work_state have been filled in, copy_bytes finds nothing to copy and
    // the call has no effect.
    copy_bytes(deck_pfx_channels.work_state, deck_pfx_channels.channels[channel],
               deck_pfx_channels.state_size);
}

void deck_pfx_state_store(uint32_t channel)
{
    if (channel > 3)
        return;
    copy_bytes(deck_pfx_channels.channels[channel], deck_pfx_channels.work_state,
               deck_pfx_channels.state_size);
}

void deck_pfx_reset(uint32_t channel)
{
    if (channel > 3)
        return;
    module_msg msg{};
    deck_pfx_send(channel, module_msg_reset, &msg);
    // As in deck_reset, the message renews the working state first and the channel then takes its
    // copy of it.
    copy_bytes(deck_pfx_channels.channels[channel], deck_pfx_channels.work_state,
               deck_pfx_channels.state_size);
}

void decks_time_advance(int32_t ms)
{
    step_rest_unscaled += ms;
    // Whole 20 ms steps are taken out and the rest is carried to the next frame. Two frames of 17
    // ms give 0 steps with 17 left, then 34 / 20 = 1 step with 14 left.
    const int32_t unscaled_steps = step_rest_unscaled / 20;
    step_rest_unscaled -= unscaled_steps * 20;

    int32_t scaled[4];
    int32_t steps[4];
    for (int d = 0; d < 4; ++d) {
        // At speed 150 a frame of 16 ms counts as 24 ms, which is one step with 4 ms carried over.
        // The product is formed in 64 bits so that it cannot overflow.
        scaled[d] = static_cast<int32_t>(static_cast<int64_t>(decks[d].speed) * ms / 100);
        step_rest[d] += scaled[d];
        steps[d] = step_rest[d] / 20;
        step_rest[d] -= steps[d] * 20;
    }

    module_msg msg{};
    for (uint32_t d = 0; d < 4; ++d) {
        // The unit depends on the module: for 40 scaled ms and no rest, one that wants steps
        // receives 2 and the others receive 40. The rest is kept up for both kinds, so wants_steps
        // can change at any time.
        msg.time = static_cast<uint8_t>(decks[d].wants_steps ? steps[d] : scaled[d]);
        msg.input = &input_state;
        deck_send(d, module_msg_time, &msg);
    }

    if (tools_loaded) {
        deck_send(4, module_msg_time, &msg);
        // The faders allocate the tool deck's frame; until they have, there is none to fill.
        if (mixer_mode == 8 && fader_tool_deck_frame)
            deck_render(4, &fader_tool_deck_frame);
    }

    // Module 0 counts as no overcontrol module here. This module belongs to no deck, so it runs on
    // unscaled time.
    if (overcontrol_module > 0 && overcontrol_module < module_count) {
        msg.time = static_cast<uint8_t>(unscaled_steps);
        module_registry[overcontrol_module].proc(module_msg_time, &msg);
    }

    // Set again because msg may still hold a deck's time. Channels get unscaled steps, so a deck's
    // speed does not change the pace of its effects.
    msg.time = static_cast<uint8_t>(unscaled_steps);
    for (uint32_t channel = 0; channel < 4; ++channel)
        deck_pfx_send(channel, module_msg_time, &msg);
}

void decks_alloc_instances(int32_t size)
{
    for (int row = 0; row < deck_count; ++row) {
        // Released through instance_blocks and not through the rows, whose pointers may have moved
        // in a rotation. Until the second loop has run, the rows still point at freed memory, so
        // no message may be sent in between.
        std::free(instance_blocks[row]);
        instance_blocks[row] = nullptr;
    }
    for (int row = 0; row < deck_count; ++row) {
        void *block = nullptr;
        alloc_mem(&block, size, 0);
        instance_blocks[row] = block;
        // Gives every row its own block again, whatever order earlier rotations had left.
        decks[row].state = block;
    }
}

void decks_reset()
{
    for (int row = 0; row < deck_count; ++row) {
        std::free(instance_blocks[row]);
        instance_blocks[row] = nullptr;
    }
    // The buffers had to be freed first, as this sets every state pointer to null. No close
    // messages are sent, so modules do not hear of the reset.
    std::memcpy(decks, deck_rows_at_start, sizeof decks);
    focus_layer = 0;
    step_rest_unscaled = 0;
    for (int32_t &rest : step_rest)
        rest = 0;
    for (void *&channel : deck_pfx_channels.channels) {
        // The channel states are owned here and must come from malloc or a relative of it. The
        // working state belongs to the posteffects module, so its pointer is only dropped.
        std::free(channel);
        channel = nullptr;
    }
    deck_pfx_channels.state_size = 0;
    deck_pfx_channels.work_state = nullptr;
}
