// picliner_column_block.h: the column set's runs over one band of rows, sixteen frame columns
// at a time turned on their side.
//
// A one-pixel column's rows lie a frame row apart: blending them sixteen at a time took a
// gather and sixteen single stores for every line. Here a block of sixteen columns by the
// band's rows is turned over once (a 16 x 16 transpose), so that each column's band rows lie
// side by side in one vector, every run on those columns blends its rows there, and the block
// is turned back. Only the photo pixels are still gathered, once a run.
#pragma once

#include "sources/picliner/picliner_columns.h"
#include "sources/picliner/picliner_ready_run.h"
#include "sources/picliner/picliner_repeat_table.h"

#include <climits>
#include <cstdint>
#include <span>

// The runs (sorted by column, each one column wide, clipped) over rows y0 .. y1 - 1 (at most
// 16) of a frame fw pixels wide (a photo pw x ph), in the runs' order within each column, as
// picliner_composite_repeat_column gives them. Opaque photo pixels take AVX-512 lanes by the
// built-in formula: chosen where picliner_paths::avx512_built_in() allows.
// settled: one flag per frame row and block of sixteen columns (blocks from column 0 on),
// set where those pixels are final and left as they are (nullptr: none).
// columns: the runs of each frame column (fw of them), as picliner_draw_columns lists them.
// reads: what each block of sixteen columns reads, bounding the photo pixels turned once for
// the block's runs (a run outside them gathers its own).
// turned: the photo turned on its side from photo column turned_x0 on (picliner_turn_photo,
// every column the runs drawn read), read by the runs outside their block's window in place
// of a gather (nullptr: they gather).
// first_block .. end_block - 1: the blocks of sixteen columns drawn (by default all).
// ready: each run made ready (picliner_ready_run.h: its place in its block's window and, with
// turned, in the turned photo from turned_x0 on), indexed as runs: the runs of columns held
// split read their pixels from there (nullptr: as their own records give).
// repeat_tables: where given, the long runs at low rows that it has tables for look their
// blends up there (picliner_repeat_table.h; nullptr: blended one by one).
void picliner_column_band_avx512(uint32_t *frame, int32_t fw, const uint32_t *photo, int32_t pw, int32_t ph,
                               std::span<const picliner_column_run> runs, std::span<const picliner_column_lines> columns,
                               std::span<const picliner_block_reads> reads,
                               int32_t y0, int32_t y1, const uint8_t *settled = nullptr,
                               const uint32_t *turned = nullptr, int32_t first_block = 0,
                               int32_t end_block = INT32_MAX, int32_t turned_x0 = 0,
                               const picliner_ready_run *ready = nullptr,
                               picliner_repeat_tables *repeat_tables = nullptr);


// picliner_column_band_avx512 over rows y0 .. y1 - 1 (at most 32) as two bands of sixteen (or one
// where they are fewer): the blocks whose columns are all worked out from their last runs over
// both bands take both at once, each column's two bands blended side by side
// (picliner_column_suffix_pair); the others band by band. Every pixel ends as the two bands
// drawn one after the other leave it.
void picliner_column_bands_avx512(uint32_t *frame, int32_t fw, const uint32_t *photo, int32_t pw, int32_t ph,
                                std::span<const picliner_column_run> runs, std::span<const picliner_column_lines> columns,
                                std::span<const picliner_block_reads> reads, int32_t y0, int32_t y1,
                                const uint8_t *settled = nullptr, const uint32_t *turned = nullptr,
                                int32_t first_block = 0, int32_t end_block = INT32_MAX, int32_t turned_x0 = 0,
                                const picliner_ready_run *ready = nullptr,
                                picliner_repeat_tables *repeat_tables = nullptr);
