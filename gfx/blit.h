// blit.h: clipped blits of a picture, or a rectangle of it, onto a frame.
//
// Every member takes, in this order: dst (a frame of render_size), x, y (where the source
// rectangle's top-left pixel lands), w, h (the rectangle's size; -1 means the picture's
// width, respectively height), pic, sx, sy (the rectangle's top-left pixel in the picture),
// then its own arguments. All of them clip by blit_rect_clip and so never touch a pixel
// outside the frame or the picture; a picture without pixels (or a null frame) draws nothing.
// The 32-bit members read type 2 pictures, the grey members type 1; none checks the type.
// No state persists between calls: render workers may blit into different frames at once.
#pragma once

#include <cstdint>

struct picture;

// A source rectangle and where it lands in the frame.
struct blit_rect {
    int32_t x, y;   // destination of the top-left pixel
    int32_t w, h;   // size, -1 for the picture's own
    int32_t sx, sy; // top-left pixel inside the picture
};

// The one clipping rule of the blits and the alpha drawing, for a pw x ph picture and a
// fw x fh frame: -1 sizes become the picture's; the left and top cut moves the source start;
// then the rectangle is cut to the picture; last to the frame's right and bottom edges.
// A negative sx or sy is cut like a left or top edge (those columns lie outside the
// picture), so no pixel outside either bound is ever addressed. True when something is
// left to draw; r then holds the rows and columns to process.
bool blit_rect_clip(blit_rect &r, int32_t pw, int32_t ph, int32_t fw, int32_t fh);

// d = s, all four bytes.
void img_blit(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic,
              int32_t sx, int32_t sy);

// B, G, R: d = min(s + d, 255); A unchanged.
void img_blit_add(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic,
                  int32_t sx, int32_t sy);

// B, G, R: d = min(((s * f) >> 8) + d, 255) with f's low byte; A unchanged.
void img_blit_add_scaled(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                         const picture *pic, int32_t sx, int32_t sy, int32_t f);

// B, G, R: d = coltab[s][d]; A unchanged.
void img_blit_coltab(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                     const picture *pic, int32_t sx, int32_t sy);

// Into work_frame. B, G, R: t = s + d; d = t up to 255, else 511 - t; A unchanged.
void img_blit_add_fold(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic,
                       int32_t sx, int32_t sy);

// Copies every source pixel whole except those equal to key | 0xFF000000.
void img_blit_keyed(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                    const picture *pic, int32_t sx, int32_t sy, uint32_t key);

// 8-bit source: d = v * 0x010101 (A = 0).
void img_blit_grey(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                   const picture *pic, int32_t sx, int32_t sy);

// 8-bit source: values equal to key's low byte are skipped, others give v * 0x010101.
void img_blit_grey_keyed(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                         const picture *pic, int32_t sx, int32_t sy, uint32_t key);

// 8-bit source tinted by rgb (R, G, B bytes): d = (v*R/255) << 16 | (v*G/255) << 8 | v*B/255.
void img_blit_grey_tinted(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                          const picture *pic, int32_t sx, int32_t sy, const uint8_t *rgb);

// 8-bit source added: u = (v * f) >> 8 (f's low byte); with rgb each channel c gains
// u * c / 255, with null rgb each gains u; saturating at 255; A unchanged.
void img_blit_grey_add_tinted(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                              const picture *pic, int32_t sx, int32_t sy, int32_t f,
                              const uint8_t *rgb);

// 8-bit source blended at alpha a: a = 255 is img_blit_grey; otherwise for B, G, R
// d = (coltab[a/2][v] + coltab[127 - a/2][d]) mod 256, A unchanged.
void img_blit_grey_alpha(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                         const picture *pic, int32_t sx, int32_t sy, uint8_t a);
