// runs.h: the pixels a fill changed, as runs of columns per row, for the rasteriser tests.
#pragma once

#include "tests/support/frame_fixture.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// Row -> maximal runs [first, last] of pixels that differ from fill (the spare row counts
// as row h, so a write below the frame shows up).
using row_runs = std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>>;

inline row_runs changed_runs(const test_frame &f, uint32_t fill)
{
    row_runs out;
    for (int32_t y = 0; y <= f.h; ++y) {
        int32_t start = -1;
        for (int32_t x = 0; x <= f.w; ++x) {
            bool changed = x < f.w && f.px[static_cast<size_t>(y) * f.w + x] != fill;
            if (changed && start < 0)
                start = x;
            if (!changed && start >= 0) {
                out[y].push_back({start, x - 1});
                start = -1;
            }
        }
    }
    return out;
}

// One run per row from first_row on, as {first, last} pairs.
inline row_runs single_runs(int32_t first_row, const std::vector<std::pair<int32_t, int32_t>> &runs)
{
    row_runs out;
    for (size_t i = 0; i < runs.size(); ++i)
        out[first_row + static_cast<int32_t>(i)].push_back(runs[i]);
    return out;
}
