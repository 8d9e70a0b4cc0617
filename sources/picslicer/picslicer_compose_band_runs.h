// picslicer_compose_band_runs.h: whole runs of blends for the last few source bytes of the
// bands' search (picslicer_compose_bands.h), several sequences at once.
//
// Once at most 32 source bytes of a sequence are left, its run takes one vector of lanes, and
// each blend waits on the multiply of the one before: the lanes idle most of the time. Runs of
// other sequences fill that time, each in its own lanes, a blend of each in turn.
#pragma once

#include "sources/picslicer/picslicer_width.h"

#include <cstddef>
#include <cstdint>
#include <span>

// One sequence's blend rows rows[0 .. n) run over the frame bytes 0 and 255 for up to 32
// source bytes: low[i] and high[i] the ends for sources[i], i below count; the lanes from
// count on hold s = 0 and their ends are not to be read.
struct picslicer_whole_run {
    const uint8_t *rows = nullptr;
    size_t n = 0;
    alignas(64) uint16_t sources[32] = {};
    size_t count = 0;
    alignas(64) uint16_t low[32] = {}, high[32] = {};
};

// The ends of every run, as running each by itself gives them: in AVX-512 lanes several
// together, in narrower lanes each by itself.
void picslicer_whole_runs(picslicer_width lanes, std::span<picslicer_whole_run> runs);
