// Quadtree flattening per colour byte.
#include "kernels/pixelate.h"

#include "gfx/picture.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <emmintrin.h>

void pixelate_quad_block(uint8_t *byte_ref, int32_t w, int32_t h, int level)
{
    if (w <= 0 || h <= 0)
        return;
    const size_t stride = 4 * static_cast<size_t>(render_size.width);
    int lo = 255, hi = 0;
    uint32_t sum = 0;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t *row = byte_ref + y * stride;
        for (int32_t x = 0; x < w; ++x) {
            int v = row[4 * x];
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
            sum += static_cast<uint32_t>(v);
        }
    }
    const int range = hi - lo;
    const bool fill = w >= 3 ? range <= (level & 0xFF) : w == 2 ? range <= 64 : true;
    if (fill) {
        const uint8_t mean = static_cast<uint8_t>(sum / (static_cast<uint32_t>(w) * static_cast<uint32_t>(h)));
        for (int32_t y = 0; y < h; ++y) {
            uint8_t *row = byte_ref + y * stride;
            for (int32_t x = 0; x < w; ++x)
                row[4 * x] = mean;
        }
        return;
    }
    if (w < 3)
        return; // a 2-pixel block of wide range is kept as it is
    const int32_t qw = w >> 1, qh = h >> 1;
    pixelate_quad_block(byte_ref, qw, qh, level);
    pixelate_quad_block(byte_ref + 4 * qw, qw, qh, level);
    pixelate_quad_block(byte_ref + qh * stride, qw, qh, level);
    pixelate_quad_block(byte_ref + qh * stride + 4 * qw, qw, qh, level);
}

namespace {

// Per colour byte (slot c = byte c; slot 3, the fourth byte, is carried along unused): the sum,
// the minimum and the complement of the maximum, so that two blocks merge with one add and one
// unsigned byte minimum. Both halves are written and read as whole 16-byte registers, so that a
// record copied right after it was written is read back in the pieces it was stored in.
struct alignas(16) byte_stats {
    uint32_t sum[4];
    uint8_t lo[4], not_hi[4];
    uint32_t unused[2];
};

// Minimum, maximum and sum of every byte over a w x h block, in SSE2 registers: four pixels a
// step, then the rest of each row one pixel at a time (spread over the four slots for the
// minimum and maximum, alone in the first slot for the sum).
byte_stats block_stats(const uint32_t *block, int32_t w, int32_t h, int32_t stride)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_set1_epi8(static_cast<char>(0xFF)), hi = zero, sum = zero;
    auto add = [&](__m128i v) {
        const __m128i pairs = _mm_add_epi16(_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero));
        sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_unpacklo_epi16(pairs, zero), _mm_unpackhi_epi16(pairs, zero)));
    };
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t *row = block + static_cast<size_t>(y) * stride;
        int32_t x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
            lo = _mm_min_epu8(lo, v);
            hi = _mm_max_epu8(hi, v);
            add(v);
        }
        for (; x < w; ++x) {
            const __m128i v = _mm_set1_epi32(static_cast<int>(row[x]));
            lo = _mm_min_epu8(lo, v);
            hi = _mm_max_epu8(hi, v);
            add(_mm_cvtsi32_si128(static_cast<int>(row[x])));
        }
    }
    // Fold the four pixel slots into the first: minima in slot 0, complemented maxima in slot 1.
    const __m128i not_hi = _mm_xor_si128(hi, _mm_set1_epi8(static_cast<char>(0xFF)));
    __m128i both = _mm_min_epu8(_mm_unpacklo_epi64(lo, not_hi), _mm_unpackhi_epi64(lo, not_hi));
    both = _mm_min_epu8(both, _mm_srli_epi64(both, 32));
    byte_stats st;
    _mm_store_si128(reinterpret_cast<__m128i *>(st.sum), sum);
    _mm_store_si128(reinterpret_cast<__m128i *>(st.lo), _mm_shuffle_epi32(both, _MM_SHUFFLE(3, 1, 2, 0)));
    return st;
}

void merge(byte_stats &into, const byte_stats &from)
{
    auto *sum = reinterpret_cast<__m128i *>(into.sum);
    auto *lohi = reinterpret_cast<__m128i *>(into.lo);
    _mm_store_si128(sum, _mm_add_epi32(_mm_load_si128(sum), _mm_load_si128(reinterpret_cast<const __m128i *>(from.sum))));
    _mm_store_si128(lohi, _mm_min_epu8(_mm_load_si128(lohi), _mm_load_si128(reinterpret_cast<const __m128i *>(from.lo))));
}

// The statistics of every block of the quadtree whose quadrants can split again (w >= 6),
// and of their quadrants, numbered as a four-way heap (the children of block k are
// 4k + 1 .. 4k + 4, in the order top-left, top-right, bottom-left, bottom-right), worked out
// bottom up: such a block merges its four quadrants' statistics and those of the column and
// row its quadrants leave out when w or h is odd; smaller blocks read their pixels. Every
// pixel is read about once, instead of once per level as a top-down walk would. Blocks
// narrower than 3 pixels never split: their parent handles them (leaf_block).
struct block_tree {
    std::vector<byte_stats> stats;

    void build(const uint32_t *block, int32_t w, int32_t h, int32_t stride)
    {
        size_t nodes = 1, level = 1;
        for (int32_t bw = w; bw >= 6; bw >>= 1)
            nodes += level *= 4;
        stats.resize(nodes);
        build_node(0, block, w, h, stride);
    }

    void build_node(size_t k, const uint32_t *block, int32_t w, int32_t h, int32_t stride)
    {
        if (w < 6 || h <= 0) {
            stats[k] = block_stats(block, w, h, stride);
            return;
        }
        const int32_t qw = w >> 1, qh = h >> 1;
        build_node(4 * k + 1, block, qw, qh, stride);
        build_node(4 * k + 2, block + qw, qw, qh, stride);
        build_node(4 * k + 3, block + static_cast<size_t>(qh) * stride, qw, qh, stride);
        build_node(4 * k + 4, block + static_cast<size_t>(qh) * stride + qw, qw, qh, stride);
        byte_stats st = {{0, 0, 0, 0}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0}};
        if (qh > 0)
            for (size_t child = 4 * k + 1; child <= 4 * k + 4; ++child)
                merge(st, stats[child]);
        if (w & 1) // the column right of the quadrants, all rows
            merge(st, block_stats(block + 2 * qw, 1, h, stride));
        if (h & 1) // the row below the quadrants, their columns
            merge(st, block_stats(block + static_cast<size_t>(2 * qh) * stride, 2 * qw, 1, stride));
        stats[k] = st;
    }
};

// A block narrower than 3 pixels for the colour bytes in mask: a byte is filled with its mean
// when the block is 1 pixel wide or its range is at most 64, else kept.
void leaf_block(uint32_t *block, int32_t w, int32_t h, unsigned mask, int32_t stride)
{
    if (w <= 0 || h <= 0)
        return;
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    uint32_t sum[3] = {0, 0, 0};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = block[static_cast<size_t>(y) * stride + x];
            for (int c = 0; c < 3; ++c) {
                const int v = p >> (8 * c) & 0xFF;
                lo[c] = std::min(lo[c], v);
                hi[c] = std::max(hi[c], v);
                sum[c] += static_cast<uint32_t>(v);
            }
        }
    uint32_t keep = 0xFFFFFFFFu, put = 0;
    for (int c = 0; c < 3; ++c)
        if ((mask & 1u << c) && (w == 1 || hi[c] - lo[c] <= 64)) {
            keep &= ~(0xFFu << 8 * c);
            put |= sum[c] / (static_cast<uint32_t>(w) * static_cast<uint32_t>(h)) << 8 * c;
        }
    if (keep == 0xFFFFFFFFu)
        return;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t &p = block[static_cast<size_t>(y) * stride + x];
            p = (p & keep) | put;
        }
}

// The four 2 x 1 quadrants of a 4 or 5 x 2 or 3 block at once, as leaf_block does each: the
// left pixels of the quadrants in one register, the right ones in another; per byte the range
// (max - min) and the truncated mean (a & b) + ((a ^ b) >> 1).
void two_by_one_quadrants(uint32_t *block, unsigned mask, int32_t stride)
{
    const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block));
    const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + stride));
    const __m128i even_top = _mm_shuffle_epi32(top, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i even_bottom = _mm_shuffle_epi32(bottom, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i a = _mm_unpacklo_epi64(even_top, even_bottom); // top 0, top 2, bottom 0, bottom 2
    const __m128i b = _mm_unpackhi_epi64(even_top, even_bottom); // top 1, top 3, bottom 1, bottom 3
    const __m128i range = _mm_subs_epu8(_mm_max_epu8(a, b), _mm_min_epu8(a, b));
    const __m128i narrow = _mm_cmpeq_epi8(_mm_subs_epu8(range, _mm_set1_epi8(64)), _mm_setzero_si128());
    uint32_t bytes = 0;
    for (int c = 0; c < 3; ++c)
        if (mask & 1u << c)
            bytes |= 0xFFu << 8 * c;
    const __m128i fill = _mm_and_si128(narrow, _mm_set1_epi32(static_cast<int>(bytes)));
    const __m128i mean = _mm_add_epi32(_mm_and_si128(a, b),
                                       _mm_and_si128(_mm_srli_epi32(_mm_xor_si128(a, b), 1), _mm_set1_epi8(0x7F)));
    const __m128i new_a = _mm_or_si128(_mm_andnot_si128(fill, a), _mm_and_si128(fill, mean));
    const __m128i new_b = _mm_or_si128(_mm_andnot_si128(fill, b), _mm_and_si128(fill, mean));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(block), _mm_unpacklo_epi32(new_a, new_b));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(block + stride), _mm_unpackhi_epi32(new_a, new_b));
}

// The block step for the colour bytes in mask (bit c = byte c) at once: fills for the bytes
// that are flat enough, and the quadrants for the others, with each block's statistics from
// the tree (the pixels of a byte that a block splits are still the picture's when its
// quadrants are visited). The bytes are independent, so this equals pixelate_quad_block run
// on each byte alone.
void quad_block_bytes(uint32_t *block, int32_t w, int32_t h, int level, unsigned mask, const block_tree &tree, size_t k)
{
    if (w <= 0 || h <= 0 || mask == 0)
        return;
    const int32_t stride = render_size.width;
    const byte_stats &st = tree.stats[k];
    uint32_t keep = 0xFFFFFFFFu, put = 0;
    unsigned split = 0;
    for (int c = 0; c < 3; ++c) {
        if (!(mask & 1u << c))
            continue;
        const int range = 255 - st.not_hi[c] - st.lo[c];
        if (w >= 3 ? range <= level : w == 1 || range <= 64) {
            keep &= ~(0xFFu << 8 * c);
            put |= st.sum[c] / (static_cast<uint32_t>(w) * static_cast<uint32_t>(h)) << 8 * c;
        } else if (w >= 3) {
            split |= 1u << c;
        }
    }
    if (put != 0 || keep != 0xFFFFFFFFu)
        for (int32_t y = 0; y < h; ++y) {
            uint32_t *row = block + static_cast<size_t>(y) * stride;
            for (int32_t x = 0; x < w; ++x)
                row[x] = (row[x] & keep) | put;
        }
    if (split == 0)
        return;
    const int32_t qw = w >> 1, qh = h >> 1;
    if (qw == 2 && qh == 1) {
        two_by_one_quadrants(block, split, stride);
        return;
    }
    if (qw < 3) {
        leaf_block(block, qw, qh, split, stride);
        leaf_block(block + qw, qw, qh, split, stride);
        leaf_block(block + static_cast<size_t>(qh) * stride, qw, qh, split, stride);
        leaf_block(block + static_cast<size_t>(qh) * stride + qw, qw, qh, split, stride);
        return;
    }
    quad_block_bytes(block, qw, qh, level, split, tree, 4 * k + 1);
    quad_block_bytes(block + qw, qw, qh, level, split, tree, 4 * k + 2);
    quad_block_bytes(block + static_cast<size_t>(qh) * stride, qw, qh, level, split, tree, 4 * k + 3);
    quad_block_bytes(block + static_cast<size_t>(qh) * stride + qw, qw, qh, level, split, tree, 4 * k + 4);
}

} // namespace

void pixelate_interpolate(uint32_t *pixels, int level)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (w <= 0 || h <= 0)
        return;
    const int32_t tw = w >> 2, th = h >> 2;
    thread_local block_tree tree;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            uint32_t *tile = pixels + static_cast<size_t>(j * th) * w + static_cast<size_t>(i) * tw;
            tree.build(tile, tw, th, w);
            quad_block_bytes(tile, tw, th, level & 0xFF, 0x7, tree, 0);
        }
}
