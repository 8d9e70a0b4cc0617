// kormel_internal.h: what the about screen's files share beside the public header.
#pragma once

#include "sources/kormel/kormel.h"

#include <cstdint>

// The render's rows of scratch, each one frame row long: three of the faded feedback image,
// the glow row, the alpha bytes' mask (0xFF000000 each pixel), the glow's last row of an odd
// render height, and three of the bright-pixel masks of the final key.
enum kormel_scratch_row : int32_t {
    kormel_row_faded = 0, // three rows
    kormel_row_glow = 3,
    kormel_row_alpha = 4,
    kormel_row_old_glow = 5,
    kormel_row_bright = 6, // three rows
    kormel_scratch_rows = 9,
};

// The feedback image (width x height), the render's two scratch frames (width x
// (height + 1)) and its scratch rows, all of the render size they were made for.
struct kormel_frames {
    uint32_t *feedback;
    uint32_t *a, *b;
    uint32_t *rows; // kormel_scratch_rows rows of width pixels
    int32_t width, height;
};
extern kormel_frames kormel_buffers;

// Makes the frames for the current render size when they are missing or of another size
// (the feedback image then starts black); false when memory ran out (nothing is then held).
bool kormel_frames_fit();

// The three face renderers of the render (r3d/face_draw.h); user is the frame drawn into.
// They read the state and the texture window that kormel_faces_prepare set.
void kormel_face_textured(void *user, int channel, obj3d_face *face);
void kormel_face_outline(void *user, int channel, obj3d_face *face);
void kormel_face_zoom_lines(void *user, int channel, obj3d_face *face);
void kormel_faces_prepare(const kormel_state &st);

// Draws the credit lines and the logo picture onto a frame of the render size.
void kormel_credits_draw(uint32_t *layer);

// The fire trail and the composite, row by row in one pass over the frames of the render
// size: the feedback image faded by the zoomed lines in z (each byte the smaller of 255 and
// line + feedback x 125 / 128) and blurred (kormel_feedback_blur); then z becomes the
// feedback image faded twice by the glow, then by the blurred logo and by the sharp logo
// (each time the smaller of 255 and that byte + z x 127 / 128). The glow is the sharp logo's
// middle row ramped up towards the frame's middle and down again (draw_gradient_rows modes 1
// and 2 over height / 2 rows each); the last row of an odd height takes the row in
// old_glow. The blurred logo's alpha is the glow's (the blur keeps the alpha of the frame it
// writes into, which held the glow).
void kormel_trail_compose(uint32_t *z, const uint32_t *sharp, const uint32_t *blurred, const uint32_t *old_glow);

// The final key of the scaled layer over z (luma_key_outline with level 250 and colour 0,
// then luma_key_copy_above with level 250) in one pass: a pixel of z whose pixel in the
// layer has B + G + R above 15 takes it; else, from linear index width + 1 through
// (height - 1) width - 2, it becomes 0 when a neighbour in the layer (index - 1, + 1,
// - width, + width) is above 15.
void kormel_key_over(uint32_t *z, const uint32_t *scaled);
