// The source bytes left pending after a try of the bands' search, taken 16 at a time in
// lanes, against each byte's band looked up by itself.
#include "sources/picslicer/picslicer_compose_band_filter.h"
#include "sources/picslicer/picslicer_compose_kept.h"

#include "gfx/vector_lanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(PicslicerComposeBands, PendingBytesInLanesAgainstEachBandLookedUp)
{
    if (!vector_lanes::avx512_lanes())
        GTEST_SKIP() << "no AVX-512 lanes";
    // Fading rows, which keep bands around s - 1 and s for a few s, and leave most apart.
    std::vector<uint8_t> rows;
    for (uint8_t h = 28; h <= 63; ++h)
        rows.push_back(h);
    picslicer_kept_bytes kept(rows, picslicer_width::sse2); // each band looked up in plain loops
    const int16_t *last_kept = kept.every_last_kept();
    // Whole vectors, a partial last vector, one byte, none; ends equal, kept and not kept.
    for (const size_t count : {size_t{256}, size_t{37}, size_t{16}, size_t{1}, size_t{0}}) {
        alignas(64) uint16_t pending[256], low[256], high[256];
        for (size_t i = 0; i < count; ++i) {
            const auto s = static_cast<uint16_t>((i * 77 + 13) % 256);
            pending[i] = s;
            // Ends that meet; s - 1 .. s, which the rows keep at s = 127 and 254 only; and
            // 0 .. 255, whose byte 0 most s move (its entry below 0).
            const bool near = s % 3 == 1 || s == 254;
            low[i] = static_cast<uint16_t>(s % 3 == 0 ? s / 2 : near ? s - 1 : 0);
            high[i] = static_cast<uint16_t>(s % 3 == 0 ? s / 2 : near ? s : 255);
        }
        const std::vector<uint16_t> given(pending, pending + count);
        if (count == 256) {
            ASSERT_TRUE(kept.band_kept(127, 126, 127));
            ASSERT_TRUE(kept.band_kept(254, 253, 254));
        }
        std::vector<uint16_t> staying;
        for (size_t i = 0; i < count; ++i)
            if (low[i] != high[i] && !kept.band_kept(given[i], low[i], high[i]))
                staying.push_back(given[i]);
        alignas(64) uint32_t ends[256] = {};
        const size_t left = picslicer_band_filter(pending, low, high, count, last_kept, ends);
        ASSERT_EQ(std::vector<uint16_t>(pending, pending + left), staying) << count << " bytes";
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(ends[given[i]], uint32_t{low[i]} | uint32_t{high[i]} << 16) << count << " bytes, s " << given[i];
        uint8_t out[512];
        picslicer_band_ends(ends, out);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(out[given[i]], low[i]) << count << " bytes, s " << given[i];
            EXPECT_EQ(out[256 + given[i]], high[i]) << count << " bytes, s " << given[i];
        }
    }
}
