#include "faders/luma_key.h"

#include "faders/pixels.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>

luma_key_set luma_key_tables[luma_key_set_count];

using namespace fader_pixels;

namespace {

// The level each set was last built for; -1 before its first build.
std::atomic<int32_t> built_levels[luma_key_set_count] = {-1, -1, -1, -1, -1, -1, -1};

void fill_groups(luma_key_set &set, int32_t first, int32_t last, int32_t offset, int32_t weight)
{
    std::fill(set.offsets3 + 3 * first, set.offsets3 + 3 * (last + 1), offset);
    std::fill(set.offsets1 + first, set.offsets1 + last + 1, offset);
    std::fill(set.weights3 + 3 * first, set.weights3 + 3 * (last + 1), weight);
}

} // namespace

void luma_key_tables_build(int32_t s, int32_t level)
{
    if (s < 0 || s >= luma_key_set_count)
        return;
    luma_key_set &set = luma_key_tables[s];
    const int32_t L = std::clamp(level, 0, 255);
    // A set that holds this level already is left as it is: the users of one deck row's set
    // (its source and its posteffects channel, which a linked chain may run from another
    // deck's thread) then only read it, on whichever threads they render.
    if (built_levels[s].load(std::memory_order_acquire) == L)
        return;
    fill_groups(set, 0, std::min(L + 255, 767), 0, 0);
    fill_groups(set, 512 - L, 767, 0x7F00, 255 | 255 << 16);
    if (L < 128) {
        const int32_t n = 256 - 2 * L;
        for (int32_t j = 0; j < n; ++j) {
            const int32_t w = j * 255 / n;
            fill_groups(set, 256 + L + j, 256 + L + j, (j * 127 / n) * 256, w | w << 16);
        }
    }
    built_levels[s].store(L, std::memory_order_release);
}

// Four pixels a step: each pixel's weight entry (w in both 16-bit halves) spread over its
// four 16-bit lanes; (s - d) * w keeps its low 16 bits, which shifted right without sign and
// added to d with byte wrap-around give d + floor((s - d) * w / 256) also for s < d.
void pix_blend_luma_key(int32_t set, uint32_t *dst, const uint32_t *src, int32_t level, int32_t n)
{
    if (set < 0 || set >= luma_key_set_count)
        return;
    const int32_t *weights = luma_key_tables[set].weights3 + 6 * std::clamp(level, 0, 255);
    const int64_t count = n == -1 ? frame_pixels() : std::max(n, 0);
    const __m128i zero = _mm_setzero_si128(), low_byte = _mm_set1_epi16(0xFF);
    auto fade = [&](__m128i d, __m128i s, __m128i w) {
        const __m128i t = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(s, d), w), 8);
        return _mm_and_si128(_mm_add_epi16(t, d), low_byte);
    };
    int64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const int32_t w0 = weights[key_sum(src[i])], w1 = weights[key_sum(src[i + 1])];
        const int32_t w2 = weights[key_sum(src[i + 2])], w3 = weights[key_sum(src[i + 3])];
        const __m128i d = load(dst + i), s = load(src + i);
        const __m128i lo = fade(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), _mm_setr_epi32(w0, w0, w1, w1));
        const __m128i hi = fade(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), _mm_setr_epi32(w2, w2, w3, w3));
        store(dst + i, _mm_packus_epi16(lo, hi));
    }
    for (; i < count; ++i) {
        const int32_t w = weights[key_sum(src[i])] & 0xFFFF;
        uint32_t out = 0;
        for (int sh = 0; sh < 32; sh += 8) {
            const int32_t x = (dst[i] >> sh) & 0xFF, y = (src[i] >> sh) & 0xFF;
            out |= uint32_t((x + ((y - x) * w >> 8)) & 0xFF) << sh;
        }
        dst[i] = out;
    }
}
