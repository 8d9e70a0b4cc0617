// Vertical 3D extrusions.
#include "kernels/vertical3d.h"

#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "kernels/lanes.h"
#include "kernels/channel_frames.h"
#include "kernels/transpose.h"
#include "kernels/vertical3d_rows.h"

#include <immintrin.h>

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
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    if (kernel_detail::vertical3d_bars_rows(src, dst, w, h, s)) {
        kernel_exchange_frames(frame_ref, work_ref);
        return;
    }
    const heights ht(s);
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

namespace {

// Per byte value: sixteen bytes of it, for painting runs of rows, and its bar's height plus
// one (the fill row moves to the row above the bar's top).
struct byte_bars {
    struct bar {
        __m128i run;
        ptrdiff_t height_plus_one;
    } of[256];
    explicit byte_bars(const heights &ht)
    {
        for (int v = 0; v < 256; ++v)
            of[v] = {_mm_set1_epi8(static_cast<char>(v)), ht.byte[v] + 1};
    }
};

} // namespace

void vertical3d_bars_rgb(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    const int s = size & 0xFF;
    if (s == 0)
        return;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    if (kernel_detail::vertical3d_bars_rgb_rows(src, dst, w, h, s)) {
        kernel_exchange_frames(frame_ref, work_ref);
        return;
    }
    const heights ht(s);
    // Strips of sixteen columns read upward straight from the frame. Each byte of each column
    // is swept in a plane of its own, where a store paints sixteen rows, and two stores go
    // down from the fill row whatever the bar's length: rows at or above the fill row are all
    // painted again later (at the latest by the input pixel of that row), so painting them
    // early does no harm, and most bars need no third. Rows above the frame's top land in
    // the planes' headroom. The planes then become pixel columns, turned into rows of the
    // work frame that keep its alpha bytes.
    constexpr int32_t strip = 16, headroom = 256 + 32;
    const byte_bars bars(ht);
    const size_t stride = static_cast<size_t>(h) + headroom;
    thread_local std::vector<uint8_t> planes;
    thread_local std::vector<uint32_t> painted;
    planes.resize(stride * 3 * strip);
    painted.resize(static_cast<size_t>(h) * strip);
    uint8_t *const plane_base = planes.data() + headroom;
    for (int32_t x0 = 0; x0 < w; x0 += strip) {
        const int32_t count = std::min(strip, w - x0);
        ptrdiff_t fill[strip][3];
        for (auto &f : fill)
            f[0] = f[1] = f[2] = h - 1;
        for (int32_t y = h - 1; y >= 0; --y) {
            const uint32_t *row = src + static_cast<size_t>(y) * w + x0;
            if (y >= 8) { // rows are read upward, a stride the hardware may not foresee
                const uint32_t *ahead = row - 8 * static_cast<size_t>(w);
                _mm_prefetch(reinterpret_cast<const char *>(ahead), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char *>(ahead + count - 1), _MM_HINT_T0);
            }
            uint8_t *out = plane_base;
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t p = row[i];
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c, out += stride) {
                    const byte_bars::bar &bar = bars.of[p >> (8 * c) & 0xFF];
                    const ptrdiff_t above = y - bar.height_plus_one; // the row above the bar's top
                    const ptrdiff_t f = fill[i][c];
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + f - 15), bar.run);
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + f - 31), bar.run);
                    for (ptrdiff_t r = f - 32; r > above; r -= 16)
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + r - 15), bar.run);
                    fill[i][c] = std::min(f, above);
                }
            }
        }
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t *b = planes.data() + 3 * static_cast<size_t>(i) * stride + headroom;
            const uint8_t *g = b + stride, *r = g + stride;
            uint32_t *column = painted.data() + static_cast<size_t>(i) * h;
            int32_t y = 0;
            const __m128i zero = _mm_setzero_si128();
            for (; y + 16 <= h; y += 16) {
                const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + y));
                const __m128i vg = _mm_loadu_si128(reinterpret_cast<const __m128i *>(g + y));
                const __m128i vr = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r + y));
                const __m128i bg_lo = _mm_unpacklo_epi8(vb, vg), bg_hi = _mm_unpackhi_epi8(vb, vg);
                const __m128i r_lo = _mm_unpacklo_epi8(vr, zero), r_hi = _mm_unpackhi_epi8(vr, zero);
                auto *out = reinterpret_cast<__m128i *>(column + y);
                _mm_storeu_si128(out, _mm_unpacklo_epi16(bg_lo, r_lo));
                _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bg_lo, r_lo));
                _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bg_hi, r_hi));
                _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bg_hi, r_hi));
            }
            for (; y < h; ++y)
                column[y] = b[y] | static_cast<uint32_t>(g[y]) << 8 | static_cast<uint32_t>(r[y]) << 16;
        }
        transpose_pixels_keeping(dst + x0, static_cast<size_t>(w), painted.data(), static_cast<size_t>(h), h, count,
                                 0xFF000000u);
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

// The built-in blend as multiplications, exact for bytes: floor(b old / 127) is the high half
// of old x ceil(b 2^16 / 127) for b = 0..126, and floor(a p / 127) that of 2p x
// ceil(a 2^15 / 127) for a = 1..127 (each rounding up adds less than 255 / 2^16 or 2^15,
// below the 1/127 that a quotient of 127 lies under the next integer at most). A row with
// b = 127 keeps its value and is left out.
struct fade_factors {
    static constexpr int spare = 16; // entries after each run, for the last step's overrun
    // Per bar length n = 1..256: where its run of factors ends in old_side and new_side.
    int32_t ends[257] = {};
    std::vector<uint16_t> old_side, new_side;
    void add(int b)
    {
        old_side.push_back(static_cast<uint16_t>((b * 65536 + 126) / 127));
        new_side.push_back(static_cast<uint16_t>(((127 - b) * 32768 + 126) / 127));
    }
    void end_run(int32_t &end)
    {
        end = static_cast<int32_t>(old_side.size());
        old_side.resize(old_side.size() + spare, 0);
        new_side.resize(new_side.size() + spare, 0);
    }
    fade_factors()
    {
        for (int n = 1; n < 128; ++n) {
            const int step = 127 / n;
            const int last = n * step == 127 ? n - 1 : n;
            for (int j = last; j >= 0; --j)
                add(j * step);
            end_run(ends[n]);
        }
        // From n = 128 on the step is 0: all n + 1 rows take p whole, from one shared run.
        for (int j = 256; j >= 0; --j)
            add(0);
        end_run(ends[256]);
        for (int n = 128; n < 256; ++n)
            ends[n] = ends[256];
    }
};

// The fading bars of count columns from x0 on (count <= fade_strip) into 16-bit planes B, G, R
// of stride rows per column, then into pixels at painted, column by column. Each input pixel
// blends its rows k - R .. k sixteen at a time with the factors of its bar length (row k,
// j = 0, takes it whole over whatever the row held); the last step may run past row k into
// rows that a later pixel's own row k overwrites in the same way before anything reads them.
constexpr int32_t fade_strip = 16;

__attribute__((target("avx2")))
void bars_fade_columns(uint16_t *planes, size_t stride, const uint32_t *src, int32_t w, int32_t h, int32_t x0,
                       int32_t count, uint32_t *painted, int size, const fade_factors &f)
{
    // Bytes B, G, R of a pixel's doubled 16-bit bytes, repeated in every 64-bit lane, each into
    // all 16-bit lanes.
    const __m256i byte_lanes[3] = {_mm256_set1_epi16(0x0100), _mm256_set1_epi16(0x0302), _mm256_set1_epi16(0x0504)};
    const __m256i sum_bgr = _mm256_set1_epi32(0x00010101);
    const __m256i lane_index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const uint16_t *const old_side = f.old_side.data(), *const new_side = f.new_side.data();
    const int *const ends = f.ends;
    for (int32_t k = 0; k < h; ++k) {
        const uint32_t *row = src + static_cast<size_t>(h - 1 - k) * w + x0;
        if (k + 8 < h) { // rows are read upward, a stride the hardware may not foresee
            const uint32_t *ahead = row - 8 * static_cast<size_t>(w);
            _mm_prefetch(reinterpret_cast<const char *>(ahead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char *>(ahead + fade_strip - 1), _MM_HINT_T0);
        }
        // The strip's pixels with their bytes doubled in 16-bit lanes, and where each one's
        // blend begins: its first row and first factor, and how many rows it writes. The bar
        // length is n = hl + 1, hl = ((B + G + R) / 3) size / 255 (both divisions as exact
        // multiplications for these ranges); it writes n + 1 rows, n for n = 1 and 127 (see
        // fade_factors), at most the k + 1 rows down from the top.
        alignas(32) uint64_t doubled[fade_strip];
        alignas(32) int32_t first_row[fade_strip], first_factor[fade_strip], rows[fade_strip];
        const __m256i rows_above = _mm256_set1_epi32(k + 1);
        for (int half = 0; half < fade_strip; half += 8) {
            const __m256i pixels =
                count == fade_strip
                    ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + half))
                    : _mm256_maskload_epi32(reinterpret_cast<const int *>(row + half),
                                            _mm256_cmpgt_epi32(_mm256_set1_epi32(count - half), lane_index));
            const __m256i sum = _mm256_madd_epi16(_mm256_maddubs_epi16(pixels, sum_bgr), _mm256_set1_epi16(1));
            const __m256i third = _mm256_srli_epi32(_mm256_mullo_epi32(sum, _mm256_set1_epi32(43691)), 17);
            const __m256i scaled = _mm256_mullo_epi32(third, _mm256_set1_epi32(size));
            const __m256i height = _mm256_srli_epi32(_mm256_mullo_epi32(scaled, _mm256_set1_epi32(32897)), 23);
            const __m256i n = _mm256_add_epi32(height, _mm256_set1_epi32(1));
            const __m256i one_short = _mm256_add_epi32(_mm256_cmpeq_epi32(n, _mm256_set1_epi32(1)),
                                                       _mm256_cmpeq_epi32(n, _mm256_set1_epi32(127)));
            const __m256i all_rows = _mm256_add_epi32(_mm256_add_epi32(n, _mm256_set1_epi32(1)), one_short);
            const __m256i written = _mm256_min_epi32(all_rows, rows_above);
            const __m256i end = _mm256_i32gather_epi32(ends, n, 4);
            _mm256_store_si256(reinterpret_cast<__m256i *>(rows + half), written);
            _mm256_store_si256(reinterpret_cast<__m256i *>(first_row + half), _mm256_sub_epi32(rows_above, written));
            _mm256_store_si256(reinterpret_cast<__m256i *>(first_factor + half), _mm256_sub_epi32(end, written));
            const __m256i lo = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(pixels));
            const __m256i hi = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(pixels, 1));
            _mm256_store_si256(reinterpret_cast<__m256i *>(doubled + half), _mm256_add_epi16(lo, lo));
            _mm256_store_si256(reinterpret_cast<__m256i *>(doubled + half + 4), _mm256_add_epi16(hi, hi));
        }
        uint16_t *column = planes;
        for (int32_t i = 0; i < count; ++i, column += 3 * stride) {
            const __m256i p = _mm256_set1_epi64x(static_cast<long long>(doubled[i]));
            const __m256i p2[3] = {_mm256_shuffle_epi8(p, byte_lanes[0]), _mm256_shuffle_epi8(p, byte_lanes[1]),
                                   _mm256_shuffle_epi8(p, byte_lanes[2])};
            uint16_t *at = column + first_row[i];
            const uint16_t *old_factor = old_side + first_factor[i], *new_factor = new_side + first_factor[i];
            for (int32_t left = rows[i]; left > 0; left -= 16, old_factor += 16, new_factor += 16, at += 16) {
                const __m256i old_weight = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(old_factor));
                const __m256i new_weight = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(new_factor));
                for (int c = 0; c < 3; ++c) {
                    auto *plane = reinterpret_cast<__m256i *>(at + c * stride);
                    const __m256i old = _mm256_loadu_si256(plane);
                    _mm256_storeu_si256(plane, _mm256_add_epi16(_mm256_mulhi_epu16(old, old_weight),
                                                                _mm256_mulhi_epu16(p2[c], new_weight)));
                }
            }
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t *b = planes + 3 * i * stride, *g = b + stride, *r = g + stride;
        uint32_t *out = painted + static_cast<size_t>(i) * h;
        for (int32_t y = 0; y < h; ++y)
            out[y] = b[y] | static_cast<uint32_t>(g[y]) << 8 | static_cast<uint32_t>(r[y]) << 16;
    }
}

// Short bars (every bar at most fade_rows_reach rows past its pixel) row by row of the
// output, 32 columns a register: output row r starts as the pixel of its own row k = r and
// blends in turn the pixels of rows k = r + 1, r + 2, ..., each at j = k - r where j is within
// its bar, with the factors of fade_factors chosen per lane. Nothing is stored until the
// row is done. The pixels of each input row are first turned into a record: B, G, R doubled
// in 16-bit lanes and one word per pixel holding the index of its step in the factor tables
// (bits 0-5) and its last row j (bits 6-15).
constexpr int32_t fade_rows_reach = 63;
constexpr int32_t fade_rows_lanes = 32;
constexpr int32_t fade_rows_chunks = 2; // registers side by side
constexpr int32_t fade_rows_ring = 64;  // records kept, at least reach + 1
constexpr int32_t fade_rows_strip = fade_rows_lanes * fade_rows_chunks; // columns per sweep
constexpr int32_t fade_rows_ahead = 4; // input rows fetched ahead of their record

// The old side's factors of fade_factors per j = 0..63 and step index: 0 for step 0 (n = 1,
// which blends no row past its own, and n >= 128), i = 1..63 for the step of n = i + 1
// (n = 64..127 share step 1). The new side's follow from them: with x = b 2^15 / 127, not an
// integer for b = 1..126, old = ceil(2x) = floor(2x) + 1 and new = ceil(2^15 - x) =
// 2^15 - floor(x) = 2^15 - (old - 1) / 2; for b = 0 both forms give 2^15 with old - 1
// saturating at 0.
struct fade_row_factors {
    alignas(64) uint16_t old_side[fade_rows_reach + 1][64] = {};
    fade_row_factors()
    {
        for (int j = 0; j <= fade_rows_reach; ++j)
            for (int i = 0; i < 64; ++i) {
                const int b = j * (i == 0 ? 0 : 127 / (i + 1));
                if (b <= 126) // past that the lane is beyond its bar's last row and left as it is
                    old_side[j][i] = static_cast<uint16_t>((b * 65536 + 126) / 127);
            }
    }
};

// Plain words rather than vector types: this file is built for any x86-64, where those align
// to 16 bytes only, and the AVX-512 code reads and writes them with unaligned accesses.
struct alignas(64) fade_row_record {
    uint16_t step_last[fade_rows_chunks][fade_rows_lanes]; // step index | last row j << 6
    uint16_t doubled[3][fade_rows_chunks][fade_rows_lanes]; // 2B, 2G, 2R
    int32_t longest;                                        // the largest last row j
};

// The first count of 16 32-bit lanes (none for count <= 0).
inline __mmask16 fade_lanes(int32_t count)
{
    return static_cast<__mmask16>((1u << std::clamp(count, 0, 16)) - 1);
}

__attribute__((target("avx512f,avx512bw,avx512vl")))
void fade_record_row(fade_row_record &rec, const uint32_t *row, int32_t count, int size)
{
    // Word 2i of two registers of pixels is B | G << 8 of pixel i, word 2i + 1 is R | A << 8.
    alignas(64) static constexpr uint16_t even_words[32] = {0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20,
                                                            22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42,
                                                            44, 46, 48, 50, 52, 54, 56, 58, 60, 62};
    const __m512i even = _mm512_loadu_si512(even_words);
    const __m512i odd = _mm512_add_epi16(even, _mm512_set1_epi16(1));
    const __m512i low_byte = _mm512_set1_epi16(0xFF);
    __m512i longest = _mm512_setzero_si512();
    for (int c = 0; c < fade_rows_chunks; ++c) {
        const int32_t left = count - c * fade_rows_lanes;
        const uint32_t *at = row + c * fade_rows_lanes;
        const __m512i first = _mm512_maskz_loadu_epi32(fade_lanes(left), at);
        const __m512i second = _mm512_maskz_loadu_epi32(fade_lanes(left - 16), at + 16);
        const __m512i bg = _mm512_permutex2var_epi16(first, even, second);
        const __m512i ra = _mm512_permutex2var_epi16(first, odd, second);
        const __m512i b = _mm512_and_si512(bg, low_byte), g = _mm512_srli_epi16(bg, 8);
        const __m512i r = _mm512_and_si512(ra, low_byte);
        // hl = ((B + G + R) / 3) size / 255 as in the column sweep, n = hl + 1.
        const __m512i sum = _mm512_add_epi16(_mm512_add_epi16(b, g), r);
        const __m512i third = _mm512_srli_epi16(_mm512_mulhi_epu16(sum, _mm512_set1_epi16(-21845)), 1);
        const __m512i scaled = _mm512_mullo_epi16(third, _mm512_set1_epi16(static_cast<int16_t>(size)));
        const __m512i height = _mm512_srli_epi16(_mm512_mulhi_epu16(scaled, _mm512_set1_epi16(-32639)), 7);
        const __m512i n = _mm512_add_epi16(height, _mm512_set1_epi16(1));
        const __mmask32 one_short = _mm512_cmpeq_epi16_mask(n, _mm512_set1_epi16(1)) |
                                    _mm512_cmpeq_epi16_mask(n, _mm512_set1_epi16(127));
        const __m512i last = _mm512_mask_sub_epi16(n, one_short, n, _mm512_set1_epi16(1));
        const __m512i step_index =
            _mm512_maskz_sub_epi16(_mm512_cmplt_epu16_mask(n, _mm512_set1_epi16(128)),
                                   _mm512_min_epu16(n, _mm512_set1_epi16(64)), _mm512_set1_epi16(1));
        _mm512_storeu_si512(rec.step_last[c], _mm512_or_si512(step_index, _mm512_slli_epi16(last, 6)));
        _mm512_storeu_si512(rec.doubled[0][c], _mm512_add_epi16(b, b));
        _mm512_storeu_si512(rec.doubled[1][c], _mm512_add_epi16(g, g));
        _mm512_storeu_si512(rec.doubled[2][c], _mm512_add_epi16(r, r));
        longest = _mm512_max_epu16(longest, last);
    }
    // (The zero-masked forms: the plain ones leave GCC's headers reading an undefined register.)
    longest = _mm512_max_epu16(longest, _mm512_maskz_shuffle_i64x2(0xFF, longest, longest, 0x4E)); // halves
    longest = _mm512_max_epu16(longest, _mm512_maskz_shuffle_i64x2(0xFF, longest, longest, 0xB1)); // quarters
    // The largest word is the complement of the smallest complement.
    const __m128i complement = _mm_xor_si128(_mm512_maskz_extracti32x4_epi32(0xF, longest, 0), _mm_set1_epi32(-1));
    rec.longest = 0xFFFF - _mm_extract_epi16(_mm_minpos_epu16(complement), 0);
}

// Pixels B | G << 8 | R << 16 from 16-bit lanes, count of them (<= 32) to out.
__attribute__((target("avx512f,avx512bw,avx512vl")))
inline void fade_store_pixels(uint32_t *out, int32_t count, __m512i b, __m512i g, __m512i r)
{
    const __m512i bg = _mm512_or_si512(b, _mm512_slli_epi16(g, 8));
    // Unpacking works per 128-bit lane: lo holds pixels 0-3, 8-11, 16-19, 24-27, hi the others.
    const __m512i lo = _mm512_unpacklo_epi16(bg, r), hi = _mm512_unpackhi_epi16(bg, r);
    const __m512i first = _mm512_permutex2var_epi64(lo, _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11), hi);
    const __m512i second = _mm512_permutex2var_epi64(lo, _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15), hi);
    if (count >= fade_rows_lanes) {
        _mm512_storeu_si512(out, first);
        _mm512_storeu_si512(out + 16, second);
        return;
    }
    _mm512_mask_storeu_epi32(out, fade_lanes(count), first);
    _mm512_mask_storeu_epi32(out + 16, fade_lanes(count - 16), second);
}

__attribute__((target("avx512f,avx512bw,avx512vl")))
void bars_fade_rows(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h, int size, int32_t reach,
                    const fade_row_factors &f)
{
    thread_local std::vector<fade_row_record> ring;
    ring.resize(fade_rows_ring);
    const auto record_of = [&](int32_t k) -> fade_row_record & {
        return ring[static_cast<size_t>(k) % fade_rows_ring];
    };
    for (int32_t x0 = 0; x0 < w; x0 += fade_rows_strip) {
        const int32_t count = std::min(fade_rows_strip, w - x0);
        const auto input_row = [&](int32_t k) { return src + static_cast<size_t>(h - 1 - k) * w + x0; };
        for (int32_t k = 0; k < std::min(reach, h); ++k)
            fade_record_row(record_of(k), input_row(k), count, size);
        for (int32_t r = 0; r < h; ++r) {
            if (r + reach < h)
                fade_record_row(record_of(r + reach), input_row(r + reach), count, size);
            if (r + reach + fade_rows_ahead < h) { // rows are read upward, a stride the hardware may not foresee
                const char *ahead = reinterpret_cast<const char *>(input_row(r + reach + fade_rows_ahead));
                for (int32_t at = 0; at < count * 4; at += 64)
                    _mm_prefetch(ahead + at, _MM_HINT_T0);
                _mm_prefetch(ahead + count * 4 - 1, _MM_HINT_T0);
            }
            __m512i out[3][fade_rows_chunks];
            const fade_row_record &own = record_of(r);
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < fade_rows_chunks; ++i)
                    out[c][i] = _mm512_srli_epi16(_mm512_loadu_si512(own.doubled[c][i]), 1);
            // Rows above the last that reaches up to row r add nothing.
            int32_t rows = std::min(reach, h - 1 - r);
            while (rows > 0 && record_of(r + rows).longest < rows)
                --rows;
            for (int32_t j = 1; j <= rows; ++j) {
                const fade_row_record &rec = record_of(r + j);
                const __m512i old_low = _mm512_loadu_si512(f.old_side[j]);
                const __m512i old_high = _mm512_loadu_si512(f.old_side[j] + 32);
                const __m512i new_whole = _mm512_set1_epi16(-32768); // 2^15
                // j << 6 <= step_last exactly where j <= last.
                const __m512i j_shifted = _mm512_set1_epi16(static_cast<int16_t>(j << 6));
                for (int i = 0; i < fade_rows_chunks; ++i) {
                    const __m512i step_last = _mm512_loadu_si512(rec.step_last[i]);
                    const __mmask32 within = _mm512_cmple_epu16_mask(j_shifted, step_last);
                    const __m512i old_weight = _mm512_permutex2var_epi16(old_low, step_last, old_high);
                    const __m512i new_weight = _mm512_sub_epi16(
                        new_whole, _mm512_srli_epi16(_mm512_subs_epu16(old_weight, _mm512_set1_epi16(1)), 1));
                    for (int c = 0; c < 3; ++c) {
                        const __m512i doubled = _mm512_loadu_si512(rec.doubled[c][i]);
                        // Each lane beyond its bar keeps its value (merge) and adds nothing (zero).
                        const __m512i kept = _mm512_mask_mulhi_epu16(out[c][i], within, out[c][i], old_weight);
                        out[c][i] = _mm512_add_epi16(kept, _mm512_maskz_mulhi_epu16(within, doubled, new_weight));
                    }
                }
            }
            uint32_t *out_row = dst + static_cast<size_t>(r) * w + x0;
            for (int i = 0; i < fade_rows_chunks; ++i)
                fade_store_pixels(out_row + i * fade_rows_lanes, count - i * fade_rows_lanes, out[0][i], out[1][i],
                                  out[2][i]);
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
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    const vector_lanes::lanes lanes = kernel_widest_lanes().widest;
    if (!coltab_rows_built_in(128) || lanes < vector_lanes::lanes::avx2) {
        clear_frame(dst);
        bars_fade_by_table(src, dst, w, h, heights(s));
        kernel_exchange_frames(frame_ref, work_ref);
        return;
    }
    // The longest bar reaches n = s + 1 rows past its pixel, for the sizes the rows take.
    const int32_t reach = s + 1;
    if (reach <= fade_rows_reach && lanes == vector_lanes::lanes::avx512) {
        static const fade_row_factors row_factors;
        bars_fade_rows(src, dst, w, h, s, reach, row_factors);
        kernel_exchange_frames(frame_ref, work_ref);
        return;
    }
    // Strips of columns, each swept on its own and turned into rows of the work frame.
    static const fade_factors factors;
    const size_t stride = static_cast<size_t>(h) + fade_factors::spare;
    thread_local std::vector<uint32_t> painted;
    thread_local std::vector<uint16_t> planes;
    painted.resize(static_cast<size_t>(h) * fade_strip);
    planes.resize(stride * 3 * fade_strip);
    for (int32_t x0 = 0; x0 < w; x0 += fade_strip) {
        const int32_t n = std::min(fade_strip, w - x0);
        bars_fade_columns(planes.data(), stride, src, w, h, x0, n, painted.data(), s, factors);
        transpose_pixels(dst + x0, static_cast<size_t>(w), painted.data(), static_cast<size_t>(h), h, n);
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
