// Square box means by running sums, with division tables for half sides up to 16.
#include "kernels/box_mean.h"

#include "core/memory.h"
#include "gfx/picture.h"
#include "kernels/channel_frames.h"

#include <cstdlib>

// Averages square windows with running sums, turning each sum into a mean through a prebuilt table
// where one exists and by division otherwise. mosaic_div_tables_init fills the shared tables, and
// box_mean_square only reads them, so both ways give the same truncated result. One set of sums
// steps down the left edge and a copy of it slides across each row.
uint8_t *mosaic_div_tables[17] = {};

void mosaic_div_tables_init()
{
    for (int k = 1; k <= 16; ++k) {
        if (mosaic_div_tables[k])
            continue;
        // A window of 4*k*k bytes sums to at most 4*k*k*255, so 4*k*k*256 entries cover every
        // index: for k = 1 the largest sum is 1020 of 1024 entries.
        const int entries = k * k * 1024;
        uint8_t *table = nullptr;
        if (!alloc_mem(&table, entries, 1))
            continue;
        for (int j = 0; j < entries; ++j)
            table[j] = static_cast<uint8_t>(j / (4 * k * k));
        mosaic_div_tables[k] = table;
    }
}

void box_mean_square(uint32_t **frame_ref, uint32_t **work_ref, int r)
{
    const int w = render_size.width, h = render_size.height, n = 2 * r;
    // With h - n = 1 no row fits and nothing is written, but the frames are still exchanged.
    if (r < 1 || n > h - 1 || n >= w)
        return;
    const uint8_t *table = r <= 16 ? mosaic_div_tables[r] : nullptr;
    const int area = n * n;
    auto mean = [&](int sum) { return table ? table[sum] : static_cast<uint32_t>(sum / area); };

    const uint8_t *src = reinterpret_cast<const uint8_t *>(*frame_ref);
    uint32_t *dst = *work_ref;
    const size_t stride = static_cast<size_t>(w) * 4;
    auto at = [&](int x, int y) { return src + y * stride + 4 * static_cast<size_t>(x); };

    int first[3] = {0, 0, 0}; // sums of the window at column 0 of the current rows
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            for (int b = 0; b < 3; ++b)
                first[b] += at(x, y)[b];

    // The bound keeps the entering row y + n inside the frame. Height 10 with r = 2 writes rows 2
    // to 6.
    for (int y = 0; y + n + 1 < h; ++y) {
        int s[3] = {first[0], first[1], first[2]};
        uint32_t *out = dst + static_cast<size_t>(y + r) * w + r;
        for (int x = 0;; ++x) {
            out[x] = (mean(s[2]) << 16) | (mean(s[1]) << 8) | mean(s[0]);
            if (x + 1 >= w - n)
                break;
            // Sliding right drops column x and adds column x + n, so a step costs 2n pixel reads
            // instead of n * n.
            for (int row = y; row < y + n; ++row) {
                const uint8_t *leaving = at(x, row), *entering = at(x + n, row);
                for (int b = 0; b < 3; ++b)
                    s[b] += entering[b] - leaving[b];
            }
        }
        // Moves the column 0 sums down a row, ready for the next pass to copy; s cannot serve,
        // since it ends at the right edge.
        for (int x = 0; x < n; ++x) {
            const uint8_t *leaving = at(x, y), *entering = at(x, y + n);
            for (int b = 0; b < 3; ++b)
                first[b] += entering[b] - leaving[b];
        }
    }
    kernel_exchange_frames(frame_ref, work_ref);
}
