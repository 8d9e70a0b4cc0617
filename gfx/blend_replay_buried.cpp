// The blend replay's buried drawings left out, by a backward pass over a coarse cover count.
//
// Why a left-out drawing D changes no byte: a cell's count only grows by kept drawings after
// the one looked at, each covering every pixel of the cell. D is left out only where every
// cell it touches counts replay_buried_depth (N) or more, so each pixel of D has at least N
// kept drawings over it after D. Hence a pixel's last N drawings are all kept: a left-out one
// among them would have N kept ones after it. A try counts a pixel's drawings back from the
// last up to at most N (a fill or a copying stamp ends the count sooner), so it sees the same
// drawings, in the same order, with the list cut as with the whole list; and a pixel with
// fewer than N drawings over it has none left out. The tries therefore give the same bytes
// and leave the same pixels open; those are drawn from the frame's bytes through every
// drawing of their tile, the left-out ones among them.
#include "gfx/blend_replay_buried.h"

#include <immintrin.h>

namespace {

constexpr int32_t cell_shift = 3;
constexpr int32_t cell = 1 << cell_shift;
// The cells of one row that a step looks at: drawings wider than that go cell by cell.
constexpr int32_t step_cells = 32;

// All ones in the bytes 0 .. n - 1 (n at most step_cells).
__attribute__((target("avx2"))) inline __m256i first_bytes(int32_t n)
{
    const __m256i at = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                        23, 24, 25, 26, 27, 28, 29, 30, 31);
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(n)), at);
}

} // namespace

__attribute__((target("avx2"))) void replay_unburied(const blend_replay &r, big_page_vector<uint8_t> &cover,
                                                     big_page_vector<int32_t> &kept)
{
    const int32_t cells_x = (r.width + cell - 1) >> cell_shift;
    const int32_t cells_y = (r.height + cell - 1) >> cell_shift;
    // Each row has room for a whole step past its last cell.
    const int32_t pitch = cells_x + step_cells;
    cover.assign(static_cast<size_t>(pitch) * static_cast<size_t>(cells_y), 0);
    kept.resize(r.ops.size());
    const __m256i depth = _mm256_set1_epi8(static_cast<char>(replay_buried_depth));
    size_t k = r.ops.size();
    for (size_t i = r.ops.size(); i-- > 0;) {
        const blend_replay_op &op = r.ops[i];
        const int32_t cx0 = op.x0 >> cell_shift, cx1 = (op.x1 - 1) >> cell_shift;
        const int32_t cy0 = op.y0 >> cell_shift, cy1 = (op.y1 - 1) >> cell_shift;
        bool buried = true;
        if (cx1 - cx0 < step_cells) {
            // Most drawings are buried and have every row looked at: the rows' least counts are
            // taken together, with one test at the end.
            const uint8_t *at = cover.data() + static_cast<size_t>(cy0) * pitch + cx0;
            __m256i least = depth;
            for (int32_t cy = cy0; cy <= cy1; ++cy, at += pitch)
                least = _mm256_min_epu8(least, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)));
            const __m256i under = _mm256_andnot_si256(_mm256_cmpeq_epi8(least, depth), first_bytes(cx1 - cx0 + 1));
            buried = _mm256_testz_si256(under, under);
        } else
            for (int32_t cy = cy0; cy <= cy1 && buried; ++cy) {
                const uint8_t *row = cover.data() + static_cast<size_t>(cy) * pitch;
                for (int32_t cx = cx0; cx <= cx1 && buried; ++cx)
                    buried = row[cx] >= replay_buried_depth;
            }
        if (buried)
            continue;
        kept[--k] = static_cast<int32_t>(i);
        // The cells wholly covered: a cell at the frame's right or bottom edge is whole where
        // the drawing reaches that edge.
        const int32_t wx0 = (op.x0 + cell - 1) >> cell_shift;
        const int32_t wx1 = op.x1 == r.width ? cells_x : op.x1 >> cell_shift;
        const int32_t wy0 = (op.y0 + cell - 1) >> cell_shift;
        const int32_t wy1 = op.y1 == r.height ? cells_y : op.y1 >> cell_shift;
        if (wx1 <= wx0)
            continue;
        if (wx1 - wx0 <= step_cells) {
            const __m256i cols = first_bytes(wx1 - wx0);
            for (int32_t cy = wy0; cy < wy1; ++cy) {
                auto *at = reinterpret_cast<__m256i *>(cover.data() + static_cast<size_t>(cy) * pitch + wx0);
                const __m256i c = _mm256_loadu_si256(at);
                // The compare's all ones subtracted add one below the depth.
                _mm256_storeu_si256(at, _mm256_sub_epi8(c, _mm256_and_si256(_mm256_cmpgt_epi8(depth, c), cols)));
            }
        } else
            for (int32_t cy = wy0; cy < wy1; ++cy) {
                uint8_t *row = cover.data() + static_cast<size_t>(cy) * pitch;
                for (int32_t cx = wx0; cx < wx1; ++cx)
                    row[cx] = static_cast<uint8_t>(row[cx] + (row[cx] < replay_buried_depth));
            }
    }
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(k));
}
