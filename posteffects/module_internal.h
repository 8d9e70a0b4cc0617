// module_internal.h: the parts of the posteffects module that posteffects_proc calls.
#pragma once

#include "posteffects/state.h"

#include <cstdint>

struct module_msg;

// Message 4: sorts the state's effect order by pipeline y and applies every enabled effect
// when the state's allfx_on is set or extra_pfx_row is not -1; then, when plusfx_on is
// set, hands plusfx_pos on in extra_pfx_row. Holds the channel's lock meanwhile.
void pfx_chain_run(module_msg *msg);

// Forgets which effects without code the chain has logged (message 0: each is logged once
// per start).
void pfx_chain_notes_clear();

// Message 2 for channel 0..3 with ticks of 20 ms: the combo fade step while a fade runs,
// else the SHIFT scroll and the automatic combo change; then the six generators, unless a
// fade ended on this frame.
void pfx_channel_step(int channel, pfx_state *state, int ticks);

// The combo steps of message 2 (combo_fade_frame and combo_autochange_frame; tests put
// recorders here). The fade step returns 1 on the frame on which the fade ends (the state
// then holds the target), else 0.
extern int (*pfx_combo_fade_step)(int channel, pfx_state *state, int ticks);
extern void (*pfx_combo_autochange_step)(int channel, pfx_state *state, int ticks);

// A running fade of channel 0..3 over one frame of ticks: progress, the delux level, the
// live state rebuilt from the fade-from state and the target, and the end of the fade.
int combo_fade_frame(int channel, pfx_state *state, int ticks);

// The automatic combo change of channel 0..3 over one frame of ticks, applying to state.
void combo_autochange_frame(int channel, pfx_state *state, int ticks);

// 1 when slot 0..450 holds a combo with its state.
bool combo_held(int slot);

// Puts slot 0..450 on channel 0..3 whose state is state (combo_select's work).
void combo_apply(int channel, pfx_state *state, int slot);

// The state of channel 0..3 as the deck glue holds it, or null (also when the glue holds
// states of another size: another procedure is installed in this module's place).
pfx_state *pfx_channel_state(int channel);

// Per-channel buffers (module_data.h).
void pfx_buffers_alloc();
void pfx_buffers_release();
// Message 8: what the destination's state uses, copied from channel src to dst.
void pfx_buffers_copy(int dst, int src, const pfx_state &dst_state);
// Message 10: channels a and b exchange their buffers.
void pfx_buffers_swap(int a, int b);
// Message 15 at channel 0: frame buffers move one channel on (0 to 1 to 2 to 0, or with
// four 2 to 3 to 0).
void pfx_buffers_rotate(bool four);
// Message 1: the channel's offset table, feedback and merge frames become zero.
void pfx_buffers_clear_for_reset(int channel);
