// picliner_photo_window.h: the photo pixels that a block of sixteen frame columns reads over
// one band of rows, turned on their side once for all the runs on those columns.
#pragma once

#include "sources/picliner/picliner_columns.h"
#include "sources/picliner/picliner_turned_photo.h"

#include <cstdint>

// The photo pixels that a block's columns read, turned on their side once for all their runs:
// px[x - x0][r] holds photo column x at photo row y0 + top + r (y0 the band's first frame
// row). A run reading photo row y + offset at frame row y finds its band's pixels in
// px[sx - x0] from r = offset - top on, one vector. The runs of a block of sixteen columns
// mostly read photo columns and row offsets within a few blocks of sixteen (a drift spans a
// few pixels, one way or the other), so a few turns replace a gather a run. The vector holds
// photo rows past the band too (0 past the photo's own), which the runs leave unread.
struct picliner_photo_window {
    static constexpr int32_t most = 64; // photo columns, and photo rows
    int32_t x0 = 0, width = 0, top = 0, height = 0; // width 0: every run gathers its pixels
    // The photo turned on its side from column whole_x0 on (picliner_turned_photo.h), for the
    // runs outside the window (nullptr: they gather), its columns stride pixels apart, and
    // the band's first frame row.
    const uint32_t *whole = nullptr;
    int64_t stride = 0;
    int32_t whole_x0 = 0, y0 = 0;
    alignas(64) uint32_t px[most][most];

    const uint32_t *column_of(const picliner_column_run &run) const
    {
        const int32_t x = run.sx - x0, r = run.sy - run.y - top;
        if (x >= 0 && x < width && r >= 0 && r + 16 <= height)
            return px[x] + r;
        return whole ? whole + (run.sx - whole_x0) * stride + picliner_turned_pad + (run.sy - run.y + y0) : nullptr;
    }
};
