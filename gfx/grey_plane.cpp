// Antialiased lines and midpoint circles on a grey plane, byte for byte as the frame's.
#include "gfx/grey_plane.h"

#include "gfx/disc_walk.h"
#include "gfx/grey_plane_avx512.h"
#include "gfx/line.h"
#include "gfx/picture.h"
#include "gfx/pixelops_avx2.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Blocks of eight pixels' byte 0 packed into eight bytes each, from the first block on.
__attribute__((target("avx2"))) void pack_eights(const uint32_t *pixels, uint8_t *bytes, int64_t blocks)
{
    const __m256i low_bytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8,
                                               12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    for (int64_t b = 0; b < blocks; ++b) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + 8 * b));
        const __m256i picked = _mm256_shuffle_epi8(px, low_bytes);
        const __m128i eight = _mm_unpacklo_epi32(_mm256_castsi256_si128(picked), _mm256_extracti128_si256(picked, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(bytes + 8 * b), eight);
    }
}

// The count pixels of a row from the last down to the first, the last count % 8 one by one,
// the others eight at a time.
__attribute__((target("avx2"))) void spread_eights(const uint8_t *bytes, uint32_t *pixels, int64_t count)
{
    const int64_t blocks = count / 8;
    for (int64_t i = count - 1; i >= 8 * blocks; --i)
        pixels[i] = bytes[i] * 0x010101u;
    const __m256i grey = _mm256_set1_epi32(0x010101);
    for (int64_t b = blocks - 1; b >= 0; --b) {
        const __m256i eight = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(bytes + 8 * b)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(pixels + 8 * b), _mm256_mullo_epi32(eight, grey));
    }
}

} // namespace

// Pixel x of row y lies at byte 4 (y w + x) of the frame and at byte y pitch + x of the plane,
// which is not after it (the pitch is at most 4w). Going forwards, every pixel is read before
// the plane's bytes reach it; going backwards, pixel (x, y) is written over plane bytes that
// lie at or after its own and are read already.
uint8_t *grey_plane_in_frame(uint32_t *frame)
{
    auto *plane = reinterpret_cast<uint8_t *>(frame);
    const int32_t w = render_size.width, h = render_size.height;
    const int64_t pitch = grey_plane_pitch(w);
    for (int64_t y = 0; y < h; ++y) {
        const uint32_t *pixels = frame + y * w;
        uint8_t *bytes = plane + y * pitch;
        int64_t x = 0;
        if (pixel_avx::available()) {
            pack_eights(pixels, bytes, w / 8);
            x = w / 8 * 8;
        }
        for (; x < w; ++x)
            bytes[x] = static_cast<uint8_t>(pixels[x]);
    }
    return plane;
}

void grey_frame_of_plane(uint32_t *frame)
{
    const auto *plane = reinterpret_cast<const uint8_t *>(frame);
    const int32_t w = render_size.width, h = render_size.height;
    const int64_t pitch = grey_plane_pitch(w);
    for (int64_t y = int64_t{h} - 1; y >= 0; --y) {
        const uint8_t *bytes = plane + y * pitch;
        uint32_t *pixels = frame + y * w;
        if (pixel_avx::available()) {
            spread_eights(bytes, pixels, w);
            continue;
        }
        for (int64_t x = int64_t{w} - 1; x >= 0; --x)
            pixels[x] = bytes[x] * 0x010101u;
    }
}

namespace {

// A colour byte at weight 0xFFFF - keep and the pixel's byte at keep (out of 0x10000): the
// antialiased lines' mix of one byte.
inline uint8_t line_mix(uint32_t v, uint32_t colour, uint32_t keep)
{
    return static_cast<uint8_t>(((colour * (0xFFFFu - keep)) >> 16) + ((v * keep) >> 16));
}

// The most rows apart that the first and last of sixteen x-major positions may lie for
// sixteen_columns to draw them.
constexpr int32_t block_rows_most = 8;

// 32-bit lanes of eight positions each, packed to sixteen 16-bit lanes in position order.
__attribute__((target("avx2"))) inline __m256i pack(__m256i low, __m256i high)
{
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8);
}

// The keep weights of the first (second false) or second pixels of eight pairs at minor
// coordinates m, for a = 255 - alpha.
__attribute__((target("avx2"))) inline __m256i keeps(__m256i m, __m256i a, bool second)
{
    const __m256i frac = _mm256_set1_epi32(0xFFFF);
    const __m256i f = _mm256_and_si256(m, frac), g = _mm256_sub_epi32(frac, f);
    return second ? _mm256_add_epi32(g, _mm256_srli_epi32(_mm256_mullo_epi32(a, f), 8))
                  : _mm256_add_epi32(f, _mm256_srli_epi32(_mm256_mullo_epi32(a, g), 8));
}

// line_mix on sixteen 16-bit lanes: colour x (0xFFFF - keep) + byte x keep, each >> 16.
__attribute__((target("avx2"))) inline __m256i mix(__m256i v, __m256i keep, __m256i colour)
{
    return _mm256_add_epi16(_mm256_mulhi_epu16(colour, _mm256_xor_si256(keep, _mm256_set1_epi16(-1))),
                            _mm256_mulhi_epu16(v, keep));
}

// The mix of sixteen x-major pairs whose upper bytes lie rel[i] (0..span) rows below
// first_row in column i, the lower ones a row further: rows 0..span + 1 are read and written
// sixteen bytes at a time. Each column holds one pair, so every byte is mixed at most once
// and the others are written back as they were. span is a constant, so that the rows stay
// in registers.
template <int span>
__attribute__((target("avx2"))) inline void sixteen_pairs_in_rows(uint8_t *first_row, int32_t w, __m256i rel,
                                                                   __m256i k1, __m256i k2, uint32_t grey)
{
    __m256i rows[span + 2];
    for (int32_t j = 0; j <= span + 1; ++j)
        rows[j] = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(first_row + int64_t{j} * w)));
    __m256i upper = rows[0], lower = rows[1];
    for (int32_t j = 1; j <= span; ++j) {
        const __m256i here = _mm256_cmpeq_epi16(rel, _mm256_set1_epi16(static_cast<int16_t>(j)));
        upper = _mm256_blendv_epi8(upper, rows[j], here);
        lower = _mm256_blendv_epi8(lower, rows[j + 1], here);
    }
    const __m256i colour = _mm256_set1_epi16(static_cast<int16_t>(grey));
    const __m256i new_upper = mix(upper, k1, colour), new_lower = mix(lower, k2, colour);
    for (int32_t j = 0; j <= span + 1; ++j) {
        __m256i out = rows[j];
        if (j <= span)
            out = _mm256_blendv_epi8(out, new_upper, _mm256_cmpeq_epi16(rel, _mm256_set1_epi16(static_cast<int16_t>(j))));
        if (j >= 1)
            out = _mm256_blendv_epi8(out, new_lower,
                                     _mm256_cmpeq_epi16(rel, _mm256_set1_epi16(static_cast<int16_t>(j - 1))));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(out, out), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(first_row + int64_t{j} * w), _mm256_castsi256_si128(bytes));
    }
}

// Sixteen x-major positions p .. p + 15 of a walk (minor coordinate m0 + p * step, 16.16),
// in the sixteen columns from the plane's byte at column, their pairs at most
// block_rows_most rows apart. The minor coordinates must fit 32 bits and the pairs lie in
// the plane.
__attribute__((target("avx2"))) void sixteen_columns(uint8_t *column, int32_t w, int32_t m_first, int32_t step,
                                                      uint32_t grey, uint32_t a)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i steps = _mm256_set1_epi32(step), av = _mm256_set1_epi32(static_cast<int32_t>(a));
    const __m256i m_low = _mm256_add_epi32(_mm256_set1_epi32(m_first), _mm256_mullo_epi32(lane, steps));
    const __m256i m_high = _mm256_add_epi32(m_low, _mm256_slli_epi32(steps, 3));
    const __m256i k1 = pack(keeps(m_low, av, false), keeps(m_high, av, false));
    const __m256i k2 = pack(keeps(m_low, av, true), keeps(m_high, av, true));
    const int32_t row_a = m_first >> 16, row_b = static_cast<int32_t>((int64_t{m_first} + 15 * int64_t{step}) >> 16);
    const int32_t top = std::min(row_a, row_b), span = std::abs(row_b - row_a);
    const __m256i rel = pack(_mm256_sub_epi32(_mm256_srai_epi32(m_low, 16), _mm256_set1_epi32(top)),
                             _mm256_sub_epi32(_mm256_srai_epi32(m_high, 16), _mm256_set1_epi32(top)));
    uint8_t *first_row = column + int64_t{top} * w;
    static_assert(block_rows_most == 8);
    switch (span) {
    case 0: sixteen_pairs_in_rows<0>(first_row, w, rel, k1, k2, grey); break;
    case 1: sixteen_pairs_in_rows<1>(first_row, w, rel, k1, k2, grey); break;
    case 2: sixteen_pairs_in_rows<2>(first_row, w, rel, k1, k2, grey); break;
    case 3: sixteen_pairs_in_rows<3>(first_row, w, rel, k1, k2, grey); break;
    case 4: sixteen_pairs_in_rows<4>(first_row, w, rel, k1, k2, grey); break;
    case 5: sixteen_pairs_in_rows<5>(first_row, w, rel, k1, k2, grey); break;
    case 6: sixteen_pairs_in_rows<6>(first_row, w, rel, k1, k2, grey); break;
    case 7: sixteen_pairs_in_rows<7>(first_row, w, rel, k1, k2, grey); break;
    default: sixteen_pairs_in_rows<8>(first_row, w, rel, k1, k2, grey); break;
    }
}

// Eight positions p .. p + 7 of a walk whose pairs lie anywhere: their weights and places
// are worked out eight at a time, then each pair is mixed on its own. major_step and
// minor_step are the plane distances of one step along each axis; the byte of position p
// lies at start + p * major_step + (m >> 16) * minor_step. The minor coordinates and plane
// offsets must fit 32 bits.
__attribute__((target("avx2"))) void eight_pairs(uint8_t *start, int32_t major_step, int32_t minor_step,
                                                  int32_t m_first, int32_t step, int32_t p, uint32_t grey, uint32_t a)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), av = _mm256_set1_epi32(static_cast<int32_t>(a));
    const __m256i m = _mm256_add_epi32(_mm256_set1_epi32(m_first), _mm256_mullo_epi32(lane, _mm256_set1_epi32(step)));
    const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_add_epi32(lane, _mm256_set1_epi32(p)),
                                                               _mm256_set1_epi32(major_step)),
                                            _mm256_mullo_epi32(_mm256_srai_epi32(m, 16), _mm256_set1_epi32(minor_step)));
    const __m256i k1 = keeps(m, av, false), k2 = keeps(m, av, true);
    const __m256i colour = _mm256_set1_epi32(static_cast<int32_t>(grey)), full = _mm256_set1_epi32(0xFFFF);
    // The colour's part of each mix, (colour x (0xFFFF - keep)) >> 16.
    const __m256i add1 = _mm256_srli_epi32(_mm256_mullo_epi32(colour, _mm256_sub_epi32(full, k1)), 16);
    const __m256i add2 = _mm256_srli_epi32(_mm256_mullo_epi32(colour, _mm256_sub_epi32(full, k2)), 16);
    alignas(32) int32_t at[8];
    alignas(32) uint32_t keep1[8], keep2[8], part1[8], part2[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(at), offset);
    _mm256_store_si256(reinterpret_cast<__m256i *>(keep1), k1);
    _mm256_store_si256(reinterpret_cast<__m256i *>(keep2), k2);
    _mm256_store_si256(reinterpret_cast<__m256i *>(part1), add1);
    _mm256_store_si256(reinterpret_cast<__m256i *>(part2), add2);
    for (int i = 0; i < 8; ++i) {
        uint8_t *px = start + at[i];
        px[0] = static_cast<uint8_t>(part1[i] + ((px[0] * keep1[i]) >> 16));
        px[minor_step] = static_cast<uint8_t>(part2[i] + ((px[minor_step] * keep2[i]) >> 16));
    }
}

// Eight y-major positions p .. p + 7 of a walk (minor coordinate m0 + p * step, 16.16),
// in the eight rows from the plane's row start: each pair is two neighbouring bytes of its
// row, read and written as one 16-bit value, and the eight pairs are mixed together. The
// minor coordinates and the plane offsets must fit 32 bits.
__attribute__((target("avx2"))) void eight_row_pairs(uint8_t *start, int32_t w, int32_t m_first, int32_t step,
                                                      uint32_t grey, uint32_t a)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), av = _mm256_set1_epi32(static_cast<int32_t>(a));
    const __m256i m = _mm256_add_epi32(_mm256_set1_epi32(m_first), _mm256_mullo_epi32(lane, _mm256_set1_epi32(step)));
    const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(lane, _mm256_set1_epi32(w)), _mm256_srai_epi32(m, 16));
    // Both keep weights of a pair in its two 16-bit lanes, in the bytes' order.
    const __m256i pair_keeps = _mm256_or_si256(keeps(m, av, false), _mm256_slli_epi32(keeps(m, av, true), 16));
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(at), offset);
    auto pair = [start](int32_t i) {
        uint16_t v;
        std::memcpy(&v, start + i, 2);
        return static_cast<short>(v);
    };
    const __m128i bytes = _mm_setr_epi16(pair(at[0]), pair(at[1]), pair(at[2]), pair(at[3]), pair(at[4]), pair(at[5]),
                                         pair(at[6]), pair(at[7]));
    const __m256i mixed = mix(_mm256_cvtepu8_epi16(bytes), pair_keeps, _mm256_set1_epi16(static_cast<int16_t>(grey)));
    const __m128i out = _mm_packus_epi16(_mm256_castsi256_si128(mixed), _mm256_extracti128_si256(mixed, 1));
    alignas(16) uint16_t pairs[8];
    _mm_store_si128(reinterpret_cast<__m128i *>(pairs), out);
    for (int i = 0; i < 8; ++i)
        std::memcpy(start + at[i], &pairs[i], 2);
}

} // namespace

namespace {

using grey_walk = grey_line_walk;

} // namespace

bool grey_line_walk_of(int32_t x0, int32_t y0, int32_t x1, int32_t y1, grey_line_walk &wk)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (w < 2 || h < 2 || line_clip(&x0, &y0, &x1, &y1) != 0)
        return false;
    x0 = std::min(x0, w - 2);
    x1 = std::min(x1, w - 2);
    y0 = std::min(y0, h - 2);
    y1 = std::min(y1, h - 2);
    wk.x_major = std::abs(x1 - x0) > std::abs(y1 - y0);
    int32_t a0 = wk.x_major ? x0 : y0, a1 = wk.x_major ? x1 : y1; // major coordinates
    int32_t b0 = wk.x_major ? y0 : x0, b1 = wk.x_major ? y1 : x1; // minor coordinates
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    wk.a0 = a0;
    wk.d = a1 - a0;
    wk.m0 = int64_t{b0} * 65536;
    wk.step = wk.d == 0 ? 0 : (int64_t{b1} * 65536 - wk.m0) / wk.d;
    return true;
}

namespace {

// The pair of position p of the walk, mixed as line_aa mixes it, for a = 255 - alpha, on a
// plane of rows pitch bytes apart.
inline void mix_position(uint8_t *plane, int64_t pitch, const grey_walk &wk, int32_t p, uint32_t grey, uint32_t a)
{
    const int64_t m = wk.m0 + p * wk.step;
    const auto f = static_cast<uint32_t>(m & 0xFFFF), g = 0xFFFFu - f;
    const int64_t major = int64_t{wk.a0} + p, minor = m >> 16;
    uint8_t *px = wk.x_major ? plane + minor * pitch + major : plane + major * pitch + minor;
    const int64_t second = wk.x_major ? pitch : 1;
    px[0] = line_mix(px[0], grey, f + ((a * g) >> 8));
    px[second] = line_mix(px[second], grey, g + ((a * f) >> 8));
}

} // namespace

void grey_line_aa_dotted(uint8_t *plane, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t n, uint8_t grey,
                         uint8_t alpha, uint8_t skip_first)
{
    grey_walk wk;
    if (n < 1 || !grey_line_walk_of(x0, y0, x1, y1, wk))
        return;
    const int64_t pitch = grey_plane_pitch(render_size.width);
    for (int32_t p = skip_first ? 1 : 0; p <= wk.d; p += n)
        mix_position(plane, pitch, wk, p, grey, 255u - alpha);
}

void grey_line_aa(uint8_t *plane, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t grey, uint8_t alpha,
                  uint8_t skip_first)
{
    grey_walk wk;
    if (grey_line_walk_of(x0, y0, x1, y1, wk))
        grey_line_aa_positions(plane, wk, skip_first ? 1 : 0, wk.d, grey, alpha);
}

void grey_line_aa_positions(uint8_t *plane, const grey_line_walk &wk, int32_t first, int32_t last, uint8_t grey,
                            uint8_t alpha)
{
    const int32_t w = render_size.width, h = render_size.height;
    const int64_t pitch = grey_plane_pitch(w);
    const bool x_major = wk.x_major;
    const int32_t a0 = wk.a0, d = std::min(last, wk.d);
    const int64_t m0 = wk.m0, step = wk.step;
    const uint32_t a = 255u - alpha;
    // Along the major axis a position moves one pixel (x-major) or one row; the pair's second
    // pixel lies one row below (x-major) or one pixel right.
    const int64_t major_stride = x_major ? 1 : pitch, minor_stride = x_major ? pitch : 1;
    uint8_t *major_start = plane + int64_t{a0} * major_stride;
    int32_t p = std::max(first, 0);
    // Long lines take their positions in blocks. The minor coordinates and the plane offsets of
    // a clipped line lie in the plane, so they fit 32 bits.
    const bool long_line = d - p >= 7 && pitch * h < (int64_t{1} << 31);
    const auto row_pitch = static_cast<int32_t>(pitch);
    // With AVX-512 every position of the line, an x-major line 32 or 16 columns at a time, a
    // y-major one 16 rows at a time; their rows and columns are taken in 16 bits.
    if (long_line && (x_major ? h : w) < (1 << 15) && pixel_avx::available512()) {
        const auto m_first = static_cast<int32_t>(m0 + p * step);
        if (x_major)
            grey_plane_avx512::x_major_positions(major_start, row_pitch, m_first, static_cast<int32_t>(step), p, d, grey, a);
        else
            grey_plane_avx512::y_major_positions(major_start, row_pitch, m_first, static_cast<int32_t>(step), p, d, grey, a);
        return;
    }
    // With AVX2 sixteen or eight at a time: an x-major line sixteen columns at a time where
    // their pairs span few rows.
    if (long_line && pixel_avx::available()) {
        const int64_t rows_apart = std::llabs(15 * step) / 65536 + 1;
        if (x_major && rows_apart <= block_rows_most) {
            for (; p + 15 <= d; p += 16)
                sixteen_columns(major_start + p, row_pitch, static_cast<int32_t>(m0 + p * step), static_cast<int32_t>(step),
                                grey, a);
        }
        if (!x_major) {
            for (; p + 7 <= d; p += 8)
                eight_row_pairs(major_start + p * pitch, row_pitch, static_cast<int32_t>(m0 + p * step),
                                static_cast<int32_t>(step), grey, a);
        }
        for (; p + 7 <= d; p += 8)
            eight_pairs(major_start, static_cast<int32_t>(major_stride), static_cast<int32_t>(minor_stride),
                        static_cast<int32_t>(m0 + p * step), static_cast<int32_t>(step), p, grey, a);
    }
    for (; p <= d; ++p)
        mix_position(plane, pitch, wk, p, grey, a);
}

namespace {

// Whether a circle of radius r about (cx, cy) may have a point in the frame: draw_circle's
// test, so that the same circles are walked.
bool ring_meets_frame(int32_t w, int32_t h, int32_t cx, int32_t cy, int32_t r)
{
    const int64_t x = cx, y = cy, rr = r;
    if (x + rr < 0 || x - rr >= w || y + rr < 0 || y - rr >= h)
        return false;
    const int64_t far_x = std::max(std::llabs(x), std::llabs(x - (w - 1)));
    const int64_t far_y = std::max(std::llabs(y), std::llabs(y - (h - 1)));
    if (rr <= std::max(far_x, far_y) + 2)
        return true;
    return std::hypot(static_cast<double>(far_x), static_cast<double>(far_y)) + 2.0 >= static_cast<double>(r);
}

} // namespace

void grey_circle(uint8_t *plane, int32_t cx, int32_t cy, int32_t r, uint8_t grey, int32_t alpha)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (r < 0 || !ring_meets_frame(w, h, cx, cy, r))
        return;
    const int64_t pitch = grey_plane_pitch(w);
    const uint32_t a = static_cast<uint32_t>(alpha) & 0xFF, keep = 255u - a, add = (grey * a) >> 8;
    if (int64_t{cx} - r >= 0 && int64_t{cx} + r < w && int64_t{cy} - r >= 0 && int64_t{cy} + r < h) {
        // Wholly in the frame: no point needs its test.
        uint8_t *centre = plane + cy * pitch + cx;
        auto mix = [&](int64_t at) {
            uint8_t &px = centre[at];
            px = static_cast<uint8_t>(add + ((px * keep) >> 8));
        };
        midpoint_walk_range(r, 0, midpoint_last_x(r), [&](int64_t x, int64_t y) {
            const int64_t xw = x * pitch, yw = y * pitch;
            mix(yw + x);
            mix(yw - x);
            mix(-yw - x);
            mix(-yw + x);
            mix(xw + y);
            mix(xw - y);
            mix(-xw - y);
            mix(-xw + y);
        });
        return;
    }
    auto blend = [&](int64_t x, int64_t y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint8_t &px = plane[y * pitch + x];
        px = static_cast<uint8_t>(add + ((px * keep) >> 8));
    };
    // The eight points of each visit in draw_circle's order: where two coincide (x = 0 or
    // x = y) the pixel is blended twice, as there.
    midpoint_walk_range(r, 0, midpoint_last_x(r), [&](int64_t x, int64_t y) {
        blend(cx + x, cy + y);
        blend(cx - x, cy + y);
        blend(cx - x, cy - y);
        blend(cx + x, cy - y);
        blend(cx + y, cy + x);
        blend(cx - y, cy + x);
        blend(cx - y, cy - x);
        blend(cx + y, cy - x);
    });
}
