/*
 * Checks reading TGA pictures from loose files and from a data pack, reading the header alone, and
 * saving in true colour, grey and palettised form. Each test works in a temporary folder against
 * which relative names are resolved, writes crafted bytes or saves a picture, then compares single
 * pixels and header bytes. Files store the bottom row first while pictures are top-down, so
 * expected values swap the rows. One picture struct is often used for several loads, with release
 * between them, because a successful load hands its buffers to the caller. Packs are closed before
 * the folder goes away.
 */
#include "core/datapack.h"
#include "core/memory.h"
#include "gfx/tga.h"

#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

// Copying the bytes avoids any demand on alignment. On a little-endian machine the bytes blue,
// green, red, alpha read as 0xAARRGGBB, so 7, 8, 9, 255 become 0xFF090807.
uint32_t px(const picture &p, int i)
{
    uint32_t v;
    std::memcpy(&v, p.pixels + 4 * i, 4);
    return v;
}

// Freeing null is harmless, so pictures without palettes need no special case. Clearing the struct
// drops the stale pointers, which lets a later test of a failed load expect null.
void release(picture &p)
{
    std::free(p.pixels);
    std::free(p.palette_planes);
    std::free(p.palette_rgb);
    p = picture{};
}

// Stored bottom row P, Q then top row R, S, 24-bit.
const bytes two_by_two_24 = {1, 2, 3, 4, 5, 6, /* top */ 7, 8, 9, 10, 11, 12};

} // namespace

TEST(TgaRead, FileKindsBecomeTopDownPictures)
{
    temp_folder tmp;
    // The fixture takes image type, bits per pixel, width, height and the bytes after the header,
    // and optionally the length of an identification field and the descriptor byte.
    temp_folder::write("c24.tga", tga_file(2, 24, 2, 2, two_by_two_24));
    temp_folder::write("c32.tga", tga_file(2, 32, 2, 1, {1, 2, 3, 40, 5, 6, 7, 80}));
    temp_folder::write("grey.tga", tga_file(3, 8, 3, 2, {1, 2, 3, /* top */ 4, 5, 6}));

    picture p{};
    ASSERT_EQ(tga_load("c24.tga", 0, &p), 0);
    EXPECT_EQ(p.type, 2);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 2);
    // A 24-bit file has no alpha, so each pixel gets 255 and alpha_kind stays 0.
    EXPECT_EQ(p.alpha_kind, 0);
    EXPECT_EQ(px(p, 0), 0xFF090807u); // R
    EXPECT_EQ(px(p, 1), 0xFF0C0B0Au); // S
    EXPECT_EQ(px(p, 2), 0xFF030201u); // P
    EXPECT_EQ(px(p, 3), 0xFF060504u); // Q
    EXPECT_EQ(p.palette_planes, nullptr);
    release(p);

    ASSERT_EQ(tga_load("c32.tga", 0, &p), 0);
    EXPECT_EQ(p.type, 2);
    // With 32 bits the fourth byte is kept as alpha: 40 and 80 appear as 0x28 and 0x50 in the top
    // byte.
    EXPECT_EQ(p.alpha_kind, 2);
    EXPECT_EQ(px(p, 0), 0x28030201u);
    EXPECT_EQ(px(p, 1), 0x50070605u);
    release(p);

    ASSERT_EQ(tga_load("grey.tga", 0, &p), 0);
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.width, 3);
    // Grey has one byte per pixel, and the two rows of three have changed places.
    const uint8_t grey[6] = {4, 5, 6, 1, 2, 3};
    EXPECT_EQ(std::memcmp(p.pixels, grey, 6), 0);
    release(p);
}

// The palettes come only when asked for; by default the same pixels come without them.
TEST(TgaRead, ColourMappedIndicesAndPalettesAreReversed)
{
    temp_folder tmp;
    // The map is 256 entries of 3 bytes, so entry 5 starts at byte 15. The two pixel indices
    // follow it.
    bytes body(768, 0);
    body[15] = 10; // entry 5: B, G, R
    body[16] = 20;
    body[17] = 30;
    body.push_back(5);
    body.push_back(0);
    temp_folder::write("map.tga", tga_file(1, 8, 2, 1, body));
    picture p{};
    ASSERT_EQ(tga_load("map.tga", 0, &p), 0);
    EXPECT_EQ(p.type, 1);
    // An index i becomes 255 - i: 5 gives 250 and 0 gives 255. The palettes are turned round in
    // the same way, so a pixel still finds its own colour.
    EXPECT_EQ(p.pixels[0], 250);
    EXPECT_EQ(p.pixels[1], 255);
    EXPECT_EQ(p.palette_planes, nullptr);
    EXPECT_EQ(p.palette_rgb, nullptr);
    release(p);
    ASSERT_EQ(tga_load("map.tga", 0, &p, nullptr, tga_palettes::keep), 0);
    EXPECT_EQ(p.type, 1);
    ASSERT_NE(p.palette_planes, nullptr);
    ASSERT_NE(p.palette_rgb, nullptr);
    EXPECT_EQ(p.pixels[0], 250);
    EXPECT_EQ(p.pixels[1], 255);
    // palette_planes holds 256 blue bytes, then 256 green, then 256 red, so entry 250 is found at
    // 250, 256 + 250 = 506 and 512 + 250 = 762.
    EXPECT_EQ(p.palette_planes[250], 10);
    EXPECT_EQ(p.palette_planes[506], 20);
    EXPECT_EQ(p.palette_planes[762], 30);
    // palette_rgb is interleaved in the order red, green, blue, so entry 250 starts at 3 * 250 =
    // 750.
    EXPECT_EQ(p.palette_rgb[750], 30);
    EXPECT_EQ(p.palette_rgb[751], 20);
    EXPECT_EQ(p.palette_rgb[752], 10);
    release(p);
}

TEST(TgaRead, IdentificationFieldAndColourMapsBeforeThePixelsAreSkipped)
{
    // Pixels follow the identification field (and a colour map that a true-colour file
    // carries); the top-left origin bit changes nothing: rows are still taken bottom-up.
    temp_folder tmp;
    temp_folder::write("id.tga", tga_file(2, 24, 2, 2, two_by_two_24, 3, 0x20));
    bytes with_map = tga_file(2, 24, 2, 2, two_by_two_24);
    // Header byte 1 announces a map, bytes 5 and 6 hold its number of entries and byte 7 the bits
    // of one. Two entries of 3 bytes make the 6 bytes inserted after the 18 byte header; skipping
    // fewer would shift all the colours.
    with_map[1] = 1; // two map entries of 24 bits before the pixels
    with_map[5] = 2;
    with_map[7] = 24;
    with_map.insert(with_map.begin() + 18, {90, 91, 92, 93, 94, 95});
    temp_folder::write("map.tga", with_map);
    // 255 is the longest identification field that its one-byte length can announce.
    bytes grey_id = tga_file(3, 8, 1, 2, {1, 2}, 255);
    temp_folder::write("grey.tga", grey_id);
    bytes mapped_body(768, 0);
    mapped_body[3 * 7 + 2] = 200; // entry 7: red 200
    mapped_body.push_back(7);
    // The identification field comes before the map, so the map must be looked for at 18 + 5 and
    // not right after the header.
    temp_folder::write("mapped.tga", tga_file(1, 8, 1, 1, mapped_body, 5));

    for (const char *name : {"id.tga", "map.tga"}) {
        SCOPED_TRACE(name);
        picture p{};
        ASSERT_EQ(tga_load(name, 0, &p), 0);
        EXPECT_EQ(px(p, 0), 0xFF090807u);
        // Pixel 2 starts the lower row. Checking it along with pixel 0 shows that the origin bit
        // in id.tga has not changed the row order.
        EXPECT_EQ(px(p, 2), 0xFF030201u);
        release(p);
    }
    picture p{};
    ASSERT_EQ(tga_load("grey.tga", 0, &p), 0);
    EXPECT_EQ(p.pixels[0], 2);
    EXPECT_EQ(p.pixels[1], 1);
    release(p);
    ASSERT_EQ(tga_load("mapped.tga", 0, &p, nullptr, tga_palettes::keep), 0);
    EXPECT_EQ(p.pixels[0], 255 - 7);
    EXPECT_EQ(p.palette_rgb[3 * (255 - 7)], 200);
    release(p);

    // The same from the data pack.
    ASSERT_EQ(open_separate_pack({{"id.tga", tga_file(2, 24, 2, 2, two_by_two_24, 3)}}), 0);
    ASSERT_EQ(tga_load_datapack(datapack.path, datapack_entry_offset("id.tga"), datapack_entry_size("id.tga"), &p), 0);
    EXPECT_EQ(px(p, 0), 0xFF090807u);
    release(p);
    close_pack();
}

TEST(TgaRead, PictureAtADistanceFromTheEnd)
{
    temp_folder tmp;
    // The filler puts the picture at byte 100. It is 18 + 12 = 30 bytes long, so in the file of
    // 130 bytes it starts 30 bytes before the end.
    bytes file(100, 0xEE);
    bytes pic24 = tga_file(2, 24, 2, 2, two_by_two_24);
    file.insert(file.end(), pic24.begin(), pic24.end());
    temp_folder::write("big.bin", file);
    picture p{};
    // A distance other than 0 counts back from the end of the file, while 0 in the other tests
    // reads from the start.
    ASSERT_EQ(tga_load("big.bin", static_cast<int32_t>(pic24.size()), &p), 0);
    EXPECT_EQ(px(p, 0), 0xFF090807u);
    release(p);
    EXPECT_EQ(tga_read_header("big.bin", static_cast<int32_t>(pic24.size()), &p), 0);
    EXPECT_EQ(p.width, 2);
    // A distance beyond the start of the file fails.
    picture q{};
    // 131 bytes back from the end of 130 bytes would be before the first byte.
    EXPECT_EQ(tga_load("big.bin", static_cast<int32_t>(file.size() + 1), &q), -1);
    EXPECT_EQ(q.pixels, nullptr);
}

TEST(TgaRead, UnsupportedAndDamagedFilesFailWithoutPixels)
{
    temp_folder tmp;
    struct bad_case {
        const char *what;
        bytes file;
    };
    bytes full24 = tga_file(2, 24, 2, 2, two_by_two_24);
    // A colour-mapped 2 x 2 file with the map and index size given, long enough for any of them.
    auto map_file = [](uint16_t entries, uint8_t entry_bits, uint8_t depth) {
        // The body of 1032 bytes has room for 256 entries of 4 bytes and four 16-bit indices.
        // These cases therefore fail because of their format and not because data is lacking.
        bytes f = tga_file(1, depth, 2, 2, bytes(4 * 256 + 8, 1));
        f[5] = entries & 255;
        f[6] = entries >> 8;
        f[7] = entry_bits;
        return f;
    };
    // Most cases break one thing in an otherwise plausible file. The cut ones stop at different
    // places: one byte before the end of the pixels, within the header, at 700 of 768 map bytes,
    // and at 3 of 4 indices. The huge one claims 65535 * 65535 * 4 bytes, about 17 GB, which does
    // not fit in 32 bits, with 64 bytes behind it.
    const bad_case cases[] = {
        {"run-length true colour", tga_file(10, 24, 2, 2, two_by_two_24)},
        {"no image", tga_file(0, 0, 2, 2, {})},
        {"16-bit true colour", tga_file(2, 16, 2, 2, bytes(8, 1))},
        {"16-bit grey (grey and alpha)", tga_file(3, 16, 2, 2, bytes(8, 1))},
        {"colour map of 32-bit entries", map_file(256, 32, 8)},
        {"colour map of 16 entries", map_file(16, 24, 8)},
        {"colour-mapped 16-bit indices", map_file(256, 24, 16)},
        {"zero width", tga_file(2, 24, 0, 2, {})},
        {"zero height", tga_file(3, 8, 2, 0, {})},
        {"pixels cut short", bytes(full24.begin(), full24.end() - 1)},
        {"header cut short", bytes(full24.begin(), full24.begin() + 10)},
        {"colour map cut short", tga_file(1, 8, 1, 1, bytes(700, 0))},
        {"indices cut short", tga_file(1, 8, 2, 2, bytes(768 + 3, 0))},
        {"grey cut short", tga_file(3, 8, 300, 300, bytes(1000, 9))},
        {"header promising a huge picture", tga_file(2, 32, 65535, 65535, bytes(64, 0))},
        {"empty file", {}},
    };
    for (const bad_case &c : cases) {
        SCOPED_TRACE(c.what);
        temp_folder::write("bad.tga", c.file);
        // A new zeroed picture for each case, so the checks below show that a failed load left it
        // empty.
        picture p{};
        log_capture log;
        EXPECT_EQ(tga_load("bad.tga", 0, &p), -1);
        EXPECT_EQ(p.pixels, nullptr);
        EXPECT_EQ(p.palette_planes, nullptr);
        EXPECT_EQ(p.type, 0);
        EXPECT_TRUE(log.contains("ERROR (tga_load) >> ")) << (log.lines().empty() ? "" : log.lines()[0]);
    }
    // A missing file fails quietly: the caller reports it.
    picture p{};
    log_capture log;
    EXPECT_EQ(tga_load("missing.tga", 0, &p), -1);
    EXPECT_EQ(tga_read_header("missing.tga", 0, &p), -1);
    // Damaged files write an error line while a missing one does not, so callers can probe for
    // optional files without filling the log.
    EXPECT_TRUE(log.lines().empty());
}

TEST(TgaRead, HeaderOnly)
{
    temp_folder tmp;
    // 300 needs both bytes of the width field (1 * 256 + 44). The file has no pixels at all, so a
    // header read must not look for them.
    temp_folder::write("rle.tga", tga_file(10, 24, 300, 200, {}));
    temp_folder::write("c24.tga", tga_file(2, 24, 2, 2, two_by_two_24));
    temp_folder::write("short.tga", bytes(17, 2));
    uint8_t untouched = 0;
    picture p{};
    // The pointer and the odd alpha_kind are markers: the header read has to leave the first alone
    // and set the second back to 0.
    p.pixels = &untouched;
    p.alpha_kind = 5;
    ASSERT_EQ(tga_read_header("rle.tga", 0, &p), 0);
    EXPECT_EQ(p.width, 300);
    EXPECT_EQ(p.height, 200);
    // Image type 10, which tga_load refuses, still gives its size here and is reported as type 1.
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.alpha_kind, 0);
    EXPECT_EQ(p.pixels, &untouched);
    ASSERT_EQ(tga_read_header("c24.tga", 0, &p), 0);
    EXPECT_EQ(p.type, 2);
    EXPECT_EQ(p.pixels, &untouched);
    // 17 bytes are one short of a header.
    EXPECT_EQ(tga_read_header("short.tga", 0, &p), -1);
}

TEST(TgaWrite, TrueColourAndGreyRoundTrip)
{
    temp_folder tmp;
    const uint32_t colour[6] = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0x01020304u, 0xA0B0C0D0u, 0x0F1F2F3Fu};
    ASSERT_EQ(tga_save("c.tga", reinterpret_cast<const uint8_t *>(colour), 3, 2, 2, 0), 0);
    bytes file = temp_folder::read("c.tga");
    // Three bytes are written for each pixel, so the alpha of the source is lost: 18 + 3 * 2 * 3 =
    // 36 bytes.
    ASSERT_EQ(file.size(), 18u + 3 * 2 * 3);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[16], 24);
    EXPECT_EQ(file[17], 0);
    picture p{};
    ASSERT_EQ(tga_load("c.tga", 0, &p), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(px(p, i), (colour[i] & 0xFFFFFF) | 0xFF000000u) << i;
    release(p);

    const uint8_t grey[6] = {0, 50, 100, 150, 200, 250};
    // Kind 1 is one byte per pixel and is written as TGA type 3. The picture is taller than wide,
    // so swapped dimensions would show.
    ASSERT_EQ(tga_save("g.tga", grey, 2, 3, 1, 0), 0);
    file = temp_folder::read("g.tga");
    ASSERT_EQ(file.size(), 18u + 6);
    EXPECT_EQ(file[2], 3);
    EXPECT_EQ(file[16], 8);
    ASSERT_EQ(tga_load("g.tga", 0, &p), 0);
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(std::memcmp(p.pixels, grey, 6), 0);
    release(p);
}

TEST(TgaWrite, SavingOverALargerFileReplacesIt)
{
    temp_folder tmp;
    // The save does not make this folder, so it has to exist before a name with the prefix flag
    // can be written.
    std::filesystem::create_directory("dat");
    std::vector<uint32_t> big(64 * 48, 0x00FFFFFFu), small(36 * 27, 0x00102030u);
    ASSERT_EQ(tga_save("thumb.tga", reinterpret_cast<uint8_t *>(big.data()), 64, 48, 2, 1), 0);
    ASSERT_EQ(tga_save("thumb.tga", reinterpret_cast<uint8_t *>(small.data()), 36, 27, 2, 1), 0);
    // 36 * 27 * 3 = 2916. Had the second save overwritten the old file in place without shortening
    // it, the size would still be 18 + 64 * 48 * 3 = 9234.
    EXPECT_EQ(temp_folder::read("dat/thumb.tga").size(), 18u + 2916);
}

TEST(TgaWrite, FailuresAreReportedAndLogged)
{
    temp_folder tmp;
    // A name inside the folder whose every write fails, as on a full disk.
    std::filesystem::create_symlink("/dev/full", "full.tga");
    const std::string full_path = (tmp.path() / "x.tga").string();
    // Four pixels are enough for the 2 x 2 cases. The 70000 wide case has far less data than it
    // claims, so it must be refused before its pixels are read.
    const uint32_t colour[4] = {};
    struct fail_case {
        const char *name;
        uint8_t prefix;
        int32_t w, h, kind;
        const char *line; // null: nothing logged
    };
    const std::string long_name(260, 'a');
    // The flag after the name puts the file below "dat". Names reach the log exactly as the caller
    // gave them, backslashes included. Width fields have 16 bits, so 65535 is the largest width
    // and 70000 is refused.
    const fail_case cases[] = {
        {"no_folder.tga", 1, 2, 2, 2, "error saving no_folder.tga"},  // no "dat" folder yet
        {"missing/x.tga", 0, 2, 2, 2, "error saving missing/x.tga"},
        {"full.tga", 0, 2, 2, 2, "error saving full.tga"},            // every write fails
        {"..\\x.tga", 0, 2, 2, 2, "error saving ..\\x.tga"},          // beside the folder
        {full_path.c_str(), 0, 2, 2, 2, nullptr},                      // full paths are for reading
        {long_name.c_str(), 0, 2, 2, 2, nullptr},
        {"k.tga", 0, 2, 2, 3, nullptr},                                // no such kind
        {"z.tga", 0, 0, 2, 2, nullptr},
        {"w.tga", 0, 70000, 1, 1, nullptr},                            // past the header's width
    };
    for (const fail_case &c : cases) {
        // The name is shortened because one of them has 260 characters.
        SCOPED_TRACE(std::string(c.name).substr(0, 20));
        log_capture log;
        EXPECT_EQ(tga_save(c.name, reinterpret_cast<const uint8_t *>(colour), c.w, c.h, c.kind, c.prefix), -1);
        // A null line leaves the log of that case unchecked. The name of 260 characters does
        // produce a line, which is tested separately after the loop without fixing its text.
        if (c.line) {
            EXPECT_TRUE(log.has(c.line));
        }
    }
    log_capture log;
    EXPECT_EQ(tga_save(long_name.c_str(), reinterpret_cast<const uint8_t *>(colour), 1, 1, 2, 0), -1);
    EXPECT_FALSE(log.lines().empty());
    // This one name covers the refused full path, since that path points into the current folder.
    EXPECT_FALSE(std::filesystem::exists("x.tga"));
    EXPECT_FALSE(std::filesystem::exists("../x.tga"));
    std::filesystem::remove("../x.tga"); // should the refusal fail, leave nothing beside the folder
}

TEST(TgaWrite, PrefixedSaveGoesBelowTheDataFolder)
{
    temp_folder tmp;
    std::filesystem::create_directory("dat");
    const uint8_t grey[1] = {7};
    ASSERT_EQ(tga_save("one.tga", grey, 1, 1, 1, 1), 0);
    // One grey pixel after the header makes 18 + 1 = 19 bytes.
    EXPECT_EQ(temp_folder::read("dat/one.tga").size(), 19u);
    // A name that would leave the data folder is refused.
    log_capture log;
    // From inside "dat" this name leads one level up, to the temporary folder itself, so
    // beside.tga is looked for in the current folder afterwards.
    EXPECT_EQ(tga_save("..\\beside.tga", grey, 1, 1, 1, 1), -1);
    EXPECT_TRUE(log.has("error saving ..\\beside.tga"));
    EXPECT_FALSE(std::filesystem::exists("beside.tga"));
}

TEST(TgaWrite, PalettisedFile)
{
    temp_folder tmp;
    // Palette input is red, green, blue with values from 0 to 63. The file holds blue, green, red
    // scaled by 4, so entry 0 with 63, 0, 1 is written as 4, 0, 252.
    uint8_t palette[768] = {};
    palette[0] = 63; // entry 0: R 63, G 0, B 1
    palette[2] = 1;
    palette[3 * 9] = 10; // entry 9: R 10, G 20, B 30
    palette[3 * 9 + 1] = 20;
    palette[3 * 9 + 2] = 30;
    const uint8_t pixels[4] = {0, 9, /* second row */ 9, 9};
    ASSERT_EQ(tga_save_palettised("p.tga", pixels, 2, 2, palette), 0);
    bytes file = temp_folder::read("p.tga");
    ASSERT_EQ(file.size(), 18u + 768 + 4);
    EXPECT_EQ(file[1], 1);
    EXPECT_EQ(file[2], 1);
    // The count of 256 has a low byte of 0 and a high byte of 1, so both must be combined.
    EXPECT_EQ(file[5] | file[6] << 8, 256);
    EXPECT_EQ(file[7], 24);
    EXPECT_EQ(file[16], 8);
    EXPECT_EQ(file[17], 8);
    EXPECT_EQ(file[18], 4);
    EXPECT_EQ(file[19], 0);
    EXPECT_EQ(file[20], 252);
    // Pixels begin after header and map, at byte 786. The two bytes of the lower row come first,
    // and the pixel 0 of the upper row follows at 788.
    EXPECT_EQ(file[18 + 768], 9); // the bottom row comes first
    EXPECT_EQ(file[18 + 768 + 2], 0);

    picture p{};
    ASSERT_EQ(tga_load("p.tga", 0, &p, nullptr, tga_palettes::keep), 0);
    EXPECT_EQ(p.pixels[0], 255);
    EXPECT_EQ(p.pixels[1], 255 - 9);
    // Saving keeps the indices as they are and loading reverses them, so entry 9 is found at 246,
    // with red 10 * 4 = 40 and blue 30 * 4 = 120.
    EXPECT_EQ(p.palette_rgb[3 * (255 - 9)], 40);
    EXPECT_EQ(p.palette_rgb[3 * (255 - 9) + 2], 120);
    release(p);

    // The palettised writer has to refuse the same kinds of target as tga_save: a folder that does
    // not exist, a full disk and a path out of the current folder.
    EXPECT_EQ(tga_save_palettised("missing/p.tga", pixels, 2, 2, palette), -1);
    std::filesystem::create_symlink("/dev/full", "full.tga");
    EXPECT_EQ(tga_save_palettised("full.tga", pixels, 2, 2, palette), -1);
    EXPECT_EQ(tga_save_palettised("..\\p.tga", pixels, 2, 2, palette), -1);
    EXPECT_FALSE(std::filesystem::exists("../p.tga"));
    std::filesystem::remove("../p.tga");
}

TEST(TgaPack, EntriesLoadLikeFilesButWithoutAlphaKind)
{
    temp_folder tmp;
    bytes map_body(768, 0);
    map_body.push_back(3);
    bytes c24 = tga_file(2, 24, 2, 2, two_by_two_24);
    // Two bytes are missing from the end of the pixels. The pack entry itself is intact, so the
    // fault has to be found when the picture is decoded.
    bytes short24(c24.begin(), c24.end() - 2);
    ASSERT_EQ(open_separate_pack({{"pics\\c32.tga", tga_file(2, 32, 2, 1, {1, 2, 3, 40, 5, 6, 7, 80})},
                                  {"pics\\c24.tga", c24},
                                  {"pics\\grey.tga", tga_file(3, 8, 1, 2, {1, 2})},
                                  {"pics\\map.tga", tga_file(1, 8, 1, 1, map_body)},
                                  {"pics\\short.tga", short24},
                                  {"pics\\rle.tga", tga_file(10, 24, 2, 2, two_by_two_24)}}),
              0);
    // Palettes are asked for in each load; entries without a colour map simply have none to
    // return.
    auto load = [](const char *name, picture *p) {
        return tga_load_datapack(datapack.path, datapack_entry_offset(name), datapack_entry_size(name), p, nullptr,
                                 tga_palettes::keep);
    };
    picture p{};
    ASSERT_EQ(load("pics\\c32.tga", &p), 0);
    EXPECT_EQ(p.type, 2);
    // The alpha bytes are kept, as the next check shows with 0x50, but alpha_kind stays 0 where
    // the same bytes in a loose file give 2.
    EXPECT_EQ(p.alpha_kind, 0);
    EXPECT_EQ(px(p, 1), 0x50070605u);
    release(p);
    ASSERT_EQ(load("pics\\c24.tga", &p), 0);
    EXPECT_EQ(px(p, 0), 0xFF090807u);
    EXPECT_EQ(px(p, 3), 0xFF060504u);
    release(p);
    ASSERT_EQ(load("pics\\grey.tga", &p), 0);
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.pixels[0], 2);
    release(p);
    // Colour-mapped entries load like colour-mapped files.
    ASSERT_EQ(load("pics\\map.tga", &p), 0);
    EXPECT_EQ(p.type, 1);
    // Index 3 is reversed to 252, as in a loose file.
    EXPECT_EQ(p.pixels[0], 255 - 3);
    ASSERT_NE(p.palette_rgb, nullptr);
    EXPECT_EQ(p.alpha_kind, 0);
    release(p);
    for (const char *name : {"pics\\short.tga", "pics\\rle.tga"}) {
        SCOPED_TRACE(name);
        log_capture log;
        EXPECT_EQ(load(name, &p), -1);
        // The picture was released after the last good load, so null here means that the failed
        // load left nothing behind.
        EXPECT_EQ(p.pixels, nullptr);
        EXPECT_TRUE(log.contains("ERROR (tga_load) >> "));
    }
    close_pack();
}

TEST(TgaPack, DamagedEntriesFail)
{
    temp_folder tmp;
    ASSERT_EQ(open_separate_pack({{"a.tga", tga_file(2, 24, 2, 2, two_by_two_24)}}), 0);
    const std::string path = datapack.path;
    // Offset and size are looked up while the pack is open. The offset is a distance from the end
    // of the pack file, like the second argument of tga_load.
    const int32_t distance = datapack_entry_offset("a.tga"), size = datapack_entry_size("a.tga");
    bytes pack = temp_folder::read("wendarolith.dat");
    close_pack();
    // The closed pack's bytes are written under another name, and the damaged variants are made
    // from the same copy, so the loads below depend on no open pack.
    temp_folder::write("pack.dat", pack);

    picture p{};
    // Wrong sizes and distances: nothing is read outside the file.
    EXPECT_EQ(tga_load_datapack("pack.dat", distance, size + 1000000, &p), -1);
    EXPECT_EQ(tga_load_datapack("pack.dat", static_cast<int32_t>(pack.size() + 5), size, &p), -1);
    EXPECT_EQ(tga_load_datapack("pack.dat", distance, 3, &p), -1);
    EXPECT_EQ(tga_load_datapack("missing.dat", distance, size, &p), -1);

    // Damaged compressed bytes and a size word claiming too much.
    bytes broken = pack;
    // The distance from the end is turned into a position from the start, because the bytes are
    // changed in memory.
    const size_t start = pack.size() - distance;
    // The first six bytes of the entry stay as they were, so the damage meets the decoder and not
    // the start of the entry. XOR with a value other than 0 changes each byte it touches.
    for (size_t k = start + 6; k < start + size; ++k)
        broken[k] ^= 0x5A;
    temp_folder::write("broken.dat", broken);
    EXPECT_EQ(tga_load_datapack("broken.dat", distance, size, &p), -1);
    bytes huge = pack;
    // A single bit differs from the good pack, so a failure here comes from that one field.
    huge[start + 3] ^= 0x40;
    temp_folder::write("huge.dat", huge);
    EXPECT_EQ(tga_load_datapack("huge.dat", distance, size, &p), -1);
    EXPECT_EQ(p.pixels, nullptr);

    // The untouched copy must still load with the same distance and size, which shows that the
    // failures above came from the damage and not from the arguments.
    ASSERT_EQ(tga_load_datapack("pack.dat", distance, size, &p), 0);
    release(p);
}
