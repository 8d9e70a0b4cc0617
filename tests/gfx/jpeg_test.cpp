/*
 * Checks jpeg_load_file end to end: streams made by jpeg_encode, some then cut, damaged or given
 * another claimed size, are written to a file and loaded back under the same bare name while a
 * temp_folder is alive. The loader fills a picture and returns 1, handing over a pixel buffer that
 * the test frees with release, or returns 0 and must leave pixels null. Where warnings or refusals
 * matter, a log_capture made before the load collects the lines to compare.
 */
#include "gfx/jpeg.h"

#include "tests/support/jpeg_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>


namespace {

using bytes = std::vector<uint8_t>;

// Reading /proc/self/fd needs Linux and holds a descriptor of its own that is counted too, so only
// the difference between two calls is useful.
int open_descriptors()
{
    int n = 0;
    for (auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n;
}

// The pixels go to std::free, so the loader has to allocate them with malloc or its kin. Resetting
// the picture leaves no pointer to the freed buffer.
void release(picture &p)
{
    std::free(p.pixels);
    p = picture{};
}

// The file with the picture size in its frame header (the first SOF0 marker) replaced.
bytes with_claimed_size(bytes file, uint16_t w, uint16_t h)
{
    // After the marker come a two-byte length and a precision byte, then height and width, high
    // byte first: height 33021 is 0x80FD, so i + 5 gets 0x80 and i + 6 gets 0xFD. The loop bound
    // keeps i + 8, the last byte written, inside the file.
    for (size_t i = 0; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 5] = h >> 8;
            file[i + 6] = h & 255;
            file[i + 7] = w >> 8;
            file[i + 8] = w & 255;
            return file;
        }
    ADD_FAILURE() << "no frame header";
    return file;
}

} // namespace

TEST(Jpeg, ColourPicturesBecomeBgrWithOpaqueAlpha)
{
    temp_folder tmp;
    temp_folder::write("red.jpg", jpeg_encode(16, 8, JCS_RGB, jpeg_flat_rgb(16, 8, 250, 20, 90)));
    picture p{};
    // Only the address counts: the loader must leave palette_planes as it was, but set the 2 in
    // alpha_kind back to 0.
    uint8_t palette_marker = 0;
    p.palette_planes = &palette_marker;
    p.alpha_kind = 2;
    ASSERT_EQ(jpeg_load_file("red.jpg", 0, &p), 1);
    EXPECT_EQ(p.type, 2);
    EXPECT_EQ(p.width, 16);
    EXPECT_EQ(p.height, 8);
    EXPECT_EQ(p.alpha_kind, 0);
    EXPECT_EQ(p.palette_planes, &palette_marker);
    for (int k = 0; k < 16 * 8; ++k) {
        const uint8_t *q = p.pixels + 4 * k;
        ASSERT_NEAR(q[0], 90, 3) << k;
        ASSERT_NEAR(q[1], 20, 3) << k;
        ASSERT_NEAR(q[2], 250, 3) << k;
        ASSERT_EQ(q[3], 255) << k;
    }
    release(p);
}

TEST(Jpeg, GreyPicturesKeepOneBytePerPixelTopDown)
{
    temp_folder tmp;
    bytes grey(8 * 16);
    // The change at row 8 falls on the edge between two 8 x 8 JPEG blocks, so each block is flat
    // and survives the lossy coding within 3.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c)
            grey[r * 8 + c] = r < 8 ? 30 : 220; // dark top half
    temp_folder::write("g.jpeg", jpeg_encode(8, 16, JCS_GRAYSCALE, grey));
    picture p{};
    ASSERT_EQ(jpeg_load_file("g.jpeg", 0, &p), 1);
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.width, 8);
    EXPECT_EQ(p.height, 16);
    EXPECT_NEAR(p.pixels[0], 30, 3);
    EXPECT_NEAR(p.pixels[8 * 16 - 1], 220, 3);
    release(p);
}

TEST(Jpeg, StreamsAtADistanceFromTheEnd)
{
    temp_folder tmp;
    bytes jpeg = jpeg_encode(8, 8, JCS_RGB, jpeg_flat_rgb(8, 8, 0, 0, 255));
    bytes file(1000, 0x77);
    file.insert(file.end(), jpeg.begin(), jpeg.end());
    temp_folder::write("pack.bin", file);
    // The same stream followed by bytes after its end-of-image marker.
    bytes trailing = file;
    trailing.insert(trailing.end(), 50, 0x33);
    temp_folder::write("trailing.bin", trailing);

    struct tail_case {
        const char *file;
        int32_t tail;
        int result;
    };
    // The tail counts back from the end of the file. pack.bin has 1000 + n bytes, so tail n starts
    // at byte 1000; trailing.bin has 50 more, so n + 50 starts at the same byte.
    const int32_t n = static_cast<int32_t>(jpeg.size());
    const tail_case cases[] = {
        {"pack.bin", n, 1},
        {"trailing.bin", n + 50, 1},
        {"pack.bin", 0, 0},                 // the file starts with junk
        {"pack.bin", n + 1, 0},             // one junk byte before the stream
        {"pack.bin", 1000 + n + 1, 0},      // before the start of the file
        {"pack.bin", -5, 0},
    };
    for (const tail_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " tail " << c.tail);
        picture p{};
        log_capture log;
        ASSERT_EQ(jpeg_load_file(c.file, c.tail, &p), c.result);
        if (c.result) {
            EXPECT_EQ(p.width, 8);
            EXPECT_NEAR(p.pixels[0], 255, 3); // blue first
            release(p);
        } else {
            EXPECT_EQ(p.pixels, nullptr);
        }
    }
}

TEST(Jpeg, StreamsItCannotTakeFailCleanly)
{
    temp_folder tmp;
    bytes cmyk(8 * 8 * 4, 100);
    bytes good = jpeg_encode(16, 16, JCS_RGB, jpeg_flat_rgb(16, 16, 1, 2, 3));
    temp_folder::write("cmyk.jpg", jpeg_encode(8, 8, JCS_CMYK, cmyk));
    temp_folder::write("text.jpg", std::string("hello, not a picture"));
    temp_folder::write("empty.jpg", bytes{});
    temp_folder::write("header_only.jpg", bytes(good.begin(), good.begin() + 12));
    // Streams that end long before the picture they claim.
    const bytes small = jpeg_encode(8, 8, JCS_RGB, jpeg_flat_rgb(8, 8, 10, 20, 30));
    bytes tall_samples;
    for (int k = 0; k < 16 * 256; ++k)
        tall_samples.insert(tall_samples.end(), {uint8_t(k), uint8_t(k / 16), uint8_t(k * 3)});
    const bytes tall = jpeg_encode(16, 256, JCS_RGB, tall_samples);
    // 62768 x 33021 is 2,072,662,128 pixels, a count that fits a signed 32-bit integer although
    // four bytes for each would not. 4000 x 4000 is 16,000,000, below the 4096 x 4096 that the
    // limit has to allow.
    temp_folder::write("huge.jpg", with_claimed_size(small, 62768, 33021));
    temp_folder::write("claims_more.jpg", with_claimed_size(small, 4000, 4000));
    temp_folder::write("first_tenth.jpg", bytes(tall.begin(), tall.begin() + tall.size() / 10));
    struct fail_case {
        const char *file;
        const char *line_part; // null: nothing logged
    };
    const fail_case cases[] = {
        {"cmyk.jpg", nullptr},
        {"text.jpg", "ERROR (jpeg_load_file) >> Not a JPEG file: starts with 0x68 0x65"},
        {"empty.jpg", "ERROR (jpeg_load_file) >> "},
        {"header_only.jpg", "ERROR (jpeg_load_file) >> "},
        {"missing.jpg", nullptr},
        // Beyond the pixel limit: refused from the header alone.
        {"huge.jpg", "ERROR (jpeg_load_file) >> picture of 62768x33021 not taken"},
        // Within the limit, but the data end within the first rows: at the end-of-image
        // marker, or at the end of the file.
        {"claims_more.jpg", "ERROR (jpeg_load_file) >> Corrupt JPEG data: premature end of data segment"},
        {"first_tenth.jpg", "ERROR (jpeg_load_file) >> Premature end of JPEG file"},
    };
    for (const fail_case &c : cases) {
        SCOPED_TRACE(c.file);
        // Counted before log_capture exists and compared while it is alive, so the capture must
        // not hold a descriptor of its own.
        const int fds = open_descriptors();
        picture p{};
        log_capture log;
        EXPECT_EQ(jpeg_load_file(c.file, 0, &p), 0);
        EXPECT_EQ(p.pixels, nullptr);
        EXPECT_EQ(p.type, 0);
        EXPECT_EQ(open_descriptors(), fds); // the file is closed again
        if (c.line_part)
            EXPECT_TRUE(log.contains(c.line_part)) << (log.lines().empty() ? "(nothing)" : log.lines()[0]);
        else
            EXPECT_TRUE(log.lines().empty());
    }
}

TEST(Jpeg, CutOrDamagedDataDecodesAsFarAsItGoes)
{
    temp_folder tmp;
    bytes samples;
    for (int k = 0; k < 32 * 32; ++k)
        samples.insert(samples.end(), {uint8_t(k * 7), uint8_t(k / 3), uint8_t(k)});
    bytes good = jpeg_encode(32, 32, JCS_RGB, samples, 2);
    // Cut in the entropy-coded data: the library warns, fills the rest and carries on.
    temp_folder::write("cut.jpg", bytes(good.begin(), good.begin() + good.size() * 2 / 3));
    picture p{};
    log_capture log;
    // A warning does not make the load fail: the result is 1 with a line logged, unlike
    // first_tenth.jpg above, which ends within its first rows and gives 0.
    ASSERT_EQ(jpeg_load_file("cut.jpg", 0, &p), 1);
    EXPECT_EQ(p.width, 32);
    EXPECT_TRUE(log.contains("ERROR (jpeg_load_file) >> "));
    release(p);
    // Damaged bytes all through the file: whatever the result, nothing breaks.
    for (size_t step : {7u, 13u, 31u}) {
        bytes bad = good;
        // Starting at 20 keeps the opening bytes that the loader checks first; XOR with a non-zero
        // value changes each byte it hits.
        for (size_t k = 20; k < bad.size(); k += step)
            bad[k] ^= 0xA5;
        temp_folder::write("bad.jpg", bad);
        picture q{};
        if (jpeg_load_file("bad.jpg", 0, &q) == 1) {
            EXPECT_NE(q.pixels, nullptr);
            release(q);
        } else {
            EXPECT_EQ(q.pixels, nullptr);
        }
    }
}

TEST(Jpeg, TheLargestPictureTheLimitAllowsIsNotRefusedForItsSize)
{
    temp_folder tmp;
    EXPECT_LE(4096 * 4096, jpeg_max_picture_pixels);
    temp_folder::write("limit.jpg", with_claimed_size(jpeg_encode(8, 8, JCS_RGB, jpeg_flat_rgb(8, 8, 10, 20, 30)), 4096, 4096));
    picture p{};
    log_capture log;
    // The result is 0 whether the size is refused or the data run out, so the log lines tell which
    // happened.
    EXPECT_EQ(jpeg_load_file("limit.jpg", 0, &p), 0) << "its data end in its first rows all the same";
    EXPECT_FALSE(log.contains("not taken"));
    EXPECT_TRUE(log.contains("premature end of data segment"));
}

TEST(Jpeg, SubsampledChromaIsReplicatedNotSmoothed)
{
    // Constant luma, chroma changing from one 2 x 2 block to the next: with plain
    // replication the four pixels of every block decode alike.
    const int w = 32, h = 16;
    bytes ycc;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // Blocks are numbered 16 to a row. Block 0 gets chroma 170 and 160, block 1 gets 80
            // and 90, so px[0] and px[2] must differ.
            const int block = (r / 2) * (w / 2) + c / 2;
            ycc.insert(ycc.end(), {128, uint8_t(block % 3 ? 80 : 170), uint8_t(block % 2 ? 90 : 160)});
        }
    temp_folder tmp;
    temp_folder::write("sub.jpg", jpeg_encode(w, h, JCS_YCbCr, ycc, 2));
    picture p{};
    ASSERT_EQ(jpeg_load_file("sub.jpg", 0, &p), 1);
    const auto *px = reinterpret_cast<const uint32_t *>(p.pixels);
    int differing = 0;
    for (int r = 0; r < h; r += 2)
        for (int c = 0; c < w; c += 2) {
            const uint32_t a = px[r * w + c];
            // The || chain gives 0 or 1, so this counts blocks, not pixels; each comparison covers
            // a pixel's four bytes at once.
            differing += px[r * w + c + 1] != a || px[(r + 1) * w + c] != a || px[(r + 1) * w + c + 1] != a;
        }
    EXPECT_EQ(differing, 0);
    // And the blocks do differ from each other.
    EXPECT_NE(px[0], px[2]);
    release(p);
}
