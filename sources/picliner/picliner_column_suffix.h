// picliner_column_suffix.h: a column of one band under many column lines, worked out from its
// pixels' last lines rather than by blending every line in turn.
//
// The column set's lines blend a frame pixel as the strips do (picliner_strip_suffix.h says
// why two runs of the last blends, from 0 and from 255 in every colour byte, give the pixel's
// colour where they end equal, and why the A byte is the frame's plus every rise, capped at
// 255). Here the sixteen lanes are the rows of one band of one frame column, the photo pixels
// of each line gathered down its source column.
#pragma once

#include "sources/picliner/picliner_columns.h"
#include "sources/picliner/picliner_photo_window.h"
#include "sources/picliner/picliner_ready_run.h"

#include <cstdint>
#include <span>

// The first window of a column's last runs to work it out from: 0 where that does not pay (a
// few runs, or alphas too low to settle its pixels within half of them on opaque photo
// pixels); all of them (blended once each from the column's own pixels) where the window
// would be over a quarter of them.
int32_t picliner_column_suffix_window(std::span<const picliner_column_run> runs);

// a and b blend a column alike: the same rows, photo pixels, alpha and count. (The fields
// that differ most often between runs of one column come first.)
inline bool picliner_same_run(const picliner_column_run &a, const picliner_column_run &b)
{
    return a.alpha == b.alpha && a.sx == b.sx && a.sy == b.sy && a.count == b.count && a.y == b.y && a.h == b.h &&
           a.x == b.x;
}

// Where a column's runs come round again and again (picliner_blend_cycle.h): lines whose drift
// comes round from one wrap of the line set to the next give a column the same dozen or so runs
// some three times. A column's pixels mostly settle within one round, so the rounds past the
// first two can be passed over: the cycle that leaves the most runs past those, none where
// they are fewer than one in picliner_least_share of all.
picliner_blend_cycle picliner_find_run_cycle(std::span<const picliner_column_run> runs);

// The cycle for a column worked out from its last runs (window from
// picliner_column_suffix_window), which only a column run from its own pixels uses: found
// where the column is run so in every band (a window of all its runs, or runs of one table
// row, whose windows seldom settle), none elsewhere (its windows mostly settle).
picliner_blend_cycle picliner_column_suffix_cycle(std::span<const picliner_column_run> runs, int32_t window);

// column[0 .. band - 1] (band rows from frame row y0 on; band at most 16) after every run in
// turn (in order, each on that column and covering every band row), through the built-in
// blend table, from the runs' last ones, window of them at first (from
// picliner_column_suffix_window). turned: the photo pixels of the column's block turned on
// their side, where they were (a run outside them gathers its own). cycle: where the runs come
// round (picliner_find_run_cycle), passed over once a round leaves the band as it found it
// where the column is run from its own pixels. Sixteen-lane (AVX-512) code: the caller checks
// for it.
void picliner_column_suffix(uint32_t column[16], std::span<const picliner_column_run> runs, int32_t y0, int32_t band,
                            const uint32_t *photo, int32_t pw, int32_t window, const picliner_photo_window *turned = nullptr,
                            picliner_blend_cycle cycle = {});

// picliner_column_suffix for two bands of sixteen rows under the same runs, upper from frame row
// y0 on and lower from y0 + 16 on, the two bands' blends side by side so that the one's
// multiplies run while the other's wait. upper_window and lower_window: the bands' photo
// windows, both filled alike and holding every run's pixels; ready: the runs made ready
// (picliner_ready_run.h), indexed as runs. opaque: every pixel of both windows is A 255, so
// that no run's photo pixels need be looked at for it. Each band ends as
// picliner_column_suffix leaves it.
void picliner_column_suffix_pair(uint32_t upper[16], uint32_t lower[16], std::span<const picliner_column_run> runs,
                                 const picliner_ready_run *ready, int32_t y0, const uint32_t *photo, int32_t pw,
                                 int32_t window, const picliner_photo_window &upper_window,
                                 const picliner_photo_window &lower_window, picliner_blend_cycle cycle = {},
                                 bool opaque = false);
