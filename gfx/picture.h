// picture.h: the picture record and the frame convention.
//
// A picture owns a pixel block of width x height pixels, rows top down with no gap:
// type 1 holds one byte per pixel, type 2 four bytes B, G, R, A (0xAARRGGBB little-endian).
// A frame is a bare array of 32-bit pixels of render_size; the engine's own frames have one
// spare row below. No operation checks a picture's type: callers pass the right kind.
#pragma once

#include "core/frames.h" // render_size

#include <cstdint>

struct picture {
    uint8_t type;            // 1 = 8-bit, 2 = 32-bit, 0 = never held pixels
    int32_t width;
    int32_t height;
    uint8_t *pixels;         // null or width*height (type 1) / width*height*4 bytes
    // A colour-mapped TGA's palettes, only for a caller that asked the reader for them
    // (gfx/tga.h), which owns them; null in every picture the loaders hand out.
    uint8_t *palette_planes; // 768 bytes (blue, green, red planes)
    uint8_t *palette_rgb;    // 768 bytes of R, G, B triples, present with palette_planes
    int32_t alpha_kind;      // 2 when a 32-bit picture keeps its file's alpha, else 0
};

// Makes pic a zeroed 32-bit picture of w x h (an old block is freed first). 1 on success,
// 0 when memory ran out (pic then has the new type and size and null pixels).
int img_alloc_rgba(picture *pic, int32_t w, int32_t h);

// The same for an 8-bit picture.
int img_alloc_grey(picture *pic, int32_t w, int32_t h);

// Converts an 8-bit picture to 32 bits (v becomes 0x00vvvvvv). Nonzero when converted; 0
// when the picture was not 8-bit or memory ran out (it then keeps its pixels).
int img_grey_to_rgba(picture *pic);

// The pixels of an 8-bit picture as img_grey_to_rgba makes them, written to out (width x
// height 32-bit pixels); grey is left as it is.
void img_grey_to_rgba_into(const picture *grey, uint32_t *out);

// A 32-bit picture record of the render size over a frame's pixels (the record owns nothing:
// never free it), for drawing from a frame as from a picture.
picture img_frame_picture(uint32_t *frame);

// Releases the pixel block and subtracts its size from mem_usage. Leaves every field,
// pixels included, as it was: an owner that keeps the record clears pixels itself.
void picture_free(picture *pic);
