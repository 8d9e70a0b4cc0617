/*
 * Loads pictures by name from a temporary data folder or a pack and checks the kind, size, pixels,
 * log lines and the program's byte total that result. Small TGA and JPEG files are built in
 * memory, some with pixels that encode their own position, then written to disk or packed under
 * the name the loader is given. The byte total is shared state, so tests compare it with a value
 * read just before the load, and a loaded picture has to be freed before the total is expected to
 * fall back. Header reads and loads into held blocks are checked beside the ordinary load.
 */
#include "core/memory.h"
#include "gfx/picture_load.h"
#include "gfx/scale.h"

#include "tests/support/jpeg_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

// A w x h 24-bit TGA whose pixel (x, y) from the top has B = x * 10, G = y * 10, R = 77.
bytes coded_tga(int w, int h)
{
    bytes body;
    // The file's rows run from the bottom up: with h = 3, the first row written is y = 2. The
    // colour bytes wrap from 26 on (260 becomes 4), so positions are unique only in pictures up to
    // 26 pixels a side.
    for (int stored = 0; stored < h; ++stored) {
        const int y = h - 1 - stored;
        for (int x = 0; x < w; ++x)
            body.insert(body.end(), {uint8_t(x * 10), uint8_t(y * 10), 77});
    }
    return tga_file(2, 24, static_cast<uint16_t>(w), static_cast<uint16_t>(h), body);
}

// i counts pixels, not bytes, and the picture must be of type 2, with four bytes each. Copying the
// bytes out asks no alignment of the block. B, G, R, A in memory read as 0xAARRGGBB on a
// little-endian machine.
uint32_t px(const picture &p, int i)
{
    uint32_t v;
    std::memcpy(&v, p.pixels + 4 * i, 4);
    return v;
}

// There is no TearDown here: a test that opens a pack closes it itself, and if a failed assertion
// returns early, the next SetUp closes it. The bilinear weights are filled up front for the test
// that resamples.
struct PictureLoad : ::testing::Test {
    temp_folder tmp;
    void SetUp() override
    {
        gfxlib_bilinear_weights_fill();
        close_pack();
    }
};

} // namespace

TEST_F(PictureLoad, FromTheDataFolderWithTheFallbackLine)
{
    temp_folder::write("dat/pics/logo.tga", coded_tga(4, 3));
    picture p{};
    log_capture log;
    const int64_t before = mem_usage.load();
    // The name is given with capitals and a backslash, yet it must find dat/pics/logo.tga; the log
    // line below shows the lowercased form that was looked up.
    ASSERT_EQ(picture_load("Pics\\Logo.TGA", &p, -1, -1), 0);
    EXPECT_TRUE(log.has("Datapack picture not found: pics\\logo.tga"));
    EXPECT_EQ(p.type, 2);
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.height, 3);
    // Pixel 6 has B = 2 * 10 = 0x14, G = 1 * 10 = 0x0A and R = 77 = 0x4D. The file has no alpha,
    // so the loader supplies 0xFF.
    EXPECT_EQ(px(p, 1 * 4 + 2), 0xFF4D0A14u); // x 2, y 1
    // Only the 48 bytes of pixels stay counted after the load; a file buffer still in the total
    // would show here.
    EXPECT_EQ(mem_usage.load(), before + 4 * 3 * 4);
    picture_free(&p);
    EXPECT_EQ(mem_usage.load(), before);
}

TEST_F(PictureLoad, KindsByTheNameEnding)
{
    const bytes grey_jpeg = jpeg_encode(8, 8, JCS_GRAYSCALE, bytes(64, 100));
    const bytes colour_jpeg = jpeg_encode(8, 8, JCS_RGB, jpeg_flat_rgb(8, 8, 10, 20, 200));
    temp_folder::write("dat/logo.jpeg", colour_jpeg);
    temp_folder::write("dat/g.jpg", grey_jpeg);
    temp_folder::write("dat/logo.png", coded_tga(2, 2));
    temp_folder::write("dat/jpg", colour_jpeg);
    struct kind_case {
        const char *name;
        int result;
        uint8_t type;
    };
    // A failing case expects type 0, the value the zeroed record starts with, so a failure must
    // not leave a kind behind.
    const kind_case cases[] = {
        {"Logo.JPEG", 0, 2},
        {"g.jpg", 0, 1},
        {"logo.png", 1, 0}, // a TGA inside, but not by its name
        {"jpg", 0, 2},      // the last three characters decide
        {"missing.tga", 1, 0},
        {"missing.jpg", 1, 0},
    };
    for (const kind_case &c : cases) {
        SCOPED_TRACE(c.name);
        picture p{};
        log_capture log;
        ASSERT_EQ(picture_load(c.name, &p, -1, -1), c.result);
        EXPECT_EQ(p.type, c.type);
        if (c.result == 0) {
            EXPECT_EQ(p.width, 8);
            picture_free(&p);
        } else {
            EXPECT_TRUE(log.has(std::string("FILEREAD ERROR: ") + c.name));
            EXPECT_EQ(p.pixels, nullptr);
            EXPECT_EQ(io_error_flag.load(), 0);
        }
    }
}

TEST_F(PictureLoad, DamagedFilesFailInsteadOfLoadingNothing)
{
    // Type 10 is run-length encoded true colour, a kind the loader refuses even when its bytes are
    // all there.
    temp_folder::write("dat/rle.tga", tga_file(10, 24, 2, 2, bytes(12, 1)));
    const bytes whole = coded_tga(4, 4);
    // Dropping 3 bytes removes exactly the last pixel, leaving 45 of the 48 bytes of the body.
    temp_folder::write("dat/cut.tga", bytes(whole.begin(), whole.end() - 3));
    temp_folder::write("dat/text.jpg", std::string("not a picture"));
    for (const char *name : {"rle.tga", "cut.tga", "text.jpg"}) {
        SCOPED_TRACE(name);
        picture p{};
        log_capture log;
        const int64_t before = mem_usage.load();
        // A size is asked for on purpose: a failed decode must not go on to resampling, which
        // would leave a 640 x 480 block of 1,228,800 bytes in the total.
        EXPECT_EQ(picture_load(name, &p, 640, 480), 1);
        EXPECT_EQ(p.pixels, nullptr);
        EXPECT_EQ(mem_usage.load(), before);
        EXPECT_TRUE(log.has(std::string("FILEREAD ERROR: ") + name));
    }
}

TEST_F(PictureLoad, ResamplesOnlyWhenASizeDiffers)
{
    temp_folder::write("dat/a.tga", coded_tga(8, 6));
    temp_folder::write("dat/g.tga", tga_file(3, 8, 4, 4, bytes(16, 200)));
    struct size_case {
        const char *name;
        int32_t w, h;
        int32_t out_w, out_h;
        bool resampled;
    };
    const size_case cases[] = {
        {"a.tga", 8, 8, 8, 8, true},   // one differing dimension is enough
        {"a.tga", 4, 6, 4, 6, true},
        {"a.tga", 8, 6, 8, 6, false},
        {"a.tga", -1, -1, 8, 6, false},
        {"a.tga", 100, -1, 8, 6, false}, // height -1 keeps the file's size
        {"g.tga", 2, 3, 2, 3, true},
    };
    for (const size_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " to " << c.w << "x" << c.h);
        picture p{};
        const int64_t before = mem_usage.load();
        ASSERT_EQ(picture_load(c.name, &p, c.w, c.h), 0);
        EXPECT_EQ(p.width, c.out_w);
        EXPECT_EQ(p.height, c.out_h);
        const int bpp = p.type == 2 ? 4 : 1;
        const int64_t final_bytes = int64_t(c.out_w) * c.out_h * bpp;
        // The resampled block is counted when allocated, and the final size once more.
        EXPECT_EQ(mem_usage.load(), before + final_bytes * (c.resampled ? 2 : 1));
        // A 24-bit file therefore gives alpha 0xFF at its own size but 0 once resampled, so
        // callers cannot count on an opaque top byte after asking for another size.
        if (p.type == 2 && !c.resampled) {
            EXPECT_EQ(px(p, 0), 0xFF4D0000u); // the decoded pixel, untouched
        }
        if (p.type == 2 && c.resampled) {
            EXPECT_EQ(px(p, 0) >> 24, 0u); // the scaler writes B, G, R only
        }
        // The scaler's weights add up to slightly less than one: a flat 200 comes out as 51000 /
        // 256 = 199, rounded down.
        if (p.type == 1) {
            EXPECT_EQ(p.pixels[0], 200 * 255 / 256);
        }
        picture_free(&p);
    }
}

TEST_F(PictureLoad, FromThePack)
{
    const bytes colour_jpeg = jpeg_encode(8, 8, JCS_RGB, jpeg_flat_rgb(8, 8, 10, 20, 200));
    ASSERT_EQ(open_separate_pack({{"pics\\p.tga", coded_tga(3, 2)}, {"pics\\p.jpg", colour_jpeg}}), 0);
    // A disk file of the same name must not be the one read.
    temp_folder::write("dat/pics/p.tga", coded_tga(5, 5));
    // The capitals in the first name check that pack names are matched in lowercase too; its
    // leading P also picks the expected width below, 3 from the pack and not 5 from the disk.
    for (const char *name : {"PICS\\P.TGA", "pics\\p.jpg"}) {
        SCOPED_TRACE(name);
        picture p{};
        log_capture log;
        ASSERT_EQ(picture_load(name, &p, -1, -1), 0);
        EXPECT_FALSE(log.contains("Datapack picture not found"));
        EXPECT_EQ(p.type, 2);
        EXPECT_EQ(p.width, name[0] == 'P' ? 3 : 8);
        EXPECT_EQ(p.alpha_kind, 0);
        picture_free(&p);
    }
    close_pack();
}

// No way of loading a picture hands back a colour-mapped file's palettes: no picture of the
// program draws from them, so the loader releases them rather than leave every caller to.
TEST_F(PictureLoad, ColourMappedPicturesComeWithoutPalettes)
{
    temp_folder::write("dat/pics/map.tga", tga_colour_mapped(2, 2));
    ASSERT_EQ(open_separate_pack({{"pics\\packed.tga", tga_colour_mapped(2, 2)}}), 0);
    for (const char *name : {"pics\\map.tga", "pics\\packed.tga"}) {
        SCOPED_TRACE(name);
        // -1 keeps the 2 x 2 picture as it is and 3 sends it through the resampling, so both ways
        // out of the loader are covered.
        for (int32_t size : {-1, 3}) {
            picture p{};
            ASSERT_EQ(picture_load(name, &p, size, size), 0);
            EXPECT_EQ(p.type, 1);
            EXPECT_EQ(p.palette_planes, nullptr);
            EXPECT_EQ(p.palette_rgb, nullptr);
            // The value is checked only at the file's own size, since resampling alters grey
            // values.
            if (size == -1)
                EXPECT_EQ(p.pixels[3], 255 - 5);
            picture_free(&p);
        }
        // One set of blocks serves the held load and then the stored one. The held pixels lie in
        // these blocks, so they are checked before the later decode writes there. Neither picture
        // goes to picture_free.
        decode_blocks blocks;
        picture held{};
        ASSERT_EQ(picture_load_held(name, &held, &blocks), 0);
        EXPECT_EQ(held.pixels[0], 255 - 5);
        EXPECT_EQ(held.palette_planes, nullptr);
        EXPECT_EQ(held.palette_rgb, nullptr);
        tga_stored stored;
        ASSERT_EQ(picture_load_stored(name, &stored, &blocks), 0);
        picture decoded{};
        ASSERT_EQ(picture_decode_stored(name, stored, &decoded, &blocks), 0);
        EXPECT_EQ(decoded.palette_planes, nullptr);
        EXPECT_EQ(decoded.palette_rgb, nullptr);
        picture header{};
        ASSERT_EQ(picture_read_header(name, &header), 0);
        EXPECT_EQ(header.palette_planes, nullptr);
        EXPECT_EQ(header.palette_rgb, nullptr);
    }
    close_pack();
}

TEST_F(PictureLoad, HeaderOnly)
{
    const bytes colour_jpeg = jpeg_encode(16, 8, JCS_RGB, jpeg_flat_rgb(16, 8, 1, 2, 3));
    temp_folder::write("dat/h.tga", coded_tga(7, 5));
    temp_folder::write("dat/h.jpg", colour_jpeg);
    temp_folder::write("dat/g.tga", tga_file(3, 8, 3, 9, bytes(27, 1)));
    uint8_t marker = 0;
    const int64_t before = mem_usage.load();

    picture p{};
    // The address of a local stands in the record to show that a header read leaves the pixel
    // pointer alone, neither freeing nor clearing it.
    p.pixels = &marker;
    ASSERT_EQ(picture_read_header("h.tga", &p), 0);
    EXPECT_EQ(p.width, 7);
    EXPECT_EQ(p.height, 5);
    EXPECT_EQ(p.type, 2);
    EXPECT_EQ(p.pixels, &marker);
    // The record is used again without being cleared, so the type going from 2 to 1 shows that a
    // header read overwrites the earlier fields.
    ASSERT_EQ(picture_read_header("g.tga", &p), 0);
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.height, 9);

    picture j{};
    ASSERT_EQ(picture_read_header("h.jpg", &j), 0);
    EXPECT_EQ(j.width, 16);
    EXPECT_EQ(j.height, 8);
    EXPECT_EQ(j.type, 2);
    EXPECT_EQ(j.pixels, nullptr);

    ASSERT_EQ(open_separate_pack({{"pk.tga", coded_tga(2, 3)}}), 0);
    picture k{};
    ASSERT_EQ(picture_read_header("pk.tga", &k), 0);
    EXPECT_EQ(k.width, 2);
    EXPECT_EQ(k.pixels, nullptr);
    close_pack();
    // No picture was freed in this test, so an unchanged total means the header reads left no
    // pixels allocated, from disk or pack.
    EXPECT_EQ(mem_usage.load(), before);

    log_capture log;
    picture m{};
    EXPECT_EQ(picture_read_header("Missing.tga", &m), 1);
    EXPECT_EQ(picture_read_header("h.bmp", &m), 1);
    EXPECT_TRUE(log.has("FILEREAD PIC HEADER ERROR: Missing.tga"));
    EXPECT_TRUE(log.has("FILEREAD PIC HEADER ERROR: h.bmp"));
    EXPECT_EQ(io_error_flag.load(), 0);
}

TEST_F(PictureLoad, FullPathsAreReadAsTheyStand)
{
    // Capital letters stay: a full path is neither lowercased nor put below the data folder.
    temp_folder::write("Shots/Big.TGA", coded_tga(3, 3));
    // The folder lies outside dat and has capitals in its name, so on a case-sensitive file system
    // a lowercased or prefixed path would not find it.
    const std::string full = (tmp.path() / "Shots" / "Big.TGA").string();
    picture p{};
    log_capture log;
    ASSERT_EQ(picture_load(full.c_str(), &p, -1, -1), 0);
    EXPECT_EQ(p.width, 3);
    // Only the fixed start of the line is looked for, because the name after it contains the
    // temporary folder's path.
    EXPECT_TRUE(log.contains("Datapack picture not found: "));
    picture_free(&p);
}
