// picliner_blend_stretches.h: the stretches of a frame row's blends that come round again
// and again, each with a round of its own.
//
// Where lines drift slowly, a frame row's strips read one photo row for a long stretch of the
// line set and another for the next: within each stretch the alphas come round every few
// dozen blends, but no one round runs through the whole row (picliner_blend_cycle.h). Each
// such stretch is passed over the same way, round by round (picliner_frame_runs.h).
#pragma once

#include "sources/picliner/picliner_blend_cycle.h"
#include "sources/picliner/picliner_paths.h"
#include "sources/picliner/picliner_strip_suffix.h"

#include <cstdint>
#include <span>
#include <vector>

// The stretches of blends, in order and apart, each a cycle (blends[i] equals
// blends[i + period] for start <= i < end - period) of at most picliner_longest_round blends a
// round that runs longer than picliner_settling_rounds rounds: the cycle that leaves the most
// blends past those rounds among the ones starting at the first blend looked at, that blend
// taken every picliner_stretch_step blends until one is found and the cycle then stretched
// back to the blend after the last stretch. Each cycle starts picliner_stretch_lead blends
// into its stretch (at most as many as it leaves past those rounds): a stretch is entered
// from the runs that the last one left, which its first blends pull over to its own rounds,
// so that a round from there is likelier to find them unchanged. lanes: the widest bodies
// to look with (the stretches found are the same at every width).
void picliner_find_blend_stretches(std::span<const picliner_row_blend> blends, picliner_lanes lanes,
                                   std::vector<picliner_blend_cycle> &out);

constexpr int32_t picliner_stretch_step = 8;
// Measured on rows of some 600 blends in stretches of some 150, rounds of 36: leads of 8 to
// 12 ran the fewest blends (a third fewer than none).
constexpr int32_t picliner_stretch_lead = 10;
