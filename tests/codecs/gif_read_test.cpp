/*
 * Exercises the GIF reader on files built byte by byte in memory, on files on disk and on the
 * output of another encoder. A test typically assembles a byte vector in file order with header,
 * image and literal_data, passes it to read() and compares the resulting tree: a screen, then
 * blocks that hold a picture or an extension. Damaged input is part of the contract checked here:
 * cut or altered data still gives a tree as long as its signature is accepted.
 */
#include "codecs/gif.h"
#include "tests/codecs/gif_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace gif_fixture;

namespace {

// Hands over a pointer and a length, so for an empty vector, where data() may be null, only the
// size tells that there is nothing to read. A refused signature comes back as a tree_ptr that
// tests false, to be checked before it is followed.
tree_ptr read(const bytes &b)
{
    return tree_ptr(gif_read_bytes(b.data(), b.size()));
}

// Copies the row into a vector so that EXPECT_EQ compares indices by value. A row holds one byte
// per pixel; y is not checked and must lie between 0 and height - 1.
bytes row_of(const gif_picture *pic, int y)
{
    return bytes(pic->rows[y], pic->rows[y] + pic->width);
}

// A static file: 4x3 screen with a 4-entry global table, one 4x3 picture of indices 0..3,
// 8-bit literal codes; then a trailer.
bytes static_file()
{
    // 0xF1 sets the table flag in its top bit, and its low three bits hold 1, which gives 2 << 1 =
    // 4 entries.
    bytes b = header(4, 3, 0xF1);
    image(b, 0, 0, 4, 3, 0x00);
    // The twelve indices fill the picture row by row, and a minimum code size of 2 bits covers the
    // values 0 to 3.
    literal_data(b, 2, {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2});
    b.push_back(0x3B);
    return b;
}

} // namespace

// In the packed screen byte, resolution and depth are stored one below their value: 0xF7 gives 7 +
// 1 = 8 for both, and 1 << 8 = 256 entries. Fields past the end of the data read as zero, so the
// three-byte file still gets resolution 1 and depth 1, but no table.
TEST(GifRead, SignatureAndScreenFields)
{
    struct header_case {
        const char *what;
        bytes data;
        bool accepted;
        const char *signature;
        // The number of entries follows the announced size, not the bytes present: the second case
        // ends right after 0xF7 and still expects 256.
        int has_palette, resolution, sorted, depth, entries;
    } cases[] = {
        {"GIF89a", header(5, 7, 0x00), true, "GIF89a", 0, 1, 0, 1, 0},
        {"other version bytes", {'G', 'I', 'F', 'x', 'y', 'z', 1, 0, 1, 0, 0xF7}, true, "GIFxyz", 1, 8, 0, 8, 256},
        {"only GIF", {'G', 'I', 'F'}, true, "GIF", 0, 1, 0, 1, 0},
        {"sorted, 2-entry table", header(1, 1, 0x88), true, "GIF89a", 1, 1, 1, 1, 2},
        {"lower case", {'g', 'i', 'f', '8', '9', 'a'}, false, "", 0, 0, 0, 0, 0},
        {"two bytes", {'G', 'I'}, false, "", 0, 0, 0, 0, 0},
        {"empty", {}, false, "", 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        tree_ptr gif = read(c.data);
        ASSERT_EQ(bool(gif), c.accepted) << c.what;
        // A refused file has no tree, so the field checks below would follow a null pointer.
        if (!c.accepted)
            continue;
        EXPECT_EQ(signature(gif.gif), c.signature) << c.what;
        const gif_screen *s = gif->screen;
        EXPECT_EQ(s->has_palette, c.has_palette) << c.what;
        EXPECT_EQ(s->color_resolution, c.resolution) << c.what;
        EXPECT_EQ(s->sorted, c.sorted) << c.what;
        EXPECT_EQ(s->palette_depth, c.depth) << c.what;
        // The palette object is there even without a table, with a count of 0.
        EXPECT_EQ(s->palette->count, c.entries) << c.what;
        EXPECT_EQ(gif->block_count, 0) << c.what;
    }
    // 300 does not fit in one byte, so this width shows that both bytes of the field are used.
    tree_ptr gif = read(header(300, 2, 0xF7, 9, 49));
    EXPECT_EQ(gif->screen->width, 300);
    EXPECT_EQ(gif->screen->height, 2);
    EXPECT_EQ(gif->screen->background, 9);
    EXPECT_EQ(gif->screen->aspect, 49);
    // An entry takes four bytes: a 255 marker, then three colour bytes. Entry 200 is expected to
    // hold 200, 400 and 600 cut to a byte, which leaves 200, 144 and 88.
    const uint8_t *e = gif->screen->palette->entries + 200 * 4;
    EXPECT_EQ(e[0], 255);
    EXPECT_EQ(e[1], 200);
    EXPECT_EQ(e[2], uint8_t(400));
    EXPECT_EQ(e[3], uint8_t(600));
}

// Without a local table the picture keeps depth 0 and an empty palette rather than a copy of the
// global one, although the screen here has 4 entries.
TEST(GifRead, StaticPictureRowsAndFields)
{
    tree_ptr gif = read(static_file());
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->block_count, 1);
    const gif_picture *pic = gif->blocks[0]->image;
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(gif->blocks[0]->intro, 0x2C);
    EXPECT_EQ(pic->width, 4);
    EXPECT_EQ(pic->height, 3);
    EXPECT_EQ(pic->has_palette, 0);
    EXPECT_EQ(pic->palette_depth, 0);
    EXPECT_EQ(pic->palette->count, 0);
    EXPECT_EQ(row_of(pic, 0), (bytes{0, 1, 2, 3}));
    EXPECT_EQ(row_of(pic, 1), (bytes{3, 2, 1, 0}));
    EXPECT_EQ(row_of(pic, 2), (bytes{1, 1, 2, 2}));
}

// From the top, the packed byte holds the table flag, interlace, sort, two reserved bits and three
// size bits. 0xB8 is 1 0 1 11 000: a sorted table with reserved 3, where size 0 gives depth 1 and
// 2 entries.
TEST(GifRead, PackedImageByteAndLocalTable)
{
    struct image_case {
        int packed;
        int has_palette, interlaced, sorted, reserved, depth, entries;
    } cases[] = {
        {0x40, 0, 1, 0, 0, 0, 0},
        {0x07, 0, 0, 0, 0, 0, 0}, // size bits without a table are not kept
        {0x81, 1, 0, 0, 0, 2, 4},
        {0xB8, 1, 0, 1, 3, 1, 2},
    };
    for (const auto &c : cases) {
        bytes b = header(2, 1, 0x00);
        image(b, 0, 0, 2, 1, c.packed);
        literal_data(b, 2, {1, 0});
        tree_ptr gif = read(b);
        ASSERT_EQ(gif->block_count, 1) << c.packed;
        const gif_picture *pic = gif->blocks[0]->image;
        EXPECT_EQ(pic->has_palette, c.has_palette) << c.packed;
        EXPECT_EQ(pic->interlaced, c.interlaced) << c.packed;
        EXPECT_EQ(pic->sorted, c.sorted) << c.packed;
        EXPECT_EQ(pic->reserved, c.reserved) << c.packed;
        EXPECT_EQ(pic->palette_depth, c.depth) << c.packed;
        EXPECT_EQ(pic->palette->count, c.entries) << c.packed;
        EXPECT_EQ(row_of(pic, 0), (bytes{1, 0})) << c.packed << ": the code size byte follows the table";
    }
}

// The file stores four passes: every eighth row from 0, every eighth from 4, every fourth from 2,
// then the odd rows. The third stored pixel is 4 and must land in rows[4]; a reader that kept file
// order would leave it in rows[2].
TEST(GifRead, InterlacedRowsLandInDisplayOrder)
{
    // Height 10, one pixel per row; the file order of rows is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9
    // and each row's index is the display row it belongs to.
    bytes b = header(1, 10, 0x00);
    image(b, 0, 0, 1, 10, 0x40);
    // Indices go up to 9, so the minimum code size is 4 bits; 3 bits would stop at 7.
    literal_data(b, 4, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9});
    tree_ptr gif = read(b);
    const gif_picture *pic = gif->blocks[0]->image;
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(pic->rows[y][0], y);
}

// Reads the same three blocks with five different endings. A missing trailer, a zero byte or an
// unknown introducer must stop the reading just as a trailer does, without losing the blocks
// before it. Where bytes follow the end they begin like another block, so a reader that went on
// could raise the count above 3.
TEST(GifRead, ExtensionsAndTheEndOfTheBlocks)
{
    bytes b = header(1, 1, 0x00);
    // The zero length right after the label ends the sub-blocks at once, so data_count is 0.
    bytes comment = {0x21, 0xFE, 0x00};
    b.insert(b.end(), comment.begin(), comment.end());
    // Two sub-blocks, each led by its length: 11 bytes of text, then the 3 bytes 1, 0, 0. The last
    // 0 ends the chain and is not counted as data.
    bytes app = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    b.insert(b.end(), app.begin(), app.end());
    image(b, 0, 0, 1, 1, 0);
    literal_data(b, 2, {3});
    size_t end_of_blocks = b.size();

    struct end_case {
        const char *what;
        bytes tail;
    } cases[] = {
        {"trailer", {0x3B}},
        {"no trailer", {}},
        {"bytes after the trailer", {0x3B, 0x2C, 1, 2, 3}},
        {"a zero byte where an introducer is due", {0x00, 0x21, 0xFE, 0x00}},
        {"an unknown introducer", {0x55, 0x21, 0xFE, 0x00}},
    };
    for (const auto &c : cases) {
        bytes file(b.begin(), b.begin() + long(end_of_blocks));
        file.insert(file.end(), c.tail.begin(), c.tail.end());
        tree_ptr gif = read(file);
        ASSERT_EQ(gif->block_count, 3) << c.what;
        const gif_extension *e0 = gif->blocks[0]->extension;
        const gif_extension *e1 = gif->blocks[1]->extension;
        ASSERT_TRUE(e0 && e1) << c.what;
        EXPECT_EQ(e0->label, 0xFE);
        EXPECT_EQ(e0->data_count, 0);
        EXPECT_EQ(e1->label, 0xFF);
        // Stops the test unless there are two entries, as data[1] is read below.
        ASSERT_EQ(e1->data_count, 2);
        EXPECT_EQ(e1->data[0]->length, 11);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(e1->data[0]->bytes), 11), "NETSCAPE2.0");
        EXPECT_EQ(e1->data[1]->length, 3);
        EXPECT_EQ(gif->blocks[2]->image->rows[0][0], 3) << c.what;
    }
}

// gif_read_stream_first fills a tree the caller made with gif_new and stops after the first
// picture, keeping the extension before it. A full read would give three blocks, the last with
// index 2.
TEST(GifRead, FirstPictureOnly)
{
    bytes b = header(1, 1, 0x00);
    bytes comment = {0x21, 0xFE, 1, 'x', 0};
    b.insert(b.end(), comment.begin(), comment.end());
    image(b, 0, 0, 1, 1, 0);
    literal_data(b, 2, {1});
    image(b, 0, 0, 1, 1, 0);
    literal_data(b, 2, {2});
    gif_file *gif = gif_new();
    gif_input in{b.data(), b.size(), 0, 0};
    gif_read_stream_first(&in, gif);
    ASSERT_EQ(gif->block_count, 2);
    EXPECT_NE(gif->blocks[0]->extension, nullptr);
    EXPECT_EQ(gif->blocks[1]->image->rows[0][0], 1);
    gif_free(gif);
}

TEST(GifRead, EveryCutGivesAPartialTree)
{
    // An animated file with a global table, a local table, an interlaced picture and
    // extensions, cut after every byte: each prefix reads without a fault, pictures are
    // complete in shape, and indices whose codes were never read come out as zero.
    bytes b = header(6, 5, 0xF2);
    // A graphic control extension: four data bytes, among them the delay 10 stored low byte first,
    // then the ending 0.
    bytes gce = {0x21, 0xF9, 4, 1, 10, 0, 2, 0};
    b.insert(b.end(), gce.begin(), gce.end());
    image(b, 1, 1, 3, 2, 0x81);
    literal_data(b, 2, {1, 2, 3, 3, 2, 1});
    image(b, 0, 0, 6, 5, 0x40);
    bytes many;
    // The 30 indices fill the 6x5 picture, and counting modulo 7 against a width of 6 makes the
    // stored rows differ.
    for (int i = 0; i < 30; ++i)
        many.push_back(uint8_t(i % 7));
    literal_data(b, 3, many);
    b.push_back(0x3B);

    // The uncut tree is the reference for every prefix: one extension and two pictures.
    tree_ptr whole = read(b);
    ASSERT_EQ(whole->block_count, 3);
    // Starts at 3 because shorter data lacks a full signature and is refused, which would fail the
    // ASSERT_TRUE below.
    for (size_t cut = 3; cut < b.size(); ++cut) {
        bytes part(b.begin(), b.begin() + long(cut));
        tree_ptr gif = read(part);
        ASSERT_TRUE(gif) << cut;
        ASSERT_LE(gif->block_count, 3) << cut;
        for (int i = 0; i < gif->block_count; ++i) {
            const gif_block *blk = gif->blocks[i];
            // Whatever the cut, an image pointer must be there exactly when the introducer is
            // 0x2C.
            ASSERT_EQ(blk->intro == 0x2C, blk->image != nullptr) << cut;
            if (!blk->image)
                continue;
            const gif_picture *pic = blk->image;
            const gif_picture *full = whole->blocks[i]->image;
            if (pic->width != full->width || pic->height != full->height)
                continue; // the descriptor itself was cut: its fields read as 0
            // Only the code the cut runs through may decode to something else.
            int odd = 0;
            for (int y = 0; y < pic->height; ++y)
                for (int x = 0; x < pic->width; ++x)
                    odd += pic->rows[y][x] != full->rows[y][x] && pic->rows[y][x] != 0;
            ASSERT_LE(odd, 1) << cut;
        }
    }
    // A colour table cut short keeps its entries, zero where bytes are missing.
    bytes cut_table = header(1, 1, 0x81);
    // 0x81 announces 4 entries, 12 bytes, after the 13 bytes of signature and screen. Keeping 4 of
    // them leaves entry 0 whole and only the first byte of entry 1, which is 1. Each entry still
    // gets its 255 marker.
    cut_table.resize(13 + 4);
    tree_ptr gif = read(cut_table);
    ASSERT_EQ(gif->screen->palette->count, 4);
    const uint8_t *e = gif->screen->palette->entries;
    EXPECT_EQ(bytes(e, e + 16), (bytes{255, 0, 0, 0, 255, 1, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}));
}

TEST(GifRead, ChangedBytesNeverFault)
{
    // Each byte of a small animated file replaced by a few values: the reader, the frames
    // and the writer run on every variant (the sanitizer build reports any fault), and what
    // is written reads back as the same tree.
    bytes b = header(5, 4, 0xF1);
    bytes gce = {0x21, 0xF9, 4, 1, 10, 0, 2, 0};
    b.insert(b.end(), gce.begin(), gce.end());
    image(b, 1, 1, 3, 2, 0x80);
    literal_data(b, 1, {1, 0, 1, 1, 0, 0});
    image(b, 0, 0, 5, 4, 0x40);
    bytes many;
    for (int i = 0; i < 20; ++i)
        many.push_back(uint8_t(i % 4));
    literal_data(b, 2, many);
    b.push_back(0x3B);
    for (size_t at = 0; at < b.size(); ++at) {
        // The last two values flip the lowest and the highest bit. For the packed screen byte 0xF1
        // they give 0xF0, a table of 2 entries instead of 4, and 0x71, no table at all, so the
        // bytes after it are read as something else.
        for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(b[at] ^ 0x01), uint8_t(b[at] ^ 0x80)}) {
            bytes v = b;
            v[at] = value;
            tree_ptr gif = read(v);
            // A change inside the signature can make the reader refuse the file, and then there is
            // no tree to write back.
            if (!gif)
                continue;
            int32_t count = 0;
            picture **frames = gif_to_frames(&count, gif.gif);
            free_frames(frames, count);
            bytes written = write_bytes(gif.gif);
            tree_ptr again = read(written);
            // Compares trees, not bytes: a damaged file need not be written back in the same form,
            // but what the reader made of it must survive the round trip.
            ASSERT_TRUE(same_tree(gif.gif, again.gif)) << "byte " << at << " = " << int(value);
        }
    }
}

// A descriptor can claim 65535 x 65535 = 4,294,836,225 pixels whatever the length of the data. The
// reader must log the size and stop there, yet still return the tree with the picture before it.
TEST(GifRead, OversizedPicturesEndTheReading)
{
    log_capture cap;
    bytes b = header(1, 1, 0x00);
    image(b, 0, 0, 1, 1, 0);
    literal_data(b, 2, {2});
    image(b, 0, 0, 65535, 65535, 0); // four gigabytes of rows from a few bytes
    literal_data(b, 2, {1});
    tree_ptr gif = read(b);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->block_count, 1);
    EXPECT_TRUE(cap.has("gif picture too large 65535 65535"));
}

TEST(GifRead, FilesOnDisk)
{
    auto dir = scratch_folder();
    auto path = (dir / "static.gif").string();
    bytes b = static_file();
    // Binary mode keeps the C library from translating line ends, which on some platforms would
    // change the bytes.
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    // Closing flushes the buffered bytes, so the reader below finds the whole file.
    std::fclose(f);

    tree_ptr gif(gif_load_file(path.c_str()));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->blocks[0]->image->rows[1][0], 3);
    // A path that cannot be read gives null, not an empty tree, so callers can tell it from a file
    // without blocks.
    EXPECT_EQ(gif_read_file((dir / "missing.gif").string().c_str()), nullptr);
    EXPECT_EQ(gif_read_file(dir.string().c_str()), nullptr) << "a folder is no file";
}

// Checks the decoder against image data the fixture did not make. PIL writes the picture, and the
// script writes the same raw indices to a second file. Indices are compared, not colours, so the
// test rests on the encoder keeping the index values it was given.
TEST(GifRead, FilesFromAnIndependentEncoder)
{
    std::string python = python_with_pil();
    if (python.empty())
        GTEST_SKIP() << "no Python with PIL: files from another encoder are not checked";
    auto dir = scratch_folder();
    // Both passes expect the same raw bytes, since rows come out in display order whether the file
    // is interlaced or not.
    for (bool interlace : {false, true}) {
        auto path = (dir / "pil.gif").string();
        auto raw = (dir / "pil.bin").string();
        // Pseudo-random indices over 256 colours, 150 x 97: long enough to fill the string table.
        std::string cmd = python + " -c \"from PIL import Image\n"
                                   "w, h = 150, 97\n"
                                   "data = bytes((x * 7919 + y * 104729 + (x * y) % 13) % 256 for y in range(h) for x in range(w))\n"
                                   "im = Image.frombytes('P', (w, h), data)\n"
                                   "im.putpalette(bytes(range(256)) * 3)\n"
                                   "im.save('" + path + "', interlace=" + (interlace ? "True" : "False") + ", optimize=False)\n"
                                   "open('" + raw + "', 'wb').write(data)\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        tree_ptr gif(gif_read_file(path.c_str()));
        ASSERT_TRUE(gif);
        const gif_picture *pic = nullptr;
        // The encoder may add extensions, so the picture is found by its image pointer and not at
        // a fixed block number. With several pictures the last one would be taken.
        for (int i = 0; i < gif->block_count; ++i)
            if (gif->blocks[i]->image)
                pic = gif->blocks[i]->image;
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->interlaced, interlace ? 1 : 0);
        std::FILE *f = std::fopen(raw.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // One byte per pixel: 150 * 97 = 14550.
        bytes expected(150 * 97);
        ASSERT_EQ(std::fread(expected.data(), 1, expected.size(), f), expected.size());
        std::fclose(f);
        bytes got;
        for (int y = 0; y < pic->height; ++y)
            got.insert(got.end(), pic->rows[y], pic->rows[y] + pic->width);
        EXPECT_EQ(got, expected) << (interlace ? "interlaced" : "progressive");
    }
}
