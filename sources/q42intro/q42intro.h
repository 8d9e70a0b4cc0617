// q42intro.h: the q42intro source, a 3.2-second logo intro.
//
// A stored mark of straight segments (q42intro_logo, "Q42" in 50 segments within 0..127 x
// 0..18, its point (64, 8) on the frame centre) grows out of the centre for 1.6 s; then, in
// every frame, each segment is drawn as a line, left out, or replaced by two growing circles
// at its ends, by draws of the thread's rand(); from 3.2 s on the frame stays black. All in
// green (0, 255, 0). The time is the engine clock since the deck's reset (the deck's speed
// does not change the pace); the state is that start time alone, 4 bytes.
//
// No panels, no state lines, no keys. The procedure is q42intro_proc
// (sources/module_procs.h), registry row "q42intro" (short name "q42intro", eight characters).
#pragma once

#include "core/modules.h"

#include <cstdint>
#include <span>

struct q42intro_state {
    int32_t start_ms; // engine time at the last reset
};
static_assert(sizeof(q42intro_state) == 4);

// One segment in logo units, x to the right and y downwards; x1 = -1 ends a table.
struct logo_segment {
    int32_t x1, y1, x2, y2;
};

extern q42intro_state q42intro_working;

// The stored mark: 50 segments and the end record.
constexpr int q42intro_logo_records = 51;
extern const logo_segment q42intro_logo[q42intro_logo_records];

// Message 4: one frame of the intro into frame, for the segments of logo up to its end record
// (an empty table, or one starting with the end record, draws nothing).
void q42intro_render(const q42intro_state &inst, uint32_t *frame, std::span<const logo_segment> logo);
