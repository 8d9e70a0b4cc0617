// ring_lanes.h (internal to kernels/): the ring blurs' sums many pixels at a time, in AVX2
// registers, or AVX-512 ones where the processor has them, for processors that have at least
// AVX2 (ring_lanes_available()).
//
// The radius changes from pixel to pixel, but neighbouring pixels share few radii: a run of
// pixels is summed once for each radius that occurs in it, with whole rows of samples
// shifted by that radius, and each pixel keeps the sum of its own radius. The sums are
// those of ring_samples.h, fallbacks at the frame's edges included.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kernel_detail
{

bool ring_lanes_available();

// A plane of W x H bytes, rows of W bytes, between guards that the sums may read past either
// end (their values never count).
class ring_plane
{
public:
    void resize(int32_t w, int32_t h);
    uint8_t *data() { return storage.data() + guard; }
    const uint8_t *data() const { return storage.data() + guard; }

private:
    std::vector<uint8_t> storage;
    size_t guard = 0;
};

// Ring sums of one plane.
struct ring_job {
    const ring_plane *q;                    // bytes shifted right by 3
    const ring_plane *radius;               // radius of each byte, 0..255
    uint8_t *out;                           // rows of W bytes
    int32_t w, h;                           // the plane's size
    int32_t x_begin, x_end, y_begin, y_end; // the bytes to sum
};

// For the bytes x_begin <= x < x_end of rows y_begin <= y < y_end: out(x, y) = the sum of q
// over the eight samples of the ring of radius radius(x, y). The sums of a row are written
// only once its radii have been read, so out may be the radius plane itself.
void ring_sums(const ring_job &job);

// Splits n pixels into planes of their B, G and R bytes, and back: merging writes B, G and R
// of n pixels from planes and keeps their alpha bytes.
void split_bytes(const uint32_t *pixels, size_t n, uint8_t *b, uint8_t *g, uint8_t *r);
void merge_bytes(uint32_t *pixels, size_t n, const uint8_t *b, const uint8_t *g, const uint8_t *r);

// Thirty-two pixels as planes of their B, G and R bytes.
struct bgr32 {
    __m256i b, g, r;
};

__attribute__((target("avx2"))) inline bgr32 split32(const uint32_t *pixels)
{
    // Per pixel group of eight: bytes gathered into B0..7 G0..7 R0..7 A0..7.
    const __m256i by_byte = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                                             13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    __m256i v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = _mm256_permutevar8x32_epi32(
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + 8 * i)), by_byte), order);
    // [B G R A] of groups 0, 1 and 2, 3 paired by 64-bit halves: [B0 B1 R0 R1], [G0 G1 A0 A1].
    const __m256i br01 = _mm256_unpacklo_epi64(v[0], v[1]), ga01 = _mm256_unpackhi_epi64(v[0], v[1]);
    const __m256i br23 = _mm256_unpacklo_epi64(v[2], v[3]), ga23 = _mm256_unpackhi_epi64(v[2], v[3]);
    return {_mm256_permute2x128_si256(br01, br23, 0x20), _mm256_permute2x128_si256(ga01, ga23, 0x20),
            _mm256_permute2x128_si256(br01, br23, 0x31)};
}

// Thirty-two bytes (v x level) / 255 of bytes v, level 0..255, exactly.
__attribute__((target("avx2"))) inline __m256i scale_by_255ths(__m256i v, int level)
{
    const __m256i zero = _mm256_setzero_si256(), l = _mm256_set1_epi16(static_cast<int16_t>(level));
    const __m256i one = _mm256_set1_epi16(1), m = _mm256_set1_epi16(257);
    // x / 255 = ((x + 1) x 257) >> 16 for x = 0 .. 255 x 255.
    const __m256i lo =
        _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), l), one), m);
    const __m256i hi =
        _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), l), one), m);
    return _mm256_packus_epi16(lo, hi);
}

// Each byte shifted right by 3.
__attribute__((target("avx2"))) inline __m256i eighths(__m256i v)
{
    return _mm256_and_si256(_mm256_srli_epi16(v, 3), _mm256_set1_epi8(0x1F));
}

} // namespace kernel_detail
