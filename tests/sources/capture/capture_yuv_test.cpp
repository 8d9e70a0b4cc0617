// The BT.601 tables and the packed and planar converters, against the worked values.
#include "sources/capture/capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t alpha_mark = 0xAB000000u; // converters leave the alpha byte alone

uint32_t bgr(uint32_t b, uint32_t g, uint32_t r)
{
    return alpha_mark | (r << 16) | (g << 8) | b;
}

struct yuv_case {
    uint8_t y, u, v;
    uint32_t expected; // with the alpha mark
};

// Worked out by hand from the BT.601 studio-range formulas.
const yuv_case cases[] = {
    {16, 128, 128, bgr(0, 0, 0)},       {235, 128, 128, bgr(254, 254, 254)}, {255, 128, 128, bgr(255, 255, 255)},
    {126, 128, 128, bgr(128, 128, 128)}, {81, 90, 240, bgr(0, 0, 254)},       {41, 240, 110, bgr(255, 0, 0)},
    {200, 60, 20, bgr(77, 255, 41)},
};

TEST(CaptureYuv, TablesHoldTheStudioRangeValues)
{
    yuv_tables_build();
    EXPECT_EQ(yuv_tables.y_table[16], 0);
    EXPECT_EQ(yuv_tables.y_table[255], 76309 * 239);
    EXPECT_EQ(yuv_tables.v_to_r[0], -104597 * 128);
    EXPECT_EQ(yuv_tables.u_to_b[255], 132201 * 127);
    EXPECT_EQ(yuv_tables.u_to_g[100], 25675 * -28);
    EXPECT_EQ(yuv_tables.v_to_g[129], 53279);
    EXPECT_EQ(yuv_tables.clamp[0], 0);         // index -384
    EXPECT_EQ(yuv_tables.clamp[383], 0);       // -1
    EXPECT_EQ(yuv_tables.clamp[384 + 77], 77);
    EXPECT_EQ(yuv_tables.clamp[384 + 255], 255);
    EXPECT_EQ(yuv_tables.clamp[384 + 639], 255);
}

TEST(CaptureYuv, PackedPairsGiveTheWorkedColoursInEitherByteOrder)
{
    yuv_tables_build();
    for (const yuv_case &c : cases) {
        // One group of two pixels with the case's luma in both.
        const std::vector<uint8_t> yuy2 = {c.y, c.u, c.y, c.v};
        const std::vector<uint8_t> uyvy = {c.u, c.y, c.v, c.y};
        for (int order : {0, 1}) {
            std::vector<uint32_t> out(3, alpha_mark);
            yuv_packed_to_rgb(order == 0 ? yuy2.data() : uyvy.data(), out.data(), 2, 1, order);
            EXPECT_EQ(out[0], c.expected) << int(c.y) << " " << int(c.u) << " " << int(c.v) << " order " << order;
            EXPECT_EQ(out[1], c.expected);
            EXPECT_EQ(out[2], alpha_mark); // one group only
        }
    }
}

TEST(CaptureYuv, PackedGroupsTakeTheirOwnLumaAndKeepTheRowOrder)
{
    yuv_tables_build();
    // Width 320: 160 groups a row, 640 source bytes into 1280 destination bytes. Row 0 is
    // grey 128 (Y 126), row 1 black (Y 16); the pair Y0 81 / Y1 41 at U 90, V 240 gives
    // (0, 0, 254) then (0, 0, 207).
    std::vector<uint8_t> src(640 * 2);
    for (int g = 0; g < 160; ++g) {
        const uint8_t row0[4] = {126, 128, 126, 128}, row1[4] = {16, 128, 16, 128};
        std::copy(row0, row0 + 4, src.begin() + 4 * g);
        std::copy(row1, row1 + 4, src.begin() + 640 + 4 * g);
    }
    const uint8_t pair[4] = {81, 90, 41, 240};
    std::copy(pair, pair + 4, src.begin() + 4 * 5);
    std::vector<uint32_t> out(320 * 2 + 1, alpha_mark);
    yuv_packed_to_rgb(src.data(), out.data(), 320, 2, 0);
    EXPECT_EQ(out[0], bgr(128, 128, 128));
    EXPECT_EQ(out[10], bgr(0, 0, 254));
    EXPECT_EQ(out[11], bgr(0, 0, 207));
    EXPECT_EQ(out[319], bgr(128, 128, 128));
    EXPECT_EQ(out[320], bgr(0, 0, 0)); // the first source row stays the first
    EXPECT_EQ(out[639], bgr(0, 0, 0));
    EXPECT_EQ(out[640], alpha_mark);
}

TEST(CaptureYuv, PlanarBlocksShareChromaAndLandRowsReversed)
{
    yuv_tables_build();
    // 4 x 4: the Y plane, U (4 / 4 x 4 = 4 bytes, of which the first two rows of two samples
    // are used), then V. Block (0, 0) of rows 0-1 is red (81, 90, 240), block (1, 0) blue
    // (41, 240, 110); blocks of rows 2-3 are grey chroma with Y 235 and 16.
    const std::vector<uint8_t> src = {
        81,  81,  41,  41,  // Y row 0
        81,  81,  41,  41,  // Y row 1
        235, 235, 16,  16,  // Y row 2
        235, 235, 16,  16,  // Y row 3
        90,  240, 128, 128, // U: pair row 0, pair row 1
        240, 110, 128, 128, // V
    };
    std::vector<uint32_t> out(16, alpha_mark);
    yuv_planar_to_rgb(src.data(), out.data(), 4, 4);
    const uint32_t red = bgr(0, 0, 254), blue = bgr(255, 0, 0), white = bgr(254, 254, 254), black = bgr(0, 0, 0);
    // Luma row 0 lands in the last destination row.
    const uint32_t expected[16] = {white, white, black, black, white, white, black, black,
                                   red,   red,   blue,  blue,  red,   red,   blue,  blue};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

} // namespace
