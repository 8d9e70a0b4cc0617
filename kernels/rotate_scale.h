// rotate_scale.h: the rotating zoom.
#pragma once

#include <cstdint>

struct picture;

// Fills the render-size frame dst with pic (a 32-bit picture) tiled endlessly, turned by
// angle (radians) and scaled (scale texture pixels per screen pixel), nearest texel, by
// stepping 16.16 texture coordinates with wrap-around. cx and cy move the start. At angle 0
// the picture appears mirrored across its diagonal. Does nothing for a picture without
// pixels, or one 16384 pixels or more on a side, or when one step would pass a whole
// period (|scale| reaching the picture's smaller side).
void rotate_scale_blit(uint32_t *dst, const picture *pic, int32_t cx, int32_t cy, float angle, float scale);
