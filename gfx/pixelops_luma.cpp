// Luma conversions, saturation and thresholds.
#include "gfx/pixelops.h"
#include "gfx/pixelops_lanes.h"
#include "gfx/pixelops_avx2.h"

using namespace pixel_lanes;

namespace {

// Every byte of each pixel replaced by its lane of l (32-bit lanes holding 0..255).
inline __m128i splat_bytes(__m128i l)
{
    // Shifting without masks works because the upper 24 bits start at zero: 0xAB becomes 0xABAB,
    // then 0xABABABAB.
    __m128i v = _mm_or_si128(l, _mm_slli_epi32(l, 8));
    return _mm_or_si128(v, _mm_slli_epi32(v, 16));
}

// Chooses bit by bit, so it serves 32-bit and byte comparisons alike, provided each lane of the
// mask is all ones or all zeros.
inline __m128i select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

} // namespace

// Scales each byte's distance from the pixel's luma by k/64: 0 gives grey, 64 changes nothing and
// more exaggerates. With luma 100, a byte of 200 becomes 150 at k = 32 and 250 at k = 96. Alpha
// goes through the same formula.
void pix_saturation(uint32_t *frame, int32_t k)
{
    // The upper limit also keeps the lane arithmetic exact: 255 * 127 = 32385 still fits a signed
    // 16-bit lane.
    k = clamp(k, 0, 127);
    const __m128i kv = _mm_set1_epi16(static_cast<int16_t>(k));
    auto lanes = [&](__m128i v, __m128i l) {
        // Bytes darker than the luma give negative products, hence the arithmetic shift. Results
        // outside 0..255 are left to the saturating pack.
        return _mm_add_epi16(l, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(v, l), kv), 6));
    };
    const int64_t n = frame_pixels();
    const int64_t done = pixel_avx::available() ? pixel_avx::saturation(frame, n, k) : 0;
    run1(
        frame + done, n - done,
        [&](__m128i v) {
            __m128i llo, lhi;
            spread16(luma4(v), llo, lhi);
            return _mm_packus_epi16(lanes(lo16(v), llo), lanes(hi16(v), lhi));
        },
        [&](uint32_t v) {
            const int32_t l = static_cast<int32_t>(luma(v));
            return per_byte(v, 0, [&](uint32_t a, uint32_t, int) {
                int32_t r = l + ((static_cast<int32_t>(a) - l) * k >> 6);
                return static_cast<uint32_t>(r < 0 ? 0 : r > 255 ? 255 : r);
            });
        });
}

// Alpha is overwritten with the luma too. The luma's two parts are rounded down separately, so
// white comes out as 178 + 75 = 253, not 255.
void pix_grey(uint32_t *frame)
{
    const int64_t n = frame_pixels();
    const int64_t done = pixel_avx::available() ? pixel_avx::grey(frame, n) : 0;
    run1(
        frame + done, n - done, [](__m128i v) { return splat_bytes(luma4(v)); },
        [](uint32_t v) { return luma(v) * 0x01010101u; });
}

// The old alpha is discarded and plays no part in the luma; the colour bytes stay unchanged.
void pix_luma_to_alpha(uint32_t *frame)
{
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const int64_t n = frame_pixels();
    const int64_t done = pixel_avx::available() ? pixel_avx::luma_to_alpha(frame, n) : 0;
    run1(
        frame + done, n - done,
        [&](__m128i v) { return _mm_or_si128(_mm_and_si128(v, colour), _mm_slli_epi32(luma4(v), 24)); },
        [](uint32_t v) { return (v & 0x00FFFFFFu) | (luma(v) << 24); });
}

// frame is only read, and plane receives one byte per pixel.
void pix_luma_plane(uint8_t *plane, const uint32_t *frame)
{
    const int64_t n = frame_pixels();
    int64_t i = pixel_avx::available() ? pixel_avx::luma_plane(plane, frame, n) : 0;
    for (; i + 8 <= n; i += 8) {
        __m128i a = luma4(load(frame + i)), b = luma4(load(frame + i + 4));
        // Eight 32-bit lumas narrow to 16 bits and then to bytes in the low half, and just those
        // eight bytes are stored, so a step does not write past its own pixels.
        __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i *>(plane + i), bytes);
    }
    for (; i < n; ++i)
        plane[i] = static_cast<uint8_t>(luma(frame[i]));
}

// A pixel becomes above when B + G + R is at least 3 * (255 - level), else below; its alpha is not
// considered. Level 155 gives 300, so a sum of 300 passes and 299 does not. Only the low byte of
// level counts.
void pix_threshold_two_colour(uint32_t *frame, int32_t level, uint32_t below, uint32_t above)
{
    const int32_t span = 3 * (255 - (level & 0xFF));
    // Comparing with span - 1 turns "at least" into the strict comparison available. At level 255
    // t stays 0 rather than -1, so pure black still becomes below.
    const int32_t t = span == 0 ? 0 : span - 1;
    const __m128i tv = _mm_set1_epi32(t);
    const __m128i lo = _mm_set1_epi32(static_cast<int32_t>(below)), hi = _mm_set1_epi32(static_cast<int32_t>(above));
    const int64_t n = frame_pixels();
    const int64_t done = pixel_avx::available() ? pixel_avx::threshold_two_colour(frame, n, t, below, above) : 0;
    run1(
        frame + done, n - done, [&](__m128i v) { return select(_mm_cmpgt_epi32(key_sum4(v), tv), hi, lo); },
        [&](uint32_t v) { return static_cast<int32_t>(key_sum(v)) > t ? above : below; });
}

// Decides for each byte separately, alpha included, and takes the result from the same byte of
// above or below, so one pixel can mix both. A byte must exceed 255 - level: at level 0 none does,
// and at level 255 every nonzero one does.
void pix_threshold_channels(uint32_t *frame, int32_t level, uint32_t below, uint32_t above)
{
    const int32_t t = 255 - (level & 0xFF);
    // Unsigned byte comparison through the signed one, both sides offset by 128.
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    // With t = 100 the offset limit is -28 as a signed byte; 200 becomes 72 and passes, while 50
    // becomes -78 and does not.
    const __m128i tv = _mm_set1_epi8(static_cast<char>(t ^ 0x80));
    const __m128i lo = _mm_set1_epi32(static_cast<int32_t>(below)), hi = _mm_set1_epi32(static_cast<int32_t>(above));
    run1(
        frame, frame_pixels(), [&](__m128i v) { return select(_mm_cmpgt_epi8(_mm_xor_si128(v, bias), tv), hi, lo); },
        [&](uint32_t v) {
            uint32_t out = 0;
            for (int sh = 0; sh < 32; sh += 8) {
                uint32_t src = static_cast<int32_t>((v >> sh) & 0xFF) > t ? above : below;
                out |= src & (0xFFu << sh);
            }
            return out;
        });
}
