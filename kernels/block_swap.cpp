// Block shuffle.
#include "kernels/block_swap.h"

#include "gfx/picture.h"

#include <algorithm>
#include <cstring>

namespace {

// Rearranges a frame by permuting a table of block positions and touching pixels once, at the end.
// block_swap_shuffle fills the caller's table so that each entry names its own block, swaps
// entries drawn from mwc_pair, with moved choosing the partner's row and column, then copies the
// block each entry names into that grid place. The order of draws matters: an additional or
// skipped next() changes every later swap for the same seed.
struct mwc_pair {
    uint32_t z, w;
    uint32_t next()
    {
        z = 36969u * (z & 0xFFFF) + (z >> 16);
        w = 18000u * (w & 0xFFFF) + (w >> 16);
        return (z << 16) + w;
    }
};

// Moves a block index by a random offset in -half .. range - 1 - half, clamped to the grid;
// when the grid has a partial last line, full blocks stay off it.
int32_t moved(mwc_pair &g, int32_t at, int32_t count, bool partial_last, int32_t range, int32_t half)
{
    int32_t to = at - half + static_cast<int32_t>(g.next() % static_cast<uint32_t>(range));
    // With 10 columns, a full last one lets the target reach 9, while a partial last one stops it
    // at 8.
    if (!partial_last)
        to = std::min(to, count - 1);
    else if (to >= count - 1)
        to = count - 2;
    return std::max(to, 0);
}

} // namespace

void block_swap_shuffle(uint32_t *dst, const uint32_t *src, uint32_t *cells, int type, int size, int amount,
                        int rand_type, uint32_t seed)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (w <= 0 || h <= 0)
        return;
    if (type < 0 || type > 2) {
        std::memcpy(dst, src, static_cast<size_t>(w) * h * 4);
        return;
    }
    const int32_t s = std::max(size, 1);
    amount = std::max(amount, 0);
    const int32_t bw = type == 2 ? 1 : s;
    const int32_t bh = type == 1 ? 1 : s;
    // Rounds up so a remainder gets its own block: width 100 with 16-pixel blocks gives 7 columns,
    // the last 4 pixels wide.
    const int32_t columns = (w + bw - 1) / bw;
    const int32_t rows = (h + bh - 1) / bh;
    const int32_t remx = w % bw; // 0 for type 2, where bw is 1
    const int32_t remy = h % bh;
    const int64_t n = static_cast<int64_t>(columns) * rows;

    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            cells[static_cast<size_t>(r) * columns + c] = static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(c);

    mwc_pair g{987654321u, seed};
    // An amount of 256 means one swap per block on average. For slivers, size 48 triples the count
    // and a size below 16 makes it zero, so the frame is copied unshuffled.
    int64_t count = (static_cast<int64_t>(amount) * n) >> 8;
    if (type != 0)
        count *= s >> 4;
    // The added 2 keeps the modulus in moved above zero even at amount 0. Size 32 with amount 128
    // gives range 18 and offsets -9 to 8.
    const int64_t range64 = ((static_cast<int64_t>(s) * amount) >> 8) + 2;
    const int32_t range = static_cast<int32_t>(std::min<int64_t>(range64, INT32_MAX));
    const int32_t half = range >> 1;
    for (int64_t i = 0; i < count; ++i) {
        const uint32_t i1 = g.next() % static_cast<uint32_t>(n);
        const int32_t row1 = static_cast<int32_t>(i1 / columns), col1 = static_cast<int32_t>(i1 % columns);
        int32_t col2 = col1, row2 = row1;
        // A block in the partial column keeps its column, and one in the partial row keeps its
        // row, so partners have equal shapes; the corner where both meet stays put.
        if (rand_type != 2 && !(remx != 0 && col1 == columns - 1))
            col2 = moved(g, col1, columns, remx != 0, range, half);
        if (rand_type != 1 && !(remy != 0 && row1 == rows - 1))
            row2 = moved(g, row1, rows, remy != 0, range, half);
        const uint32_t i2 = static_cast<uint32_t>(row2) * columns + col2;
        if (i2 != i1)
            std::swap(cells[i1], cells[i2]);
    }

    for (int32_t r = 0; r < rows; ++r) {
        // Destination shape also fits the source block, because swaps never mix shapes.
        const int32_t bh_here = remy != 0 && r == rows - 1 ? remy : bh;
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t bw_here = remx != 0 && c == columns - 1 ? remx : bw;
            const uint32_t e = cells[static_cast<size_t>(r) * columns + c];
            const int32_t sx = static_cast<int32_t>(e & 0xFFFF) * bw, sy = static_cast<int32_t>(e >> 16) * bh;
            for (int32_t k = 0; k < bh_here; ++k)
                std::memcpy(dst + static_cast<size_t>(r * bh + k) * w + c * bw,
                            src + static_cast<size_t>(sy + k) * w + sx, static_cast<size_t>(bw_here) * 4);
        }
    }
}
