// The built-in blend's formula against the table it stands for, and its lanes against the
// scalar form, over every row and byte pair.
#include "gfx/builtin_blend.h"
#include "gfx/tables.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(BuiltinBlend, TermAndByteMatchTheBuiltInTable)
{
    // The expected values are read from coltab, so the table has to be filled before the loops
    // compare against it.
    coltab_fill_default();
    for (uint32_t h = 0; h < 128; ++h)
        for (uint32_t v = 0; v < 256; ++v) {
            ASSERT_EQ(builtin_blend_term(h, v), coltab[h][v]) << "row " << h << " byte " << v;
            // Source v is weighted by row h and destination d by the opposite row 127 - h, so the
            // two weights add up to 127. Pairing each source byte with its complement needs 256
            // checks a row rather than 65536.
            const uint32_t d = 255 - v;
            ASSERT_EQ(builtin_blend_byte(h, v, d), ((coltab[h][v] + coltab[127 - h][d]) & 255u)) << h;
        }
    // A worked pixel: row 64 of 0x00C8'6400 over 0x7F10'2030 keeps the frame's top byte.
    // B: 64*0/127 + 63*48/127 = 0 + 23; G: 64*100/127 + 63*32/127 = 50 + 15; R: 64*200/127 + 63*16/127 = 100 + 7.
    EXPECT_EQ(builtin_blend_pixel(64, 0x00C86400u, 0x7F102030u), 0x7F6B4117u);
}

TEST(BuiltinBlend, MultipliersDivideExactlyForEveryMiddleRow)
{
    // Row 127 must return its byte unchanged, which a 16-bit multiplier followed by a shift of 16
    // can't do: even 65535 turns 255 into 254. Both end rows therefore report 0, and the loop
    // below covers rows 1 to 126.
    EXPECT_EQ(builtin_blend_multiplier(0), 0);
    EXPECT_EQ(builtin_blend_multiplier(127), 0);
    // The multiplier has to be rounded up. For row 64, 64 * 65536 / 127 is just above 33026; with
    // v = 127 a multiplier of 33026 gives 63, while 33027 gives the exact 64.
    for (uint32_t h = 1; h < 127; ++h)
        for (uint32_t v = 0; v < 256; ++v)
            ASSERT_EQ((v * builtin_blend_multiplier(h)) >> 16, h * v / 127) << "row " << h << " byte " << v;
}

TEST(BuiltinBlend, Div127IsExactOverTheTablesProducts)
{
    for (uint32_t v = 0; v <= 127 * 255; v += 8) {
        alignas(16) uint16_t in[8], out[8];
        // The largest product is 127 * 255 = 32385, so the last batch starts at 32384 and its
        // spare lanes repeat 32385 instead of leaving the tested range.
        for (uint32_t k = 0; k < 8; ++k)
            in[k] = static_cast<uint16_t>(v + k > 127 * 255 ? 127 * 255 : v + k);
        _mm_store_si128(reinterpret_cast<__m128i *>(out),
                        builtin_blend_div127(_mm_load_si128(reinterpret_cast<const __m128i *>(in))));
        for (uint32_t k = 0; k < 8; ++k)
            ASSERT_EQ(out[k], in[k] / 127u) << in[k];
    }
}

// Every width's lanes against the scalar byte, over every middle row and byte pair.
TEST(BuiltinBlend, LanesOfEveryWidthMatchTheScalarByte)
{
    // The wider instructions fault on a processor without them, so those lanes run only when the
    // check at run time finds support.
    const bool avx2 = __builtin_cpu_supports("avx2"), avx512 = __builtin_cpu_supports("avx512bw");
    // The aligned 512-bit loads and stores need 64-byte alignment, which also satisfies the
    // narrower widths.
    alignas(64) uint16_t s[32], d[32], out[32];
    for (uint32_t h = 1; h < 127; ++h) {
        // Multipliers for rows 64 and up exceed 32767 and turn negative here; the sixteen bits
        // placed in each lane are the same.
        const auto ms = static_cast<int16_t>(builtin_blend_multiplier(h));
        const auto md = static_cast<int16_t>(builtin_blend_multiplier(127 - h));
        for (uint32_t sv = 0; sv < 256; ++sv)
            for (uint32_t d0 = 0; d0 < 256; d0 += 32) {
                // One source byte fills all the lanes while the destinations count up from d0, so
                // a result that lands in the wrong lane can show up as a mismatch.
                for (uint32_t k = 0; k < 32; ++k) {
                    s[k] = static_cast<uint16_t>(sv);
                    d[k] = static_cast<uint16_t>(d0 + k);
                }
                _mm_store_si128(reinterpret_cast<__m128i *>(out),
                                builtin_blend_lanes_sse2(_mm_load_si128(reinterpret_cast<const __m128i *>(s)),
                                                       _mm_load_si128(reinterpret_cast<const __m128i *>(d)),
                                                       _mm_set1_epi16(ms), _mm_set1_epi16(md)));
                for (uint32_t k = 0; k < 8; ++k)
                    ASSERT_EQ(out[k], builtin_blend_byte(h, sv, d[k])) << "sse2 row " << h;
                if (avx2) {
                    // The target attribute enables AVX2 for this lambda alone, leaving the rest of
                    // the test at the build's baseline.
                    [&]() __attribute__((target("avx2"))) {
                        _mm256_store_si256(reinterpret_cast<__m256i *>(out),
                                           builtin_blend_lanes_avx2(_mm256_load_si256(reinterpret_cast<const __m256i *>(s)),
                                                                  _mm256_load_si256(reinterpret_cast<const __m256i *>(d)),
                                                                  _mm256_set1_epi16(ms), _mm256_set1_epi16(md)));
                    }();
                    // out is shared by the widths, so each result is compared before the next
                    // store overwrites it.
                    for (uint32_t k = 0; k < 16; ++k)
                        ASSERT_EQ(out[k], builtin_blend_byte(h, sv, d[k])) << "avx2 row " << h;
                }
                if (avx512) {
                    [&]() __attribute__((target("avx512f,avx512bw"))) {
                        _mm512_store_si512(out, builtin_blend_lanes_avx512(_mm512_load_si512(s), _mm512_load_si512(d),
                                                                       _mm512_set1_epi16(ms), _mm512_set1_epi16(md)));
                    }();
                    for (uint32_t k = 0; k < 32; ++k)
                        ASSERT_EQ(out[k], builtin_blend_byte(h, sv, d[k])) << "avx512 row " << h;
                }
            }
    }
}

} // namespace
