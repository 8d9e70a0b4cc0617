// alpha.h: drawing 32-bit pictures over frames with transparency, through coltab.
//
// img_draw_alpha and img_composite take the blits' arguments (see gfx/blit.h, clipped by
// blit_rect_clip; -1 sizes take the picture's) and then three mode arguments:
//   use_alpha: weight each pixel by its own A byte;
//   tint:      0x00RRGGBB multiplied into the source ((s_c * t_c) >> 8), 0 for none;
//   alpha:     a constant alpha 0..255 (not used with a tint).
// Each channel becomes coltab[h][u] + coltab[127 - h][d] (in eight bits) for the mode's
// row h and source value u. A picture without pixels draws nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct picture;

// Blends pic over the frame. The destination's A byte is never written. Rows h:
//   no use_alpha, no tint: (alpha * 255) >> 9 for every pixel
//   no use_alpha, tint:    127
//   use_alpha, no tint:    s_A >> 1 at alpha 255, (s_A * alpha) >> 9 otherwise
//   use_alpha, tint:       s_A >> 1
void img_draw_alpha(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                    const picture *pic, int32_t sx, int32_t sy, uint8_t use_alpha,
                    uint32_t tint, uint8_t alpha);

// Whether coltab's rows 0..127 are the built-in ones, found once before a run of many small
// drawings: the comparison reads 32 KB, more than a short drawing costs, so img_draw_alpha
// makes it only for rows of 256 pixels or more and looks the table up for shorter ones.
struct alpha_table {
    bool built_in;
};
alpha_table alpha_table_check();

// Whether a drawing at the alpha byte a leaves the frame as it is while the table's ends are
// exact (coltab_ends_exact; the built-in table's are): its blend row, (A x a) >> 9 through
// the pixels' own alpha or (a x 255) >> 9 at a constant alpha, is 0 for every pixel when a
// is 2 or less, and row 0 adds nothing to row 127's unchanged byte. Callers that draw very
// many faint parts leave such drawings out.
inline bool alpha_draw_keeps_frame(bool ends_exact, uint32_t a)
{
    return ends_exact && a <= 2;
}

// img_draw_alpha without a tint for a caller that checked the table beforehand: drawings of
// any length then take the vector lanes where the table is the built-in one. The same pixels
// as img_draw_alpha(dst, x, y, w, h, pic, sx, sy, use_alpha, 0, alpha) while the table is
// as the check found it.
void img_draw_alpha_checked(const alpha_table &table, uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                            const picture *pic, int32_t sx, int32_t sy, uint8_t use_alpha, uint8_t alpha);

// img_draw_alpha_checked(table, dst, x, y, n, 1, pic, sx, sy, use_alpha, alpha) for a row
// segment that lies inside the frame and the picture, given its first pixels: d in the frame,
// s in the picture. The same pixels without the clip, for a caller that draws very many short
// segments and clips them itself.
void img_draw_alpha_span(const alpha_table &table, uint32_t *d, const uint32_t *s, int32_t n, uint8_t use_alpha,
                         uint8_t alpha);

// One part of a picture to draw: its w x h pixels from (sx, sy) go to (x, y).
struct alpha_part {
    int32_t x, y, w, h, sx, sy;
};

// img_draw_alpha_checked(table, dst, p.x, p.y, p.w, p.h, pic, p.sx, p.sy, 0, alpha) for each
// part p in order: the same pixels, for a caller that draws a picture in many small parts at
// one alpha (each part clipped as the blits clip). The table check, the mode and the blend
// row are taken once for all parts, parts that lie inside the frame and the picture skip the
// clip, and while one part is drawn the first rows of the next are asked for.
void img_draw_alpha_parts(const alpha_table &table, uint32_t *dst, const picture *pic, std::span<const alpha_part> parts,
                          uint8_t alpha);

// One row of n pixels drawn through the source pixels' own alpha with an alpha per pixel:
// dst[i] gets what img_draw_alpha(..., use_alpha 1, tint 0, alpha[i]) gives a single pixel
// src[i]. For a caller that draws many short runs of fading alpha row by row (the table
// checked beforehand as for img_draw_alpha_checked).
void img_draw_alpha_row(const alpha_table &table, uint32_t *dst, const uint32_t *src, const uint8_t *alpha, int32_t n);

// img_draw_alpha_row for rows rows: row i of dst (rows dst_pitch pixels apart) from row i of
// src (src_pitch apart), every row with the same n alphas. For a caller that draws a column
// band of fading alpha down many rows; dst and src must not overlap.
void img_draw_alpha_rows(const alpha_table &table, uint32_t *dst, int64_t dst_pitch, const uint32_t *src,
                         int64_t src_pitch, const uint8_t *alpha, int32_t n, int32_t rows);

// Draws pic into a layer of render size. Without use_alpha the source pixels are copied
// whole, A included. With use_alpha and a tint: as img_draw_alpha, A kept. With use_alpha
// and no tint: as img_draw_alpha, then d_A = min(255, d_A + ((s_A * alpha) >> 8)), so the
// layer collects the coverage of everything drawn into it.
void img_composite(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                   const picture *pic, int32_t sx, int32_t sy, uint8_t use_alpha,
                   uint32_t tint, uint8_t alpha);

// n pixels of row y of a picture, from column x on.
struct picture_run {
    int32_t y, x, n;
};

// The runs of a 32-bit picture's pixels that img_draw_alpha with their own alpha at full
// strength and no tint may change: those with A of 2 or more (row A >> 1 above 0), row by
// row, left to right. Empty for a picture without pixels or not of type 2.
std::vector<picture_run> img_alpha_runs(const picture &pic);

// The same as img_draw_alpha(dst, x, y, -1, -1, pic, 0, 0, 1, 0, 255), given runs as
// img_alpha_runs makes them for pic: while coltab's row 0 leaves every destination value as
// it is (coltab_ends_exact), only the runs are read and drawn, since the pixels between them
// cannot change the frame; otherwise the whole picture is drawn.
void img_draw_alpha_runs(uint32_t *dst, int32_t x, int32_t y, const picture *pic, std::span<const picture_run> runs);

// Sets the A byte of every pixel of a 32-bit picture to value.
void img_set_alpha(picture *pic, uint8_t value);

// Copies the bytes of the 8-bit picture grey into the A bytes of the 32-bit picture pic,
// pixel i from byte i (as many as both hold). When keep is 0, grey's pixel block is
// released to the heap (mem_usage is not changed) and grey->pixels becomes null; the
// caller discards that record.
void img_alpha_from_grey(picture *pic, picture *grey, uint8_t keep);
