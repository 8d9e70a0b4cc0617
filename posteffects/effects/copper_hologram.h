// copper_hologram.h: COPPER, hologram and SHARPEN.
//
// COPPER smears the column or row just inside a band at the left, right, top or bottom
// edge (or both edges of a pair) out to the edge, flat or ramped to black at the edge; the
// band's width follows a level (255: all but one column or row); type "all" draws nothing.
// hologram turns the frame into the four views of a pyramid hologram: the top triangle of
// the centred h x h square stays and is copied, turned a quarter, a half and three
// quarters, into the right, bottom and left triangles; left and right of the square is
// black. Frames narrower than h + 4 pixels are left as they are. SHARPEN sharpens the
// frame into the channel's work frame (kernels/sharpen.h), which then takes the slot.
#pragma once

struct module_msg;

void pfx_apply_copper(module_msg *msg);
void pfx_apply_hologram(module_msg *msg);
void pfx_apply_sharpen(module_msg *msg);
