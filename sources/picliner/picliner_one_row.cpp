/*
 * Compares the blend table rows of a column's runs and, where they are all one row, widens a
 * nonzero window to the whole column.
 */
#include "sources/picliner/picliner_one_row.h"

#include "sources/picliner/picliner_suffix_lanes.h"

bool picliner_runs_one_row(std::span<const picliner_column_run> runs)
{
    using picliner_suffix::opaque_blends;
    if (runs.empty())
        return true;
    const uint8_t row = opaque_blends[runs.front().alpha].row;
    for (const picliner_column_run &run : runs)
        if (opaque_blends[run.alpha].row != row)
            return false;
    return true;
}

int32_t picliner_one_row_window(std::span<const picliner_column_run> runs, int32_t window)
{
    using picliner_suffix::opaque_blends;
    // The empty test must stand before runs.front(), which needs a run.
    if (window == 0 || runs.empty() || opaque_blends[runs.front().alpha].row == 127 || !picliner_runs_one_row(runs))
        return window;
    return static_cast<int32_t>(runs.size());
}
