/*
 * Checks the emboss kernels, which turn brightness slopes into lookups in a 512-column light map,
 * and the code that loads and prepares the light. A grey 256 x 256 picture is loaded, then copied
 * into a movable window of the map with its brightness adjusted by a level; the kernels index that
 * map with the vertical slope as row and the horizontal slope as column. The light picture is a
 * global, so tests that replace it save the earlier value and put it back. Expected pixels come
 * from snapshots taken before the call, because the kernels change the frame in place.
 */
#include "gfx/tables.h"
#include "gfx/tga.h"
#include "kernels/emboss.h"
#include "tests/support/kernel_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

// Installs a 256 x 256 grey light picture for one test: byte (r, c) = (r * 3 + c * 7) & 255.
struct test_light {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(256 * 256);
    picture saved = emboss_light_picture;
    test_light()
    {
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 256; ++c)
                pixels[r * 256 + c] = static_cast<uint8_t>(r * 3 + c * 7);
        // The picture only borrows this object's vector. The destructor body restores the saved
        // global before the members are destroyed, so the global does not keep pointing at freed
        // pixels.
        emboss_light_picture = picture{};
        emboss_light_picture.type = 1;
        emboss_light_picture.width = 256;
        emboss_light_picture.height = 256;
        emboss_light_picture.pixels = pixels.data();
    }
    ~test_light() { emboss_light_picture = saved; }
    int at(int r, int c) const { return pixels[r * 256 + c]; }
};

std::vector<uint8_t> fresh_map() { return std::vector<uint8_t>(emboss_light_map_bytes, 0); }

} // namespace

TEST(EmbossCurves, TellingValues)
{
    EXPECT_EQ(emboss_curve_bright[0], 0);
    EXPECT_EQ(emboss_curve_bright[6], 7);
    EXPECT_EQ(emboss_curve_bright[240], 254);
    EXPECT_EQ(emboss_curve_bright[241], 255);
    EXPECT_EQ(emboss_curve_dark[52], 0);
    EXPECT_EQ(emboss_curve_dark[53], 1);
    EXPECT_EQ(emboss_curve_dark[54], 2);
    EXPECT_EQ(emboss_curve_dark[255], 255);
    // The bright curve may not lower a value nor the dark curve raise one; otherwise a level could
    // push a byte the wrong way.
    for (int i = 0; i < 256; ++i) {
        EXPECT_GE(emboss_curve_bright[i], i);
        EXPECT_LE(emboss_curve_dark[i], i);
    }
}

TEST(EmbossLightMap, LevelChoosesTheCurveAndItsStrength)
{
    test_light light;
    // Levels are held to 0..127. From 64 up the weight is level - 64 toward the bright curve,
    // below that it is 63 - level toward the dark one, so 63 and 64 both leave the light
    // unchanged.
    struct { int level; const uint8_t *target; int weight; } cases[] = {
        {63, nullptr, 0}, {64, nullptr, 0}, {0, emboss_curve_dark, 63}, {127, emboss_curve_bright, 63},
        {100, emboss_curve_bright, 36}, {20, emboss_curve_dark, 43}, {-5, emboss_curve_dark, 63}, {300, emboss_curve_bright, 63},
    };
    for (auto c : cases) {
        auto map = fresh_map();
        emboss_light_map_build(map.data(), 0, 0, c.level);
        for (int r = 0; r < 256; r += 5)
            for (int col = 0; col < 256; col += 3) {
                int v = light.at(r, col);
                // The division comes last and truncates toward zero: byte 53 at level 20 gives 53
                // + (1 - 53) * 43 / 63 = 53 - 35 = 18.
                int want = c.target ? v + (c.target[v] - v) * c.weight / 63 : v;
                ASSERT_EQ(map[(128 + r) * 512 + 128 + col], want) << "level " << c.level;
            }
        // At offset 0 the window covers rows and columns 128..383; these entries lie just outside
        // it.
        EXPECT_EQ(map[127 * 512 + 300], 0);
        EXPECT_EQ(map[300 * 512 + 127], 0);
        EXPECT_EQ(map[384 * 512 + 300], 0);
    }
}

TEST(EmbossLightMap, OffsetMovesTheWindowAndOldWindowsStay)
{
    test_light light;
    auto map = fresh_map();
    // The first offset moves the window's columns and the second its rows: 128 + 32 = 160 and 128
    // - 32 = 96.
    emboss_light_map_build(map.data(), 32, -32, 64);
    // Window rows 96..351, columns 160..415.
    EXPECT_EQ(map[96 * 512 + 160], light.at(0, 0));
    EXPECT_EQ(map[351 * 512 + 415], light.at(255, 255));
    emboss_light_map_build(map.data(), 0, 0, 64);
    // Back at offset 0: columns 384..415 of rows 128..351 still hold the offset build.
    for (int r = 128; r <= 351; r += 17)
        for (int c = 384; c <= 415; ++c)
            ASSERT_EQ(map[r * 512 + c], light.at(r - 96, c - 160)) << r << "," << c;
    EXPECT_EQ(map[128 * 512 + 128], light.at(0, 0));
    // Offsets beyond -32..32 are held at the edge: the map is never written outside.
    emboss_light_map_build(map.data(), 1000, -1000, 64);
    EXPECT_EQ(map[96 * 512 + 160], light.at(0, 0));
}

TEST(EmbossLightMap, NoUsableLightPictureLeavesTheMap)
{
    picture saved = emboss_light_picture;
    std::vector<uint8_t> small(16 * 16, 200);
    picture bad[] = {
        {},                                            // never loaded
        {1, 16, 16, small.data(), nullptr, nullptr, 0}, // wrong size
        {2, 256, 256, small.data(), nullptr, nullptr, 0},
    };
    for (const picture &p : bad) {
        emboss_light_picture = p;
        auto map = fresh_map();
        emboss_light_map_build(map.data(), 0, 0, 64);
        EXPECT_EQ(map, fresh_map());
    }
    // A failed EXPECT does not leave the test, so the global is restored before `small` is freed.
    emboss_light_picture = saved;
}

TEST(FrameBorderCopy1, RingFromTheRingInside)
{
    kernel_fixture fx(7, 5);
    fx.fill_random(fx.frame, 3);
    auto in = fx.snapshot(fx.frame);
    frame_border_copy1(fx.frame);
    auto q = [&](int x, int y) { return in[y * 7 + x]; };
    for (int x = 1; x < 6; ++x) {
        EXPECT_EQ(fx.at(fx.frame, x, 0), q(x, 1));
        EXPECT_EQ(fx.at(fx.frame, x, 4), q(x, 3));
    }
    for (int y = 1; y < 4; ++y) {
        EXPECT_EQ(fx.at(fx.frame, 0, y), q(1, y));
        EXPECT_EQ(fx.at(fx.frame, 6, y), q(5, y));
        for (int x = 1; x < 6; ++x)
            EXPECT_EQ(fx.at(fx.frame, x, y), q(x, y));
    }
    EXPECT_EQ(fx.at(fx.frame, 0, 0), q(1, 1));
    EXPECT_EQ(fx.at(fx.frame, 6, 0), q(5, 1));
    EXPECT_EQ(fx.at(fx.frame, 0, 4), q(1, 3));
    EXPECT_EQ(fx.at(fx.frame, 6, 4), q(5, 3));
    EXPECT_TRUE(fx.spare_row_intact(fx.frame));

    // Two columns leave no inner ring to copy from, so the frame must stay as it is.
    kernel_fixture tiny(2, 9);
    tiny.fill_random(tiny.frame, 4);
    auto before = tiny.snapshot(tiny.frame);
    frame_border_copy1(tiny.frame);
    EXPECT_EQ(tiny.snapshot(tiny.frame), before);
}

TEST(EmbossGrey640, SlopesOfTheBlueBytesThroughTheMap)
{
    kernel_fixture fx(640, 480);
    auto map = fresh_map();
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    fx.fill_random(fx.frame, 9);
    auto in = fx.snapshot(fx.frame);
    auto blue = [&](int x, int y) { return static_cast<int>(in[y * 640 + x] & 0xFF); };
    auto e_at = [&](int x, int y) {
        // Slopes of -255..255 plus 256 give indices 1..511. The tests of emboss_lightmap below add
        // 255 instead, so a flat area reads entry (256, 256) here and (255, 255) there.
        return map[(blue(x, y - 1) - blue(x, y + 1) + 256) * 512 + blue(x - 1, y) - blue(x + 1, y) + 256];
    };
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        for (size_t i = 0; i < in.size(); ++i)
            fx.frame[i] = in[i];
        emboss_lightmap_grey640(fx.frame, fx.work[0], map.data(), type);
        for (auto [x, y] : {std::pair{1, 1}, {320, 240}, {638, 478}, {17, 400}}) {
            int e = e_at(x, y), c = blue(x, y);
            // The remainder confines type 1 to blend rows 128..255 and type 2 to rows 0..127. Type
            // 3 leaves the inside alone, yet the ring is still refilled.
            int g = type == 0 ? e : type == 1 ? coltab[128 + e % 128][c] : coltab[127 - e % 128][c];
            ASSERT_EQ(fx.at(fx.frame, x, y), type == 3 ? in[y * 640 + x] : make_pixel(g, g, g, 0)) << x << "," << y;
        }
        EXPECT_EQ(fx.at(fx.frame, 0, 0), fx.at(fx.frame, 1, 1));
        EXPECT_EQ(fx.at(fx.frame, 639, 200), fx.at(fx.frame, 638, 200));
        EXPECT_TRUE(fx.spare_row_intact(fx.frame));
        EXPECT_TRUE(fx.spare_row_intact(fx.work[0]));
    }
    // Steepest slopes stay inside the map: entries (1, 1) and (511, 511).
    fx.fill(fx.frame, 0);
    fx.at(fx.frame, 10, 9) = make_pixel(255, 0, 0, 0); // up
    fx.at(fx.frame, 9, 10) = make_pixel(255, 0, 0, 0); // left
    emboss_lightmap_grey640(fx.frame, fx.work[0], map.data(), 0);
    // Up - down and left - right are both 255 at this pixel, and 255 + 256 = 511.
    EXPECT_EQ(pixel_byte(fx.at(fx.frame, 10, 10), 0), map[511 * 512 + 511]);
}

TEST(EmbossGrey640, OtherSizesChangeNothing)
{
    // 640 x 479 is in the list because a check of the width alone would let it through.
    for (auto [w, h] : {std::pair{320, 240}, {1280, 720}, {640, 479}}) {
        kernel_fixture fx(w, h);
        fx.fill_random(fx.frame, 2);
        fx.fill(fx.work[0], 0x77777777u);
        auto frame = fx.snapshot(fx.frame);
        auto work = fx.snapshot(fx.work[0]);
        auto map = fresh_map();
        emboss_lightmap_grey640(fx.frame, fx.work[0], map.data(), 0);
        EXPECT_EQ(fx.snapshot(fx.frame), frame);
        EXPECT_EQ(fx.snapshot(fx.work[0]), work);
    }
}

namespace {

// Map entry for slopes (dy, dx) in -255..255, distinct enough to tell entries apart.
std::vector<uint8_t> patterned_map()
{
    std::vector<uint8_t> map(emboss_light_map_bytes);
    // Keeping bits 24..31 of the product spreads the values, so that reading a neighbouring entry
    // by mistake is likely to show.
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    return map;
}

} // namespace

TEST(EmbossLightmap, WorkFrameHoldsTheMapEntriesOfEachBytesSlopes)
{
    kernel_fixture fx(12, 9);
    fx.fill_random(fx.frame, 31);
    // The preset is non-zero so that the zero ring and the zero alpha bytes have to be written by
    // the kernel.
    fx.fill(fx.work[1], 0xFFFFFFFFu);
    auto in = fx.snapshot(fx.frame);
    auto map = patterned_map();
    emboss_lightmap(fx.frame, fx.work[1], map.data(), 7, 100); // type 7: frame kept but for its ring
    auto byte = [&](int x, int y, int c) { return pixel_byte(in[y * 12 + x], c); };
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            uint32_t e = fx.at(fx.work[1], x, y);
            if (x == 0 || y == 0 || x == 11 || y == 8) {
                ASSERT_EQ(e, 0u);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                int dy = byte(x, y - 1, c) - byte(x, y + 1, c), dx = byte(x - 1, y, c) - byte(x + 1, y, c);
                ASSERT_EQ(pixel_byte(e, c), map[(dy + 255) * 512 + dx + 255]) << x << "," << y;
            }
            ASSERT_EQ(pixel_byte(e, 3), 0);
            ASSERT_EQ(fx.at(fx.frame, x, y), in[y * 12 + x]);
        }
    EXPECT_EQ(fx.at(fx.frame, 0, 0), in[1 * 12 + 1]);
    EXPECT_EQ(fx.at(fx.frame, 11, 5), in[5 * 12 + 10]);
    EXPECT_TRUE(fx.spare_row_intact(fx.work[1]));
}

TEST(EmbossLightmap, CombineByType)
{
    auto map = patterned_map();
    const int flat = map[255 * 512 + 255];
    // A uniform frame reads map row 255, column 255 everywhere inside.
    struct { int type, level; } cases[] = {{0, 0}, {0, 127}, {0, 64}, {1, 50}, {2, 50}, {3, 50}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.level);
        kernel_fixture fx(10, 8);
        const uint32_t v = make_pixel(200, 30, 128, 250);
        fx.fill(fx.frame, v);
        emboss_lightmap(fx.frame, fx.work[0], map.data(), c.type, c.level);
        // The level becomes a weight of 0..255: 127 gives 255, and 64 gives 16320 / 127 = 128.
        int f = c.level * 255 / 127;
        uint32_t want = 0;
        for (int b = 0; b < 4; ++b) {
            int d = pixel_byte(v, b), e = b == 3 ? 0 : flat, r = d;
            if (c.type == 0) {
                int diff = (e - d) * f;
                // Negative steps round down, not toward zero. For the alpha byte d = 250 and e =
                // 0, so at level 127 diff is -63750, which rounds to -250 and gives 0; truncation
                // would stop at -249 and leave 1.
                r = d + (diff >= 0 ? diff / 256 : -((-diff + 255) / 256));
            } else if (c.type == 1) {
                r = std::min(255, d + e);
            } else if (c.type == 2) {
                r = std::max(0, d - e);
            }
            want |= static_cast<uint32_t>(r) << 8 * b;
        }
        // The whole frame, border included (refilled from the inner ring), is the combined value.
        for (int i = 0; i < 80; ++i)
            ASSERT_EQ(fx.frame[i], want) << i;
    }
}

TEST(EmbossLightmap, TinyFramesAreLeftAlone)
{
    auto map = patterned_map();
    // In a width of 2 no pixel has neighbours on both sides. The work frame must not be cleared
    // either.
    kernel_fixture fx(2, 7);
    fx.fill_random(fx.frame, 1);
    fx.fill(fx.work[0], 0x01020304u);
    auto frame = fx.snapshot(fx.frame);
    emboss_lightmap(fx.frame, fx.work[0], map.data(), 0, 127);
    EXPECT_EQ(fx.snapshot(fx.frame), frame);
    EXPECT_EQ(fx.work[0][0], 0x01020304u);
}

TEST(EmbossLightLoad, ReadsTheGreyPictureFromTheDataFolder)
{
    picture saved = emboss_light_picture;
    // Loading releases the picture held before, so the global is emptied first; otherwise `saved`
    // would be left pointing at released pixels.
    emboss_light_picture = picture{};
    {
        temp_folder tmp;
        std::vector<uint8_t> grey(256 * 256);
        // As 256 is not a multiple of 251, consecutive rows start with different values and a
        // wrong stride would show.
        for (int i = 0; i < 256 * 256; ++i)
            grey[i] = static_cast<uint8_t>(i % 251);
        std::filesystem::create_directories("dat/wendarolith/posteffects");
        ASSERT_EQ(tga_save("dat/wendarolith/posteffects/emboss_light.tga", grey.data(), 256, 256, 1, 0), 0);
        emboss_light_load();
        ASSERT_NE(emboss_light_picture.pixels, nullptr);
        EXPECT_EQ(emboss_light_picture.type, 1);
        EXPECT_EQ(emboss_light_picture.width, 256);
        EXPECT_EQ(emboss_light_picture.height, 256);
        EXPECT_EQ(emboss_light_picture.pixels[300], 300 % 251);
        auto map = fresh_map();
        emboss_light_map_build(map.data(), 0, 0, 64);
        // Index 300 is row 1, column 44, and holds 300 % 251 = 49; level 64 passes the byte
        // through unchanged.
        EXPECT_EQ(map[(128 + 1) * 512 + 128 + 44], 300 % 251);
    }
    {
        temp_folder empty;
        log_capture cap;
        emboss_light_load(); // the earlier picture is released; the missing file leaves none
        EXPECT_EQ(emboss_light_picture.pixels, nullptr);
        EXPECT_TRUE(cap.contains("emboss_light.tga"));
        auto map = fresh_map();
        emboss_light_map_build(map.data(), 0, 0, 64);
        EXPECT_EQ(map, fresh_map());
    }
    emboss_light_picture = saved;
}
