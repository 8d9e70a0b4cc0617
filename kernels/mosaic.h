// mosaic.h: run-repeat mosaics and the 8x8 / 16x16 cell mosaics.
#pragma once

#include <cstdint>

// Four planes TL, TR, BL, BR of 256 weights, entry i * 16 + k for row i, column k of a 16x16
// cell: floor(255 (16 - i)(16 - k) / 256) and its companions. 8x8 cells use the entries at
// (2r, 2c). Filled by mosaic_weight_tables_init, only read afterwards.
struct mosaic_weights {
    uint8_t tl[256], tr[256], bl[256], br[256];
};
extern mosaic_weights mosaic_weight_tables;
void mosaic_weight_tables_init();

// In place on *frame_ref: each pixel takes the first pixel of its run of n along rows and
// columns (type 0), rows (1) or columns (2). Any size; another type or n < 1 changes nothing.
void mosaic_repeat(uint32_t **frame_ref, int type, int n);

// In place: every whole s x s cell takes its top-left pixel (all four bytes).
void mosaic8_plain(uint32_t **frame_ref);
void mosaic16_plain(uint32_t **frame_ref);

// Two-buffer kernels (channel_frames.h). Each cell becomes the bilinear blend, by the weight
// tables (B, G and R, >> 8), of four corner colours: the top-left pixels of the cell and of
// its right, lower and lower-right neighbours (the _bilinear ones; the right neighbour of the
// last column is the first pixel of the next row, the lower neighbour of the last row is the
// spare row, and the lower-right sample of the bottom-right cell, which would lie past the
// spare row, is the spare row's last pixel), or the floor means of the cell's four quadrants
// (the _avg ones). The work frame's alpha bytes are not written. Pixels outside whole cells
// (a size that is not a multiple of the cell) are copied from the input unchanged.
void mosaic8_bilinear(uint32_t **frame_ref, uint32_t **work_ref);
void mosaic8_bilinear_avg(uint32_t **frame_ref, uint32_t **work_ref);
void mosaic16_bilinear(uint32_t **frame_ref, uint32_t **work_ref);
void mosaic16_bilinear_avg(uint32_t **frame_ref, uint32_t **work_ref);
