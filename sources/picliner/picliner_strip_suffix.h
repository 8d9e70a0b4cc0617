// picliner_strip_suffix.h: a frame row under many strips, each pixel worked out from the last
// strips over it rather than by blending every strip in turn.
//
// Under the built-in blend table a strip's blend maps each colour byte d of a frame pixel to
// floor(h s / 127) + floor((127 - h) d / 127), s the photo's byte and h the pixel's table row
// (picliner_composite.h): a map that never falls as d rises (and never passes 255, so the
// bytes do not carry into one another). A run of such maps is again such a map, so for every
// start value d its result lies between its results from 0 and from 255. Where those two are
// equal the run's result is the same for every start value: it is the result of the whole
// row's strips, whatever the frame and the earlier strips made of the pixel. So each pixel's
// last K strips are run from 0 and from 255 in every colour byte; where the runs end equal,
// that is the pixel's colour; where they do not, K doubles, and once K takes the row's first
// strip the run starts from the frame's own pixel and is the pixel's colour as it stands.
// Either way each colour byte is, byte for byte, what blending every strip in turn gives.
//
// The A byte does not settle that way (each strip raises it by (A x alpha) >> 8 of its photo
// pixel, saturating at 255), but a chain of saturating additions of amounts of 0 or more is
// the capped sum: min(255, min(255, a + b) + c) = min(255, a + b + c). So the A byte is the
// frame's A plus the rises of all the row's strips, at most 255: one sum over the strips of
// opaque photo rows (the same rise for every pixel) and per pixel over the others.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// One strip's blend of a frame row: frame column x takes photo[at + x] at alpha, count times.
// opaque: every photo pixel the strip reads in that row has A 255.
struct picliner_row_blend {
    int64_t at;
    int32_t count;
    uint8_t alpha, opaque;
};

// The blends of one frame row over columns lo .. hi - 1, each of which every blend covers,
// in the order they are drawn.
struct picliner_row_blends {
    std::span<const picliner_row_blend> blends;
    int32_t lo, hi;
};

// The first number of last blends to run, for blends that pull the runs together as fast as
// their alphas do on opaque photo pixels; 0 when even the last half of them would not settle
// most pixels, so that blending every one in turn costs less.
int32_t picliner_row_suffix_window(std::span<const picliner_row_blend> blends);

// Row pixels lo .. hi - 1 as blending every blend in turn into them gives (through
// picliner_composite, the built-in blend table), from each pixel's last blends, in blocks of
// sixteen pixels (block b holds columns 16 b .. 16 b + 15 of a frame fw wide).
// settling: each block is run from its last blends, at first window of them (from
// picliner_row_suffix_window), then twice and four times as many (where every blend is opaque
// and of one table row, the window alone), but never from the first blend; a block is
// stored only where that settles every pixel of it, A byte included, and done[b] set where
// those pixels are all of the block's frame columns. Such pixels are final whatever the frame
// held, so that the frame under them need not be drawn at all.
// Else every block whose done flag is clear is run from the frame's own pixels through every
// blend. AVX-512 lanes: chosen by picliner_paths (avx512_built_in) only.
void picliner_row_suffix_avx512(uint32_t *row, int32_t fw, const uint32_t *photo, const picliner_row_blends &row_blends,
                                int32_t window, bool settling, uint8_t *done);

// blends with each run of consecutive blends that map a pixel alike (the same photo pixels,
// and the same alpha, or for opaque photo rows the same table row) made one blend of their
// summed count, held in out (which only grows: its size is not theirs). The colour bytes come
// out the same; the A rise of merged opaque blends of different alphas does not, so it is
// taken from blends themselves.
std::span<const picliner_row_blend> picliner_merge_row_blends(std::span<const picliner_row_blend> blends,
                                                               std::vector<picliner_row_blend> &out);
