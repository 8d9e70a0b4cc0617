// rgb_crt.h: colour-channel effects.
//
// RGB SPLIT moves the blue, green and red planes of the frame by three offsets of their
// own, with wrap-around on both axes (a positive x moves right, a positive y up); a level
// scales the offsets (type "int"), turns them one into the next around the triangle red,
// green, blue (type "rot", at full size), or both (type "int+rot"). The result is written
// into the channel's work frame, whose alpha bytes stay as they were, and takes the slot.
//
// CRT keeps one colour byte of every pixel in a repeating pattern of three: along the
// pixel sequence (type "v1": blue, green, red; alpha kept), by rows or by columns (types
// "v2", "v3": red, green, blue; alpha cleared).
#pragma once

struct module_msg;

void pfx_apply_rgb_split(module_msg *msg);
void pfx_apply_crt(module_msg *msg);
