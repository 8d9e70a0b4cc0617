// pixelops_reference.h: a plain per-byte evaluation of the pixel loops' formulas, one pixel
// at a time, for the differential tests. Kept deliberately naive.
#pragma once

#include "gfx/picture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ref {

// The width is widened before the multiply, so the count is a 64-bit product and a large frame
// cannot overflow it.
inline int64_t pixels()
{
    return int64_t{render_size.width} * render_size.height;
}

// Rounds toward minus infinity, where C++ division truncates toward zero: -1408 / 256 truncates to
// -5 and, having a remainder and unlike signs, becomes -6. b must not be 0.
inline int32_t floor_div(int32_t a, int32_t b)
{
    int32_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

inline int32_t byte_of(uint32_t p, int k)
{
    return static_cast<int32_t>((p >> (8 * k)) & 0xFF);
}

// All four bytes are worked out before the result is returned, so a lambda that reads dst[i] sees
// the old pixel throughout. Values are cut to eight bits, not clamped: 256 would become 0, so a
// formula that saturates has to do it itself.
template <typename F>
inline uint32_t bytes(F f)
{
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        int32_t v = f(k);
        out |= static_cast<uint32_t>(v & 0xFF) << (8 * k);
    }
    return out;
}

// The two parts are floored separately: white gives 178 + 75 = 253, where one division of the
// whole sum would give 254.
inline int32_t luma(uint32_t p)
{
    return floor_div(28 * byte_of(p, 0) + 151 * byte_of(p, 1), 256) + floor_div(76 * byte_of(p, 2), 256);
}

inline int32_t fade(int32_t d, int32_t s, int32_t f)
{
    return d + floor_div((s - d) * f, 256);
}

// -1 means the whole frame, an odd last pixel included. Other counts round down to full pairs, so
// 5 gives 4 and 1 gives 0.
inline int64_t pairs(int32_t n)
{
    return n == -1 ? pixels() : (n / 2) * 2;
}

inline int64_t singles(int32_t n)
{
    return n == -1 ? pixels() : n;
}

inline void crossfade(uint32_t *dst, const uint32_t *src, int32_t f, int32_t n)
{
    for (int64_t i = 0; i < pairs(n); ++i)
        dst[i] = bytes([&](int k) { return fade(byte_of(dst[i], k), byte_of(src[i], k), f); });
}

inline void crossfade_pitch(uint32_t *dst, const uint32_t *src, int32_t f, int32_t extra)
{
    const int32_t w = render_size.width;
    for (int32_t y = 0; y < render_size.height; ++y) {
        // extra is a gap in bytes after each source row, so a row may start off a 4-byte boundary;
        // hence the memcpy below.
        const auto *row = reinterpret_cast<const uint8_t *>(src) + int64_t{y} * (4 * w + extra);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t s;
            std::memcpy(&s, row + 4 * x, 4);
            uint32_t &d = dst[int64_t{y} * w + x];
            d = bytes([&](int k) { return fade(byte_of(d, k), byte_of(s, k), f); });
        }
    }
}

inline void crossfade_mask(uint32_t *dst, const uint32_t *src, const uint8_t *mask, const uint8_t *table)
{
    for (int64_t i = 0; i < pixels(); ++i)
        dst[i] = bytes([&](int k) { return fade(byte_of(dst[i], k), byte_of(src[i], k), table[mask[i]]); });
}

inline void add_fold_fade(uint32_t *dst, const uint32_t *src, int32_t level, int32_t n)
{
    for (int64_t i = 0; i < singles(n); ++i)
        dst[i] = bytes([&](int k) {
            int32_t d = byte_of(dst[i], k), s = byte_of(src[i], k);
            // Level 127 already takes the second form, where 255 - 127 = 128 leaves d whole and
            // the result is the full d + s. The sum is at most 510, which folds back to 1.
            int32_t v = level < 127 ? d + floor_div(s * level, 128) : floor_div(d * (255 - level), 128) + s;
            return v <= 255 ? v : 511 - v;
        });
}

inline void sub_fold_fade(uint32_t *dst, const uint32_t *src, int32_t level)
{
    for (int64_t i = 0; i < pixels(); ++i)
        dst[i] = bytes([&](int k) {
            int32_t d = byte_of(dst[i], k), s = byte_of(src[i], k);
            int32_t v = level < 127 ? d - floor_div(s * level, 128) : floor_div(d * (255 - level), 128) - s;
            return v >= 0 ? v : -1 - v;
        });
}

inline void add_sat_fade(uint32_t *dst, const uint32_t *src, int32_t level, int32_t n)
{
    for (int64_t i = 0; i < pairs(n); ++i)
        dst[i] = bytes([&](int k) {
            int32_t d = byte_of(dst[i], k), s = byte_of(src[i], k);
            // The switch is at 128 here, so full d + s is not reached: 127 scales s by 127/128,
            // and 128 scales d by 127/128.
            int32_t v = level < 128 ? d + floor_div(s * level, 128) : floor_div(d * (255 - level), 128) + s;
            return std::min(255, v);
        });
}

template <typename F>
inline void each2(uint32_t *dst, const uint32_t *src, int64_t n, F f)
{
    for (int64_t i = 0; i < n; ++i)
        dst[i] = bytes([&](int k) { return f(byte_of(dst[i], k), byte_of(src[i], k), k); });
}

template <typename F>
inline void each1(uint32_t *frame, F f)
{
    for (int64_t i = 0; i < pixels(); ++i) {
        // The copy gives each byte's formula the unmodified pixel, which luma needs.
        const uint32_t p = frame[i];
        frame[i] = bytes([&](int k) { return f(byte_of(p, k), p, k); });
    }
}

inline void multiply_fade(uint32_t *dst, const uint32_t *src, int32_t level)
{
    each2(dst, src, pixels(), [&](int32_t d, int32_t s, int) {
        int32_t m = floor_div(d * s, 256);
        // Two legs meet at the product m: levels below 128 go from d to m, the rest from m toward
        // s, stopping at 254/256 of the way.
        return level < 128 ? d + floor_div((m - d) * 2 * level, 256) : m + floor_div((s - m) * (2 * level - 256), 256);
    });
}

inline void saturation(uint32_t *frame, int32_t k)
{
    each1(frame, [&](int32_t v, uint32_t p, int) {
        int32_t l = luma(p);
        return std::clamp(l + floor_div((v - l) * k, 64), 0, 255);
    });
}

inline void threshold_two_colour(uint32_t *frame, int32_t level, uint32_t below, uint32_t above)
{
    // The test amounts to key >= 3 * (255 - level), except at level 255, where t stays 0 and black
    // still counts as below.
    int32_t t = 3 * (255 - level) == 0 ? 0 : 3 * (255 - level) - 1;
    for (int64_t i = 0; i < pixels(); ++i) {
        int32_t key = byte_of(frame[i], 0) + byte_of(frame[i], 1) + byte_of(frame[i], 2);
        frame[i] = key > t ? above : below;
    }
}

inline void threshold_channels(uint32_t *frame, int32_t level, uint32_t below, uint32_t above)
{
    each1(frame, [&](int32_t v, uint32_t, int k) { return v > 255 - level ? byte_of(above, k) : byte_of(below, k); });
}

inline void displace_luma(uint32_t *dst, const uint32_t *src, const uint32_t *p, int32_t a)
{
    const int32_t w = render_size.width, h = render_size.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t q = p[y * w + x];
            // The product wraps at 65536 before the division, so shifts run from 0 to 127 and only
            // go right or down; that is why the fetch needs no lower bound.
            int32_t dx = (((byte_of(q, 0) + byte_of(q, 1)) * a) % 65536) / 512;
            int32_t dy = (((byte_of(q, 1) + byte_of(q, 2)) * a) % 65536) / 512;
            dst[y * w + x] = src[std::min(y + dy, h - 1) * w + std::min(x + dx, w - 1)];
        }
}

inline void deinterlace(uint32_t *dst, const uint32_t *src, int32_t w, int32_t h, int32_t first)
{
    // Frames under four rows are left alone. Only the rows between top and bottom change value, so
    // dst and src may be the same buffer.
    for (int32_t k = 0; k <= h / 2 - 2; ++k) {
        int32_t top = 2 * k + first, bottom = top + 2;
        for (int32_t x = 0; x < w; ++x) {
            dst[top * w + x] = src[top * w + x];
            dst[bottom * w + x] = src[bottom * w + x];
            dst[(top + 1) * w + x] = bytes([&](int b) {
                return floor_div(byte_of(src[top * w + x], b), 2) + floor_div(byte_of(src[bottom * w + x], b), 2);
            });
        }
    }
}

} // namespace ref
