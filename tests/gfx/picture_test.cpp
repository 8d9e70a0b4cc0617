/*
 * Checks how pictures are allocated, converted and released, and how each step moves the
 * program-wide byte total. A type 1 picture takes one byte a pixel and a type 2 picture four, and
 * the tests compare the total with a value read beforehand. Records start zeroed because an
 * allocation first frees the block the record already holds.
 */
#include "core/memory.h"
#include "gfx/picture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

TEST(Picture, ReallocationFreesTheOldBlockFirst)
{
    picture pic{};
    int64_t base = mem_usage.load();
    ASSERT_EQ(img_alloc_rgba(&pic, 4, 3), 1);
    EXPECT_EQ(mem_usage.load(), base + 48);
    // The total falls from 48 to 2 * 2 * 4 = 16 instead of rising to 64, so the old block was
    // released.
    ASSERT_EQ(img_alloc_rgba(&pic, 2, 2), 1);
    EXPECT_EQ(mem_usage.load(), base + 16);
    EXPECT_EQ(pic.type, 2);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pic.pixels[i], 0);
    picture_free(&pic);
    EXPECT_EQ(mem_usage.load(), base);
}

TEST(Picture, EmptyGreyPicture)
{
    picture pic{};
    EXPECT_EQ(img_alloc_grey(&pic, 0, 0), 1);
    EXPECT_EQ(pic.type, 1);
    EXPECT_EQ(pic.width, 0);
    picture_free(&pic);
}

TEST(Picture, GreyToRgba)
{
    picture pic{};
    ASSERT_EQ(img_alloc_grey(&pic, 3, 2), 1);
    for (int i = 0; i < 6; ++i)
        pic.pixels[i] = 200;
    int64_t before = mem_usage.load();
    ASSERT_NE(img_grey_to_rgba(&pic), 0);
    EXPECT_EQ(mem_usage.load(), before - 6 + 24);
    EXPECT_EQ(pic.type, 2);
    // Taken after the conversion, which replaces the block; 200 is 0xC8 in B, G and R, with alpha
    // left at 0.
    auto *px = reinterpret_cast<uint32_t *>(pic.pixels);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(px[i], 0x00C8C8C8u);
    EXPECT_EQ(img_grey_to_rgba(&pic), 0); // already 32-bit: untouched
    EXPECT_EQ(pic.type, 2);
    picture_free(&pic);
}

TEST(Picture, FailedAllocationLeavesTheRequestedKindAndSizeWithoutPixels)
{
    picture pic{};
    // A stack array stands in for the palettes: an allocation that tried to free them would break
    // at once.
    uint8_t palette[768] = {};
    pic.palette_planes = pic.palette_rgb = palette;
    pic.alpha_kind = 2;
    ASSERT_EQ(img_alloc_grey(&pic, 4, 4), 1);
    io_error_flag.store(0);
    const int64_t before = mem_usage.load();
    // 40000 x 40000 x 4 bytes is past any 32-bit byte count: the heap is not even asked.
    EXPECT_EQ(img_alloc_rgba(&pic, 40000, 40000), 0);
    EXPECT_EQ(pic.pixels, nullptr);
    EXPECT_EQ(pic.type, 2);
    EXPECT_EQ(pic.width, 40000);
    EXPECT_EQ(pic.height, 40000);
    EXPECT_EQ(pic.palette_planes, palette);
    EXPECT_EQ(pic.alpha_kind, 2);
    EXPECT_EQ(io_error_flag.load(), 1);
    // The old picture is gone even though the new one failed, so a caller cannot fall back on it.
    EXPECT_EQ(mem_usage.load(), before - 16); // only the old grey block left the total
    io_error_flag.store(0);
}

TEST(Picture, FramePictureDescribesTheFrameAtTheRenderSize)
{
    render_size_scope size(5, 3);
    // The buffer has room for four rows but the render size says three, so the height must come
    // from the render size. The picture only borrows these pixels and must not go to picture_free.
    uint32_t frame[5 * 4] = {};
    const int64_t before = mem_usage.load();
    const picture pic = img_frame_picture(frame);
    EXPECT_EQ(pic.type, 2);
    EXPECT_EQ(pic.width, 5);
    EXPECT_EQ(pic.height, 3);
    EXPECT_EQ(pic.pixels, reinterpret_cast<uint8_t *>(frame));
    EXPECT_EQ(pic.palette_planes, nullptr);
    EXPECT_EQ(pic.alpha_kind, 0);
    EXPECT_EQ(mem_usage.load(), before); // nothing allocated
}
