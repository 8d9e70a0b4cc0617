/*
 * Checks the lookup tables and dot sprites that gfxlib_init leaves in global arrays, with data
 * files served from a small pack and without any. A typical test makes a temporary folder, opens a
 * pack holding one crafted file, runs gfxlib_init, compares the globals with values worked out by
 * hand and closes the pack. The globals outlive a test, so tests call the fill or init function
 * before reading them. The helpers build file contents and pick colour or alpha out of a sprite.
 */
#include "gfx/resample.h"
#include "gfx/scale.h"
#include "gfx/tables.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Pixels take four bytes each in row order with alpha in byte 3, so row 3, column 3 of an 8 wide
// picture is byte (3 * 8 + 3) * 4 + 3 = 111.
uint8_t alpha_of(const picture &p, int r, int c)
{
    return p.pixels[(r * p.width + c) * 4 + 3];
}

std::vector<int> alpha_row(const picture &p, int r)
{
    std::vector<int> row;
    for (int c = 0; c < p.width; ++c)
        row.push_back(alpha_of(p, r, c));
    return row;
}

TEST(BlendTable, DefaultRowsMixWithoutOverflow)
{
    coltab_fill_default();
    for (int x = 0; x < 256; ++x) {
        EXPECT_EQ(coltab[0][x], 0);
        EXPECT_EQ(coltab[127][x], x);
    }
    // Rows w and 127 - w are the two weights of one blend. The steps 5 and 3 both divide 255, so
    // the loops reach x = y = 255, where the sum comes closest to overflowing a byte.
    for (int w = 0; w < 128; ++w)
        for (int x = 0; x < 256; x += 5)
            for (int y = 0; y < 256; y += 3)
                ASSERT_LE(coltab[w][x] + coltab[127 - w][y], 255) << w << " " << x << " " << y;
    // A row scales by w / 127 and rounds down: 64 * 200 / 127 = 100.8 gives 100. Row 254 doubles,
    // and 255 * 200 / 127 = 401 is capped.
    EXPECT_EQ(coltab[64][200], 100);     // about half
    EXPECT_EQ(coltab[254][100], 200);    // rows above 127 brighten ...
    EXPECT_EQ(coltab[255][200], 255);    // ... saturating at white
    // Rows 256 to 383 repeat rows 127 down to 0, so row m mirrors row 383 - m.
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(std::memcmp(coltab[256 + i], coltab[127 - i], 256), 0) << i;
}

// Both factors are odd, so the 256 bytes within a row all differ and no two of the first 256 rows
// start alike. A table shifted by a row or a column therefore fails the comparison.
std::vector<uint8_t> pattern_table(size_t n)
{
    std::vector<uint8_t> t(n);
    for (size_t i = 0; i < n; ++i)
        t[i] = static_cast<uint8_t>((i / 256) * 7 + (i % 256) * 3 + 1);
    return t;
}

TEST(StartupTables, BlendTableComesFromThePack)
{
    temp_folder folder;
    // The file covers rows 0 to 255; the 128 mirror rows above them are not in it and have to be
    // derived after loading.
    const std::vector<uint8_t> file = pattern_table(256 * 256);
    ASSERT_EQ(open_separate_pack({{"wendarolith\\coltab.dat", file}}), 0);
    gfxlib_init(false);
    EXPECT_EQ(std::memcmp(coltab, file.data(), file.size()), 0);
    for (auto [mirror, row] : {std::pair{256, 127}, {300, 83}, {383, 0}})
        EXPECT_EQ(std::memcmp(coltab[mirror], coltab[row], 256), 0) << mirror;
    EXPECT_EQ(coltab[300][5], file[83 * 256 + 5]);
    close_pack();
}

TEST(StartupTables, ShortBlendTableFileKeepsTheBuiltInRest)
{
    temp_folder folder;
    // 1000 bytes fill rows 0 to 2 (768 bytes) and columns 0 to 231 of row 3, so the border between
    // file and built-in values falls inside a row.
    const std::vector<uint8_t> file = pattern_table(1000);
    ASSERT_EQ(open_separate_pack({{"wendarolith\\coltab.dat", file}}), 0);
    gfxlib_init(false);
    EXPECT_EQ(std::memcmp(coltab, file.data(), file.size()), 0);
    EXPECT_EQ(coltab[3][231], file[1000 - 1]); // 999 = 3 * 256 + 231
    EXPECT_EQ(coltab[3][232], 3 * 232 / 127); // built-in from here on
    EXPECT_EQ(coltab[127][200], 200);
    // file[1] is 4 while the built-in row 0 is all zero, so this fails if the mirror is made
    // before the file is read.
    EXPECT_EQ(coltab[383][1], file[1]); // the mirror of row 0 follows the file
    close_pack();
}

// An uncompressed TGA file of w x h pixels, stored bottom row first: 24-bit true colour
// from 0xRRGGBB values, or 8-bit grey (type 3) from their low bytes.
std::vector<uint8_t> tga_file(int w, int h, bool grey, const std::vector<uint32_t> &top_down)
{
    // The header is 18 bytes, zero unless set below. Width and height get their low bytes alone,
    // so both must stay under 256.
    std::vector<uint8_t> f(18, 0);
    f[2] = grey ? 3 : 2;
    f[12] = static_cast<uint8_t>(w);
    f[14] = static_cast<uint8_t>(h);
    f[16] = grey ? 8 : 24;
    for (int r = h - 1; r >= 0; --r)
        for (int c = 0; c < w; ++c) {
            const uint32_t v = top_down[r * w + c];
            // True colour is stored blue, green, red: 0x010203 becomes the bytes 3, 2, 1.
            f.push_back(static_cast<uint8_t>(v));
            if (!grey) {
                f.push_back(static_cast<uint8_t>(v >> 8));
                f.push_back(static_cast<uint8_t>(v >> 16));
            }
        }
    return f;
}

// Sprites are grouped by colour j, then by size k. The first pixel is enough because a sprite has
// one colour throughout; the mask drops its alpha.
uint32_t sprite_colour(int j, int k)
{
    return reinterpret_cast<const uint32_t *>(dot_sprites[j * dot_size_count + k].pixels)[0] & 0xFFFFFF;
}

TEST(StartupTables, DotColoursComeFromTheFirst32PixelsOfTheColourPicture)
{
    temp_folder folder;
    // 20 x 2: the first 32 pixels are the top row and the start of the second.
    std::vector<uint32_t> colours(40);
    // The largest factor, 40, gives channels 40, 80 and 120, so nothing carries into the next
    // channel. All colours differ, and so do the channels within each, which exposes a wrong order
    // of either.
    for (int i = 0; i < 40; ++i)
        colours[i] = 0x010203u * uint32_t(i + 1);
    ASSERT_EQ(open_separate_pack({{"wendarolith\\dotcol.tga", tga_file(20, 2, false, colours)}}), 0);
    gfxlib_init(false);
    for (int j = 0; j < dot_colour_count; ++j)
        for (int k : {0, 39})
            EXPECT_EQ(sprite_colour(j, k), colours[j]) << j;
    close_pack();
}

TEST(StartupTables, UnusableColourPicturesGiveTheBuiltInColours)
{
    // Each file has one defect: the first has 16 pixels, the second has 64 but the wrong depth,
    // and the third ends within the header.
    const struct {
        const char *what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"fewer than 32 pixels", tga_file(4, 4, false, std::vector<uint32_t>(16, 0x123456))},
        {"8-bit picture", tga_file(32, 2, true, std::vector<uint32_t>(64, 0x77))},
        {"truncated file", std::vector<uint8_t>(10, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        temp_folder folder;
        ASSERT_EQ(open_separate_pack({{"wendarolith\\dotcol.tga", c.file}}), 0);
        gfxlib_init(false);
        for (int j = 0; j < dot_colour_count; ++j)
            EXPECT_EQ(sprite_colour(j, 3), dot_colour_default(j)) << j;
        close_pack();
    }
}

TEST(StartupTables, WithoutTheDataFilesEverythingIsStillDefined)
{
    temp_folder folder;
    close_pack();
    log_capture cap;
    // The grid stays built once a test has shown the GUI, so the pointer is compared with its
    // earlier value instead of null, which keeps the test independent of order.
    const auto *grid_before = thumb_sample_grid; // another test in this process may have built it
    gfxlib_init(false);
    EXPECT_TRUE(cap.has("> gfxlib < init"));
    EXPECT_TRUE(cap.has("Datapack file not found: wendarolith\\coltab.dat"));

    // No pack: the blend table is the built-in one.
    for (int x = 0; x < 256; ++x) {
        EXPECT_EQ(coltab[127][x], x);
        EXPECT_EQ(coltab[256][x], x);
        EXPECT_EQ(coltab[383][x], 0);
    }
    EXPECT_EQ(coltab[300][77], coltab[83][77]);

    EXPECT_EQ(factorial_table[0], 1.0);
    EXPECT_EQ(factorial_table[1], 1.0);
    EXPECT_EQ(factorial_table[20], 2432902008176640000.0);
    // 22! is the largest factorial that a double holds exactly. 32! is rounded, so the table must
    // round to the same double as the literal.
    EXPECT_EQ(factorial_table[22], 1124000727777607680000.0);
    EXPECT_EQ(factorial_table[32], 263130836933693530167218012160000000.0);

    // The weight tables of the scalers and the kernels are built.
    EXPECT_EQ(gfxlib_bilinear_weights[0], 255);
    EXPECT_EQ(bilinear_weights[0], 255);
    EXPECT_EQ(thumb_sample_grid, grid_before); // no GUI shown: the grid is not built

    // No dot colour picture: the sprites take the built-in colours.
    for (int j = 0; j < dot_colour_count; ++j) {
        const picture &s = dot_sprites[j * dot_size_count + 5];
        ASSERT_NE(s.pixels, nullptr);
        EXPECT_EQ(reinterpret_cast<const uint32_t *>(s.pixels)[0] & 0xFFFFFF, dot_colour_default(j));
    }
}

TEST(StartupTables, SampleGridOnlyWhenTheGuiShows)
{
    gfxlib_init(true);
    ASSERT_NE(thumb_sample_grid, nullptr);
    EXPECT_EQ(thumb_sample_grid[36 + 1], 162);
    EXPECT_EQ(thumb_sample_grid[26 * 36 + 35], 4799);
}

TEST(DotSprites, SizesColoursAndAlphaProfile)
{
    // The expected colours are the built-in ones, so no pack with a colour picture may be open
    // here.
    gfxlib_init(false);
    for (int j = 0; j < dot_colour_count; ++j)
        for (int k = 0; k < dot_size_count; ++k) {
            const picture &s = dot_sprites[j * dot_size_count + k];
            // Diameters grow by 3 from 8: index 8 gives 32 and index 39 gives 125.
            const int d = 3 * k + 8;
            ASSERT_EQ(s.type, 2);
            ASSERT_EQ(s.width, d);
            ASSERT_EQ(s.height, d);
            ASSERT_NE(s.pixels, nullptr);
            const auto *px = reinterpret_cast<const uint32_t *>(s.pixels);
            for (int i = 0; i < d * d; ++i) {
                // Colour is the same even where the sprite is transparent; the round shape lies in
                // the alpha byte alone.
                ASSERT_EQ(px[i] & 0xFFFFFF, dot_colour_default(j)) << j << " " << k << " " << i;
                ASSERT_LE(px[i] >> 24, 128u);
            }
        }

    const picture &small = dot_sprites[0]; // 8 x 8
    // The profile is symmetric about column (8 - 1) / 2 = 3. An even width has no middle column,
    // so the last row and column are left over and stay transparent.
    EXPECT_EQ(alpha_row(small, 3), (std::vector<int>{0, 26, 26, 52, 26, 26, 0, 0}));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(alpha_of(small, 7, i), 0);
        EXPECT_EQ(alpha_of(small, i, 7), 0);
        for (int c = 0; c < 8; ++c)
            EXPECT_LT(alpha_of(small, i, c), 128);
    }

    const picture &mid = dot_sprites[8]; // 32 x 32
    EXPECT_EQ(alpha_row(mid, 15),
              (std::vector<int>{0, 16, 16, 32, 32, 48, 48, 64, 64, 80, 80, 96, 96, 112, 112, 128,
                                112, 112, 96, 96, 80, 80, 64, 64, 48, 48, 32, 32, 16, 16, 0, 0}));

    const picture &big = dot_sprites[39]; // 125 x 125: a full plateau of 128 in the middle
    EXPECT_EQ(big.width, 125);
    EXPECT_EQ(alpha_of(big, 62, 62), 128);
    // 22 pixels from the centre the alpha is still at its peak, unlike in the 32 wide sprite,
    // which reaches 128 in a single column of its middle row.
    EXPECT_EQ(alpha_of(big, 62, 62 + 22), 128);
    EXPECT_EQ(alpha_of(big, 0, 0), 0);
}

TEST(DotSprites, DefaultColoursAreDistinctHues)
{
    EXPECT_EQ(dot_colour_default(0), 0xFF0000u);
    for (int j = 0; j < dot_colour_count; ++j) {
        const uint32_t c = dot_colour_default(j);
        const int hi = std::max({c >> 16, (c >> 8) & 255, c & 255});
        const int lo = std::min({c >> 16, (c >> 8) & 255, c & 255});
        EXPECT_EQ(hi, 255) << j; // fully bright
        EXPECT_EQ(lo, 0) << j;   // fully saturated
        // Comparing with the earlier colours alone still covers each pair once.
        for (int i = 0; i < j; ++i)
            EXPECT_NE(dot_colour_default(i), c);
    }
}

} // namespace
