// picliner_blend_cycle.h: where a frame row's blends come round again and again.
//
// Lines whose places, drifts and alphas come round from one wrap of the line set to the next
// give a frame row the same few dozen blends over and over: some sixteen rounds at 100000
// lines three rows apart. Each blend is a fixed function of the pixel it blends, so a block
// that one whole round leaves as it found it would be left so by every later round of the
// same blends; running from the frame's pixels, those rounds are passed over
// (picliner_frame_runs.h).
#pragma once

#include "sources/picliner/picliner_paths.h"
#include "sources/picliner/picliner_strip_suffix.h"

#include <cstdint>
#include <span>

// blends[i] equals blends[i + period] for start <= i < end - period: the blends start .. end - 1
// come round every period; period 0 where no such round is found.
struct picliner_blend_cycle {
    int32_t start = 0, end = 0, period = 0;
};

// a and b blend a pixel alike: the same photo pixels, alpha, count and opaque flag.
inline bool picliner_same_blend(const picliner_row_blend &a, const picliner_row_blend &b)
{
    return a.at == b.at && a.count == b.count && a.alpha == b.alpha && a.opaque == b.opaque;
}

// A block's runs take a round or two to settle, so only the rounds past the first few of a
// cycle can be passed over: the cycle that leaves the most blends past those, among rounds of
// at most picliner_longest_round blends that end at most picliner_cycle_cut blends before the
// end (the last wrap of the lines often covers the row with fewer strips); none where those
// blends are fewer than one in picliner_least_share of all. lanes: with AVX-512, rows with no
// round are passed by after a first look at their last blends (the cycle found is the same).
picliner_blend_cycle picliner_find_blend_cycle(std::span<const picliner_row_blend> blends, picliner_lanes lanes);

constexpr int32_t picliner_settling_rounds = 3;
constexpr int32_t picliner_longest_round = 64;
constexpr int32_t picliner_cycle_cut = 2;
constexpr int32_t picliner_least_share = 4;
