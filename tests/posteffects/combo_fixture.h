// combo_fixture.h: combo slots filled by tests, and a channel stepped by message 2.
#pragma once

#include "core/modules.h"
#include "posteffects/combos.h"
#include "posteffects/posteffects.h"

#include <cstdio>
#include <cstdlib>

// Fills slot with a copy of state (released by combo_slots_clear, as the module's own).
inline void put_combo(int slot, const pfx_state &state, const char *name = "")
{
    auto *copy = static_cast<pfx_state *>(std::malloc(sizeof(pfx_state)));
    *copy = state;
    combo_slot &s = combo_slots[slot];
    std::free(s.state);
    s.used = 1;
    s.state = copy;
    std::snprintf(s.name, sizeof s.name, "%s", name);
}

// Empties a slot as the GUI's delete does (its selections stay).
inline void empty_combo(int slot)
{
    std::free(combo_slots[slot].state);
    combo_slots[slot].state = nullptr;
    combo_slots[slot].used = 0;
}

// Message 2 for channel c on state with the given ticks.
inline void step_channel(int c, pfx_state &state, int ticks)
{
    module_msg msg{};
    msg.row = static_cast<uint8_t>(c);
    msg.instance = &state;
    msg.time = static_cast<uint8_t>(ticks);
    posteffects_proc(module_msg_time, &msg);
}

// Runs the "combo" command line on channel c.
inline void combo_command(int c, const char *line)
{
    module_msg msg{};
    msg.row = static_cast<uint8_t>(c);
    msg.line = line;
    combos_command(&msg);
}
