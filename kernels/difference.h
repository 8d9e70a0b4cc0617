// difference.h: what rose since the previous frame.
//
// The history is a render-size frame the caller keeps per channel (zeroed at first); each
// call refreshes it with the frame as it was before the call, so two channels never share it.
#pragma once

#include <cstdint>

// 65536 bytes, entry a * 256 + b = max(a - b, 0); null until sat_sub_table_init succeeds.
extern uint8_t *sat_sub_table;

// Allocates (counted) and fills sat_sub_table; a later call refills the same table. On
// failure alloc_mem has logged it and the table stays null; the kernels then compute the
// same values without it.
void sat_sub_table_init();

// Every byte of the frame (alpha included), with d = max(c - h, 0) against the history byte:
// mode 0 d, 1 min(c + d, 255), 2 c - d. Works over (W div 2) x H pixel pairs from the first
// pixel (with an odd W the last H pixels are neither changed nor copied to the history).
// Another mode, or a null frame or history, changes nothing.
void frame_difference(uint32_t *history, int mode, uint32_t *frame);

// From the blue bytes only, every pixel becomes grey g with alpha 0: mode 0 g = d, mode 1
// coltab row 128 + (d >> 1) at column c, mode 2 coltab row 127 - (d >> 1) at column c.
// The history takes the old frame pixels. Another mode, or a null frame or history,
// changes nothing.
void frame_difference_grey(uint32_t *history, int mode, uint32_t *frame);
