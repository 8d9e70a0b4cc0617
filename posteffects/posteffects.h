// posteffects.h: the posteffects module, which runs a chain of effects over a deck's frame.
//
// It is called like a module procedure (core/modules.h) but outside the registry, once per
// channel: channels 0 to 3 belong to decks 0 to 3.
#pragma once

#include <cstdint>

struct module_msg;

// The posteffects module's message handler. It answers every message with its working state
// (a channel's parameter state), the state's size and its answer flag in result.
void posteffects_proc(uint32_t code, module_msg *msg);

// Loads every combo file into the combo slots through the posteffects working state.
void combos_load_all();
