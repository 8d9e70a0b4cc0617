// rotate_stretch.h: effects that move pixels to other places.
//
// ROTATE 90 turns the centred square of a landscape frame by a quarter turn between black
// side bands, or stretches a part of the turned picture over the frame; STRETCH redraws the
// frame as a texture on a quad whose corners are pulled outward or inward; BLOCK SWAP moves
// blocks of the frame to shuffled places, the same for a given seed; ANAGLYPH builds a
// red/blue stereo picture that takes each pixel's brightness as its depth.
#pragma once

struct module_msg;

void pfx_apply_rotate_90(module_msg *msg);
void pfx_apply_stretch(module_msg *msg);
void pfx_apply_block_swap(module_msg *msg);
void pfx_apply_anaglyph(module_msg *msg);
