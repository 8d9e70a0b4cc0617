// Message 0: buffers, tables, lens and twirl maps, fonts, offset maps, the picture list.
#include "core/config.h"
#include "core/modules.h"
#include "gfx/imgcache.h"
#include "gfx/tga.h"
#include "posteffects/posteffects.h"
#include "tests/posteffects/pfx_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks what starting the post effects leaves in their global buffers, tables, fonts, offset maps
// and picture list. A pfx_world starts them for a given frame size in its constructor; with false
// as third argument it waits for start(), and a test writes its font or offset files between the
// two. The tests then read the globals directly and compare them with values worked out by hand.
// Glyph bytes come from runs of a value and a count, offset pictures from a function of x and y.
std::vector<uint8_t> repeated(std::initializer_list<std::pair<uint8_t, int>> runs)
{
    std::vector<uint8_t> out;
    // Runs are appended in order, so {255, 1}, {0, 7} makes one 8-byte glyph with a single solid
    // row. A count must not be negative, since it is cast to size_t.
    for (auto [value, count] : runs)
        out.insert(out.end(), static_cast<size_t>(count), value);
    return out;
}

TEST(PfxInit, BuildsEveryPerChannelBufferAndTheSharedTables)
{
    // Width and height differ, so a mix-up of the two shows in the sizes and offsets below.
    pfx_world world(24, 16);
    EXPECT_EQ(pfx_buffer_size.width, 24);
    EXPECT_EQ(pfx_buffer_size.height, 16);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        for (const void *p : {static_cast<const void *>(pfx_difference_history[c]), static_cast<const void *>(pfx_zoom_tables[c]),
                              static_cast<const void *>(pfx_feedback_frames[c]), static_cast<const void *>(pfx_merge_frames[c]),
                              static_cast<const void *>(pfx_emboss_maps[c]), static_cast<const void *>(pfx_gap_frames[c][0]),
                              static_cast<const void *>(pfx_gap_frames[c][1]), static_cast<const void *>(pfx_offset_tables[c]),
                              static_cast<const void *>(pfx_twirl_maps[c]), static_cast<const void *>(pfx_lens_maps[c])})
            EXPECT_NE(p, nullptr);
        // Index 24 x 17 - 1 = 407 is the last pixel of row 16, one row below the visible rows
        // 0..15.
        EXPECT_EQ(pfx_feedback_frames[c][24 * 17 - 1], 0u); // frames reach through the spare row
        // Index 262143 is 2^18 - 1, so the map needs at least 262144 cells, whatever the frame
        // size.
        EXPECT_EQ(pfx_emboss_maps[c][262143], 0);
        EXPECT_EQ(pfx_vectorize_pools[c].capacity, 1000);
        // The pool's limits are inclusive: the last column is 24 - 1 and the last row 16 - 1.
        EXPECT_EQ(pfx_vectorize_pools[c].xmax, 23);
        EXPECT_EQ(pfx_vectorize_pools[c].ymax, 15);
    }
    // The mean is the sum divided by 3, rounded down: 383 / 3 gives 127. Three bytes add up to 765
    // at most, yet the table also answers for 767.
    const int sums[][2] = {{0, 0}, {2, 0}, {3, 1}, {383, 127}, {765, 255}, {767, 255}};
    for (auto [sum, mean] : sums)
        EXPECT_EQ(rgb_sum_mean_table[sum], mean) << sum;
    for (int y : {0, 1, 15}) {
        // Offsets count from the start of the frame, at 4 bytes a pixel: row 15 starts at pixel
        // 360 and byte 1440.
        EXPECT_EQ(pfx_row_pixel_offsets[y], y * 24);
        EXPECT_EQ(pfx_row_byte_offsets[y], y * 96);
    }
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(pfx_channels[c].fade_time, 5);
    EXPECT_EQ(pfx_channels[3].autochange_time, 1);
    EXPECT_EQ(pfx_channels[3].autochange_last, -1);
}

// Both maps are 440 x 440 whatever the frame size, and a cell holds the index v x 440 + x of the
// cell to read from. At (250, 260) the lens value 105835 is (235, 240), half the distance to the
// centre (220, 220); the twirl value 91348 is (268, 207), turned about the centre at nearly the
// same distance.
TEST(PfxInit, TwirlAndLensMapCells)
{
    pfx_world world(16, 12);
    struct cell_case {
        int x, v;
        int32_t twirl, lens;
    };
    // Worked out independently in double precision; (220, 0) lies on the rim, (0, 0) and
    // (439, 439) outside the circle.
    const cell_case cases[] = {
        {220, 220, 97020, 97020},  {250, 260, 91348, 105835}, {100, 300, 143123, 120260},
        {300, 100, 37669, 61873},  {221, 221, 96580, 97020},  {156, 376, 168254, 146694},
        {10, 220, 96811, 96845},   {220, 0, 220, 12980},      {0, 0, 0, 0},
        {439, 439, 193599, 193599},
    };
    for (const cell_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.v));
        // The maps are kept per channel but start out the same in all four.
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(pfx_twirl_maps[ch][c.v * 440 + c.x], c.twirl);
            EXPECT_EQ(pfx_lens_maps[ch][c.v * 440 + c.x], c.lens);
        }
    }
    // Every cell outside the circle holds its own index.
    for (int v = 0; v < 440; v += 7)
        for (int x = 0; x < 440; x += 3) {
            const int dx = 220 - x, dy = 220 - v;
            // The limit is 221, one more than the rim's radius 220, so cells right at the rim,
            // where rounding decides, are left to the table above.
            if (dx * dx + dy * dy > 221 * 221) {
                // ASSERT stops at the first wrong cell instead of reporting thousands.
                ASSERT_EQ(pfx_twirl_maps[0][v * 440 + x], v * 440 + x);
                ASSERT_EQ(pfx_lens_maps[0][v * 440 + x], v * 440 + x);
            }
        }
}

TEST(PfxInit, GlyphTableFollowsTheGlyphValues)
{
    struct luma_case {
        const char *what;
        std::vector<uint8_t> glyphs; // 8-byte glyphs
        // Only the brightnesses at which the glyph changes, or the ends of the range, are listed.
        std::vector<std::pair<int, int>> want; // brightness, glyph
    };
    // In the first case brightness 52 reads value 15 + 48 = 63, which no glyph has, and gets glyph
    // 2 of value 15; brightness 53 reads 15 + 49 = 64 and gets glyph 3.
    const luma_case cases[] = {
        // Values 0, 255, 15, 64: min 15, max 255; brightness m reads value 15 + m x 240 / 255.
        {"four glyphs",
         repeated({{0, 8}, {255, 8}, {15, 8}, {64, 8}}),
         {{0, 2}, {52, 2}, {53, 3}, {254, 3}, {255, 1}}},
        // A value first named by glyph 0 is taken by the next glyph of that value.
        {"glyph 0 names nothing",
         repeated({{40, 8}, {40, 8}, {200, 8}}),
         {{0, 1}, {254, 1}, {255, 2}}},
        // Glyph values are byte means: (255 + 7 x 0) / 8 = 31 and 510 / 8 = 63.
        {"byte means",
         repeated({{0, 8}, {255, 1}, {0, 7}, {255, 2}, {0, 6}}),
         {{0, 1}, {128, 1}, {254, 1}, {255, 2}}},
        // Without a non-zero value brightness m reads value 255 - m; value 0 names glyph 1.
        {"only blank glyphs", repeated({{0, 16}}), {{0, 0}, {254, 0}, {255, 1}}},
        {"no glyphs", {}, {{0, 0}, {128, 0}, {255, 0}}},
    };
    for (const luma_case &c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t table[256];
        // A cell left unwritten would read 0xEE, which no case expects.
        std::memset(table, 0xEE, sizeof table);
        // The glyph count is the number of bytes over 8. For the empty case it is 0 and data() may
        // be null, yet the table must still be filled with 0.
        pfx_font_luma_table(c.glyphs.data(), 8, static_cast<int32_t>(c.glyphs.size() / 8), table);
        for (auto [m, glyph] : c.want)
            EXPECT_EQ(table[m], glyph) << "brightness " << m;
    }
}

TEST(PfxInit, FontListLoadsFontsOfTheThreeCellSizes)
{
    pfx_world world(16, 12, false);
    // Three of the six lines give a font: 10x10 is no supported cell size, one file does not exist
    // and the last line has no size.
    temp_folder::write("dat/wendarolith/posteffects/font/list.txt",
                       "four.fnt 8x8\n"
                       "wide.fnt 16x16\n"
                       "strange.fnt 10x10\n"
                       "missing.fnt 8x8\n"
                       "longfontname.raw 8x16\n"
                       "nosize.fnt\n");
    // 4 x 8 + 3 = 35 bytes: four whole glyphs and three bytes over.
    temp_folder::write("dat/wendarolith/posteffects/font/four.fnt", repeated({{0, 8}, {255, 8}, {15, 8}, {64, 8}, {1, 3}}));
    // A 16 x 16 glyph takes 32 bytes, two for each row.
    temp_folder::write("dat/wendarolith/posteffects/font/wide.fnt", repeated({{0, 32}, {255, 32}}));
    temp_folder::write("dat/wendarolith/posteffects/font/strange.fnt", repeated({{255, 64}}));
    temp_folder::write("dat/wendarolith/posteffects/font/longfontname.raw", repeated({{0, 16}, {17, 16}, {34, 16}}));
    // The file exists, so it is the missing size in the list that keeps this font out.
    temp_folder::write("dat/wendarolith/posteffects/font/nosize.fnt", repeated({{255, 64}}));
    world.start();

    // Fonts are stored without gaps: the fifth line of the list becomes font 2. ASSERT guards the
    // loop, which reads fonts 0..2.
    ASSERT_EQ(pfx_font_count, 3);
    struct font_case {
        const char *name;
        int32_t width, height, glyphs, size;
        uint8_t glyph_at_0, glyph_at_255;
    };
    // Names are cut to 8 characters. For "wide" the only non-zero value is 255, so even brightness
    // 0 names the solid glyph.
    const font_case want[] = {
        {"four", 8, 8, 4, 35, 2, 1}, // trailing bytes that make no glyph are kept, not used
        {"wide", 16, 16, 2, 64, 1, 1},
        {"longfont", 8, 16, 3, 48, 1, 2},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(want[i].name);
        const pfx_font &f = pfx_fonts[i];
        EXPECT_STREQ(f.name, want[i].name);
        EXPECT_EQ(f.cell_width, want[i].width);
        EXPECT_EQ(f.cell_height, want[i].height);
        EXPECT_EQ(f.glyph_count, want[i].glyphs);
        EXPECT_EQ(f.size, want[i].size);
        ASSERT_NE(f.glyphs, nullptr);
        EXPECT_EQ(f.luma_to_glyph[0], want[i].glyph_at_0);
        EXPECT_EQ(f.luma_to_glyph[255], want[i].glyph_at_255);
    }
}

TEST(PfxInit, FontListStopsAt32Fonts)
{
    pfx_world world(16, 12, false);
    std::string list;
    for (int i = 0; i < 40; ++i)
        list += "f" + std::to_string(i) + ".fnt 8x8\n";
    temp_folder::write("dat/wendarolith/posteffects/font/list.txt", list);
    // All 40 files exist, so only the limit can end the loading.
    for (int i = 0; i < 40; ++i)
        temp_folder::write("dat/wendarolith/posteffects/font/f" + std::to_string(i) + ".fnt", repeated({{255, 8}}));
    world.start();
    EXPECT_EQ(pfx_font_count, 32);
    // The first 32 lines are the ones kept, f0 to f31.
    EXPECT_STREQ(pfx_fonts[31].name, "f31");
}

TEST(PfxInit, MissingListsLeaveNoFontsAndNoMaps)
{
    // The capture must exist before the world, whose constructor already starts the effects and
    // logs.
    log_capture log;
    pfx_world world(16, 12);
    EXPECT_EQ(pfx_font_count, 0);
    EXPECT_EQ(pfx_offset_map_count, 0);
    EXPECT_TRUE(log.has("POSTEFFECTS-FONT: can't open default config: wendarolith\\posteffects\\font\\list.txt"));
    EXPECT_TRUE(log.has("POSTEFFECTS-OFFSET: can't open default config: wendarolith\\posteffects\\offset\\list.txt"));
    // The rest is built all the same.
    EXPECT_NE(pfx_twirl_maps[0], nullptr);
    EXPECT_NE(pfx_difference_history[3], nullptr);
}

// Writes a one-byte-per-pixel picture into the offset folder, rows from y = 0 on. It returns void
// because ASSERT_EQ needs that; a failure leaves only this helper, and the calling test goes on.
void save_grey(const std::string &name, int w, int h, uint8_t (*value)(int x, int y))
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = value(x, y);
    std::string path = "dat/wendarolith/posteffects/offset/" + name;
    ASSERT_EQ(tga_save(path.c_str(), px.data(), w, h, 1, 0), 0);
}

TEST(PfxInit, OffsetMapTablesAndThumbnails)
{
    constexpr int W = 64, H = 48;
    pfx_world world(W, H, false);
    // Each line names an X picture and a Y picture.
    temp_folder::write("dat/wendarolith/posteffects/offset/list.txt",
                       "spot.tga zero.tga\n"
                       "missing.tga zero.tga\n"
                       "rgb.tga zero.tga\n"
                       "ramp.tga zero.tga\n");
    save_grey("spot.tga", W, H, [](int x, int y) -> uint8_t { return x == 10 && y == 10 ? 255 : 0; });
    save_grey("zero.tga", W, H, [](int, int) -> uint8_t { return 0; });
    // x x 4 reaches 252 at column 63, so it still fits a byte.
    save_grey("ramp.tga", W, H, [](int x, int) -> uint8_t { return static_cast<uint8_t>(x * 4); });
    {
        // The picture has the frame's size, so only its four bytes per pixel can rule it out.
        std::vector<uint8_t> rgb(W * H * 4, 0x80);
        ASSERT_EQ(tga_save("dat/wendarolith/posteffects/offset/rgb.tga", rgb.data(), W, H, 2, 0), 0);
    }
    world.start();

    ASSERT_EQ(pfx_offset_map_count, 2); // the missing and the 32-bit pictures are dropped
    // An entry is the byte offset of the pixel to read, 4 x (column + W x row). With the zero Y
    // picture the row is 0.
    const int32_t *spot = pfx_offset_maps[0].table;
    // Inside the border X is a sum over 17 samples: one sample of 255 gives column
    // 63 x 255 / 4335 = 3.
    struct table_case {
        int x, y;
        int32_t column;
    };
    // Cells that see the spot lie one or two steps from it, straight or diagonally, which fits 1 +
    // 8 x 2 = 17 samples. (11, 12) is off by (1, 2), between those directions, and (13, 10) is
    // three steps away, so both stay 0.
    const table_case spot_cases[] = {
        {10, 10, 3}, {9, 10, 3},  {12, 10, 3}, {10, 8, 3}, {12, 12, 3}, {8, 12, 3},
        {11, 12, 0}, {13, 10, 0}, {10, 13, 0}, {0, 0, 0},  {63, 47, 0},
    };
    for (const table_case &c : spot_cases)
        EXPECT_EQ(spot[c.y * W + c.x], 4 * c.column) << c.x << "," << c.y;

    // On the border the pixel's own bytes count: column 63 x 4x / 255.
    const int32_t *ramp = pfx_offset_maps[1].table;
    for (int x : {0, 1, 30, 62, 63})
        EXPECT_EQ(ramp[x], 4 * (63 * 4 * x / 255)) << x;
    // Row 47 still points into row 0: the table holds a target position, not a distance from the
    // pixel. The column is 63 x 160 / 255 = 39.
    EXPECT_EQ(ramp[47 * W + 40], 4 * (63 * 160 / 255));

    // Thumbnail cell (c, r) samples (20c, 20r) and (20c + 10, 20r + 10), taken at the frame's
    // edge beyond it; with a zero Y map only the X hue counts: 128 H / 7.
    const uint8_t *thumb = pfx_offset_maps[1].thumb.pixels;
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(pfx_offset_maps[1].thumb.width, 32);
    EXPECT_EQ(pfx_offset_maps[1].thumb.height, 24);
    EXPECT_EQ(thumb[0], 36);  // X 0 and 40: N = 0 + 4, H = 2
    EXPECT_EQ(thumb[1], 73);  // X 80 and 120: N = 9 + 14, H = 11 -> 4
    EXPECT_EQ(thumb[5], 18);  // X 252 twice: N = 60, H = 14 -> 1
    // Row 23 samples beyond the frame's 48 rows and is held to the last one; the ramp is alike in
    // every row, so the value matches the cell in row 0.
    EXPECT_EQ(thumb[23 * 32 + 5], 18);
    EXPECT_EQ(pfx_offset_maps[0].x_picture.width, W);
    EXPECT_EQ(pfx_offset_maps[0].y_picture.type, 1);
}

// Flat pictures give each cell the same value, so hue and value parts can be added up by hand.
TEST(PfxInit, OffsetMapThumbnailMixesHueAndValue)
{
    constexpr int W = 32, H = 24;
    pfx_world world(W, H, false);
    temp_folder::write("dat/wendarolith/posteffects/offset/list.txt", "x.tga y.tga\n");
    save_grey("x.tga", W, H, [](int, int) -> uint8_t { return 32; });
    save_grey("y.tga", W, H, [](int, int) -> uint8_t { return 64; });
    world.start();
    ASSERT_EQ(pfx_offset_map_count, 1);
    // X 32: N = 3 + 3, H = 3 -> 54; Y 64: G = (5 + 5) / 2 = 5 -> 127 x 5 / 11 = 57.
    EXPECT_EQ(pfx_offset_maps[0].thumb.pixels[0], 54 + 57);
    // 767 is the last cell of the 32 x 24 thumbnail.
    EXPECT_EQ(pfx_offset_maps[0].thumb.pixels[767], 54 + 57);
    // Table: column 31 x 32 / 255 = 3, row 23 x 64 / 255 = 5.
    EXPECT_EQ(pfx_offset_maps[0].table[0], 4 * (3 + W * 5));
    // Pixel 0 is on the border and (10, 10) inside it; the sum over 17 equal samples gives the
    // same target as the single byte.
    EXPECT_EQ(pfx_offset_maps[0].table[10 * W + 10], 4 * (3 + W * 5));
}

TEST(PfxInit, PictureListNamesEveryRegisteredPicture)
{
    // The registry is global, so pictures left by earlier tests would spoil the count.
    imgcache_reset();
    picture pics[3] = {};
    for (picture &p : pics)
        img_alloc_grey(&p, 2, 2);
    imgcache_register(&pics[0], "a", "test");
    imgcache_register(&pics[1], "b", "test");
    imgcache_register(&pics[2], "c", "other");
    {
        // The block ends this world before its pictures are taken out of the registry and freed.
        pfx_world world(16, 12);
        EXPECT_EQ(pfx_picture_count, 3);
        // The list holds registry indexes, whatever group a picture was registered under.
        EXPECT_EQ(pfx_picture_list[0], 0);
        EXPECT_EQ(pfx_picture_list[2], 2);
    }
    // The registry is emptied first so that it never refers to freed pictures.
    imgcache_reset();
    for (picture &p : pics)
        picture_free(&p);
    // A second start has to build the list anew: the count drops from 3 to 0.
    pfx_world world(16, 12);
    EXPECT_EQ(pfx_picture_count, 0);
}

TEST(PfxInit, GeneratorsForAllFollowsTheConfiguration)
{
    // config_table is global; the copy takes the added line out again at the end.
    const config_store saved = config_table;
    {
        pfx_world world(16, 12);
        EXPECT_EQ(pfx_gens_all, 0);
    }
    // The setting is read when the effects start, so a new world is needed to see it.
    config_add_line("posteffects_gens_all");
    {
        pfx_world world(16, 12);
        EXPECT_EQ(pfx_gens_all, 1);
    }
    config_table = saved;
}

TEST(PfxInit, TinyFramesStartAndRun)
{
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{8, 6}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        pfx_world world(w, h);
        uint32_t *frame = world.new_frame();
        // A shift of 5 is wider than the first two frames and lies within the 8-pixel one.
        world.states[0].shift_x = 5;
        world.send(module_msg_time, 0);
        world.render(0, &frame);
        EXPECT_NE(pfx_twirl_maps[0], nullptr);
    }
}

} // namespace
