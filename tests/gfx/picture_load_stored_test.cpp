// TGA pictures read without their decode: the rows they give, their decode, and their
// failures, against picture_load and picture_load_held.
#include "core/memory.h"
#include "gfx/picture_load.h"

#include "tests/support/lanes_scope.h"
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

// Each byte depends on its place and the seed, k * 7 + k / 13 + seed cut to 8 bits, so a shifted
// or swapped row shows. In the 31-pixel-wide 24-bit picture with seed 1, row 0 begins with 1 and
// row 1, at k = 93, with 651 + 7 + 1 = 659, cut to 147.
bytes stored_pattern(int w, int h, int bytes_per_pixel, int seed)
{
    bytes body(static_cast<size_t>(w) * h * bytes_per_pixel);
    for (size_t k = 0; k < body.size(); ++k)
        body[k] = static_cast<uint8_t>(k * 7 + k / 13 + seed);
    return body;
}

// The pack is closed before and after a test, so a pack opened by one test cannot answer the names
// another looks up on disk.
struct PictureLoadStored : ::testing::Test {
    temp_folder tmp;
    void SetUp() override { close_pack(); }
    void TearDown() override { close_pack(); }
};

} // namespace

// Every kind, from disk and from the pack: each row, with and without alpha, is the decoded
// picture's row made 32-bit, and the decode is picture_load's picture; in every vector body
// of the 24-bit rows (widths that leave a tail after steps of four pixels).
TEST_F(PictureLoadStored, RowsAndDecodeAreThoseOfTheDecodedPicture)
{
    // A colour-mapped body is the map first, 256 entries of 3 bytes, then one index per pixel: 768
    // + 24 bytes for 6 x 4.
    bytes mapped = stored_pattern(256, 1, 3, 8);
    const bytes indices = stored_pattern(6, 4, 1, 9);
    mapped.insert(mapped.end(), indices.begin(), indices.end());
    ASSERT_EQ(open_separate_pack({{"pk\\wide.tga", tga_file(2, 24, 31, 17, stored_pattern(31, 17, 3, 1))},
                                  {"pk\\grey.tga", tga_file(3, 8, 9, 5, stored_pattern(9, 5, 1, 2))},
                                  {"pk\\alpha.tga", tga_file(2, 32, 3, 2, stored_pattern(3, 2, 4, 3))}}),
              0);
    temp_folder::write("dat/d/big.tga", tga_file(2, 24, 40, 30, stored_pattern(40, 30, 3, 4)));
    temp_folder::write("dat/d/alpha.tga", tga_file(2, 32, 7, 9, stored_pattern(7, 9, 4, 6)));
    temp_folder::write("dat/d/grey.tga", tga_file(3, 8, 11, 3, stored_pattern(11, 3, 1, 7)));
    temp_folder::write("dat/d/mapped.tga", tga_file(1, 8, 6, 4, mapped));
    const test_lanes::widest_restored restore;
    for (auto most : test_lanes::all) {
        vector_lanes::set_widest_lanes(most);
        for (const char *name : {"pk\\wide.tga", "pk\\grey.tga", "pk\\alpha.tga", "d\\big.tga", "d\\alpha.tga",
                                 "d\\grey.tga", "d\\mapped.tga"}) {
            SCOPED_TRACE(testing::Message() << test_lanes::name(most) << " " << name);
            picture fresh{};
            ASSERT_EQ(picture_load(name, &fresh, -1, -1), 0);
            decode_blocks blocks;
            tga_stored stored;
            ASSERT_EQ(picture_load_stored(name, &stored, &blocks), 0);
            ASSERT_EQ(stored.width, fresh.width);
            ASSERT_EQ(stored.height, fresh.height);
            // The element past the picture's width keeps 0xDEADBEEF. The buffer serves all rows of
            // the picture, so a write past the end by one call is still there at the check that
            // follows it.
            std::vector<uint32_t> row(static_cast<size_t>(fresh.width) + 1, 0xDEADBEEFu);
            for (int32_t r = 0; r < fresh.height; ++r)
                for (const bool alpha : {true, false}) {
                    tga_stored_row(stored, r, row.data(), alpha);
                    for (int32_t x = 0; x < fresh.width; ++x) {
                        const int64_t at = int64_t{r} * fresh.width + x;
                        // The multiplication spreads a grey byte over the three colour bytes: 200
                        // (0xC8) becomes 0x00C8C8C8. Its top byte is 0 even when alpha is asked
                        // for, so the mask below can change only type 2 pixels.
                        uint32_t want = fresh.type == 2 ? reinterpret_cast<const uint32_t *>(fresh.pixels)[at]
                                                        : fresh.pixels[at] * 0x010101u;
                        if (!alpha)
                            want &= 0x00FFFFFFu;
                        ASSERT_EQ(row[x], want) << r << "," << x << " alpha " << alpha;
                    }
                    ASSERT_EQ(row[fresh.width], 0xDEADBEEFu); // nothing past the row
                }
            picture decoded{};
            // The decoded pixels land in the blocks, which keep them; that is why only fresh goes
            // to picture_free at the end of the round.
            ASSERT_EQ(picture_decode_stored(name, stored, &decoded, &blocks), 0);
            EXPECT_EQ(decoded.pixels, blocks.pixels.p);
            EXPECT_EQ(decoded.type, fresh.type);
            EXPECT_EQ(decoded.alpha_kind, fresh.alpha_kind);
            ASSERT_EQ(decoded.width * decoded.height, fresh.width * fresh.height);
            EXPECT_EQ(std::memcmp(decoded.pixels, fresh.pixels,
                                  size_t{1} * fresh.width * fresh.height * (fresh.type == 2 ? 4 : 1)),
                      0);
            EXPECT_EQ(decoded.palette_planes != nullptr, fresh.palette_planes != nullptr);
            // Freeing null does nothing, so kinds without palettes need no case of their own.
            for (picture *p : {&decoded, &fresh}) {
                std::free(p->palette_planes);
                std::free(p->palette_rgb);
            }
            picture_free(&fresh);
        }
    }
}

// What fails for picture_load_held fails here with the same lines; a name that is no TGA
// picture is left to the caller, read and logged by nothing.
TEST_F(PictureLoadStored, FailuresAreThoseOfTheHeldLoad)
{
    // 5 x 4 x 3 = 60 bytes are cut to 59, while the header written below still promises 5 x 4
    // pixels of 24 bits.
    bytes short_body = stored_pattern(5, 4, 3, 1);
    short_body.resize(short_body.size() - 1);
    ASSERT_EQ(open_separate_pack({{"pk\\rle.tga", tga_file(10, 24, 5, 4, stored_pattern(5, 4, 3, 1))}}), 0);
    temp_folder::write("dat/bad.tga", tga_file(2, 16, 5, 4, stored_pattern(5, 4, 2, 1)));
    temp_folder::write("dat/short.tga", short_body.empty() ? bytes{} : tga_file(2, 24, 5, 4, short_body));
    // Ten bytes are fewer than the 18 of a TGA header, so this load has to fail before any size
    // can be relied on.
    temp_folder::write("dat/head.tga", bytes(10, 2));
    for (const char *name : {"Missing.tga", "bad.tga", "short.tga", "head.tga", "pk\\rle.tga"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> held_lines, stored_lines;
        {
            // The inner scope ends the first capture before the second begins, so the two lists
            // are gathered separately.
            log_capture log;
            decode_blocks blocks;
            picture p{};
            EXPECT_EQ(picture_load_held(name, &p, &blocks), 1);
            held_lines = log.lines();
        }
        log_capture log;
        decode_blocks blocks;
        tga_stored stored;
        EXPECT_EQ(picture_load_stored(name, &stored, &blocks), 1);
        EXPECT_EQ(stored.file, nullptr);
        // Comparing the whole lists also catches a line too many or lines in another order.
        EXPECT_EQ(log.lines(), held_lines);
        // The line gives the name as the caller spelled it, with the capital M of Missing.tga.
        EXPECT_TRUE(log.has(std::string("FILEREAD ERROR: ") + name));
        EXPECT_EQ(io_error_flag.load(), 0);
    }
    temp_folder::write("dat/photo.jpg", bytes(4, 0));
    log_capture log;
    decode_blocks blocks;
    tga_stored stored;
    // A third result besides 0 and 1: -1 says the name is not a TGA's, so the caller can try
    // another loader. The file block still being null shows that nothing was read into it.
    EXPECT_EQ(picture_load_stored("photo.jpg", &stored, &blocks), -1);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(blocks.file.p, nullptr);
}
