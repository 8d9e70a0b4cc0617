/*
 * Checks how the records of a GIF tree are created, linked and released. New records start empty,
 * blocks and sub-blocks are appended to their parent, and one gif_free on the root then releases
 * all that was attached. Records that never join a tree are released by the test itself.
 */
#include "codecs/gif.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(GifModel, NewTreeAndAppendOrder)
{
    gif_file *gif = gif_new();
    ASSERT_NE(gif, nullptr);
    EXPECT_STREQ(gif->signature, "GIF87a");
    EXPECT_EQ(gif->signature[6], 0);
    EXPECT_EQ(gif->signature[7], 0);
    ASSERT_NE(gif->screen, nullptr);
    EXPECT_EQ(gif->screen->width, 0);
    EXPECT_EQ(gif->screen->color_resolution, 0);
    EXPECT_EQ(gif->screen->palette_depth, 0);
    ASSERT_NE(gif->screen->palette, nullptr);
    EXPECT_EQ(gif->screen->palette->count, 0);
    EXPECT_EQ(gif->screen->palette->entries, nullptr);
    EXPECT_EQ(gif->block_count, 0);
    EXPECT_EQ(gif->blocks, nullptr);

    gif_block *made[3];
    for (auto &b : made) {
        b = gif_block_new();
        gif_add_block(gif, b);
    }
    ASSERT_EQ(gif->block_count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gif->blocks[i], made[i]);
    // The blocks are filled after they were appended. This works because the tree keeps the same
    // pointers, as the loop above has just checked.
    made[1]->intro = 0x2C;
    made[1]->image = gif_picture_new();
    made[2]->intro = 0x21;
    made[2]->extension = gif_extension_new();
    gif_extension_add_data(made[2]->extension, gif_data_new(3));
    // A sub-block of length 0 still counts as an entry, so data_count becomes 2.
    gif_extension_add_data(made[2]->extension, gif_data_new(0));
    EXPECT_EQ(made[2]->extension->data_count, 2);
    gif_free(gif); // the sanitizer build reports any leak or double release
}

TEST(GifModel, RecordsStartEmpty)
{
    gif_data *empty = gif_data_new(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length, 0);
    std::free(empty->bytes);
    std::free(empty);

    gif_data *three = gif_data_new(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->length, 3);
    EXPECT_EQ(three->bytes[0] | three->bytes[1] | three->bytes[2], 0);
    std::free(three->bytes);
    std::free(three);

    gif_picture *pic = gif_picture_new();
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->rows, nullptr);
    ASSERT_NE(pic->palette, nullptr);
    // The height promises rows that do not exist, so the release has to look at the rows pointer
    // before it walks them.
    pic->height = 1000; // no rows: only the palette and the record are released
    gif_picture_free(pic);

    gif_picture_free(nullptr);
    gif_extension_free(nullptr);
}

TEST(GifModel, FreeAcceptsANullScreen)
{
    gif_file *gif = gif_new();
    ASSERT_NE(gif, nullptr);
    // The palette goes first, since it is reachable only through the screen. Clearing the pointer
    // afterwards keeps gif_free from releasing the screen again, and it must still go on to the
    // blocks.
    std::free(gif->screen->palette);
    std::free(gif->screen);
    gif->screen = nullptr;
    gif_block *b = gif_block_new();
    b->intro = 0x21;
    b->extension = gif_extension_new();
    gif_add_block(gif, b);
    gif_free(gif);
}
