// picliner_turned_photo.h: the whole photo turned on its side, for column lines whose photo
// columns lie too far apart for a block's window (a drift that spans the photo).
//
// A run of a column line reads one photo column down its rows: where the window of its
// block cannot hold it, it gathered sixteen pixels a band, each in another cache line. With
// the photo turned once a frame, a photo column's rows lie side by side and a run's band
// pixels are one load, whatever column it reads.
#pragma once

#include "platform/big_page_vector.h"
#include "sources/picliner/picliner_columns.h"

#include <cstdint>
#include <span>

// Rows of zeros kept above and below each turned photo column: a run starting or ending
// inside a band reads lanes up to fifteen rows past its own, which it leaves unblended.
constexpr int32_t picliner_turned_pad = 16;

// Whether turning the photo (pw x ph) pays for the column runs that would gather their
// pixels: those of blocks whose reads do not fit a window, one gather a band each (columns:
// each frame column's runs, as picliner_draw_columns lists them).
bool picliner_turn_pays(std::span<const picliner_column_run> runs, std::span<const picliner_column_lines> columns,
                        std::span<const picliner_block_reads> reads, int32_t pw, int32_t ph);

// out[(x - x_lo) * (ph + 2 pad) + pad + y] = photo pixel (x, y) for photo columns x_lo ..
// x_hi - 1 (by default all); the pads zero. Sixteen-lane (AVX-512) code: the caller checks
// for it.
void picliner_turn_photo(big_page_vector<uint32_t> &out, const uint32_t *photo, int32_t pw, int32_t ph,
                         int32_t x_lo = 0, int32_t x_hi = -1);
