// The vertical strips' edge columns, 16 columns and a few rows at a time (picslicer_edges.h).
#include "sources/picslicer/picslicer_edges.h"

#include "gfx/picture.h"
#include "sources/picslicer/picslicer_lanes.h"
#include "sources/picslicer/picslicer_work.h"

#include <immintrin.h>

#include <algorithm>
#include <vector>

namespace {

using namespace picslicer_lanes;

constexpr int32_t block_columns = 16;
// Rows whose pixels stay in registers while a pass's weights are loaded once for all of them.
constexpr int32_t group_rows = 4;
// How many rows ahead the frame's and the photo's rows are fetched into the cache. A block
// walks down its column a row of 5 KB at a time, a stride the hardware does not foresee, and
// without the fetch each group waits on its loads.
constexpr int32_t rows_ahead = 8;

// Asks the cache for the pixels first .. first + count - 1 of a row.
inline void fetch_row(const uint32_t *first, int32_t count)
{
    _mm_prefetch(reinterpret_cast<const char *>(first), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char *>(first + count - 1), _MM_HINT_T0);
}

// Unpacking a block's 16 pixels with zeros into 16-bit lanes gives two halves: the low one
// holds pixels 0, 1, 4, 5, 8, 9, 12, 13 and the high one 2, 3, 6, 7, 10, 11, 14, 15, each
// pixel's B, G, R, A in four lanes. The pixel of lane l of a half:
constexpr int32_t pixel_of_lane(int32_t half, int32_t lane)
{
    return 4 * (lane / 8) + 2 * half + (lane % 8) / 4;
}

// What one pass of strips' edges does to one block of columns.
struct alignas(64) edge_entry {
    // Over opaque photo pixels each pixel's blend row h is fixed by its alpha: the
    // multipliers of h (source) and 127 - h (frame) per lane of each half, for the lanes
    // in mixed (colour lanes of rows 1 .. 126); the colour lanes in copied (row 127) take
    // the source's byte, the rest (row 0, the A lanes) stay.
    uint16_t source_weight[2][32];
    uint16_t frame_weight[2][32];
    uint32_t mixed[2];
    uint32_t copied[2];
    // Per pixel of the block, its factor (0 where no edge of the pass reaches it).
    uint16_t factor[block_columns];
    int32_t sy;   // the photo row of the pass's strips at frame row 0
    int32_t rows; // the frame rows they reach
};

// The weights of opaque pixels for each row h of 1 .. 126.
struct row_weights {
    uint16_t source[127], frame[127];
    row_weights()
    {
        for (uint32_t h = 1; h < 127; ++h) {
            source[h] = builtin_blend_multiplier(h);
            frame[h] = builtin_blend_multiplier(127 - h);
        }
    }
};

// Sets an entry's lanes for opaque pixels from its factors.
void set_opaque_lanes(edge_entry &e, const row_weights &weights)
{
    for (int32_t p = 0; p < block_columns; ++p) {
        const uint32_t h = opaque_row(e.factor[p]);
        if (h == 0)
            continue;
        // The pixel's B, G and R lanes in its half.
        const int32_t half = (p / 2) % 2, lane = 8 * (p / 4) + 4 * (p % 2);
        if (h == 127) {
            e.copied[half] |= 7u << lane;
            continue;
        }
        e.mixed[half] |= 7u << lane;
        for (int32_t c = 0; c < 3; ++c) {
            e.source_weight[half][lane + c] = weights.source[h];
            e.frame_weight[half][lane + c] = weights.frame[h];
        }
    }
}

// The passes over one block of columns, in the order they are made, on the calling thread.
struct block_passes {
    std::vector<edge_entry> entries;
};

// Fills block_entries for the block of columns from x0 (factors: of the edges' alphas, edge j
// at factors[j]); with after_only, of the strips' edges after them only. The strips lie left
// to right and so do their edges: first, the first strip whose edges may reach this block or a
// later one, moves on past those that end left of it.
//
// The passes over the block blend at most one edge at each column, all from one photo row.
// Each column's edges go, in the strips' order, each into the first pass of its strip's photo
// row after the pass of the column's edge before (a new pass at the end where there is none).
// So each pixel takes the same blends in the same order as strip by strip, each from its own
// strip's photo row. Where the strips share a photo row (a photo as tall as the frame), a
// column's n-th edge goes into the n-th pass: a block that some nine strips reach, with five
// or six at any one column, takes six passes rather than nine. A strip opens at most one pass,
// so there are never more passes than strips.
void plan_block(int32_t x0, int32_t width, int32_t height, const picture &photo,
                std::span<const picslicer_column> strips, std::span<const uint16_t> factors, size_t &first,
                const row_weights &weights, bool after_only)
{
    std::vector<edge_entry> &block_entries = picslicer_thread_work<block_passes>().entries;
    block_entries.clear();
    const int64_t last = std::min(width, x0 + block_columns) - 1; // the block's last column
    const auto n = static_cast<int64_t>(factors.size());
    auto end_of = [](const picslicer_column &s) { return int64_t{s.x} + s.size; }; // past the strip
    while (first < strips.size() && end_of(strips[first]) + n - 1 < x0)
        ++first;
    // Per column of the block, the pass after the last one that blends it.
    size_t free_from[block_columns] = {};
    for (size_t i = first; i < strips.size() && int64_t{strips[i].x} - (n - 1) <= last; ++i) {
        const picslicer_column &s = strips[i];
        uint16_t factor[block_columns] = {};
        for (int64_t x = std::max<int64_t>(x0, int64_t{s.x} - (n - 1)); x <= std::min<int64_t>(last, s.x) && !after_only;
             ++x)
            factor[x - x0] = factors[static_cast<size_t>(s.x - x)];
        const int64_t end = end_of(s);
        for (int64_t x = std::max<int64_t>(x0, end); x <= std::min(last, end + n - 1); ++x)
            factor[x - x0] = factors[static_cast<size_t>(x - end)];
        // A factor of 0 blends no pixel (its row is 0 whatever the photo's alpha): no pass
        // takes it.
        for (int32_t p = 0; p < block_columns; ++p) {
            if (factor[p] == 0)
                continue;
            size_t pass = free_from[p];
            while (pass < block_entries.size() && block_entries[pass].sy != s.sy)
                ++pass;
            if (pass == block_entries.size()) {
                edge_entry &e = block_entries.emplace_back();
                e.sy = s.sy;
                e.rows = std::min(height, photo.height - s.sy);
            }
            block_entries[pass].factor[p] = factor[p];
            free_from[p] = pass + 1;
        }
    }
    for (edge_entry &e : block_entries)
        set_opaque_lanes(e, weights);
}

// What a block's row needs to take an entry's blends: the photo's pixels, the picks of the
// factors and the weights of opaque sources.
struct block_row_source {
    const uint32_t *pixels;
    int32_t pw, sx0;
    bool one_run;
    __mmask16 valid;
    __m512i column_index;
};

struct entry_weights {
    __m512i source_low, source_high, frame_low, frame_high;
};

// A photo row's pixels under a block, unpacked as the block's row (its two halves), and
// whether all of them are opaque.
struct photo_row {
    __m512i low, high;
    bool opaque;
};

[[gnu::always_inline]] PICSLICER_AVX512 inline photo_row read_row(const block_row_source &src, int64_t sy)
{
    const __m512i zero = _mm512_setzero_si512(), opaque = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const uint32_t *row = src.pixels + sy * src.pw;
    const __m512i px = src.one_run ? _mm512_maskz_loadu_epi32(src.valid, row + src.sx0)
                                   : _mm512_mask_i32gather_epi32(zero, src.valid, src.column_index, row, 4);
    const auto all_opaque = static_cast<__mmask16>(_mm512_cmp_epu32_mask(px, opaque, _MM_CMPINT_NLT) | // A is 255
                                                   static_cast<__mmask16>(~src.valid));
    return {_mm512_unpacklo_epi8(px, zero), _mm512_unpackhi_epi8(px, zero), all_opaque == 0xFFFF};
}

// One row of a block (its two halves) takes the entry's blends from the photo's row s.
[[gnu::always_inline]] PICSLICER_AVX512 inline void blend_row(__m512i &low, __m512i &high, const edge_entry &e,
                                                              const entry_weights &w, const photo_row &s,
                                                              __m512i pick_low, __m512i pick_high)
{
    if (s.opaque) {
        low = mix_opaque(low, s.low, w.source_low, w.frame_low, e.mixed[0]);
        high = mix_opaque(high, s.high, w.source_high, w.frame_high, e.mixed[1]);
        if ((e.copied[0] | e.copied[1]) != 0) {
            low = _mm512_mask_mov_epi16(low, e.copied[0], s.low);
            high = _mm512_mask_mov_epi16(high, e.copied[1], s.high);
        }
        return;
    }
    const __m512i factors = _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(e.factor)));
    low = mix_any(low, s.low, _mm512_permutexvar_epi16(pick_low, factors), colour_lanes);
    high = mix_any(high, s.high, _mm512_permutexvar_epi16(pick_high, factors), colour_lanes);
}

PICSLICER_AVX512 void draw_blocks(uint32_t *frame, int32_t width, int32_t height, const picture &photo,
                                  std::span<const picslicer_column> strips, std::span<const uint8_t> alphas,
                                  std::span<const uint8_t> blocks)
{
    std::vector<uint16_t> factors(alphas.size());
    for (size_t j = 0; j < alphas.size(); ++j)
        factors[j] = static_cast<uint16_t>(factor_of(alphas[j]));
    static const row_weights weights;
    size_t first_strip = 0;
    const __m512i zero = _mm512_setzero_si512();
    // The factor of each lane's pixel, picked from an entry's 16 factors.
    alignas(64) uint16_t pick[2][32];
    for (int32_t half = 0; half < 2; ++half)
        for (int32_t lane = 0; lane < 32; ++lane)
            pick[half][lane] = static_cast<uint16_t>(pixel_of_lane(half, lane));
    const __m512i pick_low = _mm512_load_si512(pick[0]), pick_high = _mm512_load_si512(pick[1]);
    static_assert(group_rows == 4, "the rows of a group are held in four named pairs of registers");
    for (int32_t x0 = 0; x0 < width; x0 += block_columns) {
        const uint8_t drawn = blocks.empty() ? 1 : blocks[static_cast<size_t>(x0 / block_columns)];
        if (drawn == 0)
            continue;
        plan_block(x0, width, height, photo, strips, factors, first_strip, weights, drawn == 2);
        const std::vector<edge_entry> &entries = picslicer_thread_work<block_passes>().entries;
        if (entries.empty())
            continue;
        const int32_t count = std::min(block_columns, width - x0);
        block_row_source src{};
        src.pixels = reinterpret_cast<const uint32_t *>(photo.pixels);
        src.pw = photo.width;
        src.valid = static_cast<__mmask16>(count == block_columns ? 0xFFFFu : (1u << count) - 1);
        // The photo's columns of the block, each its frame column wrapped into the photo's
        // width: one run unless the block crosses a multiple of the width.
        src.sx0 = x0 % photo.width;
        src.one_run = src.sx0 + count <= photo.width;
        alignas(64) int32_t columns[block_columns];
        for (int32_t i = 0; i < block_columns; ++i)
            columns[i] = (x0 + i) % photo.width;
        src.column_index = _mm512_load_si512(columns);
        for (int32_t y = 0; y < height; y += group_rows) {
            const int32_t rows = std::min(group_rows, height - y);
            uint32_t *at = frame + int64_t{y} * width + x0;
            for (int32_t r = y + rows_ahead; r < std::min(height, y + rows_ahead + group_rows); ++r)
                fetch_row(frame + int64_t{r} * width + x0, count);
            auto load = [&](int32_t r, __m512i &low, __m512i &high) PICSLICER_AVX512 {
                const __m512i px = r < rows ? _mm512_maskz_loadu_epi32(src.valid, at + int64_t{r} * width) : zero;
                low = _mm512_unpacklo_epi8(px, zero);
                high = _mm512_unpackhi_epi8(px, zero);
            };
            __m512i low0, high0, low1, high1, low2, high2, low3, high3;
            load(0, low0, high0);
            load(1, low1, high1);
            load(2, low2, high2);
            load(3, low3, high3);
            // The photo's rows of the group for the passes of one photo row, read once for
            // all of them (passes of one photo row reach the same frame rows).
            photo_row s0{}, s1{}, s2{}, s3{};
            int32_t read_sy = -1;
            for (const edge_entry &e : entries) {
                const int32_t live = std::min(rows, e.rows - y); // rows of the group the pass reaches
                const entry_weights w{_mm512_load_si512(e.source_weight[0]), _mm512_load_si512(e.source_weight[1]),
                                      _mm512_load_si512(e.frame_weight[0]), _mm512_load_si512(e.frame_weight[1])};
                if (e.sy != read_sy) {
                    read_sy = e.sy;
                    const int64_t sy = int64_t{e.sy} + y;
                    if (live > 0)
                        s0 = read_row(src, sy);
                    if (live > 1)
                        s1 = read_row(src, sy + 1);
                    if (live > 2)
                        s2 = read_row(src, sy + 2);
                    if (live > 3)
                        s3 = read_row(src, sy + 3);
                    for (int32_t r = y + rows_ahead; r < std::min(e.rows, y + rows_ahead + group_rows); ++r) {
                        const uint32_t *ahead = src.pixels + (int64_t{e.sy} + r) * src.pw;
                        if (src.one_run) {
                            fetch_row(ahead + src.sx0, count);
                        } else { // the block's columns run to the photo's right edge and on from 0
                            fetch_row(ahead + src.sx0, src.pw - src.sx0);
                            fetch_row(ahead, std::min(src.pw, count - (src.pw - src.sx0)));
                        }
                    }
                }
                if (live > 0)
                    blend_row(low0, high0, e, w, s0, pick_low, pick_high);
                if (live > 1)
                    blend_row(low1, high1, e, w, s1, pick_low, pick_high);
                if (live > 2)
                    blend_row(low2, high2, e, w, s2, pick_low, pick_high);
                if (live > 3)
                    blend_row(low3, high3, e, w, s3, pick_low, pick_high);
            }
            auto store = [&](int32_t r, __m512i low, __m512i high) PICSLICER_AVX512 {
                if (r < rows)
                    _mm512_mask_storeu_epi32(at + int64_t{r} * width, src.valid, _mm512_packus_epi16(low, high));
            };
            store(0, low0, high0);
            store(1, low1, high1);
            store(2, low2, high2);
            store(3, low3, high3);
        }
    }
}

} // namespace

void picslicer_draw_edge_columns_avx512(uint32_t *frame, int32_t width, int32_t height, const picture &photo,
                                        std::span<const picslicer_column> strips, std::span<const uint8_t> alphas,
                                        std::span<const uint8_t> blocks)
{
    if (width <= 0 || height <= 0 || alphas.empty() || strips.empty())
        return;
    draw_blocks(frame, width, height, photo, strips, alphas, blocks);
}
