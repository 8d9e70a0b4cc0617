// colors.h: the colors tool, two panels through which the operator edits the values that
// other modules read.
//
// Each of the two identical panels "MK-COLORS" holds five colour pickers bound to the five
// shared colours and, for each of mk-3d's three dot layers, two numbers, seven fader bars
// and a toggle bound to that layer's settings (sources/kit/shared_values.h). The items bind
// to those module-wide records directly, so an edit reaches every deck at once and shows in
// both panels. The tool draws nothing, takes no input of its own and keeps one byte of
// state that nothing reads.
//
// The procedure is colors_proc (sources/module_procs.h): message 11 hands back the two
// panels (built at the first message 11), every message answers the 1-byte state. Its
// registry row "colors" is a tool, enabled by "tool_colors".
#pragma once

#include "core/modules.h"

#include <cstdint>

// The tool's state: one byte, never read or written.
extern uint8_t colors_working;

// Message 11: both panels, in the answer's two slots.
void colors_build_panels(module_msg *msg);
