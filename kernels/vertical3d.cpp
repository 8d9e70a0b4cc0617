// Vertical 3D extrusions.
#include "kernels/vertical3d.h"

#include "gfx/picture.h"
#include "gfx/tables.h"
#include "kernels/channel_frames.h"
#include "kernels/transpose.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

struct heights {
    int luma[768];
    int byte[256];
    explicit heights(int s)
    {
        for (int i = 0; i < 768; ++i)
            luma[i] = (i / 3) * s / 255;
        for (int v = 0; v < 256; ++v)
            byte[v] = v * s / 255;
    }
    int of(uint32_t p) const { return luma[(p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF)]; }
};

void clear_frame(uint32_t *f)
{
    std::memset(f, 0, static_cast<size_t>(render_size.width) * render_size.height * 4);
}

} // namespace

void vertical3d_bars(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    const int s = size & 0xFF;
    if (s == 0)
        return;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const heights ht(s);
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    // Eight columns at a time, turned into rows so that each column's sweep reads and paints
    // runs of pixels. Every row at or above the fill row f is painted again later (at the
    // latest by the input pixel of that row), so rows f - 3 .. f take the pixel in one store
    // whether or not its bar reaches them; a longer bar takes more stores. The sweep thus
    // has no branch that depends on the picture's short steps.
    thread_local std::vector<uint32_t> columns, painted;
    columns.resize(static_cast<size_t>(h) * 8);
    painted.resize(columns.size());
    for (int32_t x0 = 0; x0 < w; x0 += 8) {
        const int32_t n = std::min<int32_t>(8, w - x0);
        transpose_pixels(columns.data(), static_cast<size_t>(h), src + x0, static_cast<size_t>(w), n, h);
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t *column = columns.data() + static_cast<size_t>(i) * h;
            uint32_t *out = painted.data() + static_cast<size_t>(i) * h;
            int32_t f = h - 1;
            for (int32_t y = h - 1; y >= 0 && f >= 0; --y) {
                const uint32_t p = column[y];
                const int32_t top = std::max(y - ht.of(p), 0);
                if (f >= 3) {
                    const __m128i v = _mm_set1_epi32(static_cast<int>(p));
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + f - 3), v);
                    for (int32_t r = f - 4; r >= top; r -= 4) // f >= 4 here: rows 0..3 lie below f
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + std::max(r - 3, 0)), v);
                } else {
                    for (int32_t r = f; r >= top; --r)
                        out[r] = p;
                }
                f = std::min(f, top - 1);
            }
        }
        transpose_pixels(dst + x0, static_cast<size_t>(w), painted.data(), static_cast<size_t>(h), h, n);
    }
    kernel_exchange_frames(frame_ref, work_ref);
}

void vertical3d_bars_rgb(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    const int s = size & 0xFF;
    if (s == 0)
        return;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const heights ht(s);
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    // Eight columns at a time, turned into rows as for vertical3d_bars, each byte swept in a
    // plane of its own so that a store paints sixteen rows; the work frame's columns are
    // turned too, to keep their alpha bytes.
    thread_local std::vector<uint32_t> columns, kept;
    thread_local std::vector<uint8_t> planes;
    columns.resize(static_cast<size_t>(h) * 8);
    kept.resize(columns.size());
    planes.resize(static_cast<size_t>(h) * 3);
    for (int32_t x0 = 0; x0 < w; x0 += 8) {
        const int32_t n = std::min<int32_t>(8, w - x0);
        transpose_pixels(columns.data(), static_cast<size_t>(h), src + x0, static_cast<size_t>(w), n, h);
        transpose_pixels(kept.data(), static_cast<size_t>(h), dst + x0, static_cast<size_t>(w), n, h);
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t *column = columns.data() + static_cast<size_t>(i) * h;
            // The three bytes' sweeps side by side: three independent fill rows.
            int32_t f[3] = {h - 1, h - 1, h - 1};
            for (int32_t y = h - 1; y >= 0; --y)
                for (int c = 0; c < 3; ++c) {
                    if (f[c] < 0)
                        continue; // this byte's column is complete
                    uint8_t *out = planes.data() + static_cast<size_t>(c) * h;
                    const auto v = static_cast<uint8_t>(column[y] >> (8 * c));
                    const int32_t top = std::max(y - ht.byte[v], 0);
                    if (f[c] >= 15) {
                        const __m128i run = _mm_set1_epi8(static_cast<char>(v));
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + f[c] - 15), run);
                        for (int32_t r = f[c] - 16; r >= top; r -= 16) // f >= 16 here: rows 0..15 lie below f
                            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + std::max(r - 15, 0)), run);
                    } else {
                        for (int32_t r = f[c]; r >= top; --r)
                            out[r] = v;
                    }
                    f[c] = std::min(f[c], top - 1);
                }
            uint32_t *merged = kept.data() + static_cast<size_t>(i) * h;
            const uint8_t *b = planes.data(), *g = b + h, *r = g + h;
            for (int32_t y = 0; y < h; ++y)
                merged[y] = (merged[y] & 0xFF000000u) | b[y] | static_cast<uint32_t>(g[y]) << 8 |
                            static_cast<uint32_t>(r[y]) << 16;
        }
        transpose_pixels(dst + x0, static_cast<size_t>(w), kept.data(), static_cast<size_t>(h), h, n);
    }
    kernel_exchange_frames(frame_ref, work_ref);
}

void vertical3d_points(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    const int s = size & 0xFF;
    if (s == 0)
        return;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const heights ht(s);
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    clear_frame(dst);
    for (int32_t y = 0; y < h; y += 4)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = src[static_cast<size_t>(y) * w + x];
            const int32_t r = y - ht.of(p) - 1;
            if (r >= 0)
                dst[static_cast<size_t>(r) * w + x] = p;
        }
    kernel_exchange_frames(frame_ref, work_ref);
}

void vertical3d_points_rgb(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    const int s = size & 0xFF;
    if (s == 0)
        return;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const heights ht(s);
    const auto *src = reinterpret_cast<const uint8_t *>(*frame_ref);
    auto *dst = reinterpret_cast<uint8_t *>(*work_ref);
    clear_frame(*work_ref);
    for (int32_t y = 0; y < h; y += 4)
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const uint8_t v = src[4 * (static_cast<size_t>(y) * w + x) + c];
                const int32_t r = y - ht.byte[v] - 1;
                if (r >= 0)
                    dst[4 * (static_cast<size_t>(r) * w + x) + c] = v;
            }
    kernel_exchange_frames(frame_ref, work_ref);
}

namespace {

// Bars that fade, through coltab as it stands: one pixel and one blend at a time.
void bars_fade_by_table(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h, const heights &ht)
{
    // Columns are independent: going row by row over all of them keeps each column's order.
    for (int32_t k = 0; k < h; ++k) {
        const uint32_t *row = src + static_cast<size_t>(h - 1 - k) * w;
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const int n = ht.of(p) + 1;
            const int step = 127 / n;
            for (int j = 0; j <= n && k - j >= 0; ++j) {
                const int a = 127 - j * step, b = j * step;
                uint32_t &out = dst[static_cast<size_t>(k - j) * w + x];
                uint32_t v = 0;
                for (int sh = 0; sh < 24; sh += 8) // a byte sum, as the blend table's pairs expect
                    v |= static_cast<uint32_t>(static_cast<uint8_t>(coltab[a][p >> sh & 0xFF] + coltab[b][out >> sh & 0xFF]))
                         << sh;
                out = v;
            }
        }
    }
}

typedef uint16_t u16x16 __attribute__((vector_size(32)));
typedef int16_t i16x16 __attribute__((vector_size(32)));
typedef uint8_t u8x16 __attribute__((vector_size(16)));

// floor(v / 127) for v = 0 .. 127 * 255, in 16-bit adds and shifts.
// (Vectors pass by reference: 32-byte vectors by value would change the calling convention
// between the AVX2 build of the caller and the plain one.)
inline void div127(u16x16 &v)
{
    const u16x16 u = v + 1;
    v = (u + (u >> 7) + (u >> 14)) >> 7;
}

inline void load16(u16x16 &v, const uint8_t *p)
{
    u8x16 b;
    std::memcpy(&b, p, 16);
    v = __builtin_convertvector(b, u16x16);
}

// One plane's sixteen bytes at out become floor(a p / 127) + floor(b out / 127).
inline void blend16(uint8_t *out, const u16x16 &p, const u16x16 &a, const u16x16 &b)
{
    u16x16 o, ap = a * p;
    load16(o, out);
    o *= b;
    div127(o);
    div127(ap);
    const u8x16 r = __builtin_convertvector(ap + o, u8x16);
    std::memcpy(out, &r, 16);
}

// The same bars with the built-in blend worked out as floor(a v / 127), sixteen columns at a
// time in byte planes B, G, R of stride pw (a multiple of 16). A column whose bar is shorter
// than its neighbours' blends at weight 0 on its own value (row 127 of the blend, which
// leaves it as it is) while they go on.
__attribute__((target_clones("avx2", "default")))
void bars_fade_planes(uint8_t *planes, int32_t pw, const uint32_t *src, int32_t w, int32_t h, const heights &ht,
                      int16_t *row_n, int16_t *row_step, uint8_t *row_p)
{
    const size_t plane = static_cast<size_t>(pw) * h;
    for (int32_t k = 0; k < h; ++k) {
        const uint32_t *row = src + static_cast<size_t>(h - 1 - k) * w;
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const int n = ht.of(p) + 1;
            row_n[x] = static_cast<int16_t>(n);
            row_step[x] = static_cast<int16_t>(127 / n);
            row_p[x] = static_cast<uint8_t>(p);
            row_p[pw + x] = static_cast<uint8_t>(p >> 8);
            row_p[2 * pw + x] = static_cast<uint8_t>(p >> 16);
        }
        for (int32_t x0 = 0; x0 < pw; x0 += 16) {
            i16x16 n, step;
            std::memcpy(&n, row_n + x0, sizeof n);
            std::memcpy(&step, row_step + x0, sizeof step);
            int longest = 0;
            for (int i = 0; i < 16; ++i)
                longest = std::max<int>(longest, n[i]);
            const int last = std::min(longest, k);
            u16x16 pb, pg, pr;
            load16(pb, row_p + x0);
            load16(pg, row_p + pw + x0);
            load16(pr, row_p + 2 * pw + x0);
            i16x16 b_run = {};
            for (int j = 0; j <= last; ++j) {
                const u16x16 b = (u16x16)(n < static_cast<int16_t>(j) ? 127 : b_run);
                const u16x16 a = 127 - b;
                uint8_t *out = planes + static_cast<size_t>(k - j) * pw + x0;
                blend16(out, pb, a, b);
                blend16(out + plane, pg, a, b);
                blend16(out + 2 * plane, pr, a, b);
                b_run += step;
            }
        }
    }
}

} // namespace

void vertical3d_bars_fade(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    const int s = size & 0xFF;
    if (s == 0)
        return;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const heights ht(s);
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    if (!coltab_rows_built_in(128)) {
        clear_frame(dst);
        bars_fade_by_table(src, dst, w, h, ht);
        kernel_exchange_frames(frame_ref, work_ref);
        return;
    }
    const int32_t pw = (w + 15) & ~15;
    thread_local std::vector<uint8_t> planes, row_p;
    thread_local std::vector<int16_t> row_n, row_step;
    planes.assign(static_cast<size_t>(pw) * h * 3, 0);
    row_p.assign(static_cast<size_t>(pw) * 3, 0);
    row_n.assign(static_cast<size_t>(pw), 1);
    row_step.assign(static_cast<size_t>(pw), 0);
    bars_fade_planes(planes.data(), pw, src, w, h, ht, row_n.data(), row_step.data(), row_p.data());
    const size_t plane = static_cast<size_t>(pw) * h;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t *b = planes.data() + static_cast<size_t>(y) * pw;
        uint32_t *out = dst + static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x)
            out[x] = b[x] | static_cast<uint32_t>(b[plane + x]) << 8 | static_cast<uint32_t>(b[2 * plane + x]) << 16;
    }
    kernel_exchange_frames(frame_ref, work_ref);
}

vertical3d_kernel vertical3d_kernel_for_type(int type)
{
    switch (type) {
    case 0: return vertical3d_bars;
    case 1: return vertical3d_bars_rgb;
    case 2: return vertical3d_points;
    case 3: return vertical3d_points_rgb;
    case 4: return vertical3d_bars_fade;
    default: return nullptr;
    }
}
