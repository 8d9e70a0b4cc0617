// module_start.h: the engine's table of modules, their loading, and the posteffects set-up.
//
// The table names every registry row's procedure (sources/module_procs.h,
// demo/part/nuv.h): the engine installs it into module_registry (core/modules.h) when the
// program loads, together with the posteffects module's procedure (posteffects_proc into
// pfx_module_proc, core/decks.h).
#pragma once

// Loads every module the configuration enables ("source_%s" or "tool_%s" with the row's
// name; none with "sources_off"): message 0, logged "SOURCE > %s < loading" or
// "TOOL > %s < loading"; a module answering load_error is logged "source > %s < skipping due
// to error" and stays unloaded. The row with load state 4 receives message 0 whatever the
// configuration says but ends unloaded. Then message 13 to every loaded row, the deck
// instance buffers (module_state_max bytes each, zeroed) and the registry's noise picture.
// Core thread, once after engine start.
void modules_load();

// The posteffects set-up at start: message 0, the four channel states, the combos, then
// the 3D row table. Core thread, once after modules_load.
void engine_pfx_init();

// Puts every registry row and the values beside it back to their starting values
// (registry rows not loaded, no state). For tests that load modules more than once.
void modules_reset();
