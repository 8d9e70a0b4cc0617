// picliner_lane_runs.h: a frame row whose last blends all read the same opaque photo pixels,
// run from the frame's pixels colour byte by colour byte rather than block by block.
//
// Where the lines drift slowly, a frame row's last hundred or so blends read one photo row at
// one shift. Over those blends a colour byte's result depends only on the photo's byte s under
// it and on the byte it starts from (picliner_same_pixels.h): where the runs of value s from 0
// and from 255 agree, that is the byte's colour whatever the blends before made of it. So those
// runs are made once for each of the 256 values, and only the bytes whose values leave them
// apart (some two in a block of sixteen pixels' 48) are run from the frame through every
// blend: gathered from all over the row, 32 to a register, where a block of sixteen pixels
// runs all 48 of its bytes to learn the colours of the few that are left.
#pragma once

#include "sources/picliner/picliner_blend_cycle.h"
#include "sources/picliner/picliner_strip_suffix.h"

#include <cstdint>
#include <span>

// picliner_row_suffix_avx512's run from the frame (every block whose done flag is clear run through
// every blend) for blends all of opaque photo rows whose last picliner_lane_tail or more read
// the same photo pixels, and which read at most picliner_lane_sources places of the photo in
// all; opaque_rise is their A rise, at most 255, and cycles the stretches where they come round
// (picliner_frame_runs.h). False, with nothing drawn, for other blends.
bool picliner_lane_runs_row_avx512(uint32_t *row, const uint32_t *photo, const picliner_row_blends &row_blends,
                            std::span<const picliner_blend_cycle> cycles, uint8_t *done, uint32_t opaque_rise);

// Eight last blends on one photo place already settle nearly every byte of the rows that
// reach here (fewer than one in 200,000 left open on the slowly drifting towers), and running
// the few open ones side by side beats a lone block's chain through every blend.
constexpr int32_t picliner_lane_tail = 8;
constexpr int32_t picliner_lane_sources = 8;
