// The leaves of extra3d's subdivision of a small face as fixed mixes of the face's corners,
// shared by the tables that fill the gradients of scene 0's reveal and scene 5's bands.
#pragma once

#include "gfx/vector_lanes.h"
#include "r3d/triangle.h"

#include <algorithm>
#include <cstdint>

namespace extra3d_leaves {

// loop(args...) as compiled for AVX2 where lanes allows (vector_lanes::run_vectorised with the
// width the render handed down).
template <auto loop, typename... Args>
void run_at(vector_lanes::lanes lanes, Args... args)
{
    if (lanes >= vector_lanes::lanes::avx2)
        vector_lanes::run_avx2<loop>(args...);
    else
        loop(args...);
}

// The most leaves of a face (two halves of 64), and the lanes the per-leaf loops run over.
constexpr int32_t most_leaves = 128;

// Each corner of each leaf as a mix of the face's corners A, B, C (weights out of 256).
struct leaf_mixes {
    alignas(32) int32_t a[3][most_leaves] = {}, b[3][most_leaves] = {}, c[3][most_leaves] = {};
};

// A face's corners in its box's coordinates.
struct box_corners {
    int32_t x0, x1, x2, y0, y1, y2;
};

// Corner k of leaf i in the box: the mix truncated (the box's coordinates are not negative).
inline void leaf_corner(const leaf_mixes &t, const box_corners &f, int k, int32_t i, int32_t &x, int32_t &y)
{
    x = (t.a[k][i] * f.x0 + t.b[k][i] * f.x1 + t.c[k][i] * f.x2) >> 8;
    y = (t.a[k][i] * f.y0 + t.b[k][i] * f.y1 + t.c[k][i] * f.y2) >> 8;
}

// Where each leaf lies in the box: its top-left pixel and the entry of the small-box coverage
// table for its corners, or -1 for a leaf too large for it.
struct leaf_boxes {
    alignas(32) int32_t left[most_leaves], top[most_leaves], entry[most_leaves];
};

// leaf_boxes of every lane, one plain loop that the compiler vectorises.
[[gnu::always_inline]] inline void boxes_of(const leaf_mixes *t, box_corners f, leaf_boxes *out)
{
    for (int32_t i = 0; i < most_leaves; ++i) {
        int32_t x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = (t->a[k][i] * f.x0 + t->b[k][i] * f.x1 + t->c[k][i] * f.x2) >> 8;
            y[k] = (t->a[k][i] * f.y0 + t->b[k][i] * f.y1 + t->c[k][i] * f.y2) >> 8;
        }
        const int32_t left = std::min(std::min(x[0], x[1]), x[2]), right = std::max(std::max(x[0], x[1]), x[2]);
        const int32_t top = std::min(std::min(y[0], y[1]), y[2]), bottom = std::max(std::max(y[0], y[1]), y[2]);
        const int32_t entry = (x[0] - left) | (y[0] - top) << 2 | (x[1] - left) << 4 | (y[1] - top) << 6 |
                              (x[2] - left) << 8 | (y[2] - top) << 10;
        const bool small = right - left < tri_small_box && bottom - top < tri_small_box;
        out->left[i] = left;
        out->top[i] = top;
        out->entry[i] = small ? entry : -1;
    }
}

// The mixes again in 16 bits, for boxes_of16.
struct leaf_mixes16 {
    alignas(32) uint16_t a[3][most_leaves] = {}, b[3][most_leaves] = {}, c[3][most_leaves] = {};
};

inline leaf_mixes16 narrowed(const leaf_mixes &t)
{
    leaf_mixes16 n;
    for (int k = 0; k < 3; ++k)
        for (int32_t i = 0; i < most_leaves; ++i) {
            n.a[k][i] = static_cast<uint16_t>(t.a[k][i]);
            n.b[k][i] = static_cast<uint16_t>(t.b[k][i]);
            n.c[k][i] = static_cast<uint16_t>(t.c[k][i]);
        }
    return n;
}

// boxes_of in 16-bit lanes, twice the leaves a vector: for a box of at most 64 columns and
// rows the mixes' weights (0..256, at most 256 together) and coordinates (0..63) give sums
// below 2^16. The entry's fields are worked out in 16 bits as well: a small leaf's fit in its
// 12 bits.
[[gnu::always_inline]] inline void boxes_of16(const leaf_mixes16 *t, box_corners f, leaf_boxes *out)
{
    const auto x0 = static_cast<uint16_t>(f.x0), x1 = static_cast<uint16_t>(f.x1), x2 = static_cast<uint16_t>(f.x2);
    const auto y0 = static_cast<uint16_t>(f.y0), y1 = static_cast<uint16_t>(f.y1), y2 = static_cast<uint16_t>(f.y2);
    for (int32_t i = 0; i < most_leaves; ++i) {
        uint16_t x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            const auto sum_x = static_cast<uint16_t>(t->a[k][i] * x0 + t->b[k][i] * x1 + t->c[k][i] * x2);
            const auto sum_y = static_cast<uint16_t>(t->a[k][i] * y0 + t->b[k][i] * y1 + t->c[k][i] * y2);
            x[k] = static_cast<uint16_t>(sum_x >> 8);
            y[k] = static_cast<uint16_t>(sum_y >> 8);
        }
        const uint16_t left = std::min(std::min(x[0], x[1]), x[2]), right = std::max(std::max(x[0], x[1]), x[2]);
        const uint16_t top = std::min(std::min(y[0], y[1]), y[2]), bottom = std::max(std::max(y[0], y[1]), y[2]);
        const auto entry = static_cast<uint16_t>((x[0] - left) | (y[0] - top) << 2 | (x[1] - left) << 4 |
                                                 (y[1] - top) << 6 | (x[2] - left) << 8 | (y[2] - top) << 10);
        const bool small = right - left < tri_small_box && bottom - top < tri_small_box;
        out->left[i] = left;
        out->top[i] = top;
        out->entry[i] = small ? int32_t{entry} : -1;
    }
}

} // namespace extra3d_leaves
