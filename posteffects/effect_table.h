// effect_table.h: the 60 posteffects, in their fixed order.
//
// The row index is an effect's identity everywhere: in a state's effect_order and pipeline
// arrays, in the state lines, on the operator screen. A row whose effect is not part of this
// build has a null apply: the chain passes over it (and says so once in the log).
#pragma once

#include "posteffects/state.h"

#include <cstdint>

struct module_msg;

// Runs an effect on the chain's message: channel in row, the channel's pfx_state in
// instance, the frame slot in frame (an effect may exchange that pointer with the channel's
// work frame, so the next effect sees its result).
using pfx_apply_fn = void (*)(module_msg *msg);

// Non-zero when the effect takes part in the chain. GAPPER's test writes the state.
using pfx_enabled_fn = uint8_t (*)(pfx_state *state);

struct pfx_effect {
    const char *display_name; // upper case, shown by the operator screen
    const char *keyword;      // used by "pipeline" lines and the state writer
    pfx_apply_fn apply;       // null: not part of this build
    pfx_enabled_fn enabled;
};

extern const pfx_effect pfx_effect_table[pfx_effect_count];
