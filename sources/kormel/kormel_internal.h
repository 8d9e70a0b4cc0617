// kormel_internal.h: what the about screen's files share beside the public header.
#pragma once

#include "sources/kormel/kormel.h"

#include <cstdint>

// The feedback image (width x height) and the render's two scratch frames (width x
// (height + 1)), all of the render size they were made for.
struct kormel_frames {
    uint32_t *feedback;
    uint32_t *a, *b;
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
