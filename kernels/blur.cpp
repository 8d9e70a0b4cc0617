// Fixed-tap blurs: each pixel's four bytes are widened into 16-bit lanes, the taps are summed
// lane by lane (at most 32 x 255, no lane overflows), shifted and narrowed back. Eight pixels
// a step in AVX2 registers where the processor has them, then four a step in SSE2 registers;
// the last pixels of a row one at a time in the four 16-bit lanes of a 64-bit word (B, R, G,
// A). Every body makes the same sums.
#include "kernels/blur.h"

#include "gfx/picture.h"
#include "gfx/vector_lanes.h"
#include "kernels/lanes.h"
#include "kernels/channel_frames.h"

#include <cstddef>

#include <immintrin.h>

namespace {

struct tap {
    int dx, dy, weight;
};

struct tap_list {
    int margin;
    int shift;
    int count;
    tap taps[22];
};

constexpr tap_list cross4 = {1, 2, 4, {{-1, 0, 1}, {1, 0, 1}, {0, -1, 1}, {0, 1, 1}}};
constexpr tap_list ring8 = {
    1, 3, 8, {{-1, -1, 1}, {0, -1, 1}, {1, -1, 1}, {-1, 0, 1}, {1, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}}};
constexpr tap_list cross4_d2 = {2, 3, 6, {{-2, 0, 1}, {2, 0, 1}, {0, 1, 1}, {0, 2, 1}, {-1, 1, 2}, {1, 1, 2}}};
constexpr tap_list sparse16_r2 = {2, 4, 12, {{-1, 0, 1}, {1, 0, 1}, {-2, 0, 1}, {2, 0, 1}, {0, 1, 3}, {-1, 1, 2},
                                             {1, 1, 2}, {-2, 1, 1}, {2, 1, 1}, {0, 2, 1}, {-2, 2, 1}, {2, 2, 1}}};
constexpr tap_list cross4_d4 = {3, 4, 14, {{-3, 0, 1}, {3, 0, 1}, {-3, 1, 2}, {-2, 1, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1},
                                           {2, 1, 1}, {3, 1, 2}, {2, 2, 1}, {-2, 3, 1}, {-1, 3, 1}, {0, 3, 1}, {1, 3, 1}}};
constexpr tap_list sparse16_r4 = {4, 5, 21, {{-4, 0, 1}, {-2, 0, 1}, {-1, 0, 1}, {1, 0, 1}, {2, 0, 1}, {4, 0, 1},
                                             {-3, 1, 3}, {-2, 1, 1}, {-1, 1, 3}, {0, 1, 4}, {1, 1, 3}, {2, 1, 1}, {3, 1, 3},
                                             {-2, 2, 1}, {0, 2, 1}, {2, 2, 1},
                                             {-3, 3, 1}, {-1, 3, 1}, {1, 3, 1}, {3, 3, 1},
                                             {0, 4, 1}}};

constexpr int total_weight(const tap_list &t)
{
    int n = 0;
    for (int i = 0; i < t.count; ++i)
        n += t.taps[i].weight;
    return n;
}
static_assert(total_weight(cross4) == 4 && total_weight(ring8) == 8 && total_weight(cross4_d2) == 8);
static_assert(total_weight(sparse16_r2) == 16 && total_weight(cross4_d4) == 16 && total_weight(sparse16_r4) == 32);

constexpr uint64_t lane_mask = 0x00FF00FF00FF00FFull;

inline uint64_t widen(uint32_t p)
{
    uint64_t x = p;
    return (x | x << 24) & lane_mask;
}

inline uint32_t narrow(uint64_t lanes)
{
    return static_cast<uint32_t>(lanes & 0x00FF00FFu) | static_cast<uint32_t>((lanes >> 24) & 0xFF00FF00u);
}

// The pixels x.. of a row, eight a step while eight fit before end, as the SSE2 body sums
// four (the 256-bit unpacks and packs work within each 128-bit half, so every pixel keeps
// its place); returns the first pixel not done.
__attribute__((target("avx2"))) int32_t blur_eights(const uint32_t *s, uint32_t *d, int32_t x, int32_t end,
                                                     const ptrdiff_t *offset, const int16_t *weight, int count,
                                                     int shift)
{
    const __m128i by = _mm_cvtsi32_si128(shift);
    const __m256i zero = _mm256_setzero_si256();
    for (; x + 8 <= end; x += 8) {
        __m256i lo = zero, hi = zero;
        for (int i = 0; i < count; ++i) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + x + offset[i]));
            const __m256i k = _mm256_set1_epi16(weight[i]);
            lo = _mm256_add_epi16(lo, _mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), k));
            hi = _mm256_add_epi16(hi, _mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), k));
        }
        const __m256i out = _mm256_packus_epi16(_mm256_srl_epi16(lo, by), _mm256_srl_epi16(hi, by));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x), out);
    }
    return x;
}

void blur_taps(const uint32_t *src, uint32_t *dst, const tap_list &t)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const int m = t.margin;
    if (w <= 2 * m || h <= 2 * m)
        return;
    ptrdiff_t offset[22];
    int16_t weights[22];
    __m128i weight[22];
    for (int i = 0; i < t.count; ++i) {
        offset[i] = static_cast<ptrdiff_t>(t.taps[i].dy) * w + t.taps[i].dx;
        weights[i] = static_cast<int16_t>(t.taps[i].weight);
        weight[i] = _mm_set1_epi16(weights[i]);
    }
    const bool eights = kernel_widest_lanes().widest >= vector_lanes::lanes::avx2;
    const __m128i shift = _mm_cvtsi32_si128(t.shift);
    const __m128i zero = _mm_setzero_si128();
    for (int32_t y = m; y < h - m; ++y) {
        const uint32_t *s = src + static_cast<size_t>(y) * w;
        uint32_t *d = dst + static_cast<size_t>(y) * w;
        int32_t x = m;
        if (eights)
            x = blur_eights(s, d, x, w - m, offset, weights, t.count, t.shift);
        // Four pixels a step: their 16 bytes widened into two registers of 16-bit lanes.
        for (; x + 4 <= w - m; x += 4) {
            __m128i lo = zero, hi = zero;
            for (int i = 0; i < t.count; ++i) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x + offset[i]));
                lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), weight[i]));
                hi = _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), weight[i]));
            }
            const __m128i out = _mm_packus_epi16(_mm_srl_epi16(lo, shift), _mm_srl_epi16(hi, shift));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x), out);
        }
        for (; x < w - m; ++x) {
            uint64_t sum = 0;
            for (int i = 0; i < t.count; ++i)
                sum += widen(s[x + offset[i]]) * static_cast<uint64_t>(t.taps[i].weight);
            d[x] = narrow((sum >> t.shift) & lane_mask);
        }
    }
}

void blur_two_buffer(uint32_t **frame_ref, uint32_t **work_ref, const tap_list &t)
{
    blur_taps(*frame_ref, *work_ref, t);
    kernel_exchange_frames(frame_ref, work_ref);
}

} // namespace

void blur_cross4(uint32_t **frame_ref, uint32_t **work_ref) { blur_two_buffer(frame_ref, work_ref, cross4); }
void blur_ring8(uint32_t **frame_ref, uint32_t **work_ref) { blur_two_buffer(frame_ref, work_ref, ring8); }
void blur_cross4_d2(uint32_t **frame_ref, uint32_t **work_ref) { blur_two_buffer(frame_ref, work_ref, cross4_d2); }
void blur_sparse16_r2(uint32_t **frame_ref, uint32_t **work_ref) { blur_two_buffer(frame_ref, work_ref, sparse16_r2); }
void blur_cross4_d4(uint32_t **frame_ref, uint32_t **work_ref) { blur_two_buffer(frame_ref, work_ref, cross4_d4); }
void blur_sparse16_r4(uint32_t **frame_ref, uint32_t **work_ref) { blur_two_buffer(frame_ref, work_ref, sparse16_r4); }

blur_kernel blur_kernel_for_type(int type)
{
    switch (type) {
    case 1: return blur_cross4;
    case 2: return blur_ring8;
    case 3: return blur_cross4_d2;
    case 4: return blur_sparse16_r2;
    case 5: return blur_cross4_d4;
    case 6: return blur_sparse16_r4;
    default: return nullptr;
    }
}

void smooth3x3(const uint32_t *src, uint32_t *dst)
{
    blur_taps(src, dst, ring8);
}
