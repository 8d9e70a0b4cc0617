// launchpad.h: the launchpad tool, which plays two automatic parts of a live set from the
// engine's time step.
//
// The random trigger: while randomize is on, every time step draws an interval of
// trigger_time ms plus rand() % trigger_rand (when trigger_rand is above 0); once more
// than that has passed since the last trigger, the grid controller's launcher picks one of
// its enabled record targets at random as the next record to start
// (launchpad_pick_random_sample) and, with crossfade on, a scene fade of fade_type (cross,
// adds, blow) and fade_time ms starts from the current output (state 3, parameter 100).
// The sound follower: while fft is on, each band k of 256 spectrum values from band_pos[k]
// whose gain band_mul[k] is not 0 sets the random, sine or frequency amount
// (band_target[k] 0, 1, 2) of cross-fade k's generator to gain x sum, truncated and held to
// the mixer's range 0..127.
//
// Limits: the tool works on its working state only (the panel edits it, message 2 reads
// it); a deck reset leaves it as it is, the defaults come at load. Band starts outside
// 0..768 are held there, so a band always lies inside the 1024 values. The time since the
// last trigger is module-wide and starts at 0 with the program. Core thread only.
//
// The procedure is launchpad_proc (sources/module_procs.h), registry row "launchpad", a
// tool enabled by "tool_launchpad"; it runs while it sits in the tool row, which gets
// message 2 every frame.
#pragma once

#include "core/modules.h"

#include <cstddef>
#include <cstdint>

struct launchpad_tool_state {
    uint8_t randomize;      // the random trigger is on
    uint8_t crossfade;      // each trigger starts a scene fade
    int32_t trigger_time;   // base interval between triggers, ms
    int32_t trigger_rand;   // random part of the interval, ms; 0 = none
    uint8_t fade_type;      // 0 cross, 1 adds, 2 blow
    int32_t fade_time;      // ms
    uint8_t fft;            // the sound follower is on
    int32_t band_mul[3];    // gain of bands 1..3
    int32_t band_pos[3];    // first spectrum value of bands 1..3
    uint8_t band_target[3]; // what band k drives of cross-fade k's generator: 0 random, 1 sine, 2 frequency
};
static_assert(sizeof(launchpad_tool_state) == 52);
static_assert(offsetof(launchpad_tool_state, band_mul) == 24);
static_assert(offsetof(launchpad_tool_state, band_target) == 48);

extern launchpad_tool_state launchpad_tool_working;

// Engine time of the last trigger (0 at program start) and the interval the last time step
// drew.
extern int32_t launchpad_last_trigger_ms;
extern int32_t launchpad_trigger_interval_ms;

// Message 0: the defaults (trigger every 10000 ms, fade 250 ms, bands at 0, 256, 512, every
// switch and gain 0).
void launchpad_tool_defaults(launchpad_tool_state &s);

// Message 2: the trigger, then the follower, at engine time now_ms.
void launchpad_tool_step(const launchpad_tool_state &s, int32_t now_ms);

// Message 11: the panel "LAUNCHPAD" in the answer's first slot.
void launchpad_tool_build_panel(module_msg *msg);
