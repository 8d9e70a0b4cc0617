// The solid bars row by row, in AVX2 or AVX-512 registers.
#include "kernels/vertical3d_rows.h"

#include "gfx/vector_lanes.h"
#include "kernels/lanes.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <vector>

namespace kernel_detail
{

namespace
{

// The largest sizes at which each body beats the column sweep on a 1280 x 720 picture.
constexpr int rgb_up_to_512 = 112, rgb_up_to_256 = 72, luma_up_to_256 = 192;

// The smallest value whose bar reaches d rows up, for d = 0 .. s.
struct thresholds {
    uint8_t of[256];
    explicit thresholds(int s)
    {
        for (int d = 0; d <= s; ++d)
            of[d] = static_cast<uint8_t>((255 * d + s - 1) / s);
    }
};

// For the AVX2 compares: the top bit of v + (128 - t) (saturating) is set exactly when
// v >= t for t <= 128, that of v - (t - 128) (saturating) for t > 128, so one instruction
// per compare drives a blend by top bits. Thresholds grow with d: the first kind serves
// d = 1 .. split.
struct byte_shifts {
    uint8_t of[256];
    int32_t split = 0;
    byte_shifts(const thresholds &t, int s)
    {
        for (int d = 1; d <= s; ++d) {
            if (t.of[d] <= 128) {
                of[d] = static_cast<uint8_t>(128 - t.of[d]);
                split = d;
            } else {
                of[d] = static_cast<uint8_t>(t.of[d] - 128);
            }
        }
    }
};

// The blend mask "v reaches threshold d" from the byte_shifts value k of d: the first kind
// (Low, d <= split) or the second.
template <bool Low>
__attribute__((target("avx2"))) inline __m256i reaches(__m256i v, __m256i k)
{
    return Low ? _mm256_adds_epu8(v, k) : _mm256_subs_epu8(v, k);
}

// Calls work(x) for x = 0, step, 2 step, ..., the last one moved back to end at width
// (width >= step): the columns worked twice come out the same both times.
template <typename Work>
void cover(size_t width, size_t step, Work work)
{
    for (size_t x = 0; x < width; x += step)
        work(std::min(x, width - step));
}

// Per byte, AVX-512: N vectors of 64 bytes from in (rows of stride bytes) to out, alpha
// bytes left as they were.
template <int N>
__attribute__((target("avx512f,avx512bw,avx512vl"))) void rgb_band512(const uint8_t *in, uint8_t *out,
                                                                         size_t stride, int32_t h, int s,
                                                                         const thresholds &t)
{
    const __mmask64 colour = 0x7777777777777777ull;
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t *p = in + static_cast<size_t>(r) * stride;
        __m512i acc[N];
        for (int i = 0; i < N; ++i)
            acc[i] = _mm512_loadu_si512(p + 64 * i);
        const int32_t reach = std::min(s, h - 1 - r);
        for (int32_t d = 1; d <= reach; ++d) {
            p += stride;
            const __m512i td = _mm512_set1_epi8(static_cast<char>(t.of[d]));
            for (int i = 0; i < N; ++i) {
                const __m512i v = _mm512_loadu_si512(p + 64 * i);
                acc[i] = _mm512_mask_mov_epi8(acc[i], _mm512_cmpge_epu8_mask(v, td), v);
            }
        }
        uint8_t *o = out + static_cast<size_t>(r) * stride;
        for (int i = 0; i < N; ++i)
            _mm512_mask_storeu_epi8(o + 64 * i, colour, acc[i]);
    }
}

// Per byte, AVX-512 with VBMI, for 64 pixels from in (rows of stride bytes) to out: their
// B, G and R bytes are first packed into 192-byte rows of packed (h rows), so that the
// compares skip the alpha bytes and the rows they read lie next to each other in the cache
// (rows of a frame a multiple of 1024 bytes apart would crowd a few cache sets); each result
// row is unpacked into pixels whose alpha bytes are left as they were.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) void rgb_packed_band512(
    const uint8_t *in, uint8_t *out, size_t stride, int32_t h, int s, const thresholds &t, uint8_t *packed)
{
    // Packed byte P is pixel byte (P / 3) 4 + P % 3; packed vector k takes its bytes from
    // pixel vectors k and k + 1. Pixel byte R is packed byte (R / 4) 3 + R % 4 (alpha bytes
    // take any); pixel vectors 0 and 1 come from packed vectors 0 and 1, 2 and 3 from 1 and 2.
    alignas(64) uint8_t pack_index[3][64], unpack_index[4][64];
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 64; ++j) {
            const int p = 64 * k + j;
            pack_index[k][j] = static_cast<uint8_t>(p / 3 * 4 + p % 3 - 64 * k);
        }
    for (int q = 0; q < 4; ++q)
        for (int j = 0; j < 64; ++j) {
            const int r = 64 * q + j;
            unpack_index[q][j] = static_cast<uint8_t>(r / 4 * 3 + std::min(r % 4, 2) - (q < 2 ? 0 : 64));
        }
    __m512i pack_by[3], unpack_by[4];
    for (int k = 0; k < 3; ++k)
        pack_by[k] = _mm512_load_si512(pack_index[k]);
    for (int q = 0; q < 4; ++q)
        unpack_by[q] = _mm512_load_si512(unpack_index[q]);
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t *p = in + static_cast<size_t>(r) * stride;
        uint8_t *o = packed + static_cast<size_t>(r) * 192;
        __m512i v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = _mm512_loadu_si512(p + 64 * i);
        for (int k = 0; k < 3; ++k)
            _mm512_storeu_si512(o + 64 * k, _mm512_permutex2var_epi8(v[k], pack_by[k], v[k + 1]));
    }
    const __mmask64 colour = 0x7777777777777777ull;
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t *p = packed + static_cast<size_t>(r) * 192;
        __m512i acc[3];
        for (int i = 0; i < 3; ++i)
            acc[i] = _mm512_loadu_si512(p + 64 * i);
        const int32_t reach = std::min(s, h - 1 - r);
        for (int32_t d = 1; d <= reach; ++d) {
            p += 192;
            const __m512i td = _mm512_set1_epi8(static_cast<char>(t.of[d]));
            for (int i = 0; i < 3; ++i) {
                const __m512i v = _mm512_loadu_si512(p + 64 * i);
                acc[i] = _mm512_mask_mov_epi8(acc[i], _mm512_cmpge_epu8_mask(v, td), v);
            }
        }
        uint8_t *o = out + static_cast<size_t>(r) * stride;
        for (int q = 0; q < 4; ++q)
            _mm512_mask_storeu_epi8(o + 64 * q, colour,
                                    _mm512_permutex2var_epi8(acc[q / 2], unpack_by[q], acc[q / 2 + 1]));
    }
}

// Rows d .. last below a row of N vectors of 32 bytes at p (moved down a row a step): each
// byte takes row d's byte where that reaches threshold d.
template <bool Low, int N>
__attribute__((target("avx2"))) inline void take_reaching_rows(const uint8_t *&p, size_t in_stride, int32_t &d,
                                                              int32_t last, const uint8_t *shift, __m256i *acc)
{
    for (; d <= last; ++d) {
        p += in_stride;
        const __m256i k = _mm256_set1_epi8(static_cast<char>(shift[d]));
        for (int i = 0; i < N; ++i) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32 * i));
            acc[i] = _mm256_blendv_epi8(acc[i], v, reaches<Low>(v, k));
        }
    }
}

// Per byte, AVX2: N vectors of 32 bytes from in (rows of in_stride bytes) to out (rows of
// stride bytes), alpha bytes left as they were; the compares as byte_shifts says.
template <int N>
__attribute__((target("avx2"))) void rgb_band256(const uint8_t *in, size_t in_stride, uint8_t *out, size_t stride,
                                                 int32_t h, int s, const uint8_t *shift, int32_t split)
{
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t *p = in + static_cast<size_t>(r) * in_stride;
        __m256i acc[N];
        for (int i = 0; i < N; ++i)
            acc[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32 * i));
        const int32_t reach = std::min(s, h - 1 - r), low = std::min(reach, split);
        int32_t d = 1;
        take_reaching_rows<true, N>(p, in_stride, d, low, shift, acc);
        take_reaching_rows<false, N>(p, in_stride, d, reach, shift, acc);
        auto *o = reinterpret_cast<__m256i *>(out + static_cast<size_t>(r) * stride);
        for (int i = 0; i < N; ++i)
            _mm256_storeu_si256(o + i, _mm256_blendv_epi8(acc[i], _mm256_loadu_si256(o + i), alpha));
    }
}

// (B + G + R) / 3 of n pixels: x / 3 = (x 43691) >> 17 for x = 0 .. 765.
__attribute__((target("avx2"))) void luma_thirds256(const uint32_t *src, uint8_t *q, size_t n)
{
    const __m256i bgr = _mm256_set1_epi32(0x00010101), ones = _mm256_set1_epi16(1);
    const __m256i third = _mm256_set1_epi32(43691);
    const __m256i low_bytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8,
                                               12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sums = _mm256_madd_epi16(
            _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i)), bgr), ones);
        const __m256i packed =
            _mm256_shuffle_epi8(_mm256_srli_epi32(_mm256_mullo_epi32(sums, third), 17), low_bytes);
        const __m128i eight =
            _mm_unpacklo_epi32(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(q + i), eight);
    }
    for (; i < n; ++i)
        q[i] = static_cast<uint8_t>(((src[i] & 0xFF) + (src[i] >> 8 & 0xFF) + (src[i] >> 16 & 0xFF)) / 3);
}

// By luma, AVX2: N vectors of 8 pixels; q - t is negative exactly where the bar falls short.
template <int N>
__attribute__((target("avx2"))) void luma_band256(const uint32_t *in, const uint8_t *q, size_t in_stride, uint32_t *out,
                                                  size_t stride, int32_t h, int s, const thresholds &t)
{
    for (int32_t r = 0; r < h; ++r) {
        const uint32_t *p = in + static_cast<size_t>(r) * in_stride;
        const uint8_t *l = q + static_cast<size_t>(r) * in_stride;
        __m256 acc[N];
        for (int i = 0; i < N; ++i)
            acc[i] = _mm256_loadu_ps(reinterpret_cast<const float *>(p + 8 * i));
        const int32_t reach = std::min(s, h - 1 - r);
        for (int32_t d = 1; d <= reach; ++d) {
            p += in_stride;
            l += in_stride;
            const __m256i td = _mm256_set1_epi32(t.of[d]);
            for (int i = 0; i < N; ++i) {
                const __m256i lq = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(l + 8 * i)));
                acc[i] = _mm256_blendv_ps(_mm256_loadu_ps(reinterpret_cast<const float *>(p + 8 * i)), acc[i],
                                          _mm256_castsi256_ps(_mm256_sub_epi32(lq, td)));
            }
        }
        for (int i = 0; i < N; ++i)
            _mm256_storeu_ps(reinterpret_cast<float *>(out + static_cast<size_t>(r) * stride + 8 * i), acc[i]);
    }
}

// Rows d .. last below a row of 64 lumas at l (moved down a row a step): each pixel whose luma
// reaches threshold d takes d (d_bytes, counted up a step) as its row distance.
template <bool Low>
__attribute__((target("avx2"))) inline void mark_reaching_rows(const uint8_t *&l, int32_t &d, int32_t last,
                                                              const uint8_t *shift, __m256i &d_bytes,
                                                              __m256i *distance)
{
    for (; d <= last; ++d) {
        l += 64;
        d_bytes = _mm256_add_epi8(d_bytes, _mm256_set1_epi8(1));
        const __m256i k = _mm256_set1_epi8(static_cast<char>(shift[d]));
        for (int i = 0; i < 2; ++i) {
            const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(l + 32 * i));
            distance[i] = _mm256_blendv_epi8(distance[i], d_bytes, reaches<Low>(q, k));
        }
    }
}

// By luma, AVX2, for a band of 64 pixels from in (rows of stride pixels) to out, with their
// (B + G + R) / 3 in rows of 64 bytes (lumas): each pixel's row distance picked a byte a
// pixel (the compares as in rgb_band256), then the pixels gathered from those rows.
__attribute__((target("avx2"))) void luma_gathered_band256(const uint32_t *in, const uint8_t *lumas, uint32_t *out,
                                                           size_t stride, int32_t h, int s, const uint8_t *shift,
                                                           int32_t split)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i row = _mm256_set1_epi32(static_cast<int>(stride));
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t *l = lumas + static_cast<size_t>(r) * 64;
        __m256i distance[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
        __m256i d_bytes = _mm256_setzero_si256();
        const int32_t reach = std::min(s, h - 1 - r), low = std::min(reach, split);
        int32_t d = 1;
        mark_reaching_rows<true>(l, d, low, shift, d_bytes, distance);
        mark_reaching_rows<false>(l, d, reach, shift, d_bytes, distance);
        const int *p = reinterpret_cast<const int *>(in + static_cast<size_t>(r) * stride);
        auto *o = reinterpret_cast<__m256i *>(out + static_cast<size_t>(r) * stride);
        for (int i = 0; i < 2; ++i) {
            const __m128i halves[2] = {_mm256_castsi256_si128(distance[i]), _mm256_extracti128_si256(distance[i], 1)};
            for (int j = 0; j < 4; ++j) {
                const __m128i eight = j % 2 ? _mm_unpackhi_epi64(halves[j / 2], halves[j / 2]) : halves[j / 2];
                const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_cvtepu8_epi32(eight), row), lane);
                _mm256_storeu_si256(o + 4 * i + j, _mm256_i32gather_epi32(p + 32 * i + 8 * j, at, 4));
            }
        }
    }
}

// Rows of count bytes from x on of a frame with rows of stride bytes, into rows of count.
void copy_band(uint8_t *to, const uint8_t *from, size_t stride, size_t count, int32_t h)
{
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(to + static_cast<size_t>(r) * count, from + static_cast<size_t>(r) * stride, count);
}

} // namespace

bool vertical3d_bars_rgb_rows(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h, int s)
{
    const auto *in = reinterpret_cast<const uint8_t *>(src);
    auto *out = reinterpret_cast<uint8_t *>(dst);
    const size_t stride = static_cast<size_t>(w) * 4;
    const thresholds t(s);
    // Bands of 64 pixels are worked from copies whose rows lie next to each other: rows of
    // the frame a multiple of 1024 bytes apart would crowd a few cache sets. The last band
    // may overlap the one before it.
    thread_local std::vector<uint8_t> band_bytes;
    const kernel_lanes lanes = kernel_widest_lanes();
    if (lanes.vbmi && w >= 64 && s <= rgb_up_to_512) {
        band_bytes.resize(static_cast<size_t>(h) * 192);
        const auto band = [&](size_t x) { rgb_packed_band512(in + x, out + x, stride, h, s, t, band_bytes.data()); };
        cover(stride, 256, band);
        return true;
    }
    if (lanes.widest == vector_lanes::lanes::avx512 && stride >= 64 && s <= rgb_up_to_512) {
        const auto one = [&](size_t x) { rgb_band512<1>(in + x, out + x, stride, h, s, t); };
        cover(stride, 64, one);
        return true;
    }
    if (lanes.widest >= vector_lanes::lanes::avx2 && stride >= 32 && s <= rgb_up_to_256) {
        const byte_shifts k(t, s);
        if (w >= 64) {
            band_bytes.resize(static_cast<size_t>(h) * 256);
            const auto band = [&](size_t x) {
                copy_band(band_bytes.data(), in + x, stride, 256, h);
                rgb_band256<8>(band_bytes.data(), 256, out + x, stride, h, s, k.of, k.split);
            };
            cover(stride, 256, band);
        } else {
            const auto one = [&](size_t x) { rgb_band256<1>(in + x, stride, out + x, stride, h, s, k.of, k.split); };
            cover(stride, 32, one);
        }
        return true;
    }
    return false;
}

bool vertical3d_bars_rows(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h, int s)
{
    const size_t stride = static_cast<size_t>(w);
    const thresholds t(s);
    // Bands of 64 pixels take their lumas into rows of 64 bytes next to each other (rows of
    // the frame a multiple of 1024 bytes apart would crowd a few cache sets); the last band
    // may overlap the one before it. Frames narrower than a band work on a plane of lumas.
    thread_local std::vector<uint8_t> lumas;
    lumas.resize(static_cast<size_t>(h) * std::min<size_t>(stride, 64));
    using thirds = void (*)(const uint32_t *, uint8_t *, size_t);
    const auto band_lumas = [&](size_t x, thirds of) {
        for (int32_t r = 0; r < h; ++r)
            of(src + static_cast<size_t>(r) * stride + x, lumas.data() + static_cast<size_t>(r) * 64, 64);
    };
    const vector_lanes::lanes widest = kernel_widest_lanes().widest;
    if (widest >= vector_lanes::lanes::avx2 && w >= 8 && s <= luma_up_to_256) {
        if (w >= 64) {
            const byte_shifts k(t, s);
            const auto band = [&](size_t x) {
                band_lumas(x, luma_thirds256);
                luma_gathered_band256(src + x, lumas.data(), dst + x, stride, h, s, k.of, k.split);
            };
            cover(stride, 64, band);
        } else {
            luma_thirds256(src, lumas.data(), lumas.size());
            const auto one = [&](size_t x) { luma_band256<1>(src + x, lumas.data() + x, stride, dst + x, stride, h, s, t); };
            cover(stride, 8, one);
        }
        return true;
    }
    return false;
}

} // namespace kernel_detail
