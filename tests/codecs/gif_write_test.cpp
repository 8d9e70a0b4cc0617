#include "codecs/gif.h"
#include "tests/codecs/gif_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

using namespace gif_fixture;

namespace {

// Writes and reads back; the tree that comes back.
tree_ptr round_trip(const gif_file *gif)
{
    bytes b = write_bytes(gif);
    return tree_ptr(gif_read_bytes(b.data(), b.size()));
}

// A tree holding the kinds of block the writer meets: global table, extensions, pictures
// with and without local tables, interlaced, reaching indices up to 255 without a table.
gif_file *varied_tree()
{
    std::mt19937 rng(11);
    gif_file *gif = gif_new();
    std::memcpy(gif->signature, "GIF89a", 6);
    gif->screen->width = 40;
    gif->screen->height = 30;
    gif->screen->background = 3;
    set_global_table(gif, 8);
    add_extension(gif, 0xFF, {{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}, {1, 0, 0}});
    add_extension(gif, 0xF9, {{1, 10, 0, 4}});
    std::vector<bytes> rows(30, bytes(40));
    for (auto &r : rows)
        for (auto &v : r)
            v = uint8_t(rng() % 256);
    add_picture(gif, make_picture(rows, 0));
    add_extension(gif, 0xFE, {});
    std::vector<bytes> small(13, bytes(7));
    for (auto &r : small)
        for (auto &v : r)
            v = uint8_t(rng() % 4);
    gif_picture *local = make_picture(small, 2, 5, 9);
    local->interlaced = 1;
    add_picture(gif, local);
    add_picture(gif, make_picture({{1, 0, 1}}, 1, 39, 29));
    return gif;
}

} // namespace

TEST(GifWrite, PackedScreenByte)
{
    struct screen_case {
        int has_palette, resolution, sorted, depth;
        uint8_t packed;
    } cases[] = {
        {1, 8, 1, 8, 0xFF},
        {0, 1, 0, 1, 0x00},
        {0, 8, 0, 8, 0x77}, // the maker's screen: sizes kept, no table
        {0, 0, 0, 0, 0x00}, // a new tree: no table flag without a table
        {1, 3, 0, 2, 0xA1},
    };
    for (const auto &c : cases) {
        tree_ptr gif(gif_new());
        gif->screen->color_resolution = c.resolution;
        gif->screen->sorted = c.sorted;
        if (c.has_palette) {
            set_global_table(gif.gif, c.depth);
            gif->screen->color_resolution = c.resolution;
        } else {
            gif->screen->palette_depth = c.depth;
        }
        bytes b = write_bytes(gif.gif);
        ASSERT_GE(b.size(), 14u);
        EXPECT_EQ(b[10], c.packed) << c.resolution << "/" << c.depth;
        size_t table = c.has_palette ? 3u << c.depth : 0;
        EXPECT_EQ(b.size(), 13 + table + 1) << "the table announced is the table written";
        EXPECT_EQ(b.back(), 0x3B);
    }
}

TEST(GifWrite, PackedImageByteAndCodeSize)
{
    struct image_case {
        const char *what;
        int has_palette, interlaced, sorted, reserved, depth;
        uint8_t index;
        uint8_t packed, code_size;
    } cases[] = {
        {"maker picture", 1, 0, 0, 0, 8, 200, 0x87, 8},
        {"interlaced, no table, reserved 3", 0, 1, 0, 3, 0, 1, 0x58, 2},
        {"depth 1", 1, 0, 1, 0, 1, 1, 0xA0, 2},
        {"no table, index 4", 0, 0, 0, 0, 0, 4, 0x00, 3},
        {"no table, index 255", 0, 0, 0, 0, 0, 255, 0x00, 8},
        {"local table of depth 0", 1, 0, 0, 0, 0, 9, 0x83, 4},
    };
    for (const auto &c : cases) {
        tree_ptr gif(gif_new());
        gif_picture *pic = make_picture({{c.index, 0}}, c.has_palette ? (c.depth ? c.depth : 4) : 0);
        pic->interlaced = c.interlaced;
        pic->sorted = c.sorted;
        pic->reserved = c.reserved;
        pic->palette_depth = c.depth; // a table kept with no depth: its count says 16 entries
        add_picture(gif.gif, pic);
        bytes b = write_bytes(gif.gif);
        size_t at = 13 + 1 + 8; // header, screen, intro, descriptor fields
        EXPECT_EQ(b[at], c.packed) << c.what;
        size_t table = (b[at] & 0x80) ? 3u << ((b[at] & 7) + 1) : 0;
        EXPECT_EQ(b[at + 1 + table], c.code_size) << c.what;
        tree_ptr back = round_trip(gif.gif);
        ASSERT_EQ(back->block_count, 1) << c.what;
        EXPECT_EQ(back->blocks[0]->image->rows[0][0], c.index) << c.what;
    }
}

TEST(GifWrite, ExtensionsAndSignature)
{
    tree_ptr gif(gif_new());
    add_extension(gif.gif, 0xFE, {});
    add_extension(gif.gif, 0xF9, {{0, 4, 0, 0}});
    bytes b = write_bytes(gif.gif);
    bytes expected = {'G', 'I', 'F', '8', '7', 'a', 0, 0, 0, 0, 0, 0, 0,
                      0x21, 0xFE, 0x00, 0x21, 0xF9, 4, 0, 4, 0, 0, 0, 0x3B};
    EXPECT_EQ(b, expected);

    // Entries that would end the sub-blocks early or overflow a length byte still give a
    // readable file: empty and missing entries are left out, long ones cut at 255 bytes.
    gif_extension *ext = gif->blocks[0]->extension;
    gif_extension_add_data(ext, gif_data_new(0));
    gif_extension_add_data(ext, nullptr);
    gif_extension_add_data(ext, gif_data_new(300));
    ext->data[2]->bytes[299] = 7;
    std::memcpy(gif->signature, "GIF\0\0\0", 6); // as read from a file of three bytes
    tree_ptr back = round_trip(gif.gif);
    EXPECT_EQ(signature(back.gif), "GIF");
    ASSERT_EQ(back->block_count, 2);
    const gif_extension *e = back->blocks[0]->extension;
    ASSERT_EQ(e->data_count, 2);
    EXPECT_EQ(e->data[0]->length, 255);
    EXPECT_EQ(e->data[1]->length, 45);
    EXPECT_EQ(e->data[1]->bytes[44], 7);

    // A zero byte among the version bytes: the six bytes are written as they stand, so the
    // screen after them stays in place.
    std::memcpy(gif->signature, "GIF8\0\6", 6);
    gif->screen->width = 300;
    tree_ptr zero = round_trip(gif.gif);
    EXPECT_EQ(std::memcmp(zero->signature, "GIF8\0\6\0\0", 8), 0);
    EXPECT_EQ(zero->screen->width, 300);
}

TEST(GifWrite, TreesReadBackIdentical)
{
    tree_ptr gif(varied_tree());
    tree_ptr back = round_trip(gif.gif);
    EXPECT_TRUE(same_tree(gif.gif, back.gif));

    // A file that was read, written and read again keeps all but its image data byte for byte.
    bytes first = write_bytes(gif.gif);
    bytes second = write_bytes(back.gif);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(same_tree(back.gif, round_trip(back.gif).gif));
}

TEST(GifWrite, NewTreeIsAValidFile)
{
    tree_ptr gif(gif_new());
    tree_ptr back = round_trip(gif.gif);
    ASSERT_NE(back.gif, nullptr);
    EXPECT_EQ(back->screen->has_palette, 0);
    EXPECT_EQ(back->block_count, 0);
}

TEST(GifWrite, FilesAndFailures)
{
    auto dir = scratch_folder();
    tree_ptr gif(varied_tree());
    auto path = (dir / "tree.gif").string();
    EXPECT_EQ(gif_write_file(path.c_str(), gif.gif), 1);
    EXPECT_EQ(file_bytes(path), write_bytes(gif.gif));

    auto empty = (dir / "empty.gif").string();
    EXPECT_EQ(gif_write_file(empty.c_str(), nullptr), 1);
    EXPECT_TRUE(std::filesystem::exists(empty));
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);

    EXPECT_EQ(gif_write_file((dir / "no" / "such" / "folder.gif").string().c_str(), gif.gif), 0);
    EXPECT_EQ(gif_write_file(dir.string().c_str(), gif.gif), 0) << "a folder cannot be written";
    std::filesystem::create_symlink("/dev/full", "full.gif");
    EXPECT_EQ(gif_write_file("full.gif", gif.gif), 0) << "a full disk is reported";
    // Full paths and names with a ".." part are refused: nothing lands outside the folder.
    const std::string outside = (dir.path() / "outside.gif").string();
    EXPECT_EQ(gif_write_file(outside.c_str(), gif.gif), 0);
    EXPECT_EQ(gif_write_file("..\\beside.gif", gif.gif), 0);
    EXPECT_FALSE(std::filesystem::exists("outside.gif"));
    EXPECT_FALSE(std::filesystem::exists("../beside.gif"));
    std::filesystem::remove("../beside.gif"); // should the refusal fail, leave nothing beside the folder

}

// A folder the operator chose is used as it stands, a full path included; the name in it
// must still stay inside it.
TEST(GifWrite, IntoAFolderTheOperatorChose)
{
    auto dir = scratch_folder();
    tree_ptr gif(varied_tree());
    std::filesystem::create_directories("caps/deep");
    const std::string full = (dir.path() / "caps").string();
    EXPECT_EQ(gif_write_file_in(full.c_str(), "a.gif", gif.gif), 1);
    EXPECT_EQ(file_bytes("caps/a.gif"), write_bytes(gif.gif));
    EXPECT_EQ(gif_write_file_in("caps", "deep\\b.gif", gif.gif), 1);
    EXPECT_TRUE(std::filesystem::exists("caps/deep/b.gif"));
    EXPECT_EQ(gif_write_file_in("caps\\deep\\", "c.gif", gif.gif), 1) << "a folder ending in its separator";
    EXPECT_TRUE(std::filesystem::exists("caps/deep/c.gif"));

    EXPECT_EQ(gif_write_file_in(full.c_str(), "..\\beside.gif", gif.gif), 0);
    EXPECT_EQ(gif_write_file_in("caps", (dir.path() / "outside.gif").string().c_str(), gif.gif), 0);
    EXPECT_FALSE(std::filesystem::exists("beside.gif"));
    EXPECT_FALSE(std::filesystem::exists("outside.gif"));
    EXPECT_EQ(gif_write_file_in((dir.path() / "missing").string().c_str(), "d.gif", gif.gif), 0);
}

TEST(GifWrite, AnIndependentDecoderReadsWhatWasWritten)
{
    std::string python = python_with_pil();
    if (python.empty())
        GTEST_SKIP() << "no Python with PIL: the independent decoder check is skipped";
    auto dir = scratch_folder();
    std::mt19937 rng(5);
    struct picture_case {
        const char *what;
        int width, height, depth, symbols;
        bool global, interlaced;
    } cases[] = {
        {"random 8-bit indices with a global table: the string table restarts", 300, 200, 0, 256, true, false},
        {"interlaced with a local table of 4", 7, 13, 2, 4, false, true},
        {"two colours", 9, 5, 1, 2, false, false},
        {"no local table, indices up to 20", 17, 11, 0, 21, true, false},
    };
    for (const auto &c : cases) {
        tree_ptr gif(gif_new());
        gif->screen->width = c.width;
        gif->screen->height = c.height;
        if (c.global)
            set_global_table(gif.gif, 8);
        std::vector<bytes> rows(size_t(c.height), bytes(size_t(c.width)));
        for (auto &r : rows)
            for (auto &v : r)
                v = uint8_t(rng() % unsigned(c.symbols));
        gif_picture *pic = make_picture(rows, c.depth);
        pic->interlaced = c.interlaced;
        add_picture(gif.gif, pic);
        auto path = (dir / "picture.gif").string();
        auto out = (dir / "indices.bin").string();
        ASSERT_EQ(gif_write_file(path.c_str(), gif.gif), 1);
        std::string cmd = python + " -c \"from PIL import Image; im = Image.open('" + path +
                          "'); im.load(); open('" + out + "', 'wb').write(bytes(im.getdata()))\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << c.what;
        bytes got = file_bytes(out);
        bytes expected;
        for (const auto &r : rows)
            expected.insert(expected.end(), r.begin(), r.end());
        EXPECT_EQ(got, expected) << c.what;
    }
}

TEST(ScratchFolder, GoesAwayWhenATestEndsEarly)
{
    // An assertion that fails returns from the test function at once: the folder and its
    // files must go all the same.
    std::filesystem::path where;
    const std::filesystem::path before = std::filesystem::current_path();
    [&] {
        scratch_folder dir;
        where = dir.path();
        temp_folder::write("left.gif", std::string("x"));
        EXPECT_TRUE(std::filesystem::exists(where / "left.gif"));
        return; // where a failed ASSERT would leave
    }();
    EXPECT_FALSE(std::filesystem::exists(where));
    EXPECT_EQ(std::filesystem::current_path(), before);
}
