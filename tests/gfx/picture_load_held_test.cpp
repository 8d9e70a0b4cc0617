// Loads into held blocks: the pictures of fresh loads from blocks that earlier, larger or
// smaller pictures left behind, the blocks grown when too small, and who owns what.
#include "core/memory.h"
#include "gfx/picture_load.h"

#include "tests/support/jpeg_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

// A TGA body of w x h pixels of bytes_per_pixel bytes that differ from pixel to pixel and
// row to row, so that a row out of place or a byte left from another picture shows.
bytes patterned(int w, int h, int bytes_per_pixel, int seed)
{
    bytes body(static_cast<size_t>(w) * h * bytes_per_pixel);
    for (size_t k = 0; k < body.size(); ++k)
        body[k] = static_cast<uint8_t>(k * 7 + k / 13 + seed);
    return body;
}

bytes colour_mapped(int w, int h, int seed)
{
    bytes body = patterned(256, 1, 3, seed); // the colour map
    const bytes indices = patterned(w, h, 1, seed + 1);
    body.insert(body.end(), indices.begin(), indices.end());
    return tga_file(1, 8, static_cast<uint16_t>(w), static_cast<uint16_t>(h), body);
}

int64_t pixel_bytes(const picture &p)
{
    return int64_t{p.width} * p.height * (p.type == 2 ? 4 : 1);
}

void expect_same_picture(const picture &held, const picture &fresh)
{
    EXPECT_EQ(held.type, fresh.type);
    EXPECT_EQ(held.width, fresh.width);
    ASSERT_EQ(held.height, fresh.height);
    EXPECT_EQ(held.alpha_kind, fresh.alpha_kind);
    EXPECT_EQ(std::memcmp(held.pixels, fresh.pixels, static_cast<size_t>(pixel_bytes(fresh))), 0);
    ASSERT_EQ(held.palette_planes != nullptr, fresh.palette_planes != nullptr);
    if (fresh.palette_planes) {
        EXPECT_EQ(std::memcmp(held.palette_planes, fresh.palette_planes, 768), 0);
        EXPECT_EQ(std::memcmp(held.palette_rgb, fresh.palette_rgb, 768), 0);
    }
}

void free_palettes(picture &p)
{
    std::free(p.palette_planes);
    std::free(p.palette_rgb);
}

struct PictureLoadHeld : ::testing::Test {
    temp_folder tmp;
    void SetUp() override { close_pack(); }
    void TearDown() override { close_pack(); }
};

} // namespace

// One set of blocks serves pictures of every kind, larger and smaller by turns, from disk
// and from the pack: each gives the bytes of a fresh load, whatever the last one left.
TEST_F(PictureLoadHeld, EveryKindGivesTheBytesOfAFreshLoad)
{
    const bytes jpeg = jpeg_encode(24, 16, JCS_RGB, patterned(24, 16, 3, 5));
    ASSERT_EQ(open_separate_pack({{"pk\\wide.tga", tga_file(2, 24, 31, 17, patterned(31, 17, 3, 1))},
                                  {"pk\\grey.tga", tga_file(3, 8, 9, 5, patterned(9, 5, 1, 2))},
                                  {"pk\\small.tga", tga_file(2, 32, 3, 2, patterned(3, 2, 4, 3))}}),
              0);
    temp_folder::write("dat/d/big.tga", tga_file(2, 24, 40, 30, patterned(40, 30, 3, 4)));
    temp_folder::write("dat/d/alpha.tga", tga_file(2, 32, 7, 9, patterned(7, 9, 4, 6)));
    temp_folder::write("dat/d/grey.tga", tga_file(3, 8, 11, 3, patterned(11, 3, 1, 7)));
    temp_folder::write("dat/d/mapped.tga", colour_mapped(6, 4, 8));
    temp_folder::write("dat/d/photo.jpg", jpeg);

    const char *const names[] = {"pk\\wide.tga", "pk\\grey.tga", "d\\big.tga", "pk\\small.tga",
                                 "d\\alpha.tga", "d\\photo.jpg", "d\\grey.tga", "d\\mapped.tga",
                                 "d\\big.tga", "pk\\wide.tga"};
    decode_blocks blocks;
    for (const char *name : names) {
        SCOPED_TRACE(name);
        picture fresh{}, held{};
        ASSERT_EQ(picture_load(name, &fresh, -1, -1), 0);
        ASSERT_EQ(picture_load_held(name, &held, &blocks), 0);
        expect_same_picture(held, fresh);
        EXPECT_EQ(held.pixels, blocks.pixels.p);
        EXPECT_GE(blocks.pixels.size, pixel_bytes(fresh));
        free_palettes(held);
        free_palettes(fresh);
        picture_free(&fresh);
    }
}

// Blocks too small for the picture grow to it (AddressSanitizer would see a write past
// them); the picture is the same.
TEST_F(PictureLoadHeld, ABlockTooSmallGrows)
{
    ASSERT_EQ(open_separate_pack({{"p.tga", tga_file(2, 24, 21, 13, patterned(21, 13, 3, 9))}}), 0);
    decode_blocks blocks;
    for (held_block *b : {&blocks.packed, &blocks.file, &blocks.pixels})
        ASSERT_NE(b->at_least(16), nullptr);
    picture fresh{}, held{};
    ASSERT_EQ(picture_load("p.tga", &fresh, -1, -1), 0);
    ASSERT_EQ(picture_load_held("p.tga", &held, &blocks), 0);
    expect_same_picture(held, fresh);
    EXPECT_GE(blocks.file.size, 18 + 21 * 13 * 3);
    EXPECT_GE(blocks.pixels.size, 21 * 13 * 4);
    picture_free(&fresh);
}

// The pixels stay the holder's and nothing is counted; a failure logs the loader's line and
// leaves the record empty and the blocks kept.
TEST_F(PictureLoadHeld, ThePixelsStayTheHolders)
{
    temp_folder::write("dat/a.tga", tga_file(2, 24, 5, 4, patterned(5, 4, 3, 1)));
    temp_folder::write("dat/b.jpg", jpeg_encode(8, 8, JCS_RGB, jpeg_flat_rgb(8, 8, 10, 20, 30)));
    temp_folder::write("dat/bad.tga", tga_file(2, 16, 5, 4, patterned(5, 4, 2, 1)));
    decode_blocks blocks;
    const int64_t before = mem_usage.load();
    for (const char *name : {"a.tga", "b.jpg"}) {
        picture p{};
        ASSERT_EQ(picture_load_held(name, &p, &blocks), 0) << name;
        EXPECT_EQ(p.pixels, blocks.pixels.p) << name;
    }
    EXPECT_EQ(mem_usage.load(), before);

    const uint8_t *kept = blocks.pixels.p;
    log_capture log;
    for (const char *name : {"Missing.tga", "bad.tga", "a.png"}) {
        picture p{};
        EXPECT_EQ(picture_load_held(name, &p, &blocks), 1) << name;
        EXPECT_EQ(p.pixels, nullptr) << name;
        EXPECT_TRUE(log.has(std::string("FILEREAD ERROR: ") + name)) << name;
    }
    EXPECT_EQ(blocks.pixels.p, kept);
    EXPECT_EQ(io_error_flag.load(), 0);
}
