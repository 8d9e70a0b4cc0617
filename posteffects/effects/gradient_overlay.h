// gradient_overlay.h: effects that build a second picture in the channel's work frame and
// mix it into the frame by one of the blend modes (blend_modes.h).
//
// GRAP MAP colours a fader map through a 256-entry gradient between a low and a high
// colour, shaped by a periodic wave (saw, triangle, sine, square or random) of a period
// and phase that generators may drive; it is rebuilt every run. OVERLAY places a picture
// of the posteffects picture list, centred plus an offset and optionally stepped along a
// run of list entries by a generator, either drawn straight onto the frame with its alpha
// ("alfa") or laid on black and mixed in like GRAP MAP. A level of 0 leaves the frame.
#pragma once

#include <cstdint>

struct module_msg;
struct pfx_state;

void pfx_apply_grad_map(module_msg *msg);
void pfx_apply_overlay(module_msg *msg);

// GRAP MAP's gradient for period b (a period below 1 counts as 1) and phase p: entry i is
// a pixel 0x00RRGGBB (alpha 0). The random wave draws from the calling thread's generator.
void grad_map_gradient(const pfx_state &s, int32_t b, int32_t p, uint32_t entries[256]);
